// An amount written as the tests' tables write it ("0,0200"), for comparing
// with what the pricing and the passage decision give.
#pragma once

#include <QString>

#include "data/money.h"

namespace orvalda::test {

inline Money euros(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

}  // namespace orvalda::test
