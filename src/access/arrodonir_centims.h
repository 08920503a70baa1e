// Rounding of an amount to cents with exact halves going upward (toward
// positive infinity): 2.345 gives 2.35, -2.345 gives -2.34. This is the
// rounding the system's `Arrodonir` does on currency values; the pricing
// keeps its own copy until the shared helper is in the tree.
#pragma once

#include "data/money.h"

namespace orvalda {

inline Money arrodonirACentims(Money amount) {
    constexpr int64_t step = Money::kScale / 100;  // ten-thousandths in a cent
    const int64_t shifted = amount.units() + step / 2;
    // Floor division, so that negative halves also go upward.
    int64_t cents = shifted / step;
    if (shifted % step != 0 && shifted < 0) --cents;
    return Money::fromUnits(cents * step);
}

}  // namespace orvalda
