// The print engine on a run of receipts: one job printing 3,000 marked
// receipts with the model's receipt definition into a PDF folder, beside the
// same texts drawn straight onto a QPdfWriter in the same run (what drawing
// alone costs). Prints pages per second for both and their ratio, and the
// process's peak memory after a job of 300 receipts and after one of 3,000:
// the engine keeps one page at a time, so the peak should hardly move. Each
// time is given as elapsed and as the process's CPU time: on a busy machine
// the second is the fairer measure of the ratio.
//
//   build/bench/reports/bench_motor [receipts] [folder]
//
// Given a folder, both PDFs of the large job are left there (engine.pdf,
// straight.pdf), to compare what the engine prints before and after a change.
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "data/context.h"
#include "data/imprimeix_informe.h"
#include "platform/clock.h"
#include "platform/qt_dialog_port.h"
#include "platform/settings_store.h"
#include "reports/impressio/desti_impressio.h"
#include "reports/impressio/motor_informes.h"

using namespace orvalda;

namespace {

// The CPU time the process has used, in seconds.
double TempsCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

long PicMemoriaKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linia : f.readAll().split('\n'))
        if (linia.startsWith("VmHWM:")) return linia.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Executa(Connection& c, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(c.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::abort();
    }
}

// The receipts `marca` marks: members and receipts made in the engine's own SQL.
void Rebuts(Connection& c, int n, const QString& marca) {
    Executa(c, QStringLiteral("DELETE FROM Rebuts; DELETE FROM Socis;"
                              "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                              "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, NIF, Adreca, Poblacio) "
                              "SELECT printf('%05d', n), 'Nom' || n, 'Cognom' || n, 'Segon' || n, printf('%08dZ', n), "
                              "'Carrer Major ' || n, 'Vic' FROM s;"
                              "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                              "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, Marca) "
                              "SELECT printf('%05d', n), 'R26', printf('%06d', n), '2026-12-01 00:00:00', 30 + n % 50, '%2' FROM s;")
                   .arg(n)
                   .arg(marca));
}

// The same texts at the same places, drawn straight onto a PDF.
[[gnu::noinline]] double DirectePdf(Connection& c, const QString& fitxer) {
    QElapsedTimer rellotge;
    rellotge.start();
    QPdfWriter pdf(fitxer);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&pdf);
    const double mm = 600 / 25.4;
    Statement s = c.prepareQuery(QStringLiteral(
        "Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.Data, Rebuts.Import, Rebuts.CodiSoci, Socis.Nom, Socis.Cognom1, "
        "Socis.Cognom2, Socis.NIF, Socis.Adreca, Socis.Poblacio From Rebuts Left Join Socis On Rebuts.CodiSoci = "
        "Socis.CodiSoci Where Rebuts.Marca = 'ANNA' Order By Rebuts.Serie, Rebuts.NumFactura"));
    bool primera = true;
    QFont font(QStringLiteral("Arial"), 10);
    while (s.step()) {
        if (!primera) pdf.newPage();
        primera = false;
        p.setFont(font);
        auto t = [&](double x, double y, const QString& text) { p.drawText(QPointF(x * mm, y * mm + 40), text); };
        t(10, 10, QStringLiteral("REBUT"));
        t(120, 12, QStringLiteral("Número:"));
        t(145, 12, s.column(0).toString() + QLatin1Char('-') + s.column(1).toString());
        t(120, 18, QStringLiteral("Data:"));
        t(145, 18, QStringLiteral("01/12/2026"));
        p.drawRect(QRectF(10 * mm, 30 * mm, 190 * mm, 32 * mm));
        t(15, 34, QStringLiteral("Soci:"));
        t(40, 34, s.column(4).toString() + QStringLiteral("  ") + s.column(5).toString() + QLatin1Char(' ') + s.column(6).toString());
        t(15, 41, QStringLiteral("NIF:"));
        t(40, 41, s.column(8).toString());
        t(15, 48, QStringLiteral("Adreça:"));
        t(40, 48, s.column(9).toString());
        t(40, 55, s.column(10).toString());
        t(120, 70, QStringLiteral("Import:"));
        t(180, 70, s.column(3).toString());
        t(10, 70, s.column(1).toString());
    }
    s.reset();
    p.end();
    return rellotge.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir dir;
    QtDialogPort dialogs{QStringLiteral("Orvalda")};
    SystemClock clock;
    SettingsStore settings{dir.filePath("user"), dir.filePath("machine")};
    Context context{dialogs, clock, settings};
    const QString path = dir.filePath("Orvalda.mdb");
    QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
    context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    context.Connexio.open(context.CadenaConnexio);
    QDir().mkpath(dir.filePath("pdf"));
    settings.setUserValue(QStringLiteral("Orvalda"), kSeccioImpressio, kValorCarpetaPdf, dir.filePath("pdf"));
    auto motors = std::make_shared<FabricaMotorInformes>(context);
    QString darrer;
    motors->pdfDesat = [&darrer](const QString& cami) { darrer = cami; };
    context.motorsImpressio = motors;
    const QString filtre = QStringLiteral("(((Rebuts.Marca)='ANNA'))");

    Rebuts(context.Connexio, n / 10, QStringLiteral("ANNA"));
    if (!ImprimeixInforme(context, QStringLiteral("DocRebut"), filtre, filtre)) return 1;
    const long picPetit = PicMemoriaKb();

    Rebuts(context.Connexio, n, QStringLiteral("ANNA"));
    QElapsedTimer rellotge;
    rellotge.start();
    double cpu = TempsCpu();
    if (!ImprimeixInforme(context, QStringLiteral("DocRebut"), filtre, filtre)) return 1;
    const double motor = rellotge.elapsed() / 1000.0;
    const double cpuMotor = TempsCpu() - cpu;
    const long picGran = PicMemoriaKb();
    const qint64 midaMotor = QFileInfo(darrer).size();

    cpu = TempsCpu();
    const double directe = DirectePdf(context.Connexio, dir.filePath("directe.pdf"));
    const double cpuDirecte = TempsCpu() - cpu;
    if (argc > 2) {
        const QDir desti(QString::fromLocal8Bit(argv[2]));
        QFile::remove(desti.filePath(QStringLiteral("engine.pdf")));
        QFile::remove(desti.filePath(QStringLiteral("straight.pdf")));
        QFile::copy(darrer, desti.filePath(QStringLiteral("engine.pdf")));
        QFile::copy(dir.filePath("directe.pdf"), desti.filePath(QStringLiteral("straight.pdf")));
    }
    std::printf("receipts: %d\n", n);
    std::printf("engine: %.2f s (CPU %.2f s), %.0f pages/s, PDF %lld KB\n", motor, cpuMotor, n / motor,
                static_cast<long long>(midaMotor / 1024));
    std::printf("straight QPdfWriter: %.2f s (CPU %.2f s), %.0f pages/s, PDF %lld KB\n", directe, cpuDirecte, n / directe,
                static_cast<long long>(QFileInfo(dir.filePath("directe.pdf")).size() / 1024));
    std::printf("engine / straight time: %.2f (CPU %.2f)\n", motor / directe, cpuMotor / cpuDirecte);
    std::printf("peak memory after %d receipts: %ld KB; after %d: %ld KB\n", n / 10, picPetit, n, picGran);
    return 0;
}
