// What the report windows make of a stored query's columns (learnt with
// `ColumnesConsulta`, never by running the query): the message a query that
// cannot be used gets, and the kind code a filter stores for its column.
#pragma once

#include <QString>

namespace orvalda {

class Connection;

// Shown by the window that asked, for a query that does not prepare, holds
// more than one statement or would change anything.
inline const QString kInstruccioSQLIncorrecta = QStringLiteral("Instrucció SQL incorrecta");

// Whether a report's or a body's query, as it will be stored, can be used:
// its one-row form (`SQLPrimerRegistre`) prepares as one read-only SELECT.
// Both editors check a query this way; it is prepared, never run.
bool ConsultaCorrecta(Connection& connexio, const QString& sql);

// `ImpressionsFiltres.TipusCamp` for a column of that ADO type: "0" text (129,
// 130, 200 to 203), "2" date (7, 135), "3" yes/no (11), "1" anything else.
QString TipusCampFiltre(int adoType);

}  // namespace orvalda
