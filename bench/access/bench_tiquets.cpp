// Visitor tickets on a data file with 7,000,000 of them (3,000 still open,
// the last 100,000 paid and not used yet), made once and kept in
// $ORVALDA_BENCH_DATA (default: the temporary folder; a RAM disk such as
// /dev/shm for the in-memory figure).
//
// BM_ValidaTiquetSortida: the exit check of a paid ticket, from the text the
// turnstile read to the verdict with the row marked used; in the same run,
// as the baseline, a primary-key read of one ticket row. BM_DesaTiquet: one
// collection (the number taken, the row inserted and read back, committed).
// Figures: p50 and p99 of each, in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "access/cobra_tiquet.h"
#include "access/valida_tiquet_sortida.h"
#include "dades_tiquets.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

using Rellotge = std::chrono::steady_clock;
double ms(Rellotge::time_point a, Rellotge::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Caixa : EstacioTiquets {
    Caixa() {
        // What earlier runs used or added is put back first.
        context.Connexio.execute(QStringLiteral("DELETE FROM Tiquets WHERE NumTiquet > ?"), {kTiquets});
        context.Connexio.execute(QStringLiteral("UPDATE Tiquets SET ValidacioSortida = 0 WHERE NumTiquet > ?"),
                                 {kTiquets - kPerUsar});
    }
};

void BM_ValidaTiquetSortida(benchmark::State& state) {
    Caixa c;
    SenseLlista llista;
    ValidacioTiquets validacio(c.context, llista);
    std::vector<double> valida, clau;
    int x = kTiquets - kPerUsar + 1;
    int oberts = 0;
    for (auto _ : state) {
        // The 33 characters an exit reader passes: the entry at 6-15, the number at 23-29.
        const QString lectura = QStringLiteral("%B1;0") + diaDe(x).toString(QStringLiteral("yyMMdd")) +
                                horaDe(x).toString(QStringLiteral("hhmm")) + QStringLiteral("4471209") +
                                QStringLiteral("%1").arg(x, 7, 10, QLatin1Char('0')) + QStringLiteral("000?");
        const auto a = Rellotge::now();
        oberts += validacio.ValidaTiquetSortida(lectura, 0) ? 1 : 0;
        const auto b = Rellotge::now();
        Recordset fila(c.context.Connexio, QStringLiteral("Select * From Tiquets Where NumTiquet=?"),
                       {static_cast<int64_t>(x - kPerUsar)});
        benchmark::DoNotOptimize(fila.recordCount());
        const auto d = Rellotge::now();
        valida.push_back(ms(a, b));
        clau.push_back(ms(b, d));
        state.SetIterationTime(ms(a, b) / 1000.0);
        ++x;
    }
    if (oberts != static_cast<int>(valida.size())) state.SkipWithError("a paid ticket was refused");
    state.counters["check_p50_ms"] = percentil(valida, 0.50);
    state.counters["check_p99_ms"] = percentil(valida, 0.99);
    state.counters["pk_read_p50_ms"] = percentil(clau, 0.50);
    state.counters["pk_read_p99_ms"] = percentil(clau, 0.99);
}

void BM_DesaTiquet(benchmark::State& state) {
    Caixa c;
    Recordset oberts(c.context.Connexio, QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet"));
    TiquetCobrat tiquet;
    tiquet.DataEntrada = QDate(2026, 12, 17);
    tiquet.HoraEntrada = QTime(9, 30);
    tiquet.DataSortida = QDate(2026, 12, 17);
    tiquet.HoraSortida = QTime(12, 0);
    tiquet.Import = Money::fromCents(450);
    tiquet.NumIntern = QStringLiteral("P001234");
    std::vector<double> mostres;
    for (auto _ : state) {
        const auto a = Rellotge::now();
        benchmark::DoNotOptimize(DesaTiquet(c.context.Connexio, oberts, tiquet));
        const auto b = Rellotge::now();
        mostres.push_back(ms(a, b));
        state.SetIterationTime(ms(a, b) / 1000.0);
    }
    state.counters["collect_p50_ms"] = percentil(mostres, 0.50);
    state.counters["collect_p99_ms"] = percentil(mostres, 0.99);
    state.counters["open_tickets"] = oberts.recordCount();
}

}  // namespace

BENCHMARK(BM_ValidaTiquetSortida)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesaTiquet)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
