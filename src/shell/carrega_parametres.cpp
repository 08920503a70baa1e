#include "shell/carrega_parametres.h"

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
