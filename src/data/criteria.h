// Structured criteria for a recordset's find and filter: a field, a comparison
// and a value. No SQL text is built from them, so a quote in a value is just
// a character.
#pragma once

#include <QString>
#include <vector>

#include "data/value.h"

namespace orvalda {

struct Criterion {
    // BeginsWith and Contains take the value as plain text, with no wildcard,
    // as a typed search text is meant.
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, BeginsWith, Contains };
    QString field;
    Op op = Op::Equal;
    Value value;

    // True when the field's value meets the criterion. Text compares without
    // regard to case, as the engine does; Like takes "*"/"%" and "?"/"_".
    bool matches(const Value& fieldValue) const;
};

// A filter keeps the rows that meet every criterion of at least one group.
using CriteriaGroup = std::vector<Criterion>;
using Filter = std::vector<CriteriaGroup>;

// Orders two values the way the engine compares them: Null first, numbers as
// numbers, text without regard to case.
int compareValues(const Value& a, const Value& b);

bool likeMatch(const QString& text, const QString& pattern);

}  // namespace orvalda
