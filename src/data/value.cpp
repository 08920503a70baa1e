#include "data/value.h"

#include <cmath>
#include <cstdio>

namespace orvalda {

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QDate& Value::zeroDate() {
    static const QDate zero(1899, 12, 30);
    return zero;
}

QString Value::storedDate(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    if (!d.isValid()) return {};
    // Written by hand: every date read or written passes here, and Qt's
    // format parser costs more than the row it belongs to (so do six arg()
    // calls, each making a new string).
    char text[64];
    // Fixed widths with leading zeros keep the text at 19 characters for a four-digit year, one of
    // the two lengths parseStoredDate accepts. Milliseconds are dropped.
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    return QString::fromLatin1(text, n);
}

QDateTime Value::parseStoredDate(const QString& text) {
    // "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", strictly; anything else is invalid.
    const QString t = text.trimmed();
    // This check must come first: the fixed positions read below, up to index 18 in the long form,
    // rely on it.
    if (t.size() != 10 && t.size() != 19) return {};
    auto number = [&](qsizetype from, qsizetype length) {
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9') return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return {};
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    if (!day.isValid()) return {};
    if (t.size() == 10) return QDateTime(day, QTime(0, 0));
    if (t[10] != QLatin1Char(' ') || t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':')) return {};
    // A non-digit makes number() return -1, which no hour, minute or second accepts, so the time
    // comes out invalid and the text is refused.
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!time.isValid()) return {};
    return QDateTime(day, time);
}

QString Value::toString() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Text: return std::get<QString>(v_);
    case Type::Long: return QString::number(std::get<int64_t>(v_));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3".
    case Type::Double: return QString::number(std::get<double>(v_), 'g', 15);
    case Type::Money: {
        // Plain decimal text, no grouping, as a currency variant converts.
        const Money m = std::get<Money>(v_);
        QString s = QString::number(m.units() / Money::kScale);
        int64_t frac = std::llabs(m.units() % Money::kScale);
        // Integer division drops the sign of an amount between -1 and 0. With a scale of 10000,
        // -5000 units divide to 0; the sign is put back here, the fraction 5000 loses its zeros,
        // and the result is "-0.5".
        if (m.units() < 0 && m.units() / Money::kScale == 0) s = QStringLiteral("-0");
        if (frac != 0) {
            // Padding to four digits keeps the fraction's place value: 500 becomes "0500" and then
            // "05", not "5".
            QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
            while (f.endsWith(QLatin1Char('0'))) f.chop(1);
            s += QLatin1Char('.') + f;
        }
        return s;
    }
    case Type::Date: return storedDate(std::get<QDateTime>(v_));
    case Type::Bool: return std::get<bool>(v_) ? QStringLiteral("-1") : QStringLiteral("0");
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

int64_t Value::toLong() const {
    switch (type()) {
    case Type::Long: return std::get<int64_t>(v_);
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Type::Double: return std::llround(std::get<double>(v_));
    case Type::Money: return std::llround(std::get<Money>(v_).toDouble());
    case Type::Bool: return std::get<bool>(v_) ? -1 : 0;
    case Type::Text: {
        bool ok = false;
        const QString t = std::get<QString>(v_).trimmed();
        // Whole numbers are read as integers first, since a double is exact only up to 2^53. Other
        // text goes through a double and is rounded, so "3.6" gives 4.
        const int64_t n = t.toLongLong(&ok);
        return ok ? n : std::llround(t.toDouble());
    }
    default: return 0;
    }
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Long: return static_cast<double>(std::get<int64_t>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Money: return std::get<Money>(v_).toDouble();
    case Type::Bool: return std::get<bool>(v_) ? -1.0 : 0.0;
    case Type::Text: return std::get<QString>(v_).trimmed().toDouble();
    default: return 0.0;
    }
}

Money Value::toMoney() const {
    switch (type()) {
    case Type::Money: return std::get<Money>(v_);
    case Type::Long: return Money::fromUnits(std::get<int64_t>(v_) * Money::kScale);
    case Type::Text: {
        const QString t = std::get<QString>(v_).trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok) return Money::fromDouble(d);
        // Text that is not a plain number gets a second chance with the money parser, and becomes
        // a default Money if that fails too.
        return Money::parse(t).value_or(Money());
    }
    default: return Money::fromDouble(toDouble());
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::Date: return std::get<QDateTime>(v_);
    case Type::Text: return parseStoredDate(std::get<QString>(v_));
    default: return {};
    }
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Long: return std::get<int64_t>(v_) != 0;
    case Type::Double: return std::get<double>(v_) != 0.0;
    case Type::Money: return std::get<Money>(v_).units() != 0;
    case Type::Text: {
        const QString t = std::get<QString>(v_).trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
        // "-1", the text toString writes for True, reads as true; "0" and "false" both convert to
        // 0.0 and read as false.
        return t.toDouble() != 0.0;
    }
    default: return false;
    }
}

QByteArray Value::toBytes() const {
    // Bytes are returned as they are: through toString they would be decoded as UTF-8, and
    // sequences that are not valid UTF-8 would not survive.
    if (type() == Type::Bytes) return std::get<QByteArray>(v_);
    return toString().toUtf8();
}

}  // namespace orvalda
