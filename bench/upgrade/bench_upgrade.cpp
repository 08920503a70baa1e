// The upgrade's figures, each on a fresh copy per iteration:
//  - the one-time script of 30,000 one-row lines run through the script
//    window (drawn off screen), beside the same statements in one
//    transaction of Connection::execute, and the ratio of the two;
//  - phase 4 with 10,000 report items and 2,000 field names in the model.
//   build/bench/upgrade/bench_upgrade
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/context.h"
#include "support/silent_dialogs.h"
#include "upgrade/actualitza_metadades.h"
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
    state.counters["script_s"] = script;
    state.counters["one_transaction_s"] = transaccio;
    state.counters["ratio"] = transaccio > 0 ? script / transaccio : 0;
}
BENCHMARK(ScriptOf30000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A working file and a model from the built Buida.mdb; the model holds the
// report items and field names.
void PhaseFourWith10000ItemsAnd2000FieldNames(benchmark::State& state) {
    QTemporaryDir dir;
    const QString model = dir.filePath("Buida.mdb");
    QFile::copy(BUIDA_MDB_PATH, model);
    QFile::setPermissions(model, QFile::ReadOwner | QFile::WriteOwner);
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
        const QString treball = dir.filePath("Orvalda.mdb");
        QFile::remove(treball);
        QFile::copy(BUIDA_MDB_PATH, treball);
        QFile::setPermissions(treball, QFile::ReadOwner | QFile::WriteOwner);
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
