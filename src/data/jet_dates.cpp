#include "data/jet_dates.h"

#include <QStringList>
#include <cmath>

namespace orvalda::jet {
namespace {

const QDate& zero() {
    static const QDate z(1899, 12, 30);
    return z;
}

// A run of 1..maxDigits digits starting at `at`; advances `at`.
std::optional<int> digits(const QString& s, qsizetype& at, int minDigits, int maxDigits) {
    int value = 0, count = 0;
    while (at < s.size() && s[at].isDigit() && count < maxDigits) {
        value = value * 10 + s[at].digitValue();
        ++at;
        ++count;
    }
    if (count < minDigits) return std::nullopt;
    if (at < s.size() && s[at].isDigit()) return std::nullopt;  // too many digits
    return value;
}

bool expect(const QString& s, qsizetype& at, QChar c) {
    if (at < s.size() && s[at] == c) {
        ++at;
        return true;
    }
    return false;
}

void skipBlanks(const QString& s, qsizetype& at) {
    while (at < s.size() && s[at] == QLatin1Char(' ')) ++at;
}

std::optional<QDate> makeDate(int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid() || year < 100) return std::nullopt;
    return d;
}

// "h:nn[:ss]", optionally followed by AM/PM when `twelveHour` allows it.
std::optional<int> parseTime(const QString& s, qsizetype& at, bool twelveHour) {
    const auto h = digits(s, at, 1, 2);
    if (!h || !expect(s, at, QLatin1Char(':'))) return std::nullopt;
    const auto m = digits(s, at, 2, 2);
    if (!m) return std::nullopt;
    int sec = 0;
    if (expect(s, at, QLatin1Char(':'))) {
        const auto ss = digits(s, at, 2, 2);
        if (!ss) return std::nullopt;
        sec = *ss;
    }
    int hour = *h;
    if (twelveHour) {
        qsizetype k = at;
        skipBlanks(s, k);
        const QString rest = s.mid(k, 2).toUpper();
        if ((rest == QLatin1String("AM") || rest == QLatin1String("PM")) && (k + 2 == s.size() || s[k + 2] == QLatin1Char(' '))) {
            if (hour < 1 || hour > 12) return std::nullopt;
            hour %= 12;
            if (rest == QLatin1String("PM")) hour += 12;
            at = k + 2;
        }
    }
    if (hour > 23 || *m > 59 || sec > 59) return std::nullopt;
    return hour * 3600 + *m * 60 + sec;
}

// Parses the whole text as [date][ time]; `dateForm` reads the date part.
template <typename DateForm>
std::optional<JetDate> parseWhole(const QString& input, DateForm dateForm, bool twelveHour) {
    const QString s = input.trimmed();
    if (s.isEmpty()) return std::nullopt;
    qsizetype at = 0;
    // A time alone.
    {
        qsizetype k = 0;
        if (const auto t = parseTime(s, k, twelveHour)) {
            skipBlanks(s, k);
            if (k == s.size()) return JetDate{0, *t};
        }
    }
    const auto date = dateForm(s, at);
    if (!date) return std::nullopt;
    JetDate result = JetDate::of(*date);
    skipBlanks(s, at);
    if (at == s.size()) return result;
    const auto t = parseTime(s, at, twelveHour);
    if (!t) return std::nullopt;
    skipBlanks(s, at);
    if (at != s.size()) return std::nullopt;
    result.seconds = *t;
    return result;
}

std::optional<QDate> isoDate(const QString& s, qsizetype& at) {
    const auto y = digits(s, at, 4, 4);
    if (!y || !expect(s, at, QLatin1Char('-'))) return std::nullopt;
    const auto m = digits(s, at, 1, 2);
    if (!m || !expect(s, at, QLatin1Char('-'))) return std::nullopt;
    const auto d = digits(s, at, 1, 2);
    if (!d) return std::nullopt;
    return makeDate(*y, *m, *d);
}

std::optional<QDate> dayMonthYear(const QString& s, qsizetype& at) {
    const auto d = digits(s, at, 1, 2);
    if (!d || !expect(s, at, QLatin1Char('/'))) return std::nullopt;
    const auto m = digits(s, at, 1, 2);
    if (!m || !expect(s, at, QLatin1Char('/'))) return std::nullopt;
    const auto y = digits(s, at, 4, 4);
    if (!y) return std::nullopt;
    return makeDate(*y, *m, *d);
}

std::optional<QDate> monthDayYear(const QString& s, qsizetype& at) {
    const auto m = digits(s, at, 1, 2);
    if (!m || !expect(s, at, QLatin1Char('/'))) return std::nullopt;
    const auto d = digits(s, at, 1, 2);
    if (!d || !expect(s, at, QLatin1Char('/'))) return std::nullopt;
    const auto y = digits(s, at, 4, 4);
    if (!y) return std::nullopt;
    return makeDate(*y, *m, *d);
}

}  // namespace

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

JetDate JetDate::of(const QDate& date, int seconds) { return JetDate{zero().daysTo(date), seconds}; }

JetDate JetDate::of(const QDateTime& when) {
    const QTime t = when.time();
    return of(when.date(), t.hour() * 3600 + t.minute() * 60 + t.second());
}

QDate JetDate::date() const { return zero().addDays(day); }

QDateTime JetDate::dateTime() const { return QDateTime(date(), QTime(0, 0).addSecs(seconds)); }

double JetDate::serial() const {
    // Before the zero date the fraction still counts forward from midnight,
    // so a serial stored before 1899-12-30 reads back as the same moment.
    const double fraction = seconds / 86400.0;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

std::optional<JetDate> JetDate::fromSerial(double serial) {
    if (!std::isfinite(serial) || std::fabs(serial) > 2958466.0) return std::nullopt;
    const double whole = std::trunc(serial);
    int seconds = static_cast<int>(std::llround(std::fabs(serial - whole) * 86400.0));
    int64_t day = static_cast<int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += serial >= 0 ? 1 : -1;
    }
    return JetDate{day, seconds};
}

JetDate JetDate::fromTotalSeconds(int64_t total) {
    int64_t day = total / 86400;
    int64_t rest = total % 86400;
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    return JetDate{day, static_cast<int>(rest)};
}

QString storedText(const JetDate& date) {
    const QDate d = date.date();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(d.month()), twoDigits(d.day()), twoDigits(date.hour()), twoDigits(date.minute()),
             twoDigits(date.second()));
}

QString regionalText(const JetDate& date) {
    const QString time = twoDigits(date.hour()) + QLatin1Char(':') + twoDigits(date.minute()) + QLatin1Char(':') +
                         twoDigits(date.second());
    if (date.isZeroDate() && date.hasTime()) return time;
    const QDate d = date.date();
    const QString day = twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QLatin1Char('/') +
                        QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    return date.hasTime() ? day + QLatin1Char(' ') + time : day;
}

std::optional<JetDate> parseStored(const QString& text) { return parseWhole(text, isoDate, false); }

std::optional<JetDate> parseDateText(const QString& text) {
    if (auto d = parseWhole(text, dayMonthYear, false)) return d;
    return parseWhole(text, isoDate, false);
}

std::optional<JetDate> parseDateLiteral(const QString& text) {
    if (auto d = parseWhole(text, monthDayYear, true)) return d;
    return parseWhole(text, isoDate, true);
}

}  // namespace orvalda::jet
