// The conversions are written in SQL so the check and the copy each read the
// table once, in the engine. Every condition looks at the stored class of the
// value (typeof), never at the column's affinity, which would turn the text
// '0012' into 12 before any comparison.
#include "data/column_conversion.h"

#include "data/statement.h"

namespace orvalda {
namespace {

enum class ValueClass { Text, Integer, Real, Money, Date, Bool, Bytes, Other };

struct TypeClass {
    ValueClass value = ValueClass::Other;
    qint64 low = 0, high = 0;  // the range of a whole number
};

TypeClass classOf(const QString& declared) {
    switch (DeclaredType::of(declared).adoType) {
    case 202:
    case 203: return {ValueClass::Text};
    case 3: return {ValueClass::Integer, -2147483648LL, 2147483647LL};
    case 2: return {ValueClass::Integer, -32768, 32767};
    case 17: return {ValueClass::Integer, 0, 255};
    case 4:
    case 5:
    case 131: return {ValueClass::Real};
    case 6: return {ValueClass::Money};
    case 7: return {ValueClass::Date};
    case 11: return {ValueClass::Bool};
    case 205: return {ValueClass::Bytes};
    default: return {};
    }
}

// The text of a value that the number it reads as gives back exactly: '12',
// '1.5', never '0012', ' 12', '1e3' or '0.50'.
QString numericText(const QString& v) {
    return QStringLiteral("(CAST(CAST(%1 AS INTEGER) AS TEXT) = CAST(%1 AS TEXT) OR "
                          "CAST(CAST(%1 AS REAL) AS TEXT) = CAST(%1 AS TEXT))")
        .arg(v);
}

QString inRange(const QString& v, const TypeClass& to) {
    return QStringLiteral("CAST(%1 AS INTEGER) BETWEEN %2 AND %3").arg(v).arg(to.low).arg(to.high);
}

}  // namespace

ValueConversion valueConversion(const QString& fromDeclared, const QString& toDeclared, const QString& v) {
    const TypeClass from = classOf(fromDeclared), to = classOf(toDeclared);
    if (from.value == to.value) {
        // A narrower whole number keeps only what fits.
        if (to.value == ValueClass::Integer && (to.low > from.low || to.high < from.high))
            return {v, inRange(v, to)};
        return {v, {}};
    }
    switch (to.value) {
    case ValueClass::Text:
        // Numbers write as text and read back; bytes do not.
        return {QStringLiteral("CAST(%1 AS TEXT)").arg(v),
                QStringLiteral("(typeof(%1) IN ('text', 'integer') OR "
                               "(typeof(%1) = 'real' AND CAST(CAST(%1 AS TEXT) AS REAL) = %1))")
                    .arg(v)};
    case ValueClass::Integer:
        return {QStringLiteral("CAST(%1 AS INTEGER)").arg(v),
                QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN 1 WHEN 'real' THEN %1 = CAST(%1 AS INTEGER) "
                               "WHEN 'text' THEN CAST(CAST(%1 AS INTEGER) AS TEXT) = CAST(%1 AS TEXT) ELSE 0 END "
                               "AND %2)")
                    .arg(v, inRange(v, to))};
    case ValueClass::Real:
        // Whole numbers beyond 2^53 do not survive a double.
        return {QStringLiteral("CAST(%1 AS REAL)").arg(v),
                QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN CAST(CAST(%1 AS REAL) AS INTEGER) = %1 "
                               "WHEN 'real' THEN 1 WHEN 'text' THEN %2 ELSE 0 END)")
                    .arg(v, numericText(v))};
    case ValueClass::Money:
        // Money keeps four decimals.
        return {QStringLiteral("CAST(%1 AS NUMERIC)").arg(v),
                QStringLiteral("(CASE typeof(%1) WHEN 'blob' THEN 0 WHEN 'text' THEN %2 ELSE 1 END "
                               "AND round(CAST(%1 AS REAL), 4) = CAST(%1 AS REAL) "
                               "AND abs(CAST(%1 AS REAL)) < 922337203685477.0)")
                    .arg(v, numericText(v))};
    case ValueClass::Date:
        // Dates are stored as text in one form; anything else would read as no date.
        return {v, QStringLiteral("(typeof(%1) = 'text' AND %1 GLOB "
                                  "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')")
                       .arg(v)};
    case ValueClass::Bool:
        // Yes/No holds -1 and 0; any other number would read back as one of them.
        return {QStringLiteral("CAST(%1 AS INTEGER)").arg(v),
                QStringLiteral("(typeof(%1) IN ('integer', 'real') AND %1 IN (-1, 0))").arg(v)};
    case ValueClass::Bytes: return {v, QStringLiteral("typeof(%1) = 'blob'").arg(v)};
    case ValueClass::Other: break;
    }
    return {v, {}};
}

}  // namespace orvalda
