// The member passage decision as the turnstile sees it: from the text read at
// the turnstile to the verdict, with the passage row and the inside flag
// written, on a keyed data file with 5,000 members and 30,000,000 recorded
// passages. Each passage is timed on its own; the figures are p50 and p99.
//
// The data file is made once (it takes minutes) and kept for later runs in
// $ORVALDA_BENCH_DATA (default: the temporary folder); $ORVALDA_BENCH_REGISTRE
// sets a smaller number of recorded passages for a quick run. The second
// variant truncates the rollback journal instead of deleting it, to show what
// the journal's file handling costs on the machine at hand.
#include <benchmark/benchmark.h>

#include <chrono>

#include "access/decisio_pas.h"
#include "dades_banc.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

void BM_ValidaPas(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    const QString path = fitxerDades(registres);
    // The last day of the recorded passages is "today", so the console loads
    // a full day of them.
    const QDate avui = avuiDe(registres);

    SenseDialegs dialegs;
    SettableClock rellotge(QDateTime(avui, QTime(7, 0)));
    SettingsStore settings(QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                           QDir::temp().filePath(QStringLiteral("orvalda-bench-machine")));
    Context context(dialegs, rellotge, settings);
    context.Connexio.open(FormaCadenaConnexio(path, kContrasenya));
    // For comparison only: a rollback journal truncated rather than deleted
    // at each commit (the program's connection deletes it).
    if (state.range(0) == 1) context.Connexio.execute(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    // Members may start inside after an interrupted run: every run starts outside.
    context.Connexio.execute(QStringLiteral("UPDATE Socis SET Dins = 0"));
    DadesParametres& p = context.Parametres;
    p.IdParking = QStringLiteral("12345");
    p.TornsTipus[0] = 1;
    p.TornsTipus[1] = 2;
    p.MinutsGracia = 5;
    p.MinutsTram = {60, 120, 0, 0};
    for (int b = 0; b < kNumTrams; ++b)
        for (int t = 0; t < kNumTarifes; ++t)
            p.Tarifes[static_cast<size_t>(b)][static_cast<size_t>(t)] = Money::fromUnits(300 - 50 * b + 10 * t);

    SenseLlista llista;
    DecisioPas decisio(context, llista);
    decisio.Carrega();

    std::vector<double> mostres;
    mostres.reserve(kPassos);
    int k = 0;
    int permesos = 0;
    for (auto _ : state) {
        // Every member enters in the first round and leaves in the second,
        // by card and by member number in turn, five seconds apart.
        const int soci = k % kSocis + 1;
        const int torn = (k / kSocis) % 2;
        const QString lectura = k % 2 == 0 ? QStringLiteral("C%1").arg(soci * 7919, 10, 10, QLatin1Char('0'))
                                           : QStringLiteral("12345%1").arg(soci, 5, 10, QLatin1Char('0')) +
                                                 QStringLiteral("00");
        rellotge.advanceSeconds(5);
        const auto inici = std::chrono::steady_clock::now();
        const bool obre = decisio.ValidaPas(lectura, torn, k % 2 == 0);
        const auto fi = std::chrono::steady_clock::now();
        const double segons = std::chrono::duration<double>(fi - inici).count();
        state.SetIterationTime(segons);
        mostres.push_back(segons * 1e6);
        permesos += obre ? 1 : 0;
        ++k;
    }
    state.counters["p50_us"] = percentil(mostres, 0.50);
    state.counters["p99_us"] = percentil(mostres, 0.99);
    state.counters["max_us"] = *std::max_element(mostres.begin(), mostres.end());
    state.counters["allowed"] = permesos;
    state.counters["registre_rows"] = static_cast<double>(registres);
}

}  // namespace

BENCHMARK(BM_ValidaPas)
    ->ArgName("journal_truncate")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPassos)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
