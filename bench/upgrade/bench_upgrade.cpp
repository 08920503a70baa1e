// The upgrade's figures, each on a fresh copy per iteration:
//  - the one-time script of 30,000 one-row lines run through the script
//    window (drawn off screen), beside the same statements in one
//    transaction of Connection::execute, and the ratio of the two;
//  - phase 4 with 10,000 report items and 2,000 field names in the model;
//  - phase 2, the structure alignment, on a file of 2,000,000 passages and
//    300,000 tickets: already like the model (no table rebuilt), beside
//    reading the eight schema snapshots alone, and the ratio of the two; then
//    with one model column of the passages changed (that table rebuilt once).
//   build/bench/upgrade/bench_upgrade [--benchmark_filter=PhaseTwo]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/context.h"
#include "data/recordset.h"
#include "data/schema_rowsets.h"
#include "support/silent_dialogs.h"
#include "upgrade/actualitza_metadades.h"
#include "upgrade/frm_buida.h"
#include "upgrade/frm_sql.h"
#include "upgrade/log_actualitzacio.h"

using namespace orvalda;

namespace {

constexpr int kLinies = 30000;
constexpr int kInformes = 100;
constexpr int kItemsPerInforme = 100;
constexpr int kNomsCamps = 2000;

QString nouFitxer(const QTemporaryDir& dir, const QString& nom) {
    const QString path = dir.filePath(nom);
    QFile::remove(path);
    Connection::createFile(path);
    Connection c;
    c.open(FormaCadenaConnexio(path, QString()));
    c.execute("Create Table Passos (Codi Long Not Null Primary Key, Tarja Text (20), Import Currency)");
    return path;
}

// A fresh copy of the built Buida.mdb at `path`, writable.
QString copiaBuida(const QString& path) {
    QFile::remove(path);
    QFile::copy(BUIDA_MDB_PATH, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Two figures of one run and how many times the second the first is.
void comparacio(benchmark::State& state, const char* nom, double segons, const char* nomBase, double base) {
    state.counters[nom] = segons;
    state.counters[nomBase] = base;
    state.counters["ratio"] = base > 0 ? segons / base : 0;
}

QString linia(int i) { return QStringLiteral("Insert Into Passos Values (%1, 'T%1', %2)").arg(i).arg(i % 500); }

void ScriptOf30000Lines(benchmark::State& state) {
    test::SilentDialogs dialogs;
    SystemClock clock;
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("user"), dir.filePath("machine"));
    double script = 0, transaccio = 0;
    for (auto _ : state) {
        // The same statements in one transaction of the data layer.
        {
            Connection c;
            c.open(FormaCadenaConnexio(nouFitxer(dir, "una.mdb"), QString()));
            QElapsedTimer rellotge;
            rellotge.start();
            Transaction tx(c);
            for (int i = 1; i <= kLinies; ++i) c.execute(linia(i));
            tx.commit();
            transaccio = rellotge.nsecsElapsed() / 1e9;
        }
        Context context(dialogs, clock, settings);
        context.programFolder = dir.path();
        context.Connexio.open(FormaCadenaConnexio(nouFitxer(dir, "Orvalda.mdb"), QString()));
        {
            QFile file(dir.filePath("Canvis.SQL"));
            file.open(QIODevice::WriteOnly);
            for (int i = 1; i <= kLinies; ++i) file.write((linia(i) + "\r\n").toUtf8());
        }
        QElapsedTimer rellotge;
        rellotge.start();
        frmSQL finestra(context, "1.0");
        finestra.NomSQL = dir.filePath("Canvis.SQL");
        finestra.show();
        finestra.Form_Activate();
        script = rellotge.nsecsElapsed() / 1e9;
        state.SetIterationTime(script);
        if (finestra.ComandesFetes != kLinies || finestra.fallades() != 0) state.SkipWithError("lines did not run");
    }
    comparacio(state, "script_s", script, "one_transaction_s", transaccio);
}
BENCHMARK(ScriptOf30000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A working file and a model from the built Buida.mdb; the model holds the
// report items and field names.
void PhaseFourWith10000ItemsAnd2000FieldNames(benchmark::State& state) {
    QTemporaryDir dir;
    const QString model = copiaBuida(dir.filePath("Buida.mdb"));
    {
        Connection c;
        c.open(FormaCadenaConnexio(model, QString()));
        Transaction tx(c);
        c.execute("Delete From NomCamps");
        for (int r = 0; r < kInformes; ++r) {
            const QString clau = QStringLiteral("INF%1").arg(r);
            c.execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values (?, ?)", {clau, clau});
            for (int i = 1; i <= kItemsPerInforme; ++i)
                c.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp, X1, Y1) "
                          "Values (?, 0, ?, ?, 10.5, 20.25)",
                          {clau, i, QStringLiteral("Camp%1").arg(i)});
        }
        for (int i = 0; i < kNomsCamps; ++i)
            c.execute("Insert Into NomCamps (NomCamp, Traduccio0) Values (?, ?)",
                      {QStringLiteral("Camp%1").arg(i), QStringLiteral("Nom del camp %1").arg(i)});
        tx.commit();
    }
    SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        const QString treball = copiaBuida(dir.filePath("Orvalda.mdb"));
        Connection working, connexioModel;
        working.open(FormaCadenaConnexio(treball, QString()));
        connexioModel.open(FormaCadenaConnexio(model, QString()));
        LogActualitzacio log(clock);
        log.Obre(dir.filePath("ConversioA1.0.log"));
        state.ResumeTiming();
        ActualitzacioMetadades(working, connexioModel, log, false).Executa();
    }
}
BENCHMARK(PhaseFourWith10000ItemsAnd2000FieldNames)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kPassos = 2000000;
constexpr int kTiquets = 300000;

