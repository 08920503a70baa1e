// Whole report definitions moved between data files: 300 definitions of 120
// items each, with a body, its relation and two filters, exported into a new
// file made from Model.mdb and imported from it into a new data file (each
// should stay under 10 s), and one 300-item definition duplicated under a new
// key in the catalogue.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/clock.h"
#include "platform/dialog_port.h"
#include "platform/settings_store.h"
#include "reports/cataleg_informes.h"
#include "reports/transferencia_informes.h"

using namespace orvalda;

namespace {

constexpr int kInformes = 300;
constexpr int kItems = 120;

// Nothing is asked in these runs; an answer would be Yes.
class SenseDialegs : public DialogPort {
public:
    int messageBox(const QString&, int, const QString&) override { return msg::Yes; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }
};

// Goes straight to sqlite3_exec on the raw handle, which takes a whole string of statements at
// once. An error ends the process, so no benchmark goes on to time a half-filled data file.
void executa(Connection& connexio, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(connexio.handle(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::abort();
    }
}

// The old file is removed first because QFile::copy refuses to overwrite, and the same name comes
// back on each iteration. The copy inherits the permissions of its origin, so they are set
// explicitly in case the template is read-only.
QString copia(const QTemporaryDir& dir, const QString& origen, const QString& nom) {
    const QString cami = dir.filePath(nom);
    QFile::remove(cami);
    QFile::copy(origen, cami);
    QFile::setPermissions(cami, QFile::ReadOwner | QFile::WriteOwner);
    return cami;
}

// Member order matters: settings takes its paths from dir, and context is built from the three
// members before it. Destruction runs backwards, so the context is gone before the temporary
// folder is deleted.
struct Definicions {
    QTemporaryDir dir;
    SenseDialegs dialogs;
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};
    QStringList claus;

    Definicions() {
        const QString cami = copia(dir, QStringLiteral(BUIDA_MDB_PATH), QStringLiteral("Orvalda.mdb"));
        context.CadenaConnexio = FormaCadenaConnexio(cami, QString());
        context.Connexio.open(context.CadenaConnexio);
        // In the engine's own SQL, in one transaction.
        executa(context.Connexio,
                "BEGIN;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsDefinicioGeneral (Clau, Descripcio, Impresora, InstruccioSQL, X1, Y1, "
                "ColorFons, Nivell) SELECT 'INF' || n, 'Informe ' || n, 'Laser', 'Select CodiSoci, Nom From Socis', "
                "1.5, 2.5, 16777215, 5 FROM r;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300), "
                "i(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM i WHERE m < 118) "
                "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
                "NomFont, MidaFont, Negreta, Italica) SELECT 'INF' || n, 0, m, 5 + m % 2, 'Camp ' || m, m % 180, "
                "m * 2, m % 180 + 20, m * 2 + 4, 'Arial', 8, -1, NULL FROM r, i;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                "SELECT 'INF' || n, 0, 119, 7, '1', 'Select CodiSoci, Import From Rebuts' FROM r;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1) "
                "SELECT 'INF' || n, 1, 1, 6, 'Import', 20, 0 FROM r;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsRelacions SELECT 'INF' || n, 0, 1, 1, 'CodiSoci', 'Rebuts.CodiSoci', ' ' "
                "FROM r;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsFiltres SELECT 'INF' || n, 0, 'Nom', 'Quin nom?', 2, NULL, '0' FROM r;"
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
                "INSERT INTO ImpressionsFiltres SELECT 'INF' || n, 1, 'Data', 'Des de', 1, NULL, '2' FROM r;"
                "COMMIT;");
        // These keys must match the 'INF' || n of the SQL, INF1 to INF300, since the exports and
        // imports look definitions up by them.
        for (int n = 1; n <= kInformes; ++n) claus << QStringLiteral("INF%1").arg(n);
    }
};

