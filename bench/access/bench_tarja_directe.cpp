// The master card check the turnstile console makes for every card read: it
// must stay under 10 ms, or the turnstile answers late.
#include <benchmark/benchmark.h>

#include "access/tarja_directe.h"

static void BM_ComprovaTarjaDirecte(benchmark::State& state) {
    const QString desada = orvalda::ResumTarjaDirecte(QStringLiteral("A0123456789"));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvalda::ComprovaTarjaDirecte(QStringLiteral("B9876543210"), desada));
}
BENCHMARK(BM_ComprovaTarjaDirecte)->Unit(benchmark::kMillisecond);
