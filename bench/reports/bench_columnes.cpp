// The column list of a report body's query, as the report editors and the
// layout view learn it: an ordered query joining members and their receipts
// over 360,000 and 1,000,000 receipts, and an ordered query over 3,000,000
// turnstile passages (`RegistreEntrades`). Beside each, opening the one-row
// form of the same query (what learning the columns by running the query
// costs: the engine sorts every row before the first); the counter
// "one_row_open_ratio" is that time over the column list's, in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>

#include "data/columnes_consulta.h"
#include "data/connection_string.h"
#include "data/context.h"
#include "data/recordset.h"
#include "platform/clock.h"
#include "platform/qt_dialog_port.h"
#include "platform/settings_store.h"
#include "reports/rutines_impressions.h"

using namespace orvalda;

namespace {

const QString kCos = QStringLiteral(
    "Select Socis.CodiSoci, Socis.Nom, Socis.Cognom1, Cognom1 & ' ' & Cognom2 As Cognoms, Rebuts.Serie, "
    "Rebuts.NumFactura, Rebuts.Data, Rebuts.Import, Rebuts.DataCobrament From Socis Inner Join Rebuts "
    "On Socis.CodiSoci = Rebuts.CodiSoci Order By Rebuts.Import Desc, Socis.Nom");

// A data file made from the model database with 30,000 members and `rebuts`
// receipts spread over them.
struct Fitxer {
    QTemporaryDir dir;
    QtDialogPort dialogs{QStringLiteral("Orvalda")};
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};

    // 30,000 members, `rebuts` receipts (one at least) and `entrades` passages.
    explicit Fitxer(int rebuts, int entrades = 0) {
        const QString path = dir.filePath("Orvalda.mdb");
        QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
        context.Connexio.open(FormaCadenaConnexio(path, QString()));
        // The rows go in in the engine's own SQL, in one transaction.
        const QString rows = QStringLiteral(
            "BEGIN; "
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 30000) "
            "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2) "
            "SELECT printf('%05d', n), 'Soci ' || ((n * 7919) % 30000), 'Cognom', 'Segon' FROM s; "
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < REBUTS) "
            "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import) "
            "SELECT printf('%05d', n % 30000 + 1), 'A', printf('%010d', n), '2026-01-01 00:00:00', "
            "(n * 37) % 1000 + 0.5 FROM s; "
            "COMMIT;").replace(QStringLiteral("REBUTS"), QString::number(rebuts));  // arg() would read "%05d"
        executa(rows);
        if (entrades > 0) executa(QStringLiteral(
            "BEGIN; "
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ENTRADES) "
            "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces) "
            "SELECT printf('%05d', n % 30000 + 1), date('2020-01-01', '+' || (n % 2000) || ' days') || ' 00:00:00', "
            "'1899-12-30 ' || time(n % 86400, 'unixepoch'), n % 3, -(n % 2), 'Motiu ' || (n % 97), (n * 37) % 500 "
            "FROM s; "
            "COMMIT;").replace(QStringLiteral("ENTRADES"), QString::number(entrades)));
    }

    void executa(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(context.Connexio.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error);
            std::abort();
        }
    }
};

const QString kEntrades = QStringLiteral(
    "Select RegistreEntrades.CodiSoci, Socis.Nom, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces "
    "From RegistreEntrades Inner Join Socis On RegistreEntrades.CodiSoci = Socis.CodiSoci "
    "Order By Exces Desc, Perque, DataRegistre");

double UnaFilaMs(Fitxer& f, const QString& consulta) {
    QElapsedTimer timer;
    timer.start();
    Recordset rs(f.context.Connexio, SQLPrimerRegistre(consulta));
    benchmark::DoNotOptimize(rs.recordCount());
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

Fitxer& fitxer(int rebuts, int entrades = 0) {
    static std::map<std::pair<int, int>, std::unique_ptr<Fitxer>> fitxers;
    auto& f = fitxers[{rebuts, entrades}];
    if (!f) f = std::make_unique<Fitxer>(rebuts, entrades);
    return *f;
}

void MesuraColumnes(benchmark::State& state, Fitxer& f, const QString& consulta) {
    QElapsedTimer timer;
    timer.start();
    int64_t iteracions = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColumnesConsulta(f.context.Connexio, consulta));
        ++iteracions;
    }
    const double columnesMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / static_cast<double>(iteracions);
    state.counters["one_row_open_ratio"] = UnaFilaMs(f, consulta) / columnesMs;
}

void MesuraUnaFila(benchmark::State& state, Fitxer& f, const QString& consulta) {
    for (auto _ : state) {
        Recordset rs(f.context.Connexio, SQLPrimerRegistre(consulta));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

void ColumnesCos(benchmark::State& state) {
    MesuraColumnes(state, fitxer(static_cast<int>(state.range(0))), kCos);
}
BENCHMARK(ColumnesCos)->Arg(360000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ObreUnaFila(benchmark::State& state) {
    MesuraUnaFila(state, fitxer(static_cast<int>(state.range(0))), kCos);
}
BENCHMARK(ObreUnaFila)->Arg(360000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The passages: members only, no receipts.
void ColumnesEntrades(benchmark::State& state) {
    MesuraColumnes(state, fitxer(0, static_cast<int>(state.range(0))), kEntrades);
}
BENCHMARK(ColumnesEntrades)->Arg(3000000)->Unit(benchmark::kMillisecond);

void ObreUnaFilaEntrades(benchmark::State& state) {
    MesuraUnaFila(state, fitxer(0, static_cast<int>(state.range(0))), kEntrades);
}
BENCHMARK(ObreUnaFilaEntrades)->Arg(3000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
