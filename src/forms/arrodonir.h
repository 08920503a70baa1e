// Rounding of amounts to cents, an exact half always upward (toward +inf):
// 12.5 cents gives 13, -12.5 gives -12.
#pragma once

#include "data/money.h"

namespace orvalda {

// Exact for money amounts, over the whole 64-bit range.
Money Arrodonir(Money amount);

// For a double, the hundredfold is taken in double precision, so 1.005 (held
// as 1.00499...) rounds down. Throws orvalda::Error (overflow) for an amount
// that no money value can hold, or one that is not a number.
Money Arrodonir(double amount);

}  // namespace orvalda
