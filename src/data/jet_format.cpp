#include "data/jet_format.h"

#include <QStringList>
#include <cmath>

namespace orvalda::jet {
namespace {

const char* const kDays[] = {"diumenge", "dilluns", "dimarts", "dimecres", "dijous", "divendres", "dissabte"};
const char* const kDaysShort[] = {"dg.", "dl.", "dt.", "dc.", "dj.", "dv.", "ds."};
const char* const kMonths[] = {"gener", "febrer", "març",   "abril",    "maig",    "juny",
                               "juliol", "agost", "setembre", "octubre", "novembre", "desembre"};
const char* const kMonthsShort[] = {"gen.", "febr.", "març", "abr.", "maig", "juny",
                                    "jul.", "ag.",   "set.", "oct.", "nov.", "des."};

QString u8(const char* s) { return QString::fromUtf8(s); }

// 0 = Sunday, as the day names above.
int dayOfWeek(const QDate& d) { return d.dayOfWeek() % 7; }

QString longDate(const JetDate& date) {
    const QDate d = date.date();
    const QString month = u8(kMonths[d.month() - 1]);
    // "d'abril", "d'agost", "d'octubre": Catalan elides before a vowel.
    const bool vowel = QStringLiteral("aeiou").contains(month.front());
    return u8(kDays[dayOfWeek(d)]) + QStringLiteral(", ") + QString::number(d.day()) +
           (vowel ? QStringLiteral(" d'") : QStringLiteral(" de ")) + month + QStringLiteral(" de ") +
           QString::number(d.year());
}

std::vector<QString> sections(const QString& format) {
    std::vector<QString> out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char('\\') && !quoted && i + 1 < format.size()) {
            current += c;
            current += format[++i];
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.push_back(current);
    return out;
}

// Whether the pattern asks for parts of a date (outside quoted literals).
bool hasDateTokens(const QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (format[i] == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        if (format[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (QStringLiteral("dmyhnswqc").contains(c)) return true;
    }
    return false;
}

bool hasDigitPlaceholders(const QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        if (format[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')) return true;
    }
    return false;
}

QString formatDate(const JetDate& date, const QString& pattern) {
    const QDate d = date.date();
    QString lower = pattern.toLower();
    const bool twelve = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p"));
    QString out;
    bool lastWasHour = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        auto run = [&] {
            qsizetype j = i;
            while (j < n && pattern[j].toLower() == lc) ++j;
            const int len = static_cast<int>(j - i);
            i = j;
            return len;
        };
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n) out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            const bool pm = date.hour() >= 12;
            const QString mark = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += c.isUpper() ? mark : mark.toLower();
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == QLatin1String("a/p")) {
            const QString mark = date.hour() >= 12 ? QStringLiteral("P") : QStringLiteral("A");
            out += c.isUpper() ? mark : mark.toLower();
            i += 3;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int len = run();
            if (len == 1) out += QString::number(d.day());
            else if (len == 2) out += twoDigits(d.day());
            else if (len == 3) out += u8(kDaysShort[dayOfWeek(d)]);
            else if (len == 4) out += u8(kDays[dayOfWeek(d)]);
            else if (len == 5) out += regionalText(JetDate{date.day, 0});
            else out += longDate(date);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int len = run();
            // After an hour, or before seconds, "m" means minutes.
            qsizetype k = i;
            while (k < n && !QStringLiteral("dmyhnsw").contains(pattern[k].toLower())) ++k;
            const bool minutes = len <= 2 && (lastWasHour || (k < n && pattern[k].toLower() == QLatin1Char('s')));
            if (minutes) out += len == 1 ? QString::number(date.minute()) : twoDigits(date.minute());
            else if (len == 1) out += QString::number(d.month());
            else if (len == 2) out += twoDigits(d.month());
            else if (len == 3) out += u8(kMonthsShort[d.month() - 1]);
            else out += u8(kMonths[d.month() - 1]);
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            const int len = run();
            if (len == 1) out += QString::number(d.dayOfYear());
            else if (len <= 3) out += twoDigits(d.year() % 100);
            else out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int len = run();
            int h = date.hour();
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += len == 1 ? QString::number(h) : twoDigits(h);
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            const int len = run();
            out += len == 1 ? QString::number(date.minute()) : twoDigits(date.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int len = run();
            out += len == 1 ? QString::number(date.second()) : twoDigits(date.second());
            lastWasHour = false;
        } else if (lc == QLatin1Char('w')) {
            const int len = run();
            out += len == 1 ? QString::number(dayOfWeek(d) + 1) : QString::number((d.dayOfYear() - 1 + dayOfWeek(QDate(d.year(), 1, 1))) / 7 + 1);
        } else if (lc == QLatin1Char('q')) {
            run();
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (lc == QLatin1Char('c')) {
            run();
            out += regionalText(date);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Groups the digits of a whole number by thousands with ".".
QString grouped(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

// Rounds half away from zero, as Format does, and gives the digits.
void splitNumber(double value, int decimals, QString& whole, QString& fraction) {
    const QString fixed = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    whole = dot < 0 ? fixed : fixed.left(dot);
    fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
}

QString formatNumberSection(double value, const QString& pattern, bool showSign) {
    // Read the pattern into literal text and placeholders.
    struct Piece {
        bool placeholder;
        QChar c;
        QString literal;
    };
    std::vector<Piece> pieces;
    bool percent = false;
    bool thousands = false;
    int decimalAt = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            pieces.push_back({false, {}, pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1)});
            i = end < 0 ? pattern.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size()) pieces.push_back({false, {}, QString(pattern[++i])});
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            pieces.push_back({true, c, {}});
        } else if (c == QLatin1Char('.') && decimalAt < 0) {
            decimalAt = static_cast<int>(pieces.size());
            pieces.push_back({false, c, {}});
        } else if (c == QLatin1Char(',')) {
            if (decimalAt < 0) thousands = true;
        } else {
            if (c == QLatin1Char('%')) percent = true;
            pieces.push_back({false, {}, QString(c)});
        }
    }
    if (percent) value *= 100;
    int minWhole = 0, minDecimals = 0, maxDecimals = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!pieces[k].placeholder) continue;
        const bool afterPoint = decimalAt >= 0 && static_cast<int>(k) > decimalAt;
        if (afterPoint) {
            ++maxDecimals;
            if (pieces[k].c == QLatin1Char('0')) minDecimals = maxDecimals;
        } else if (pieces[k].c == QLatin1Char('0')) {
            ++minWhole;
        }
    }
    QString whole, fraction;
    splitNumber(value, maxDecimals, whole, fraction);
    if (whole == QLatin1String("0") && minWhole == 0) whole.clear();
    while (whole.size() < minWhole) whole.prepend(QLatin1Char('0'));
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    bool negative = false;
    for (const QChar c : whole + fraction)
        if (value < 0 && c.isDigit() && c != QLatin1Char('0')) negative = true;

    // Whole-part placeholders are filled from the right; digits that do not
    // fit go to the first one. Literals between them stay where they are.
    std::vector<size_t> wholeSlots;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].placeholder && (decimalAt < 0 || static_cast<int>(k) < decimalAt)) wholeSlots.push_back(k);
    std::vector<QString> slotText(pieces.size());
    const QString wholeText = thousands ? grouped(whole) : whole;
    if (!wholeSlots.empty()) {
        const bool literalsInside = !thousands && [&] {
            for (size_t k = wholeSlots.front(); k <= wholeSlots.back(); ++k)
                if (!pieces[k].placeholder) return true;
            return false;
        }();
        if (literalsInside) {
            qsizetype at = whole.size();
            for (size_t s = wholeSlots.size(); s-- > 0;) {
                const size_t k = wholeSlots[s];
                if (s == 0) slotText[k] = whole.left(at);
                else if (at > 0) slotText[k] = QString(whole[--at]);
            }
        } else {
            slotText[wholeSlots.front()] = wholeText;
        }
    }
    size_t d = 0;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].placeholder && decimalAt >= 0 && static_cast<int>(k) > decimalAt)
            slotText[k] = d < static_cast<size_t>(fraction.size()) ? QString(fraction[static_cast<qsizetype>(d++)]) : QString();

    QString out;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].placeholder) out += slotText[k];
        else if (static_cast<int>(k) == decimalAt) out += fraction.isEmpty() ? QString() : QStringLiteral(",");
        else out += pieces[k].literal;
    }
    if (wholeSlots.empty() && decimalAt < 0) out = wholeText + out;
    return (showSign && negative ? QStringLiteral("-") : QString()) + out;
}

