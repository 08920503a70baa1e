#include "forms/arrodonir.h"

#include <cmath>
#include <cstdint>

#include "platform/error.h"

namespace orvalda {
namespace {

// Units per cent in a money value.
constexpr int64_t kUnitsPerCent = Money::kScale / 100;
constexpr int64_t kMaxCents = INT64_MAX / kUnitsPerCent;

[[noreturn]] void overflow() { throw Error(error_numbers::kOverflow, QStringLiteral("Desbordament")); }

Money fromWholeCents(int64_t cents) {
    if (cents > kMaxCents || cents < -kMaxCents) overflow();
    return Money::fromCents(cents);
}

}  // namespace

// Both forms round through 64 bits: a 32-bit whole number of cents would
// overflow past 21,474,836.47.
Money Arrodonir(Money amount) {
    const int64_t units = amount.units();
    // Floor division, then the half upward.
    int64_t cents = units / kUnitsPerCent;
    int64_t rest = units % kUnitsPerCent;
    if (rest < 0) {
        cents -= 1;
        rest += kUnitsPerCent;
    }
    if (rest * 2 >= kUnitsPerCent) cents += 1;
    return fromWholeCents(cents);
}

Money Arrodonir(double amount) {
    const double hundredfold = amount * 100.0;
    if (!std::isfinite(hundredfold) || std::fabs(hundredfold) > static_cast<double>(kMaxCents)) overflow();
    // floor(x + 0.5) would round 0.49999999999999994 up through the addition;
    // the distance to the floor is exact at these magnitudes.
    double cents = std::floor(hundredfold);
    if (hundredfold - cents >= 0.5) cents += 1.0;
    return fromWholeCents(static_cast<int64_t>(cents));
}

}  // namespace orvalda
