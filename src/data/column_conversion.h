// How a column's stored values carry over when its type changes: the SQL that
// converts an old value into the new column's, and the SQL condition that
// holds when the value reads back the same through the new type. A change
// that would lose a value is refused before anything is copied, never made
// with a loss: '0012' does not become the number 12, 1.5 does not become 2,
// a date does not become a number.
#pragma once

#include <QString>

namespace orvalda {

struct ValueConversion {
    QString copy;   // the new column's value, from the old value's expression
    QString keeps;  // true for a non-Null old value that reads back the same; empty when every value does
};

// `value` is the SQL expression of the old value (a quoted column name).
ValueConversion valueConversion(const QString& fromDeclared, const QString& toDeclared, const QString& value);

}  // namespace orvalda
