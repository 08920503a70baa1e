// The member passage decision as the turnstile sees it: from the text read at
// the turnstile to the verdict, with the passage row and the inside flag
// written, on a keyed data file with 5,000 members and 30,000,000 recorded
// passages. Each passage is timed on its own; the figures are p50 and p99.
//
// The data file is made once (it takes minutes) and kept for later runs in
// $ORVALDA_BENCH_DATA (default: the temporary folder); $ORVALDA_BENCH_REGISTRE
// sets a smaller number of recorded passages for a quick run. The second
// variant truncates the rollback journal instead of deleting it, to show what
// the journal's file handling costs on the machine at hand. The last one
// times a member changed at another station since the console read them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "access/decisio_pas.h"
#include "dades_banc.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

// A console loaded on the data file, "today" being the last day of its
// recorded passages, so it loads a full day of them.
struct ConsolaBanc {
    explicit ConsolaBanc(qint64 registres)
        : path(fitxerDades(registres)),
          rellotge(QDateTime(avuiDe(registres), QTime(7, 0))),
          settings(QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                   QDir::temp().filePath(QStringLiteral("orvalda-bench-machine"))),
          context(dialegs, rellotge, settings) {
        context.Connexio.open(FormaCadenaConnexio(path, kContrasenya));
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
    }
    void carrega() { decisio.Carrega(); }

    // Every member enters in the first round and leaves in the second, by
    // card and by member number in turn, five seconds apart.
    static int soci(int k) { return k % kSocis + 1; }
    static int torn(int k) { return (k / kSocis) % 2; }
    bool passa(int k) {
        const int s = soci(k);
        const QString lectura = k % 2 == 0 ? QStringLiteral("C%1").arg(s * 7919, 10, 10, QLatin1Char('0'))
                                           : QStringLiteral("12345%1").arg(s, 5, 10, QLatin1Char('0')) +
                                                 QStringLiteral("00");
        return decisio.ValidaPas(lectura, torn(k), k % 2 == 0);
    }

    QString path;
    SenseDialegs dialegs;
    SettableClock rellotge;
    SettingsStore settings;
    Context context;
    SenseLlista llista;
    DecisioPas decisio{context, llista};
};

void BM_ValidaPas(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    ConsolaBanc consola(registres);
    // For comparison only: a rollback journal truncated rather than deleted
    // at each commit (the program's connection deletes it).
    if (state.range(0) == 1) consola.context.Connexio.execute(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    consola.carrega();

    std::vector<double> mostres;
    mostres.reserve(kPassos);
    int k = 0;
    int permesos = 0;
    for (auto _ : state) {
        consola.rellotge.advanceSeconds(5);
        const auto inici = std::chrono::steady_clock::now();
        const bool obre = consola.passa(k);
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

// The same passages with each member's inside flag set by another station
// just before her card (untimed): every decision is refused its write, reads
// the members again and decides once more ("Sentit incorrecte", recorded).
void BM_ValidaPasSociCanviatAltraEstacio(benchmark::State& state) {
    const qint64 registres = registresDemanats();
    ConsolaBanc consola(registres);
    consola.carrega();
    Connection altra;
    altra.open(FormaCadenaConnexio(consola.path, kContrasenya));

    std::vector<double> mostres;
    int k = 0;
    int registrats = 0;
    for (auto _ : state) {
        consola.rellotge.advanceSeconds(5);
        altra.execute(QStringLiteral("UPDATE Socis SET Dins = -1 WHERE CodiSoci = ?"),
                      {QStringLiteral("%1").arg(ConsolaBanc::soci(k), 5, 10, QLatin1Char('0'))});
        const auto inici = std::chrono::steady_clock::now();
        consola.passa(k);
        const auto fi = std::chrono::steady_clock::now();
        const double segons = std::chrono::duration<double>(fi - inici).count();
        state.SetIterationTime(segons);
        mostres.push_back(segons * 1e6);
        registrats += consola.decisio.DarrerSoci() == QStringLiteral("%1").arg(ConsolaBanc::soci(k), 5, 10, QLatin1Char('0'));
        ++k;
    }
    state.counters["p50_us"] = percentil(mostres, 0.50);
    state.counters["p99_us"] = percentil(mostres, 0.99);
    state.counters["max_us"] = *std::max_element(mostres.begin(), mostres.end());
    state.counters["recorded"] = registrats;
    state.counters["members"] = kSocis;
}

}  // namespace

BENCHMARK(BM_ValidaPas)
    ->ArgName("journal_truncate")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPassos)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidaPasSociCanviatAltraEstacio)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
