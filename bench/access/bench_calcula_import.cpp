// The price of one stay: what the pay desk and every member passage with an
// excess tariff pay per call.
#include <benchmark/benchmark.h>

#include "access/calcula_import.h"

using namespace orvalda;

static void BM_CalculaImport(benchmark::State& state) {
    DadesParametres p;
    p.MinutsGracia = 10;
    p.MinutsTram = {60, 120, 180, 0};
    for (int b = 0; b < kNumTrams; ++b)
        for (int t = 0; t < kNumTarifes; ++t) p.Tarifes[static_cast<size_t>(b)][static_cast<size_t>(t)] = Money::fromUnits(200 - 25 * b);
    const QDate in(2026, 3, 2), out(2026, 3, 3);
    QTime horaIn(9, 15), horaOut(11, 47, 30);
    int tarifa = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalculaImport(p, in, horaIn, out, horaOut, tarifa));
        tarifa = (tarifa + 1) % kNumTarifes;
    }
}
BENCHMARK(BM_CalculaImport);
