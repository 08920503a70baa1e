// The members an invoicing run bills for a billing date, in `CodiSoci` order:
// the fee of the member's (TipusSoci, TipusQuota) pair is above 0, the fee
// type's `NumRebuts` receipts a year fall in the date's month
// ((month - 1) mod (12 / NumRebuts) = 0), the member's payment form exists,
// and the member has no valid leaving date or leaves after the billing date.
// What would make the run bill wrongly is gathered as problems instead.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

struct SociAFacturar {
    QString CodiSoci;
    int64_t FormaPagament = 0;
    bool cobraExcesos = false;          // `CobrarExcesos` read as a Boolean
    std::optional<double> descompte;    // percent; none when Null
    Money quota;                        // `DefImports.Import` of the member's pair
    bool domiciliat = false;            // the payment form's `RebutDomiciliat`
};

struct SocisAFacturar {
    std::vector<SociAFacturar> socis;
    // One line per fee type whose `NumRebuts` cannot divide the year, and
    // per member whose discount is not a number.
    QStringList problemes;
};

// Whether the month (1..12) bills a fee type of `numRebuts` receipts a year;
// nothing when `numRebuts` is not 1, 2, 3, 4, 6 or 12.
std::optional<bool> MesDeFacturacio(int mes, int64_t numRebuts);

// `CobrarExcesos` taken as a Boolean: its leading digits ("1".."4") make it
// True; Null, "0" and anything without digits in front are False.
bool CobraExcesos(const QString& cobrarExcesos);

// Reads the members due on the date, checking each as it goes.
SocisAFacturar LlegeixSocisAFacturar(Connection& connexio, const QDate& data);

}  // namespace orvalda
