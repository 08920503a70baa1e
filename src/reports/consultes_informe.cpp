/*
 * Judges a query by whether its one-row form gets through `ColumnesConsulta`, with any `Error`
 * taken as a no, and sorts ADO column types into the four codes a filter stores.
 */
#include "reports/consultes_informe.h"

#include "data/columnes_consulta.h"
#include "platform/error.h"
#include "reports/rutines_impressions.h"

namespace orvalda {

bool ConsultaCorrecta(Connection& connexio, const QString& sql) {
    try {
        ColumnesConsulta(connexio, SQLPrimerRegistre(sql));
        return true;
    } catch (const Error&) {
        return false;
    }
}

QString TipusCampFiltre(int adoType) {
    switch (adoType) {
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203: return QStringLiteral("0");
    case 7:
    case 135: return QStringLiteral("2");
    case 11: return QStringLiteral("3");
    default: return QStringLiteral("1");
    }
}

}  // namespace orvalda
