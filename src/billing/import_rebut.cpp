#include "billing/import_rebut.h"

#include "data/value.h"

namespace orvalda {

float FactorIVA(float percentIVA) { return (100.0f + percentIVA) / 100.0f; }

Money ImportRebut(Money quota, std::optional<double> descompte, float factorIVA, Money exces) {
    double import = quota.toDouble();
    if (descompte) import *= (100.0 - *descompte) / 100.0;
    import *= static_cast<double>(factorIVA);
    return Money::fromDouble(import) + exces;
}

QString ImportSenseZeros(Money import) {
    // A currency value's plain text, with the decimal comma of the euro form.
    return Value(import).toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace orvalda
