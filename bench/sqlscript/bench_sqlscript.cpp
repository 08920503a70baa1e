// Ferrundo's figures: the first screen of a query over 2,000,000 passages
// (time and how much memory it takes), the cost of resuming a released grid
// query far down, and a script of 5,000 commands run one by one.
//   build/bench/sqlscript/bench_sqlscript
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "data/connection.h"
#include "sqlscript/file_source.h"
#include "sqlscript/query_model.h"
#include "sqlscript/script_splitter.h"

using namespace orvalda;
using namespace orvalda::ferrundo;

namespace {

constexpr int kPassages = 2000000;
constexpr int kScriptCommands = 5000;

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A data file with two million passages, made once per run.
const QString& passagesFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("Orvalda.mdb"));
        Connection::createFile(file);
        FileSource source(file, QString());
        Connection& c = source.connection();
        c.execute("CREATE TABLE RegistreEntrades (Codi Long NOT NULL PRIMARY KEY, DataHora DateTime, Soci Long, "
                  "Targeta Text (20), Torn Long, Sentit Text (1), Resultat Long, Motiu Text (50), "
                  "Import Currency, Facturat Logical)");
        Transaction tx(c);
        Statement insert = c.prepare("INSERT INTO RegistreEntrades VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QDateTime start(QDate(2020, 1, 1), QTime(7, 0));
        for (int i = 1; i <= kPassages; ++i) {
            insert.bindAll({i, start.addSecs(i * 37LL), i % 4000, QStringLiteral("T%1").arg(i % 4000, 8, 10, QLatin1Char('0')),
                            1 + i % 8, i % 2 ? "E" : "S", i % 11 == 0 ? 0 : 1,
                            i % 11 == 0 ? "Rebuts pendents" : "", Money::fromCents(i % 500), i % 3 == 0});
            insert.step();
            insert.reset();
        }
        tx.commit();
        return file;
    }();
    return path;
}

void FirstScreenOfTwoMillionRows(benchmark::State& state) {
    const QString& file = passagesFile();
    long grown = 0;
    int rows = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        FileSource source(file, QString());
        QueryModel model(source, "Select * From [RegistreEntrades]");
        rows = model.rowCount();
        grown = residentKiB() - before;
        benchmark::DoNotOptimize(model.data(model.index(rows - 1, 9)));
        model.detach();
    }
    state.counters["rows_read"] = rows;
    state.counters["rss_growth_KiB"] = static_cast<double>(grown);
}

// Scrolling on after the grid gave the read lock back passes over the rows
// already shown.
void ResumeAfterRows(benchmark::State& state) {
    const QString& file = passagesFile();
    FileSource source(file, QString());
    for (auto _ : state) {
        auto cursor = source.query("Select * From [RegistreEntrades]");
        for (int64_t i = 0; i < state.range(0); ++i) cursor->skip();
        std::vector<QVariant> row;
        cursor->next(row);
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// On a data file the commands are grouped into a commit every quarter second;
// a script that steers its own transactions runs each command on its own, so
// without them that figure is one disk flush per command.
void ScriptOf5000Commands(benchmark::State& state) {
    const bool asWritten = state.range(0) != 0;
    QString text = asWritten ? QStringLiteral("PRAGMA user_version = 2;\r\n") : QString();
    for (int i = 1; i <= kScriptCommands; ++i)
        text += QStringLiteral("INSERT INTO Socis (Codi, Nom)\r\nVALUES (%1, 'Soci; %1');\r\n").arg(i);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script.mdb"));
        Connection::createFile(file);
        FileSource source(file, QString());
        source.execute("CREATE TABLE Socis (Codi Long, Nom Text (40))");
        state.ResumeTiming();
        const SplitScript script = splitScript(text);
        const int failed = source.runCommands(script.commands, {});
        const size_t expected = kScriptCommands + (asWritten ? 1 : 0);
        if (failed != 0 || script.commands.size() != expected) state.SkipWithError("script failed");
    }
    state.SetItemsProcessed(state.iterations() * kScriptCommands);
}

}  // namespace

BENCHMARK(FirstScreenOfTwoMillionRows)->Unit(benchmark::kMillisecond);
BENCHMARK(ResumeAfterRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptOf5000Commands)->ArgName("each_on_its_own")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
