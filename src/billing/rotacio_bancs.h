// Which of the car park's billing banks (`BancsFact`) collects each
// direct-debit receipt of an invoicing run: the banks take receipts in their
// `Ordre`, each until the running total of the receipts given to it passes
// its cap `FinsAImport`; the receipt that passes it goes to the next bank,
// which starts its own total with it, and after the last bank comes the
// first again. A bank without a cap is never left. Every run starts afresh
// at the first bank with a total of 0.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

struct BancFacturacio {
    QString CodiBancFact;
    std::optional<Money> FinsAImport;  // Null: no cap
};

class RotacioBancs {
public:
    explicit RotacioBancs(std::vector<BancFacturacio> bancs) : bancs_(std::move(bancs)) {}

    // The billing banks in `Ordre` order (ties by code, so the order is fixed).
    static std::vector<BancFacturacio> Llegeix(Connection& connexio);

    bool buida() const { return bancs_.empty(); }
    // The bank of the next direct-debit receipt of this amount. Needs a bank.
    const QString& assigna(Money import);

private:
    std::vector<BancFacturacio> bancs_;
    size_t actual_ = 0;
    Money total_;
};

}  // namespace orvalda
