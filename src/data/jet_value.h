// A value inside the Jet functions, and the conversions Jet makes between
// kinds: text to number and to date with the workstation's settings (decimal
// ",", thousands ".", dates "dd/mm/yyyy"), numbers and dates to text the same
// way, banker's rounding for whole-number conversions.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "data/jet_dates.h"

namespace orvalda::jet {

struct JetValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    QString text;
    QByteArray blob;

    static JetValue null() { return {}; }
    static JetValue ofInteger(int64_t v) { JetValue j; j.kind = Kind::Integer; j.integer = v; return j; }
    static JetValue ofReal(double v) { JetValue j; j.kind = Kind::Real; j.real = v; return j; }
    static JetValue ofText(const QString& v) { JetValue j; j.kind = Kind::Text; j.text = v; return j; }

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // A text in the exact stored form of a date: the data file's dates.
    bool isStoredDate() const;

    // Nothing when the value has no reading of that kind.
    std::optional<double> number() const;
    std::optional<JetDate> date() const;
    // CStr: numbers with the decimal ",", stored dates in the regional form.
    QString toText() const;
};

// Text as a number: the plain form ("12.5", "-3", "1e3") or the regional one
// ("1.234,56", "12,5").
std::optional<double> textToNumber(const QString& text);
// A number as CStr writes it: up to 15 significant digits, decimal ",".
QString numberText(double value);
// Round half to even, as CLng and Round do.
double roundHalfEven(double value, int decimals = 0);

}  // namespace orvalda::jet
