// Money: a fixed-point amount in ten-thousandths held in 64 bits, the
// precision Currency columns and bank files carry. Sums that matter are made
// in this type, never in double. Amounts are shown as "#,##0.00 €" and typed
// as "1.234,56".
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace orvalda {

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { Money m; m.units_ = tenThousandths; return m; }
    static constexpr Money fromCents(int64_t cents) { return fromUnits(cents * 100); }
    // Rounded half away from zero to four decimals, as the engine stores it.
    static Money fromDouble(double value);

    constexpr int64_t units() const { return units_; }
    double toDouble() const { return static_cast<double>(units_) / kScale; }

    // Rounded to two decimals, half away from zero.
    Money roundedToCents() const;

    // "1.234,56 €" with a minus in front of negatives.
    QString format() const;
    // "1234,56" with "," decimal and "." thousands (the euro form), no symbol.
    QString formatPlain() const;
    // Reads "1.234,56", "1234,56", "-3", "12,5 €"; nothing when the text is no amount.
    static std::optional<Money> parse(const QString& text);

    friend constexpr Money operator+(Money a, Money b) { return fromUnits(a.units_ + b.units_); }
    friend constexpr Money operator-(Money a, Money b) { return fromUnits(a.units_ - b.units_); }
    friend constexpr Money operator-(Money a) { return fromUnits(-a.units_); }
    Money& operator+=(Money b) { units_ += b.units_; return *this; }
    Money& operator-=(Money b) { units_ -= b.units_; return *this; }
    // Multiplying by a whole count stays exact.
    friend constexpr Money operator*(Money a, int64_t n) { return fromUnits(a.units_ * n); }
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    int64_t units_ = 0;
};

}  // namespace orvalda