// Built on the first call, so after main has created the application object, and then shared by
// the three benchmarks. What one of them adds to this data file stays there for the next.
Definicions& definicions() {
    static Definicions d;
    return d;
}

void Exporta300(benchmark::State& state) {
    Definicions& d = definicions();
    for (auto _ : state) {
        // Copying the model and opening it are left out of the figure, which covers the 300
        // exports and the destruction of altra at the end of the iteration. That destruction also
        // comes before the next copia replaces the file.
        state.PauseTiming();
        const QString cami = copia(d.dir, QStringLiteral(MODEL_MDB_PATH), QStringLiteral("Exportat.mdb"));
        Connection altra;
        altra.open(FormaCadenaConnexio(cami, QString()));
        state.ResumeTiming();
        for (const QString& clau : d.claus) ExportaInforme(d.context, clau, altra, true);
    }
    // 300 * 121 = 36300, one more than the 120 items for each definition.
    state.counters["items"] = kInformes * (kItems + 1);
}
BENCHMARK(Exporta300)->Unit(benchmark::kMillisecond)->Iterations(3);

void Importa300(benchmark::State& state) {
    Definicions& d = definicions();
    // The export file the import reads.
    const QString exportat = copia(d.dir, QStringLiteral(MODEL_MDB_PATH), QStringLiteral("Origen.mdb"));
    {
        // The inner block destroys this connection before the loop opens the same file again
        // through font. The export happens ahead of the loop and is not timed.
        Connection altra;
        altra.open(FormaCadenaConnexio(exportat, QString()));
        for (const QString& clau : d.claus) ExportaInforme(d.context, clau, altra, true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        SenseDialegs dialogs;
        SettingsStore settings{d.dir.filePath("user2"), d.dir.filePath("machine2")};
        // Each iteration gets its own context and a new copy of the empty data file, so no key
        // left by the previous import is met. Only the clock is shared with the source side.
        Context desti{dialogs, d.clock, settings};
        const QString cami = copia(d.dir, QStringLiteral(BUIDA_MDB_PATH), QStringLiteral("Desti.mdb"));
        desti.CadenaConnexio = FormaCadenaConnexio(cami, QString());
        desti.Connexio.open(desti.CadenaConnexio);
        Connection font;
        font.open(FormaCadenaConnexio(exportat, QString()));
        state.ResumeTiming();
        for (const QString& clau : d.claus) ImportaInforme(desti, clau, font, true);
    }
    state.counters["items"] = kInformes * (kItems + 1);
}
BENCHMARK(Importa300)->Unit(benchmark::kMillisecond)->Iterations(3);

void Duplica300Items(benchmark::State& state) {
    Definicions& d = definicions();
    // The benchmark runs this function more than once; the definition is made once.
    static bool feta = false;
    // The data file outlives this call, so without the flag a second call would insert GRAN and
    // its 300 items again.
    if (!feta) {
        feta = true;
        executa(d.context.Connexio,
                "BEGIN;"
                "INSERT INTO ImpressionsDefinicioGeneral (Clau, Descripcio) VALUES ('GRAN', 'Informe gran');"
                "WITH RECURSIVE i(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM i WHERE m < 300) "
                "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1) "
                "SELECT 'GRAN', 0, m, 5, 'Texte ' || m, m % 180, m FROM i;"
                "COMMIT;");
    }
    // Static, so the numbering goes on across repeated calls and each copy gets a key not used
    // before: COPIA1, COPIA2 and so on.
    static int n = 0;
    for (auto _ : state) {
        const QString nova = QStringLiteral("COPIA%1").arg(++n);
        DuplicaInforme(d.context.Connexio, QStringLiteral("GRAN"), nova);
        state.PauseTiming();
        // Deleting the copy outside the timing keeps the catalogue the same size, so later
        // iterations do not work on a growing table.
        EsborraInforme(d.context.Connexio, nova);
        state.ResumeTiming();
    }
}
BENCHMARK(Duplica300Items)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv, and must come before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
