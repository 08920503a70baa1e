#include "access/calcula_import.h"

#include <algorithm>

#include "forms/arrodonir.h"

namespace orvalda {
namespace {

int64_t minutsDelDia(const QTime& hora) { return hora.isValid() ? hora.hour() * 60 + hora.minute() : 0; }

}  // namespace

Money CalculaImport(const DadesParametres& parametres, const QDate& DataIn, const QTime& HoraIn,
                    const QDate& DataOut, const QTime& HoraOut, int Tarifa) {
    // Only the four tariffs have prices; anything else (the callers pass -1)
    // is no charge rather than a read outside the price table.
    if (Tarifa < 0 || Tarifa >= kNumTarifes) return Money();

    // Whole minutes between the two moments, seconds dropped, less the grace.
    const int64_t dies = (DataIn.isValid() && DataOut.isValid()) ? DataIn.daysTo(DataOut) : 0;
    int64_t minuts = dies * 1440 + (minutsDelDia(HoraOut) - minutsDelDia(HoraIn)) - parametres.MinutsGracia;
    if (minuts < parametres.MinutsFacturacioMinima) minuts = parametres.MinutsFacturacioMinima;

    // A billing unit under one minute would divide by zero: it counts as one.
    const int64_t unitat = std::max<int64_t>(parametres.MinutsFacturacio, 1);
    const int64_t unitats = minuts > 0 ? (minuts + unitat - 1) / unitat : 0;

    // Cumulative bands: band k takes the units up to its limit that the
    // earlier bands have not taken; a limit of 0 takes every remaining unit.
    // Counting against the units already priced (rather than the previous
    // limit) never gives a band a negative share nor prices a unit twice when
    // the limits do not increase. The fourth band takes whatever is left even
    // beyond its own limit, so no unit of a long stay goes unpriced.
    Money import;
    int64_t assignades = 0;
    for (int k = 0; k < kNumTrams && assignades < unitats; ++k) {
        const int64_t limit = parametres.MinutsTram[static_cast<size_t>(k)];
        int64_t fins = unitats;
        if (limit > 0 && limit < fins && k < kNumTrams - 1) fins = limit;
        const int64_t u = std::max<int64_t>(fins - assignades, 0);
        import += parametres.Tarifes[static_cast<size_t>(k)][static_cast<size_t>(Tarifa)] * u;
        assignades += u;
    }
    return Arrodonir(import);
}

QString TextSimple(Money amount) {
    const bool negative = amount.units() < 0;
    const int64_t magnitude = negative ? -amount.units() : amount.units();
    QString text = QString::number(magnitude / Money::kScale);
    int64_t fraction = magnitude % Money::kScale;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

Canvi CalculaCanvi(const QString& cobratEuros, Money importEuros) {
    const QString text = cobratEuros.trimmed().isEmpty() ? QStringLiteral("0") : cobratEuros;
    Canvi resultat;
    const std::optional<Money> cobrat = Money::parse(text);
    if (!cobrat) return resultat;  // no amount: no change shown, nothing to collect
    resultat.canvi = *cobrat - importEuros;
    resultat.text = TextSimple(*resultat.canvi);
    resultat.cobrarHabilitat = resultat.canvi->units() >= 0;
    return resultat;
}

}  // namespace orvalda
