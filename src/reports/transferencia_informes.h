// Whole report definitions copied between the program's data file and another
// data file of the same kind: `ImportaInforme` brings one in, `ExportaInforme`
// takes one out. A report is its general row and its items, relations and
// filters, all under one key. Rows are copied column by column by name, so
// the two files may order their columns differently; a table that lacks a
// column of the other, or a value its column cannot hold, stops the copy.
#pragma once

#include <QString>
#include <array>

namespace orvalda {

struct Context;
class Connection;

// The four tables that make up one report, general row first.
inline const std::array<QString, 4> kTaulesInforme = {
    QStringLiteral("ImpressionsDefinicioGeneral"), QStringLiteral("ImpressionsDefinicioCamps"),
    QStringLiteral("ImpressionsRelacions"), QStringLiteral("ImpressionsFiltres")};

// "El informe '<key>' ja existeix. Vol sobreescriure?"
QString PreguntaSobreescriure(const QString& clau);

// Copies report `clau` from `altra` (the other file) into the program's data
// file, or from it into `altra`. When the target holds the key already and
// `preguntar` is set, the user is asked whether to overwrite it; No returns
// False and changes nothing. The copy of one report is one transaction on
// the target: whatever the target held under that key (items, relations and
// filters included, also when its general row was missing) is replaced by
// exactly the source's rows, and a failure leaves the target as it was and
// reaches the caller as an Error that names the table and the column (a
// column one file has and the other lacks; a value that is no whole number in
// range, no number, too long, or Null where the target needs one). The export
// writes 0 for a Null yes/no or one-byte value of an item; otherwise every
// value is copied as it stands.
bool ImportaInforme(Context& context, const QString& clau, Connection& altra, bool preguntar);
bool ExportaInforme(Context& context, const QString& clau, Connection& altra, bool preguntar);

}  // namespace orvalda
