/*
 * Numbers, moves and deletes report bodies, which are tied to their contents only by a number:
 * text in the body's own row, `NumCos` and the like in the rows it holds. `numerosCossos`
 * therefore reads the texts and has `NumeroCos` parse them rather than compare them in SQL. Moving
 * and deleting both ask `numeroEnUs` once the body's own row is changed or gone, so a number still
 * found belongs to another body and its contents stay. `EsborraItemInforme` opens its own
 * transaction; `MouCos` relies on its caller's.
 */
#include "reports/cossos_informe.h"

#include <algorithm>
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
    // A body whose text is no valid number is left out; two bodies with the same number give it
    // twice.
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
    // Each number is emptied once: if two inner bodies are both numbered 5, the list below holds 5
    // twice and the second call ends here.
    if (!buidats.insert(numero).second) return;
    // Read before the deletes, which remove the very rows that name the inner bodies.
    const std::vector<int> interiors = numerosCossos(connexio, clau, numero);
    connexio.execute(QStringLiteral("Delete From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ?"),
                     {clau, numero});
    connexio.execute(QStringLiteral("Delete From ImpressionsRelacions Where Clau = ? And (NumCos2 = ? Or NumCos1 = ?)"),
                     {clau, numero, numero});
    connexio.execute(QStringLiteral("Delete From ImpressionsFiltres Where Clau = ? And NumCos = ?"), {clau, numero});
    // Asked after the deletes, so the rows just removed no longer count: an inner number is
    // emptied only when no body elsewhere in the report bears it.
    for (int interior : interiors)
        if (!numeroEnUs(connexio, clau, interior)) buidaCos(connexio, clau, interior, buidats);
}

// The highest number the report's rows are filed under: its items, both
// sides of its relations, its filters.
int64_t numeroMaximFilat(Connection& connexio, const QString& clau) {
    int64_t maxim = 0;
    for (const char* sql : {"Select Max(NumCos) From ImpressionsDefinicioCamps Where Clau = ?",
                            "Select Max(NumCos1) From ImpressionsRelacions Where Clau = ?",
                            "Select Max(NumCos2) From ImpressionsRelacions Where Clau = ?",
                            "Select Max(NumCos) From ImpressionsFiltres Where Clau = ?"})
        maxim = std::max(maxim, connexio.scalar(QString::fromLatin1(sql), {clau}).toLong());
    return maxim;
}

// Looks at what is filed under the number, not at which body bears it: a body's own row counts
// here only under the number of the body that contains it.
bool hiHaFilesAmbNumero(Connection& connexio, const QString& clau, int numero) {
    const std::vector<Value> parametres{clau, numero};
    return connexio
                   .scalar(QStringLiteral("Select Count(*) From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ?"),
                           parametres)
                   .toLong() > 0 ||
           connexio
                   .scalar(QStringLiteral("Select Count(*) From ImpressionsRelacions "
                                          "Where Clau = ? And (NumCos1 = ? Or NumCos2 = ?)"),
                           {clau, numero, numero})
                   .toLong() > 0 ||
           connexio
                   .scalar(QStringLiteral("Select Count(*) From ImpressionsFiltres Where Clau = ? And NumCos = ?"),
                           parametres)
                   .toLong() > 0;
}

}  // namespace

std::optional<int> NumeroCos(const QString& text) {
    const QString t = TreuBlancs(text);
    // Five characters are enough for 32767 and keep `toInt` from overflowing: "99999" converts and
    // is then refused by the range check. Leading zeros pass, so "007" is 7.
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (const QChar c : t)
        if (!isAsciiDigit(c)) return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > kNumCosMaxim) return std::nullopt;
    return n;
}

int SeguentNumeroCos(Connection& connexio, const QString& clau) {
    int64_t maxim = numeroMaximFilat(connexio, clau);
    for (int n : numerosCossos(connexio, clau)) maxim = std::max<int64_t>(maxim, n);
    // With bodies 2 and 5 and a filter left under 7, the offer is 8; with nothing filed, 0 + 1
    // gives 1. At the top of the range the offer stays at 32767, so it is a proposal, and
    // `UsDelNumeroCos` tells whether it is free.
    return static_cast<int>(std::clamp<int64_t>(maxim + 1, 1, kNumCosMaxim));
}

UsNumeroCos UsDelNumeroCos(Connection& connexio, const QString& clau, int numero, int numCos, int numLinia) {
    Recordset cossos(connexio,
                     QStringLiteral("Select NumCos, NumLinia, NomCamp From ImpressionsDefinicioCamps "
                                    "Where Clau = ? And TipusCamp = ?"),
                     {clau, tipus_item::Cos});
    bool propi = false;  // the body has this number already
    for (; !cossos.eof(); cossos.moveNext()) {
        const bool ell = cossos.value(0).toLong() == numCos && cossos.value(1).toLong() == numLinia;
        // A text that is no valid number gives an empty optional, which equals no number.
        const bool mateix = NumeroCos(cossos.value(2).toString()) == numero;
        // The body's own match is only remembered, as a later row may be another body with the
        // same number, and that one decides.
        if (ell) propi = mateix;
        else if (mateix) return UsNumeroCos::AltreCos;
    }
    // What is filed under a number the body already has is its own contents, not leftovers.
    if (propi) return UsNumeroCos::Lliure;
    return hiHaFilesAmbNumero(connexio, clau, numero) ? UsNumeroCos::Restes : UsNumeroCos::Lliure;
}

// When body 4 becomes 9, a nested body 6 has its row's `NumCos` changed from 4 to 9 but keeps 6 in
// `NomCamp`, and its relation (`NumCos1` 4, `NumCos2` 6) becomes (9, 6).
void MouCos(Connection& connexio, const QString& clau, int antic, int nou) {
    if (antic == nou || numeroEnUs(connexio, clau, antic)) return;
    connexio.execute(QStringLiteral("Update ImpressionsDefinicioCamps Set NumCos = ? Where Clau = ? And NumCos = ?"),
                     {nou, clau, antic});
    connexio.execute(QStringLiteral("Update ImpressionsRelacions Set NumCos2 = ? Where Clau = ? And NumCos2 = ?"),
                     {nou, clau, antic});
    connexio.execute(QStringLiteral("Update ImpressionsRelacions Set NumCos1 = ? Where Clau = ? And NumCos1 = ?"),
                     {nou, clau, antic});
    connexio.execute(QStringLiteral("Update ImpressionsFiltres Set NumCos = ? Where Clau = ? And NumCos = ?"),
                     {nou, clau, antic});
}

void EsborraItemInforme(Connection& connexio, const QString& clau, int numCos, int numLinia) {
    Transaction transaccio(connexio, true);
    const std::vector<Value> clauItem{clau, numCos, numLinia};
    Recordset item(connexio,
                   QStringLiteral("Select TipusCamp, NomCamp From ImpressionsDefinicioCamps "
                                  "Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   clauItem);
    std::optional<int> cos;
    // Read before the row is deleted. The kind is checked first because `NomCamp` of another kind
    // of item is not a body number; for those, and for a body without a valid number, `cos` stays
    // empty and only the row goes.
    if (!item.eof() && item.value(0).toLong() == tipus_item::Cos) cos = NumeroCos(item.value(1).toString());
    connexio.execute(QStringLiteral("Delete From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? And NumLinia = ?"),
                     clauItem);
    // The body's own row is already deleted, so a match here is another body, which keeps the
    // contents.
    if (cos && !numeroEnUs(connexio, clau, *cos)) {
        std::set<int> buidats;
        buidaCos(connexio, clau, *cos, buidats);
    }
    transaccio.commit();
}

}  // namespace orvalda
