// A field value as the system's data layer sees it: Null or one of text,
// whole number, double, money, date-time, boolean and bytes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

#include "data/money.h"

namespace orvalda {

class Value {
public:
    enum class Type { Null, Text, Long, Double, Money, Date, Bool, Bytes };

    Value() = default;
    Value(const QString& text) : v_(text) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(int number) : v_(static_cast<int64_t>(number)) {}
    Value(int64_t number) : v_(number) {}
    Value(double number) : v_(number) {}
    Value(Money amount) : v_(amount) {}
    Value(const QDateTime& when) : v_(when) {}
    Value(const QDate& day) : v_(QDateTime(day, QTime(0, 0))) {}
    Value(bool flag) : v_(flag) {}
    Value(const QByteArray& bytes) : v_(bytes) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions as Jet SQL and stored definitions expect them; a text that is
    // no number gives 0 here (callers that must refuse it check first).
    QString toString() const;
    int64_t toLong() const;
    double toDouble() const;
    Money toMoney() const;
    QDateTime toDateTime() const;
    bool toBool() const;  // Null reads as False
    QByteArray toBytes() const;

    // The stored text form of a date: "yyyy-mm-dd hh:nn:ss"; a time alone sits on 1899-12-30.
    static QString storedDate(const QDateTime& when);
    static QDateTime parseStoredDate(const QString& text);
    static const QDate& zeroDate();

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, QString, int64_t, double, Money, QDateTime, bool, QByteArray> v_;
};

}  // namespace orvalda
