/*
 * Loads the billing banks as an ordered list and deals receipts out among them, carrying position
 * and running total between calls.
 */
#include "billing/rotacio_bancs.h"

#include "billing/recorre_files.h"

namespace orvalda {

std::vector<BancFacturacio> RotacioBancs::Llegeix(Connection& connexio) {
    std::vector<BancFacturacio> bancs;
    Statement consulta =
        connexio.prepare(QStringLiteral("Select CodiBancFact, FinsAImport From BancsFact Order By Ordre, CodiBancFact"));
    RecorreFiles(consulta, {}, [&](const Statement& fila) {
        const Value cap = fila.column(1);
        bancs.push_back({fila.column(0).toString(), cap.isNull() ? std::nullopt : std::optional<Money>(cap.toMoney())});
        return true;
    });
    return bancs;
}

const QString& RotacioBancs::assigna(Money import) {
    total_ += import;
    const std::optional<Money>& cap = bancs_[actual_].FinsAImport;
    // With a cap of 100, receipts of 60 and 40 both stay; a further 5 moves on and starts the next
    // total at 5.
    if (cap && total_ > *cap) {
        // The receipt that passes the cap opens the next bank, whatever that
        // bank's own cap.
        actual_ = (actual_ + 1) % bancs_.size();
        total_ = import;
    }
    // The reference points into `bancs_`, so it must not outlive this object.
    return bancs_[actual_].CodiBancFact;
}

}  // namespace orvalda
