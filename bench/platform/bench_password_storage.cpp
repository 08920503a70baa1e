// One login check at the iteration count in force: what a user waits for at
// the login window (it should stay well under 200 ms).
#include <benchmark/benchmark.h>

#include "platform/password_storage.h"

static void BM_ComprovaContrasenya(benchmark::State& state) {
    const QString stored = orvalda::ResumContrasenya(QStringLiteral("contrasenya"));
    for (auto _ : state) benchmark::DoNotOptimize(orvalda::ComprovaContrasenya(QStringLiteral("contrasenya"), stored));
}
BENCHMARK(BM_ComprovaContrasenya)->Unit(benchmark::kMillisecond);
