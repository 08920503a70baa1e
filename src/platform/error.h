// The typed error that carries a failure up to the window that shows it: the
// number and description the user sees, which windows show together.
#pragma once

#include <QString>
#include <stdexcept>

namespace orvalda {

class Error : public std::runtime_error {
public:
    Error(long number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

    long number() const { return number_; }
    const QString& description() const { return description_; }
    // "number description", the way the system shows an unexpected error.
    QString numberAndDescription() const { return QString::number(number_) + QLatin1Char(' ') + description_; }

private:
    long number_;
    QString description_;
};

// Numbers the system tests for by value.
namespace error_numbers {
constexpr long kAccessRefused = -2147217843;  // 0x80040E4D: wrong password, not a database
constexpr long kUnspecified = -2147467259;    // 0x80004005: missing or unreadable file
constexpr long kTypeMismatch = 13;            // a value of the wrong type for its field
constexpr long kValueTooLong = -2147217887;   // 0x80040E21: value does not fit its column
constexpr long kNoCurrentRecord = 3021;       // BOF or EOF is true
constexpr long kItemNotFound = 3265;          // no field of that name
constexpr long kOverflow = 6;                 // a value too large for its type
// 0x80040E38: a save or delete whose row another station changed or removed
// since it was read; the edit is kept so the window can read the row again.
constexpr long kRowChangedElsewhere = -2147217864;
}  // namespace error_numbers

}  // namespace orvalda