QString formatText(const QString& text, const QString& pattern) {
    QString t = text;
    if (pattern.contains(QLatin1Char('>'))) t = t.toUpper();
    if (pattern.contains(QLatin1Char('<'))) t = t.toLower();
    const int at = static_cast<int>(pattern.count(QLatin1Char('@')));
    const int amp = static_cast<int>(pattern.count(QLatin1Char('&')));
    if (at + amp == 0) {
        QString literal = pattern;
        literal.remove(QLatin1Char('>')).remove(QLatin1Char('<')).remove(QLatin1Char('!'));
        return literal.isEmpty() ? t : literal;
    }
    while (t.size() < at) t.prepend(QLatin1Char(' '));
    QString out;
    bool placed = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('@') || c == QLatin1Char('&')) {
            if (!placed) out += t;
            placed = true;
        } else if (c != QLatin1Char('>') && c != QLatin1Char('<') && c != QLatin1Char('!')) {
            out += c;
        }
    }
    return out;
}

std::optional<QString> formatNumber(double value, const QString& format) {
    const std::vector<QString> s = sections(format);
    if (value < 0 && s.size() >= 2 && !s[1].isEmpty()) return formatNumberSection(-value, s[1], false);
    if (value == 0 && s.size() >= 3 && !s[2].isEmpty()) return formatNumberSection(value, s[2], false);
    return formatNumberSection(value, s[0], true);
}

}  // namespace

