// The print engine on a run of receipts: one job printing 3,000 marked
// receipts with the model's receipt definition into a PDF folder, beside the
// same pages drawn straight onto a QPdfWriter in the same run (what drawing
// alone costs: the two PDFs show the same texts, frame and bars at the same
// pixels, which `pdftotext -bbox` and a render of both confirm). Prints pages per second for both and their ratio, and the
// process's peak memory after a job of 300 receipts and after one of 3,000:
// the engine keeps one page at a time, so the peak should hardly move. Each
// time is given as elapsed and as the process's CPU time: on a busy machine
// the second is the fairer measure of the ratio.
//
//   build/bench/reports/bench_motor [receipts] [folder]
//
// Given a folder, both PDFs of the large job are left there (engine.pdf,
// straight.pdf), to compare them, or what the engine prints before and after
// a change.
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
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
#include "reports/impressio/codis_barres.h"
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

// The same page drawn straight onto a PDF, as a program written for this one
// receipt would: the same texts in the same fonts at the same places, the
// frame, and the number's bars. It reads the same rows, sets a font only
// when it changes and measures only the two texts it must place by their
// width (the amount, right-aligned, and the text centred under the bars).
[[gnu::noinline]] double DirectePdf(Connection& c, const QString& fitxer) {
    QElapsedTimer rellotge;
    rellotge.start();
    QPdfWriter pdf(fitxer);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&pdf);
    const double mm = 600 / 25.4;
    auto px = [mm](double v) { return std::round(v * mm); };
    Statement s = c.prepareQuery(QStringLiteral(
        "Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.Data, Rebuts.Import, Rebuts.CodiSoci, Socis.Nom, Socis.Cognom1, "
        "Socis.Cognom2, Socis.NIF, Socis.Adreca, Socis.Poblacio From Rebuts Left Join Socis On Rebuts.CodiSoci = "
        "Socis.CodiSoci Where Rebuts.Marca = 'ANNA' Order By Rebuts.Serie, Rebuts.NumFactura"));
    auto font = [](int punts, bool negreta) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(punts);
        f.setBold(negreta);
        return f;
    };
    const QFont titol = font(16, true), normal = font(10, false), import = font(12, true);
    const QFontMetricsF mTitol(titol, &pdf), mNormal(normal, &pdf), mImport(import, &pdf);
    const QLocale catala(QLocale::Catalan);
    // A text whose top is at (x, y) millimetres, on whole pixels as the engine places it.
    auto t = [&](const QFontMetricsF& m, double x, double y, const QString& text) {
        p.drawText(QPointF(px(x), px(y) + m.ascent()), text);
    };
    const double modul = 8;  // a 75th of an inch at 600 dpi
    bool primera = true;
    while (s.step()) {
        if (!primera) pdf.newPage();
        primera = false;
        const QString numero = s.column(1).toString();
        p.setFont(titol);
        t(mTitol, 10, 10, QStringLiteral("REBUT"));
        p.setFont(normal);
        t(mNormal, 120, 12, QStringLiteral("Número:"));
        t(mNormal, 145, 12, s.column(0).toString() + QLatin1Char('-') + numero);
        t(mNormal, 120, 18, QStringLiteral("Data:"));
        t(mNormal, 145, 18, s.column(2).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        t(mNormal, 15, 34, QStringLiteral("Soci:"));
        t(mNormal, 40, 34, s.column(4).toString() + QStringLiteral("  ") + s.column(5).toString() + QLatin1Char(' ') +
                               s.column(6).toString() + QLatin1Char(' ') + s.column(7).toString());
        t(mNormal, 15, 41, QStringLiteral("NIF:"));
        t(mNormal, 40, 41, s.column(8).toString());
        t(mNormal, 15, 48, QStringLiteral("Adreça:"));
        t(mNormal, 40, 48, s.column(9).toString());
        t(mNormal, 40, 55, s.column(10).toString());
        {
            p.save();
            p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(QRectF(px(10), px(30), px(200) - px(10), px(62) - px(30)));
            p.restore();
        }
        // The number's Code 39 bars, 10 mm high, and the number centred under them.
        const std::vector<int> amples = BarresCode39(numero);
        std::vector<QRectF> barres;
        double x = px(10) + kZonaSilenci * modul;
        for (size_t i = 0; i < amples.size(); ++i) {
            // Corner to corner inclusive, as the engine fills a bar's pixels.
            if (i % 2 == 0) barres.emplace_back(x, px(70), amples[i] * modul + 1, px(80) - px(70) + 1);
            x += amples[i] * modul;
        }
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRects(barres.data(), static_cast<int>(barres.size()));
        p.restore();
        const double ampleBarres = x + kZonaSilenci * modul - px(10);
        p.drawText(QPointF(std::round(px(10) + (ampleBarres - mNormal.horizontalAdvance(numero)) / 2),
                           px(80) + mNormal.ascent()),
                   numero);
        p.setFont(import);
        t(mImport, 120, 70, QStringLiteral("Import:"));
        const QString quantitat = catala.toString(s.column(3).toDouble(), 'f', 2) + QStringLiteral(" €");
        p.drawText(QPointF(std::round(200 * mm - mImport.horizontalAdvance(quantitat)), px(70) + mImport.ascent()),
                   quantitat);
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
