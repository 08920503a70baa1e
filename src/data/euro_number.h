// Numbers in the euro form, as users type them and the shared settings store
// them: "," before the decimals, "." between groups of three digits
// ("1.234,5", "-7", "16"). Whatever the process's locale, these are the only
// readers of typed or stored number text: the C form ("1.5") is no number
// here, as it would read "1.500" as one and a half.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "data/money.h"

namespace orvalda {

// The value, or nothing when the text is not a number in the euro form.
std::optional<double> LlegeixNombre(const QString& text);

// The nearest whole number, a half going to the even neighbour; nothing when
// the text is not a number or the value lies outside [minimum, maximum].
std::optional<int64_t> LlegeixEnter(const QString& text, int64_t minimum, int64_t maximum);

// The whole-number conversion of a stored setting, held in 16 bits.
std::optional<int16_t> LlegeixEnter16(const QString& text);

// An amount: a number in the euro form with at most four decimals, an
// optional "€" after it ("1.500" is 1.500,00 €, "12,5 €" is 12,50 €), read
// exactly; nothing otherwise.
std::optional<Money> LlegeixImport(const QString& text);

}  // namespace orvalda
