// The layout view at zoom 32 on an A4 page: a whole redraw of the rulers and
// 500 lines and boxes read from the data file; a whole redraw of a report of
// 300 page items (lines, boxes, texts and fields with their samples) and 8
// bodies of 30 items each (rows of texts and fields, lines, a nested body),
// every body's query prepared for its columns; and one step of a drag over
// the 500 items (the mark drawn away and again on the plane and both rulers,
// nothing stored, nothing redrawn), beside the press that picks the item
// among them. A redraw should stay under 100 ms, a drag step under one
// screen frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "data/context.h"
#include "platform/clock.h"
#include "platform/qt_dialog_port.h"
#include "platform/settings_store.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/rutines_impressions.h"

using namespace orvalda;

namespace {

// 250 lines and 250 boxes spread over the page, in the engine's own SQL.
const char* const kLiniesICaixes =
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, Gruix, "
    "Color, Interliniat) "
    "SELECT 'B', 0, n, 1 + n % 2, (n * 7) % 180, (n * 13) % 280, (n * 7) % 180 + 25, "
    "(n * 13) % 280 + (n % 2) * 12, 1 + n % 3, n * 4099 % 16777216, n % 5 FROM s";

// 300 page items: lines, boxes, fixed texts and fields of the report's query;
// 8 bodies down the page, each of 30 items on 6 rows (fields of its query,
// fixed texts, lines) and, in body 1, a nested body of 10 fields.
const char* const kInformeAmbCossos =
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 300) "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Gruix, "
    "Color, Interliniat, NomFont, MidaFont, Alineacio, LongitudMaxima) "
    "SELECT 'B', 0, n, CASE n % 4 WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 5 ELSE 6 END, "
    "CASE n % 4 WHEN 2 THEN 'Texte ' || n WHEN 3 THEN 'Nom' END, (n * 7) % 150, (n * 13) % 280, "
    "(n * 7) % 150 + 25, (n * 13) % 280 + (n % 2) * 12, 1, 0, 0, 'Arial', 8 + n % 4, n % 3, 12 FROM s; "
    "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 8) "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
    "Interliniat, InstruccioSQL) "
    "SELECT 'B', 0, 300 + k, 7, k, 0, k * 32, 0, 0, 4, "
    "'Select Serie, NumFactura, Data, Import From Rebuts Order By Import Desc' FROM c; "
    "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 8), "
    "s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 30) "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Gruix, "
    "Color, Interliniat, NomFont, MidaFont, Alineacio) "
    "SELECT 'B', k, n, CASE WHEN n % 5 = 0 THEN 1 WHEN n % 5 = 1 THEN 5 ELSE 6 END, "
    "CASE WHEN n % 5 = 1 THEN 'Total' WHEN n % 5 = 2 THEN 'Serie' WHEN n % 5 = 3 THEN 'Data' ELSE 'Import' END, "
    "(n * 31) % 180, n % 6, (n * 31) % 180 + 20, n % 6 + 1, 1, 255, 0, 'Arial', 8, n % 3 FROM c, s; "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
    "Interliniat, InstruccioSQL) VALUES ('B', 1, 31, 7, '9', 0, 6, 0, 2, 4, 'Select CodiSoci, Nom From Socis'); "
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 10) "
    "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Gruix, "
    "Color, Interliniat, NomFont, MidaFont, Alineacio) "
    "SELECT 'B', 9, n, 6, 'Nom', 10 + n * 15, n / 3, 0, 0, 1, 0, 0, 'Arial', 8, 0 FROM s";

struct Vista {
    QTemporaryDir dir;
    QtDialogPort dialogs{QStringLiteral("Orvalda")};
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};
    std::unique_ptr<frmModImpGrafic> finestra;

    explicit Vista(const char* items) {
        const QString path = dir.filePath("Orvalda.mdb");
        QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
        context.Connexio.open(FormaCadenaConnexio(path, QString()));
        context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
        context.printers = std::make_shared<FixedPrinters>(
            std::vector<FixedPrinters::Printer>{{QStringLiteral("A4"), QSizeF(210, 297)}}, QStringLiteral("A4"));
        InicialitzaImpressores(context);
        context.Connexio.execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values "
                                 "('B', 'Banc de proves', 'Select CodiSoci, Nom, Cognom1 From Socis')");
        char* error = nullptr;
        if (sqlite3_exec(context.Connexio.handle(), items, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error);
            std::abort();
        }
        finestra = std::make_unique<frmModImpGrafic>(context);
        finestra->Clau = QStringLiteral("B");
        finestra->Impresora = QStringLiteral("A4");
        finestra->Form_Load();
        finestra->resize(1280, 1024);
        finestra->show();
        QApplication::processEvents();
    }
};

void RedibuixaPlana500(benchmark::State& state) {
    Vista v(kLiniesICaixes);
    for (auto _ : state) v.finestra->DibuixaPlana();
    state.counters["elements"] = v.finestra->NumElements();
}
BENCHMARK(RedibuixaPlana500)->Unit(benchmark::kMillisecond);

void RedibuixaInformeAmbCossos(benchmark::State& state) {
    Vista v(kInformeAmbCossos);
    for (auto _ : state) v.finestra->DibuixaPlana();
    // Every item of the page and the bodies drawn and listed (559).
    state.counters["elements"] = v.finestra->NumElements();
}
BENCHMARK(RedibuixaInformeAmbCossos)->Unit(benchmark::kMillisecond);

void PremAmb500(benchmark::State& state) {
    Vista v(kLiniesICaixes);
    const ElementPlana& e = v.finestra->Elements(0);
    const QPointF dins((e.X1 + e.X2) / 2, (e.Y1 + e.Y2) / 2);
    for (auto _ : state) v.finestra->picPlana_MouseDown(Qt::LeftButton, dins);
}
BENCHMARK(PremAmb500)->Unit(benchmark::kMicrosecond);

void ArrossegaAmb500(benchmark::State& state) {
    Vista v(kLiniesICaixes);
    const ElementPlana& e = v.finestra->Elements(0);
    const QPointF dins((e.X1 + e.X2) / 2, (e.Y1 + e.Y2) / 2);
    v.finestra->picPlana_MouseDown(Qt::LeftButton, dins);
    int pas = 0;
    for (auto _ : state) {
        ++pas;
        v.finestra->picPlana_MouseMove(Qt::LeftButton, dins + QPointF(pas % 40, pas % 30));
    }
}
BENCHMARK(ArrossegaAmb500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
