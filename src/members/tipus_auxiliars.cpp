/*
 * Keeps dependent rows in step when a row of a code table is added, changed or deleted. The
 * TaulaTipus constants describe the tables, and AbansDeDesarTipus builds its statements from them,
 * so one routine serves them all. It refuses a code in use by throwing RefusFila before it writes
 * anything; for the tables with fees it then adjusts `DefImports`.
 */
#include "members/tipus_auxiliars.h"

#include "data/connection.h"

namespace orvalda {

// This entry and the next name each other as the other kind, which is what turns on the
// `DefImports` work.
const TaulaTipus kTipusQuota{QStringLiteral("TipusQuota"), QStringLiteral("TipusQuota"), QStringLiteral("Socis"),
                             QStringLiteral("TipusQuota"), kCodiEnUs, kEsborratEnUs, QStringLiteral("TipusSoci"),
                             QStringLiteral("TipusSoci")};
const TaulaTipus kTipusSoci{QStringLiteral("TipusSoci"), QStringLiteral("TipusSoci"), QStringLiteral("Socis"),
                            QStringLiteral("TipusSoci"), kCodiEnUs, kEsborratEnUs, QStringLiteral("TipusQuota"),
                            QStringLiteral("TipusQuota")};
const TaulaTipus kFormesPagament{QStringLiteral("FormesPagament"), QStringLiteral("CodiFormaPagament"),
                                 QStringLiteral("Socis"), QStringLiteral("FormaPagament"), kCodiEnUs, kEsborratEnUs,
                                 QString(), QString()};
const TaulaTipus kBancsFact{QStringLiteral("BancsFact"), QStringLiteral("CodiBancFact"), QStringLiteral("Rebuts"),
                            QStringLiteral("CodiBancFact"), kBancEnUs, kBancEsborratEnUs, QString(), QString()};

namespace {

bool enUs(Connection& connexio, const TaulaTipus& taula, const Value& codi) {
    return connexio.scalar(QStringLiteral("Select Count(*) From [%1] Where [%2] = ?").arg(taula.taulaUs, taula.campUs),
                           {codi})
               .toLong() > 0;
}

// Codes compare as the joins compare them: text without regard to case.
bool mateixCodi(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

void esborraImports(Connection& connexio, const TaulaTipus& taula, const Value& codi) {
    connexio.execute(QStringLiteral("Delete From DefImports Where [%1] = ?").arg(taula.campCodi), {codi});
}

}  // namespace

void AbansDeDesarTipus(Connection& connexio, const TaulaTipus& taula, const CanviFila& canvi) {
    const bool ambImports = !taula.campAltre.isEmpty();
    const Value abans = canvi.valorAbans(taula.campCodi);
    const Value despres = canvi.valorDespres(taula.campCodi);
    switch (canvi.tipus) {
    case CanviFila::Afegida:
        if (!ambImports) return;
        // Rows left under this code by a type deleted long ago give way to
        // the new type's own, all at amount 0.
        esborraImports(connexio, taula, despres);
        // Writes one row for each row of the other table: a new member type with three fee types
        // in place gets three rows, and none when there are no fee types.
        connexio.execute(QStringLiteral("Insert Into DefImports ([%1], [%2], Import) Select ?, [%2], 0 From [%3]")
                             .arg(taula.campCodi, taula.campAltre, taula.altraTaula),
                         {despres});
        return;
    case CanviFila::Canviada:
        if (abans == despres) return;
        // A change of letter case alone, such as "a" to "A", skips this block: it counts as the
        // same code, so rows that carry it do not forbid the change, and its own fee rows are not
        // cleared before the update renames them.
        if (!mateixCodi(abans, despres)) {
            if (enUs(connexio, taula, abans)) throw RefusFila(taula.codiEnUs);
            // Leftovers under the new code go first, so the update below does not leave two rows
            // for one pair.
            if (ambImports) esborraImports(connexio, taula, despres);
        }
        if (ambImports)
            connexio.execute(QStringLiteral("Update DefImports Set [%1] = ? Where [%1] = ?").arg(taula.campCodi),
                             {despres, abans});
        return;
    case CanviFila::Esborrada:
        if (enUs(connexio, taula, abans)) throw RefusFila(taula.esborratEnUs);
        if (ambImports) esborraImports(connexio, taula, abans);
        return;
    }
}

}  // namespace orvalda
