/*
 * Keeps amounts as whole units, 100 to the cent, so that sums of money are not held in binary
 * fractions. Text output rounds to cents first, while parse keeps up to four decimals; both use
 * the dot for thousands and the comma for decimals.
 */
#include "data/money.h"

#include <cmath>

namespace orvalda {

Money Money::fromDouble(double value) {
    return fromUnits(static_cast<int64_t>(std::llround(value * kScale)));
}

Money Money::roundedToCents() const {
    const int64_t step = 100;
    const int64_t half = step / 2;
    // Halves go away from zero: the negative branch rounds the magnitude, so 1250 units give 1300
    // and -1250 give -1300.
    const int64_t rounded = units_ >= 0 ? (units_ + half) / step * step : -((-units_ + half) / step * step);
    return fromUnits(rounded);
}

QString Money::formatPlain() const {
    const Money cents = roundedToCents();
    // The sign is taken after rounding, so -40 units print "0,00" without a minus.
    const bool negative = cents.units_ < 0;
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-cents.units_) : static_cast<uint64_t>(cents.units_);
    const uint64_t whole = magnitude / kScale;
    const uint64_t fraction = (magnitude % kScale) / 100;

    QString digits = QString::number(whole);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: "1234567" becomes
        // "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char('.');
        grouped += digits[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char(',') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString Money::format() const { return formatPlain() + QStringLiteral(" €"); }

std::optional<Money> Money::parse(const QString& input) {
    QString text = input.trimmed();
    if (text.endsWith(QStringLiteral("€"))) text = text.chopped(1).trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    if (text.isEmpty()) return std::nullopt;

    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString wholePart = comma < 0 ? text : text.left(comma);
    const QString fractionPart = comma < 0 ? QString() : text.mid(comma + 1);
    // Dots are dropped wherever they stand, so only a comma marks decimals.
    wholePart.remove(QLatin1Char('.'));
    if (wholePart.isEmpty() && fractionPart.isEmpty()) return std::nullopt;
    // A fifth decimal is refused, not rounded, since it would be smaller than one unit.
    if (fractionPart.size() > 4) return std::nullopt;

    int64_t units = 0;
    for (QChar c : wholePart) {
        if (!c.isDigit()) return std::nullopt;
        if (units > (INT64_MAX - 9) / 10 / kScale) return std::nullopt;
        units = units * 10 + c.digitValue();
    }
    units *= kScale;
    // Each decimal is worth a tenth of the one before: "12,5" gives 120000 + 5 * 1000 = 125000
    // units.
    int64_t scale = kScale / 10;
    for (QChar c : fractionPart) {
        if (!c.isDigit()) return std::nullopt;
        units += c.digitValue() * scale;
        scale /= 10;
    }
    return fromUnits(negative ? -units : units);
}

}  // namespace orvalda
