// `DadesParametres`: the global settings record. Start-up fills it from the
// station settings and `Configuracio`; the settings windows edit it; the
// turnstile console and billing read it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "data/money.h"

namespace orvalda {

constexpr int kNumTorns = 20;   // turnstiles 1..20, index 0..19
constexpr int kNumTrams = 4;    // time bands
constexpr int kNumTarifes = 4;  // visitor tariffs

struct DadesParametres {
    QString CamiDades;         // full path of the data file
    QString CamiAccess;        // external database program; "" none
    QString ContrasenyaDades;  // database password in clear, in memory only
    QString OrdinadorTorns;    // computer that drives the turnstiles; "CAP" none
    QString TipusTorns;        // "Quimbra", "Mabyc" or "Cap"
    int16_t PortComunicacions = 0;
    std::array<bool, kNumTorns> UtilitzarTorns{};
    std::array<int16_t, kNumTorns> TornsTipus{};  // 1 entry, 2 exit, else no direction
    std::array<bool, kNumTorns> TornsTarges{};
    std::array<bool, kNumTorns> TornsProximitat{};
    int16_t PortTarges = 0;
    int16_t NumTarifes = 0;
    int16_t NumTrams = 0;
    std::array<int16_t, kNumTrams> MinutsTram{};  // cumulative band limits in billing units; 0 open
    // Tarifes[band][tariff]: price of one billing unit.
    std::array<std::array<Money, kNumTarifes>, kNumTrams> Tarifes{};
    int16_t MinutsGracia = 0;
    int16_t MinutsFacturacioMinima = 0;
    int16_t MinutsFacturacio = 1;
    float PercentIVA = 0;
    QString DocRebut;
    QString DocTiquet;
    QString DocTancament;
    QString DocTancamentEspecial;
    QString IdParking;
    QString TarjaDirecte;
};

}  // namespace orvalda
