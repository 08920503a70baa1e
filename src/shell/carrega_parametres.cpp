#include "shell/carrega_parametres.h"

#include <cmath>
#include <limits>

#include "data/parametres_store.h"

namespace orvalda {
namespace {

QString llegeix(Context& context, const QString& key, const QString& defaultValue) {
    return LlegirParametre(context, key, defaultValue).toString();
}

int16_t enter(Context& context, const QString& key, const QString& defaultValue) {
    if (const auto value = LlegeixEnter16(llegeix(context, key, defaultValue))) return *value;
    return LlegeixEnter16(defaultValue).value_or(0);
}

double nombre(Context& context, const QString& key, const QString& defaultValue) {
    if (const auto value = LlegeixNombre(llegeix(context, key, defaultValue))) return *value;
    return LlegeixNombre(defaultValue).value_or(0.0);
}

// Twenty characters, one per turnstile; "0" is off, anything else (a missing
// character included) is on.
std::array<bool, kNumTorns> indicadors(const QString& text) {
    std::array<bool, kNumTorns> flags{};
    for (int k = 0; k < kNumTorns; ++k) flags[static_cast<size_t>(k)] = k >= text.size() || text[k] != QLatin1Char('0');
    return flags;
}

// One digit per turnstile; anything but a digit (a missing character included) is 0.
std::array<int16_t, kNumTorns> digits(const QString& text) {
    std::array<int16_t, kNumTorns> values{};
    for (int k = 0; k < kNumTorns && k < text.size(); ++k) {
        const QChar c = text[k];
        values[static_cast<size_t>(k)] = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? static_cast<int16_t>(c.digitValue()) : 0;
    }
    return values;
}

}  // namespace

std::optional<double> LlegeixNombre(const QString& input) {
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? text : text.left(comma);
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    // Thousands points stand between groups of three digits ("1.234.567");
    // a point anywhere else means the text is not in the euro form.
    const QStringList groups = whole.split(QLatin1Char('.'));
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || groups[0].isEmpty()) return std::nullopt;
    whole = groups.join(QString());
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (QChar c : whole + fraction)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const double value = (whole.isEmpty() ? QStringLiteral("0") : whole)
                             .append(fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction)
                             .toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int16_t> LlegeixEnter16(const QString& text) {
    const auto value = LlegeixNombre(text);
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);  // the default rounding mode sends halves to even
    if (rounded < std::numeric_limits<int16_t>::min() || rounded > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(rounded);
}

void CarregaParametres(Context& context) {
    DadesParametres& p = context.Parametres;
    p.PercentIVA = static_cast<float>(nombre(context, QStringLiteral("PercentIVA"), QStringLiteral("16")));
    p.OrdinadorTorns = llegeix(context, QStringLiteral("OrdinadorTorns"), QStringLiteral("CAP"));
    p.TipusTorns = llegeix(context, QStringLiteral("TipusTorns"), QStringLiteral("Quimbra"));
    p.PortComunicacions = enter(context, QStringLiteral("PortComunicacions"), QStringLiteral("1"));
    p.PortTarges = enter(context, QStringLiteral("PortTarges"), QStringLiteral("2"));
    p.NumTarifes = enter(context, QStringLiteral("NumTarifes"), QStringLiteral("2"));
    p.NumTrams = enter(context, QStringLiteral("NumTrams"), QStringLiteral("3"));
    for (int band = 0; band < kNumTrams; ++band)
        p.MinutsTram[static_cast<size_t>(band)] =
            enter(context, QStringLiteral("MinutsTram%1").arg(band + 1), QStringLiteral("0"));
    // Key "Tarifa<band>_<tariff>", read tariff by tariff with the band varying fastest.
    for (int tariff = 0; tariff < kNumTarifes; ++tariff)
        for (int band = 0; band < kNumTrams; ++band)
            p.Tarifes[static_cast<size_t>(band)][static_cast<size_t>(tariff)] = Money::fromDouble(
                nombre(context, QStringLiteral("Tarifa%1_%2").arg(band + 1).arg(tariff + 1), QStringLiteral("0")));
    p.MinutsGracia = enter(context, QStringLiteral("MinutsGracia"), QStringLiteral("0"));
    p.MinutsFacturacioMinima = enter(context, QStringLiteral("MinutsFacturacioMinima"), QStringLiteral("0"));
    p.MinutsFacturacio = 1;
    p.DocRebut = llegeix(context, QStringLiteral("DocRebut"), QStringLiteral("doc"));
    p.DocTiquet = llegeix(context, QStringLiteral("DocTiquet"), QStringLiteral("doc"));
    p.DocTancament = llegeix(context, QStringLiteral("DocTancament"), QStringLiteral("doc"));
    p.DocTancamentEspecial = llegeix(context, QStringLiteral("DocTancamentEspecial"), QStringLiteral("doc"));
    p.IdParking = llegeix(context, QStringLiteral("IdParking"), kIdParkingInstallacio);
    p.TarjaDirecte = llegeix(context, QStringLiteral("TarjaDirecte"), kTarjaDirecteInstallacio);
    const QString zeros(kNumTorns, QLatin1Char('0'));
    p.UtilitzarTorns = indicadors(llegeix(context, QStringLiteral("UtilitzarTorns"), zeros));
    p.TornsTipus = digits(llegeix(context, QStringLiteral("TornsTipus"), zeros));
    p.TornsTarges = indicadors(llegeix(context, QStringLiteral("TornsTarges"), zeros));
    p.TornsProximitat = indicadors(llegeix(context, QStringLiteral("TornsProximitat"), zeros));
}

}  // namespace orvalda
