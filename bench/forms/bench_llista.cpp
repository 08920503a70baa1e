// The list viewer's figures: opening a list over a 1,000,000-row table until
// its first screen is shown (sorted by the key, by a column with an index and
// by one without: the engine then sorts every row before the first screen),
// with the rows it holds then; and re-sorting a 5,000-row list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "data/connection_string.h"
#include "data/context.h"
#include "forms/frm_llista.h"
#include "forms/model_consulta.h"
#include "platform/clock.h"
#include "platform/qt_dialog_port.h"
#include "platform/settings_store.h"

using namespace orvalda;

namespace {

// A data file with `files` members and the list "Abonats" over them, sorted
// first by `ordre`.
struct Fitxer {
    QTemporaryDir dir;
    QtDialogPort dialogs{QStringLiteral("Orvalda")};
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};

    Fitxer(int files, const QString& ordre, bool indexNom = false) {
        const QString path = dir.filePath("Orvalda.mdb");
        Connection::createFile(path);
        context.CadenaConnexio = FormaCadenaConnexio(path, QString());
        Connection& db = context.Connexio;
        db.open(context.CadenaConnexio);
        for (const char* sql : {
                 "CREATE TABLE SeleccioLlistes (Llista Text (50) COLLATE NOCASE NOT NULL PRIMARY KEY, SQL LongText)",
                 "CREATE TABLE Llistes (Llista Text (50) COLLATE NOCASE NOT NULL, NumCamp Long NOT NULL, "
                 "NomCamp Text (255), Titol Text (50), Tamany Double, OrdreInicial Logical, PRIMARY KEY (Llista, NumCamp))",
                 "CREATE TABLE NomCamps (NomCamp Text (50) COLLATE NOCASE NOT NULL PRIMARY KEY, Traduccio0 Text (50))",
                 "CREATE TABLE Socis (CodiSoci Long NOT NULL PRIMARY KEY, Nom Text (40) COLLATE NOCASE, "
                 "Quota Currency, Alta DateTime, Notes LongText)",
                 "INSERT INTO SeleccioLlistes VALUES ('Abonats', 'Select * From Socis')",
             })
            db.execute(QString::fromLatin1(sql));
        int num = 0;
        for (const char* camp : {"CodiSoci", "Nom", "Quota", "Alta"})
            db.execute("INSERT INTO Llistes VALUES ('Abonats', ?, ?, ?, 1000, ?)",
                       {++num, QStringLiteral("[%1]").arg(QString::fromLatin1(camp)), QString::fromLatin1(camp),
                        ordre == QLatin1String(camp)});
        db.execute(QStringLiteral(
                       "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                       "INSERT INTO Socis SELECT n, 'Soci ' || ((n * 7919) % %1), n % 97 + 0.5, "
                       "'2026-01-01 00:00:00', 'nota' FROM s")
                       .arg(files));
        if (indexNom) db.execute("CREATE INDEX \"Socis.Nom\" ON Socis (Nom)");
    }
};

frmLlista* obre(Fitxer& f, Recordset& caller) {
    auto* frm = new frmLlista(f.context);
    frm->NomLlista = "Abonats";
    frm->NomCamp1Clau = "CodiSoci";
    frm->TaulaDades = &caller;
    frm->Form_Load();
    if (!frm->Form_Activate()) throw std::runtime_error("the list did not open");
    frm->show();
    QApplication::processEvents();  // the first screen laid out and painted
    return frm;
}

void ObreLlistaMilioFiles(benchmark::State& state, const char* ordre, bool indexNom) {
    static std::map<QString, std::unique_ptr<Fitxer>> fitxers;
    auto& f = fitxers[QString::fromLatin1(ordre) + (indexNom ? "+index" : "")];
    if (!f) f = std::make_unique<Fitxer>(1000000, QString::fromLatin1(ordre), indexNom);
    // The caller's own recordset is the member window's business; a small one
    // keeps these figures the viewer's.
    Recordset caller(f->context.Connexio, "SELECT * FROM Socis WHERE CodiSoci <= 100");
    int files = 0;
    for (auto _ : state) {
        frmLlista* frm = obre(*f, caller);
        files = frm->datLlistaRS().rowCount();
        delete frm;
    }
    state.counters["rows_held"] = files;
}
BENCHMARK_CAPTURE(ObreLlistaMilioFiles, per_clau, "CodiSoci", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ObreLlistaMilioFiles, per_nom_amb_index, "Nom", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ObreLlistaMilioFiles, per_nom_sense_index, "Nom", false)->Unit(benchmark::kMillisecond);

void ReordenaLlista5000(benchmark::State& state) {
    static Fitxer f(5000, QStringLiteral("CodiSoci"));
    Recordset caller(f.context.Connexio, "SELECT * FROM Socis");
    std::unique_ptr<frmLlista> frm(obre(f, caller));
    for (auto _ : state) {
        frm->cmdOrdenar_Click();
        QApplication::processEvents();
    }
}
BENCHMARK(ReordenaLlista5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
