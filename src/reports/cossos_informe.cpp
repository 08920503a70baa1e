#include "reports/cossos_informe.h"

#include <set>
#include <vector>

#include "data/connection.h"
#include "data/recordset.h"
#include "forms/text_helpers.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

constexpr int kNumCosMaxim = 32767;  // `NumCos` is a small integer

// The numbers of the report's bodies, optionally only those inside one body.
std::vector<int> numerosCossos(Connection& connexio, const QString& clau, std::optional<int> dins = std::nullopt) {
    QString sql = QStringLiteral("Select NomCamp From ImpressionsDefinicioCamps Where Clau = ? And TipusCamp = ?");
    std::vector<Value> params{clau, tipus_item::Cos};
    if (dins) {
        sql += QStringLiteral(" And NumCos = ?");
        params.push_back(*dins);
    }
    Recordset cossos(connexio, sql, params);
    std::vector<int> numeros;
    for (; !cossos.eof(); cossos.moveNext())
        if (const auto n = NumeroCos(cossos.value(0).toString())) numeros.push_back(*n);
    return numeros;
}

bool numeroEnUs(Connection& connexio, const QString& clau, int numero) {
    for (int n : numerosCossos(connexio, clau))
        if (n == numero) return true;
    return false;
}

// Removes what body `numero` holds; the bodies found inside it follow.
void buidaCos(Connection& connexio, const QString& clau, int numero, std::set<int>& buidats) {
    if (!buidats.insert(numero).second) return;
    const std::vector<int> interiors = numerosCossos(connexio, clau, numero);
    connexio.execute(QStringLiteral("Delete From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ?"),
                     {clau, numero});
    connexio.execute(QStringLiteral("Delete From ImpressionsRelacions Where Clau = ? And (NumCos2 = ? Or NumCos1 = ?)"),
                     {clau, numero, numero});
    connexio.execute(QStringLiteral("Delete From ImpressionsFiltres Where Clau = ? And NumCos = ?"), {clau, numero});
    for (int interior : interiors)
        if (!numeroEnUs(connexio, clau, interior)) buidaCos(connexio, clau, interior, buidats);
}

}  // namespace

std::optional<int> NumeroCos(const QString& text) {
    const QString t = TreuBlancs(text);
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (const QChar c : t)
        if (!isAsciiDigit(c)) return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > kNumCosMaxim) return std::nullopt;
    return n;
}

int SeguentNumeroCos(Connection& connexio, const QString& clau) {
    int maxim = 0;
    for (int n : numerosCossos(connexio, clau)) maxim = std::max(maxim, n);
    return std::min(maxim + 1, kNumCosMaxim);
}

bool NumeroCosEnUs(Connection& connexio, const QString& clau, int numero, int numCos, int numLinia) {
    Recordset cossos(connexio,
                     QStringLiteral("Select NumCos, NumLinia, NomCamp From ImpressionsDefinicioCamps "
                                    "Where Clau = ? And TipusCamp = ?"),
                     {clau, tipus_item::Cos});
    for (; !cossos.eof(); cossos.moveNext()) {
        if (cossos.value(0).toLong() == numCos && cossos.value(1).toLong() == numLinia) continue;
        if (NumeroCos(cossos.value(2).toString()) == numero) return true;
    }
    return false;
}

void EsborraItemInforme(Connection& connexio, const QString& clau, int numCos, int numLinia) {
    Transaction transaccio(connexio, true);
    const std::vector<Value> clauItem{clau, numCos, numLinia};
    Recordset item(connexio,
                   QStringLiteral("Select TipusCamp, NomCamp From ImpressionsDefinicioCamps "
                                  "Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   clauItem);
    std::optional<int> cos;
    if (!item.eof() && item.value(0).toLong() == tipus_item::Cos) cos = NumeroCos(item.value(1).toString());
    connexio.execute(QStringLiteral("Delete From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? And NumLinia = ?"),
                     clauItem);
    if (cos && !numeroEnUs(connexio, clau, *cos)) {
        std::set<int> buidats;
        buidaCos(connexio, clau, *cos, buidats);
    }
    transaccio.commit();
}

}  // namespace orvalda
