/*
 * Converts a tagged value between numbers, dates and text. number(), date() and toText() switch on
 * the kind and read only the field that kind fills; a kind with no reading gives nullopt, or an
 * empty text from toText(). number() and toText() test text for the stored date form first, so
 * such text becomes a serial or a regional date. The free functions keep no state.
 */
#include "data/jet_value.h"

#include <QStringList>
#include <cmath>

namespace orvalda::jet {

bool JetValue::isStoredDate() const {
    // "yyyy-mm-dd hh:nn:ss": 19 characters, the separators where they belong.
    if (kind != Kind::Text || text.size() != 19) return false;
    for (int i = 0; i < 19; ++i) {
        const QChar c = text[i];
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator) {
            const QChar want = i < 10 ? QLatin1Char('-') : (i == 10 ? QLatin1Char(' ') : QLatin1Char(':'));
            if (c != want) return false;
        } else if (!c.isDigit()) {
            return false;
        }
    }
    // The shape alone would let "2024-99-99 99:99:99" through, so the parser has the last word.
    // number() and toText() rely on this when they dereference parseStored without a check.
    return parseStored(text).has_value();
}

std::optional<double> JetValue::number() const {
    switch (kind) {
    case Kind::Integer: return static_cast<double>(integer);
    case Kind::Real: return real;
    case Kind::Text:
        if (isStoredDate()) return parseStored(text)->serial();
        return textToNumber(text);
    default: return std::nullopt;
    }
}

std::optional<JetDate> JetValue::date() const {
    switch (kind) {
    case Kind::Integer: return JetDate::fromSerial(static_cast<double>(integer));
    case Kind::Real: return JetDate::fromSerial(real);
    case Kind::Text: return parseDateText(text);
    default: return std::nullopt;
    }
}

QString JetValue::toText() const {
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Integer: return QString::number(integer);
    case Kind::Real: return numberText(real);
    case Kind::Text: return isStoredDate() ? regionalText(*parseStored(text)) : text;
    case Kind::Blob: return QString::fromUtf8(blob);
    }
    return {};
}

std::optional<double> textToNumber(const QString& input) {
    const QString t = input.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double plain = t.toDouble(&ok);
    // "inf" and "nan" convert but are not finite; they fall through and fail the digit test below.
    if (ok && std::isfinite(plain)) return plain;
    // The regional form: "." groups thousands, "," marks the decimals.
    QString s = t;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s = s.mid(1).trimmed();
    } else if (s.startsWith(QLatin1Char('+'))) {
        s = s.mid(1).trimmed();
    }
    // Only the first comma splits; a second one stays in the fraction and fails the digit test.
    // "1.234,56" gives "1234" and "56", then 1234.56.
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? s : s.left(comma);
    const QString fraction = comma < 0 ? QString() : s.mid(comma + 1);
    if (whole.contains(QLatin1Char('.'))) {
        // Groups of three digits only: "1.234" is a thousand and more.
        const QStringList groups = whole.split(QLatin1Char('.'));
        for (int i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3) return std::nullopt;
        if (groups.front().isEmpty() || groups.front().size() > 3) return std::nullopt;
        whole.remove(QLatin1Char('.'));
    }
    // A lone sign or comma is no number, while ",5" reads as 0.5 and "5," as 5.
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (QChar c : whole + fraction)
        if (!c.isDigit()) return std::nullopt;
    const double value = (whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -value : value;
}

QString numberText(double value) {
    // Whole values below 1e15 fit int64_t exactly and print without exponent. Others keep 15
    // digits, which hides binary noise: 0.1 + 0.2 gives "0,3".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(static_cast<int64_t>(value));
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = static_cast<long double>(value) * scale;
    // floor goes towards minus infinity, so diff is never negative and one rule serves both signs:
    // -2.5 has floor -3, which is odd, and gives -2.
    const long double floor = std::floor(scaled);
    const long double diff = scaled - floor;
    long double rounded;
    // A value like 2.675 is 2.67499999... as a double: treat what is within
    // the double's own precision of a half as the half the user wrote.
    const long double tolerance = std::fabs(scaled) * 1e-13L + 1e-13L;
    // With two decimals 2.675 scales to about 267.5; floor 267 is odd, so the result is 2.68.
    // Plain 2.5 stays at the even 2.
    if (std::fabs(diff - 0.5L) <= tolerance)
        rounded = std::fmod(floor, 2.0L) == 0 ? floor : floor + 1;
    else
        rounded = diff < 0.5L ? floor : floor + 1;
    return static_cast<double>(rounded / scale);
}

}  // namespace orvalda::jet
