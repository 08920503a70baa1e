#include "upgrade/esmenes_documents.h"

#include <vector>

#include "data/connection.h"
#include "data/sql_helpers.h"

namespace orvalda {
namespace {

// One item as an earlier version shipped it, and the column the model now
// holds otherwise.
struct Esmena {
    const char* clau;
    int numLinia;  // on the page (`NumCos` 0)
    std::vector<std::pair<const char*, Value>> comEsVaEnviar;
    const char* columna;
};

const std::vector<Esmena>& Esmenes() {
    static const std::vector<Esmena> llista = {
        // The page footer of the closings: pushed down by the body's rows.
        {"DocTancament", 4, {{"TipusCamp", 5}, {"NomCamp", QStringLiteral("Pàgina")}, {"X1", 180}, {"Y1", 280}, {"Absolut", false}}, "Absolut"},
        {"DocTancament", 5, {{"TipusCamp", 10}, {"X1", 190}, {"Y1", 280}, {"Absolut", false}}, "Absolut"},
        {"DocTancamentEspecial", 3, {{"TipusCamp", 5}, {"NomCamp", QStringLiteral("Pàgina")}, {"X1", 180}, {"Y1", 280}, {"Absolut", false}}, "Absolut"},
        {"DocTancamentEspecial", 4, {{"TipusCamp", 10}, {"X1", 190}, {"Y1", 280}, {"Absolut", false}}, "Absolut"},
        // The receipt's composite texts without a bottom.
        {"DocRebut", 3, {{"TipusCamp", 14}, {"X1", 145}, {"Y1", 12}, {"X2", 200}, {"Y2", 0},
                         {"InstruccioSQL", QStringLiteral("{Serie}-{NumFactura}")}}, "Y2"},
        {"DocRebut", 8, {{"TipusCamp", 14}, {"X1", 40}, {"Y1", 34}, {"X2", 195}, {"Y2", 0},
                         {"InstruccioSQL", QStringLiteral("{CodiSoci}  {Nom} {Cognom1} {Cognom2}")}}, "Y2"},
    };
    return llista;
}

}  // namespace

QStringList EsmenaDocuments(Connection& treball, Connection& model) {
    QStringList esmenats;
    const QString clauItem = QStringLiteral(" From ImpressionsDefinicioCamps Where Clau = ? And NumCos = 0 And NumLinia = ?");
    for (const Esmena& e : Esmenes()) {
        const QString clau = QString::fromUtf8(e.clau);
        const QString columna = NomCampSQL(QString::fromLatin1(e.columna));
        // The model's value; a model without the item mends nothing.
        const Value nou = model.scalar(QStringLiteral("Select ") + columna + clauItem, {clau, e.numLinia});
        if (nou.isNull()) continue;
        QString sql = QStringLiteral("Update ImpressionsDefinicioCamps Set ") + columna +
                      QStringLiteral(" = ? Where Clau = ? And NumCos = 0 And NumLinia = ?");
        std::vector<Value> valors{nou, clau, e.numLinia};
        for (const auto& [nom, valor] : e.comEsVaEnviar) {
            sql += QStringLiteral(" And ") + NomCampSQL(QString::fromLatin1(nom)) + QStringLiteral(" = ?");
            valors.push_back(valor);
        }
        if (treball.execute(sql, valors) > 0 && !esmenats.contains(clau)) esmenats << clau;
    }
    return esmenats;
}

}  // namespace orvalda