std::optional<QString> formatValue(const JetValue& value, const QString& format) {
    const QString named = format.trimmed().toLower();
    if (value.isNull()) {
        const std::vector<QString> s = sections(format);
        if (s.size() >= 4) return formatText(QString(), s[3]);
        return std::nullopt;
    }
    if (format.isEmpty()) return value.toText();

    const auto number = value.number();
    const bool textDate = value.kind == JetValue::Kind::Text && !textToNumber(value.text) && value.date().has_value();
    auto date = [&]() -> std::optional<JetDate> { return value.date(); };

    if (named == QLatin1String("general date")) return date() ? regionalText(*date()) : value.toText();
    if (named == QLatin1String("long date") && date()) return longDate(*date());
    if (named == QLatin1String("medium date") && date()) return formatDate(*date(), QStringLiteral("dd-mmm-yy"));
    if (named == QLatin1String("short date") && date()) return formatDate(*date(), QStringLiteral("dd/mm/yyyy"));
    if (named == QLatin1String("long time") && date()) return formatDate(*date(), QStringLiteral("hh:nn:ss"));
    if (named == QLatin1String("medium time") && date()) return formatDate(*date(), QStringLiteral("hh:nn AM/PM"));
    if (named == QLatin1String("short time") && date()) return formatDate(*date(), QStringLiteral("hh:nn"));
    if (number) {
        const double v = *number;
        if (named == QLatin1String("general number")) return numberText(v);
        if (named == QLatin1String("currency") || named == QLatin1String("euro"))
            return formatNumber(v, QStringLiteral("#,##0.00 \"€\""));
        if (named == QLatin1String("fixed")) return formatNumber(v, QStringLiteral("0.00"));
        if (named == QLatin1String("standard")) return formatNumber(v, QStringLiteral("#,##0.00"));
        if (named == QLatin1String("percent")) return formatNumber(v, QStringLiteral("0.00%"));
        if (named == QLatin1String("scientific")) {
            QString s = QString::number(v, 'E', 2);
            s.replace(QLatin1Char('.'), QLatin1Char(','));
            return s;
        }
        if (named == QLatin1String("yes/no")) return v != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
        if (named == QLatin1String("true/false")) return v != 0 ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        if (named == QLatin1String("on/off")) return v != 0 ? QStringLiteral("Activado") : QStringLiteral("Desactivado");
    }

    const QString first = sections(format).front();
    const bool dateFormat = hasDateTokens(first) && !hasDigitPlaceholders(first);
    if (dateFormat && (value.isStoredDate() || textDate || value.isNumber())) {
        if (const auto d = date()) return formatDate(*d, first);
    }
    if (number && value.kind != JetValue::Kind::Text) return formatNumber(*number, format);
    if (number && hasDigitPlaceholders(first)) return formatNumber(*number, format);
    return formatText(value.toText(), first);
}

}  // namespace orvalda::jet
