/*
 * Reads typed or stored number text into doubles, whole numbers and amounts, giving nothing when
 * the text is refused. LlegeixNombre holds the grammar; the whole-number readers round its result
 * and check the range, while LlegeixImport uses it only as a check before Money::parse.
 */
#include "data/euro_number.h"

#include <cmath>
#include <limits>

namespace orvalda {

std::optional<double> LlegeixNombre(const QString& input) {
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? text : text.left(comma);
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    // Thousands points stand between groups of three digits ("1.234.567");
    // a point anywhere else means the text is not in the euro form.
    const QStringList groups = whole.split(QLatin1Char('.'));
    // The first group may have any length but zero, so "1234.567" passes, while "1.5" and ".500"
    // are refused.
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || groups[0].isEmpty()) return std::nullopt;
    whole = groups.join(QString());
    // Refuses "", "-" and ","; one side alone is enough, so ",5" is 0.5 and "5," is 5.
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    // Also catches a second comma or a point after the comma, since both stay in the fraction.
    for (QChar c : whole + fraction)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const double value = (whole.isEmpty() ? QStringLiteral("0") : whole)
                             .append(fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction)
                             .toDouble(&ok);
    // A digit string too long for a double's range is refused here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int64_t> LlegeixEnter(const QString& text, int64_t minimum, int64_t maximum) {
    const auto value = LlegeixNombre(text);
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);  // the default rounding mode sends halves to even
    // The range is tested after rounding: with a maximum of 32767, "32767,4" is accepted and
    // "32767,5" is refused.
    if (rounded < static_cast<double>(minimum) || rounded > static_cast<double>(maximum)) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

std::optional<int16_t> LlegeixEnter16(const QString& text) {
    const auto value =
        LlegeixEnter(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!value) return std::nullopt;
    return static_cast<int16_t>(*value);
}

std::optional<Money> LlegeixImport(const QString& input) {
    QString text = input.trimmed();
    if (text.endsWith(QStringLiteral("€"))) text = text.chopped(1).trimmed();
    // The form is checked here; the digits are then read exactly, never
    // through a double.
    if (!LlegeixNombre(text)) return std::nullopt;
    if (text.startsWith(QLatin1Char('+'))) text = text.mid(1).trimmed();
    return Money::parse(text);
}

}  // namespace orvalda
