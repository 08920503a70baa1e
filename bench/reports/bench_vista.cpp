// The layout view at zoom 32 on an A4 page: a whole redraw of the rulers and
// 500 lines and boxes read from the data file, and one step of a drag over
// those 500 items (the mark drawn away and again on the plane and both
// rulers, nothing stored, nothing redrawn), beside the press that picks the
// item among them. A redraw should stay under 100 ms, a drag step under one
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

struct Vista {
    QTemporaryDir dir;
    QtDialogPort dialogs{QStringLiteral("Orvalda")};
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};
    std::unique_ptr<frmModImpGrafic> finestra;

    Vista() {
        const QString path = dir.filePath("Orvalda.mdb");
        QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
        context.Connexio.open(FormaCadenaConnexio(path, QString()));
        context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
        context.printers = std::make_shared<FixedPrinters>(
            std::vector<FixedPrinters::Printer>{{QStringLiteral("A4"), QSizeF(210, 297)}}, QStringLiteral("A4"));
        InicialitzaImpressores(context);
        context.Connexio.execute(
            "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('B', 'Banc de proves')");
        // 250 lines and 250 boxes spread over the page, in the engine's own SQL.
        const char* items =
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
            "INSERT INTO ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, Gruix, "
            "Color, Interliniat) "
            "SELECT 'B', 0, n, 1 + n % 2, (n * 7) % 180, (n * 13) % 280, (n * 7) % 180 + 25, "
            "(n * 13) % 280 + (n % 2) * 12, 1 + n % 3, n * 4099 % 16777216, n % 5 FROM s";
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
    Vista v;
    for (auto _ : state) v.finestra->DibuixaPlana();
    state.counters["elements"] = v.finestra->NumElements();
}
BENCHMARK(RedibuixaPlana500)->Unit(benchmark::kMillisecond);

void PremAmb500(benchmark::State& state) {
    Vista v;
    const ElementPlana& e = v.finestra->Elements(0);
    const QPointF dins((e.X1 + e.X2) / 2, (e.Y1 + e.Y2) / 2);
    for (auto _ : state) v.finestra->picPlana_MouseDown(Qt::LeftButton, dins);
}
BENCHMARK(PremAmb500)->Unit(benchmark::kMicrosecond);

void ArrossegaAmb500(benchmark::State& state) {
    Vista v;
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
