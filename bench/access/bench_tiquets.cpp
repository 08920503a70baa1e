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
#include "dades_banc.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

constexpr int kTiquets = 7000000;
constexpr int kOberts = 3000;
constexpr int kPerUsar = 100000;
constexpr int kPerDia = 3000;
const QDate kDia0(2020, 1, 1);

using Rellotge = std::chrono::steady_clock;
double ms(Rellotge::time_point a, Rellotge::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Ticket x entered on day x / 3000 at a time of its own, with number "%07d".
QDate diaDe(int x) { return kDia0.addDays(x / kPerDia); }
QTime horaDe(int x) { return QTime(7 + (x / 60) % 14, x % 60); }

QString fitxerTiquets() {
    QDir().mkpath(carpetaDades());
    const QString path = QDir(carpetaDades()).filePath(QStringLiteral("tiquets_v1_%1.mdb").arg(kTiquets));
    if (QFileInfo::exists(path)) {
        Connection c;
        c.open(FormaCadenaConnexio(path, kContrasenya));
        if (c.scalar(QStringLiteral("PRAGMA user_version")).toLong() == 1) return path;
        c.close();
        QFile::remove(path);
    }
    std::fprintf(stderr, "Making %s with %d tickets (once)...\n", qPrintable(path), kTiquets);
    Connection::createFile(path, kContrasenya);
    Connection c;
    c.open(FormaCadenaConnexio(path, kContrasenya));
    c.execute(QStringLiteral("PRAGMA cache_size = -400000"));
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    Transaction tx(c);
    // The table as the model database defines it; its indexes after the rows.
    c.execute(QStringLiteral(
        "Create Table [Tiquets] ([NumTiquet] Long Not Null Primary Key, [DataEntrada] DateTime, [HoraEntrada] DateTime, "
        "[DataSortida] DateTime, [HoraSortida] DateTime, [Import] Currency, [NumIntern] Text (7), [Tarifa] Byte, "
        "[ValidacioSortida] SmallInt Default 0, [Tancat] Text (20), [Serie] Text (1), [Numero] Long)"));
    c.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < {total}) "
        "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, NumIntern, Tarifa, "
        "ValidacioSortida, Tancat) "
        "SELECT x, date('2020-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', "
        "printf('1899-12-30 %02d:%02d:00', 7 + (x / 60) % 14, x % 60), "
        "date('2020-01-01', '+' || (x / {perdia}) || ' days') || ' 00:00:00', '1899-12-30 22:00:00', 2.5, "
        "printf('%07d', x), 1, CASE WHEN x > {usats} THEN 0 ELSE 1 END, "
        "CASE WHEN x > {tancats} THEN NULL ELSE 'CAIXER' END FROM n")
                  .replace(QStringLiteral("{total}"), QString::number(kTiquets))
                  .replace(QStringLiteral("{perdia}"), QString::number(kPerDia))
                  .replace(QStringLiteral("{usats}"), QString::number(kTiquets - kPerUsar))
                  .replace(QStringLiteral("{tancats}"), QString::number(kTiquets - kOberts)));
    c.execute(QStringLiteral("Create Index [DataSortida] On [Tiquets] ([DataSortida], [HoraSortida])"));
    c.execute(QStringLiteral("Create Index [NumIntern] On [Tiquets] ([NumIntern])"));
    c.execute(QStringLiteral("Create Index [Tancat] On [Tiquets] ([Tancat])"));
    tx.commit();
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    c.execute(QStringLiteral("PRAGMA user_version = 1"));
    std::fprintf(stderr, "done.\n");
    return path;
}

struct Caixa {
    Caixa()
        : settings(QDir::temp().filePath(QStringLiteral("orvalda-bench-user")),
                   QDir::temp().filePath(QStringLiteral("orvalda-bench-machine"))),
          context(dialegs, rellotge, settings) {
        context.Connexio.open(FormaCadenaConnexio(fitxerTiquets(), kContrasenya));
        // What earlier runs used or added is put back first.
        context.Connexio.execute(QStringLiteral("DELETE FROM Tiquets WHERE NumTiquet > ?"), {kTiquets});
        context.Connexio.execute(QStringLiteral("UPDATE Tiquets SET ValidacioSortida = 0 WHERE NumTiquet > ?"),
                                 {kTiquets - kPerUsar});
    }
    SenseDialegs dialegs;
    SettableClock rellotge{QDateTime(QDate(2026, 12, 17), QTime(12, 0))};
    SettingsStore settings;
    Context context;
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
