/*
 * Tests one field value against one criterion and orders two values of possibly different types.
 * Criterion::matches settles Null first, hands the text operators to string matching and reads the
 * others off the sign of compareValues. Nothing here keeps state between calls.
 */
#include "data/criteria.h"

namespace orvalda {
namespace {

bool isNumeric(Value::Type t) {
    return t == Value::Type::Long || t == Value::Type::Double || t == Value::Type::Money || t == Value::Type::Bool;
}

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareValues(const Value& a, const Value& b) {
    // The flags are compared, not the values: Null against 5 is false against true, so -1, and two
    // Nulls give 0.
    if (a.isNull() || b.isNull()) return threeWay(!a.isNull(), !b.isNull());
    const auto ta = a.type();
    const auto tb = b.type();
    // Comes before the general numeric case so that amounts compare as Money and not through a
    // double. Money against a Date falls through to the double comparison.
    if (ta == Value::Type::Money || tb == Value::Type::Money) {
        if ((isNumeric(ta) || ta == Value::Type::Text) && (isNumeric(tb) || tb == Value::Type::Text))
            return threeWay(a.toMoney(), b.toMoney());
    }
    // One numeric side is enough: text against a number is compared as a double, not as text.
    if (isNumeric(ta) || isNumeric(tb)) return threeWay(a.toDouble(), b.toDouble());
    if (ta == Value::Type::Date || tb == Value::Type::Date) return threeWay(a.toDateTime(), b.toDateTime());
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

bool likeMatch(const QString& text, const QString& pattern) {
    // Iterative wildcard match with one back-tracking point.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [](QChar x, QChar y) { return x.toCaseFolded() == y.toCaseFolded(); };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == QLatin1Char('_') ||
                                   (pattern[p] != QLatin1Char('*') && pattern[p] != QLatin1Char('%') &&
                                    same(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('*') || pattern[p] == QLatin1Char('%'))) {
            // A star first takes no characters; its place is kept so that a later mismatch can
            // return to it.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // Lets the last star take one more character and retries. For "abcbd" and "a*bd",
            // starT goes from 1 to 3 before "bd" fits.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == QLatin1Char('*') || pattern[p] == QLatin1Char('%'))) ++p;
    return p == pattern.size();
}

bool Criterion::matches(const Value& fieldValue) const {
    if (value.isNull()) {
        if (op == Op::Equal) return fieldValue.isNull();
        if (op == Op::NotEqual) return !fieldValue.isNull();
        return false;
    }
    // Must precede compareValues, which puts Null first and would let Less accept it. NotEqual
    // against a value fails for Null too.
    if (fieldValue.isNull()) return false;
    if (op == Op::Like) return likeMatch(fieldValue.toString(), value.toString());
    if (op == Op::BeginsWith) return fieldValue.toString().startsWith(value.toString(), Qt::CaseInsensitive);
    if (op == Op::Contains) return fieldValue.toString().contains(value.toString(), Qt::CaseInsensitive);
    const int c = compareValues(fieldValue, value);
    switch (op) {
    case Op::Equal: return c == 0;
    case Op::NotEqual: return c != 0;
    case Op::Less: return c < 0;
    case Op::LessOrEqual: return c <= 0;
    case Op::Greater: return c > 0;
    case Op::GreaterOrEqual: return c >= 0;
    case Op::Like:
    case Op::BeginsWith:
    case Op::Contains: break;
    }
    return false;
}

}  // namespace orvalda
