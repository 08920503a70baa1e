// The money arithmetic of receipts, in one place: the amount the invoicing
// run bills and the way an amount is written in its messages. Amounts are
// Money (four decimals); rounding to cents, where a bank file needs it, is
// `Arrodonir`'s.
#pragma once

#include <QString>
#include <optional>

#include "data/money.h"

namespace orvalda {

// The VAT factor (100 + percent) / 100. It is held in single precision on
// purpose: receipts billed before carry the amounts this factor gives.
float FactorIVA(float percentIVA);

// A member's receipt: the fee, less the discount percent when there is one,
// times the VAT factor, plus the excess charges. The product is stored to
// four decimals (half away from zero), never rounded to cents.
Money ImportRebut(Money quota, std::optional<double> descompte, float factorIVA, Money exces);

// An amount in plain decimal notation: "," before the decimals, no grouping,
// no currency sign and no trailing zeros ("1234,5", "32,67", "0", "-3").
QString ImportSenseZeros(Money import);

}  // namespace orvalda