void executaMotor(Connection& c, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(c.handle(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        throw Error(error_numbers::kUnspecified, text);
    }
}

// A copy of the built model filled with passages and tickets, made once per
// run: the rows go in through the engine directly, the way years of use
// would have left them.
const QString& fitxerGran() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    path = copiaBuida(dir.filePath("Gran.mdb"));
    Connection c;
    c.open(FormaCadenaConnexio(path, QString()));
    Transaction tx(c);
    executaMotor(c, "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces, "
                    "FacturatOBorrat) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) "
                    "SELECT printf('%05d', i % 5000), date('2018-01-01', '+' || (i % 2500) || ' days') || ' 00:00:00', "
                    "'1899-12-30 ' || time(i % 86400, 'unixepoch'), i % 3, -1, 'Entrada', 0, 0 FROM n");
    executaMotor(c, "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, NumIntern, "
                    "Tarifa, ValidacioSortida, Tancat, Serie, Numero) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                    "SELECT i + 1 FROM n WHERE i < 300000) SELECT i, date('2018-01-01', '+' || (i % 2500) || ' days') "
                    "|| ' 00:00:00', '1899-12-30 08:00:00', date('2018-01-01', '+' || (i % 2500) || ' days') || "
                    "' 00:00:00', '1899-12-30 10:00:00', (i % 40) + 0.5, printf('%07d', i), 1, 0, 'S', 'A', i FROM n");
    tx.commit();
    if (c.scalar("Select count(*) From RegistreEntrades").toLong() != kPassos ||
        c.scalar("Select count(*) From Tiquets").toLong() != kTiquets)
        throw Error(error_numbers::kUnspecified, QStringLiteral("the large file is not filled"));
    return path;
}

std::map<QString, qint64> rootpages(Connection& c) {
    std::map<QString, qint64> pages;
    Recordset rs(c, "Select name, rootpage From sqlite_master Where type = 'table'");
    for (; !rs.eof(); rs.moveNext()) pages[rs.value(0).toString()] = rs.value(1).toLong();
    return pages;
}

int reconstruides(const std::map<QString, qint64>& abans, const std::map<QString, qint64>& despres) {
    int n = 0;
    for (const auto& [taula, pagina] : abans) {
        const auto trobada = despres.find(taula);
        if (trobada == despres.end() || trobada->second != pagina) ++n;
    }
    return n;
}

