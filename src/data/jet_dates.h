// Dates as the Jet dialect sees them: a day count from 30/12/1899 and a time
// of day. Stored as text "yyyy-mm-dd hh:nn:ss" (a time alone sits on
// 1899-12-30); read from the regional form the system types ("dd/mm/yyyy",
// "dd/mm/yyyy hh:nn:ss", "hh:nn[:ss]"), from #m/d/yyyy# literals, and from
// serial numbers. Every reading is strict: day and month are never swapped
// to make a date fit.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace orvalda::jet {

struct JetDate {
    int64_t day = 0;  // days since 30/12/1899
    int seconds = 0;  // 0 .. 86399

    static JetDate of(const QDate& date, int seconds = 0);
    static JetDate of(const QDateTime& when);
    QDate date() const;
    QDateTime dateTime() const;
    int hour() const { return seconds / 3600; }
    int minute() const { return seconds / 60 % 60; }
    int second() const { return seconds % 60; }
    bool hasTime() const { return seconds != 0; }
    bool isZeroDate() const { return day == 0; }

    double serial() const;
    static std::optional<JetDate> fromSerial(double serial);
    // Seconds from the zero date, for differences and sums.
    int64_t totalSeconds() const { return day * 86400 + seconds; }
    static JetDate fromTotalSeconds(int64_t total);

    friend bool operator==(const JetDate&, const JetDate&) = default;
};

// A day, month or time part with two digits: 7 gives "07".
QString twoDigits(int value);

// "yyyy-mm-dd hh:nn:ss".
QString storedText(const JetDate& date);
// The workstation's form: "dd/mm/yyyy" when the time is zero, "hh:nn:ss" on
// the zero date, "dd/mm/yyyy hh:nn:ss" otherwise.
QString regionalText(const JetDate& date);

// The stored form, or "yyyy-mm-dd" alone.
std::optional<JetDate> parseStored(const QString& text);
// What CDate accepts from text: the regional forms above and the stored form.
std::optional<JetDate> parseDateText(const QString& text);
// The inside of a #...# literal: "m/d/yyyy" with an optional time (a 12-hour
// time may carry AM or PM), "yyyy-mm-dd" with an optional time, or a time alone.
std::optional<JetDate> parseDateLiteral(const QString& text);

}  // namespace orvalda::jet