// Phase 2 as the driver runs it (its window drawn off screen), commit
// included; the seconds it took and the tables it rebuilt.
std::pair<double, int> fase2(const QString& treball, const QString& model) {
    test::SilentDialogs dialogs;
    SystemClock clock;
    QTemporaryDir carpeta;
    SettingsStore settings(carpeta.filePath("user"), carpeta.filePath("machine"));
    Context context(dialogs, clock, settings);
    context.programFolder = carpeta.path();
    context.CadenaConnexio = FormaCadenaConnexio(treball, QString());
    context.Connexio.open(context.CadenaConnexio);
    const std::map<QString, qint64> abans = rootpages(context.Connexio);
    LogActualitzacio log(clock);
    log.Obre(carpeta.filePath("ConversioA1.0.log"));
    QElapsedTimer rellotge;
    rellotge.start();
    AlineacioBuida fase("1.0");
    context.Connexio.execute("BEGIN EXCLUSIVE");
    fase.Alinea(context, model, log);
    context.Connexio.commit();
    const double segons = rellotge.nsecsElapsed() / 1e9;
    if (fase.finestra()->CalRevisioManual()) throw Error(error_numbers::kUnspecified, "manual changes");
    return {segons, reconstruides(abans, rootpages(context.Connexio))};
}

// The eight snapshots alone, as phase 2 reads them.
double nomesInstantanies(const QString& treball, const QString& model) {
    Connection w, m;
    w.open(FormaCadenaConnexio(treball, QString()));
    m.open(FormaCadenaConnexio(model, QString()));
    QElapsedTimer rellotge;
    rellotge.start();
    size_t files = 0;
    for (const int schema : {adSchemaTables, adSchemaColumns, adSchemaIndexes, adSchemaForeignKeys})
        files += schemaRowset(m, schema).rows.size() + schemaRowset(w, schema).rows.size();
    benchmark::DoNotOptimize(files);
    return rellotge.nsecsElapsed() / 1e9;
}

QString modelDe(const QTemporaryDir& dir, const QString& nom, const QStringList& canvis) {
    const QString path = copiaBuida(dir.filePath(nom));
    Connection c;
    c.open(FormaCadenaConnexio(path, QString()));
    for (const QString& sql : canvis) c.execute(sql);
    return path;
}

// A file already like the model: every key dropped and made again, nothing
// rebuilt.
void PhaseTwoOnAMatchingFileOf2000000Passages(benchmark::State& state) {
    QTemporaryDir dir;
    const QString treball = fitxerGran();
    const QString model = modelDe(dir, "Buida.mdb", {});
    // Both figures averaged over the iterations of the same run.
    double segons = 0, instantanies = 0;
    for (auto _ : state) {
        const auto [s, rebuilt] = fase2(treball, model);
        segons += s;
        instantanies += nomesInstantanies(treball, model);
        state.SetIterationTime(s);
        state.counters["rebuilt_tables"] = rebuilt;
        if (rebuilt != 0) state.SkipWithError("a table was rebuilt");
    }
    const double n = static_cast<double>(state.iterations());
    comparacio(state, "phase2_s", segons / n, "snapshots_s", instantanies / n);
}
BENCHMARK(PhaseTwoOnAMatchingFileOf2000000Passages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One model column of the passages longer: that table alone is rebuilt.
void PhaseTwoWithOneChangedColumnOf2000000Passages(benchmark::State& state) {
    QTemporaryDir dir;
    const QString gran = fitxerGran();
    const QString model = modelDe(dir, "Buida.mdb", {"Alter Table RegistreEntrades Alter Column Perque Text (60)"});
    const QString treball = dir.filePath("Orvalda.mdb");
    for (auto _ : state) {
        QFile::remove(treball);
        QFile::copy(gran, treball);
        const auto [segons, rebuilt] = fase2(treball, model);
        state.SetIterationTime(segons);
        state.counters["rebuilt_tables"] = rebuilt;
        if (rebuilt != 1) state.SkipWithError("not exactly one table rebuilt");
    }
}
BENCHMARK(PhaseTwoWithOneChangedColumnOf2000000Passages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
