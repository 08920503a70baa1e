// A print job's world: a copy of the built Buida.mdb, the report definitions
// of tests/fixtures/reports loaded into it as a user would have designed
// them, the station sending its jobs to a PDF folder of the test, and the
// PDFs read back with poppler's pdftotext and, for bars, pdftoppm and zbarimg.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/car_park_fixture.h"
#include "net/qstring_printer.h"
#include "data/jet_tokenizer.h"
#include "data/imprimeix_informe.h"
#include "reports/impressio/desti_impressio.h"
#include "reports/impressio/motor_informes.h"

namespace orvalda::test {

// The statements of a fixture file, run on the data file.
inline void CarregaDefinicio(Connection& db, const QString& fitxer) {
    QFile f(QStringLiteral(ORVALDA_SOURCE_DIR "/tests/fixtures/reports/") + fitxer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fitxer.toStdString();
    for (const QString& sql : jet::splitStatements(QString::fromUtf8(f.readAll()))) db.execute(sql);
}

// What a program prints on its standard output; "" when it is missing or fails.
inline QString Sortida(const QString& programa, const QStringList& arguments) {
    QProcess p;
    p.start(programa, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("(%1 failed: %2)").arg(programa, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF as pdftotext lays it out; pages end in a form feed.
inline QString TextPdf(const QString& pdf) {
    return Sortida(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}
inline QStringList PaginesPdf(const QString& pdf) {
    QStringList pagines = TextPdf(pdf).split(QLatin1Char('\f'));
    if (!pagines.isEmpty() && pagines.last().trimmed().isEmpty()) pagines.removeLast();
    return pagines;
}

// Where pdftotext finds each line and word of a PDF, in millimetres from a
// page's top-left corner.
struct TextPdfAmbLloc {
    QString text;
    QRectF caixa;
};
struct PaginaPdf {
    QSizeF mida;
    std::vector<TextPdfAmbLloc> linies;
    std::vector<TextPdfAmbLloc> paraules;
    // The words standing on the same row as the first word `primera`, left
    // to right, one blank between them; where that row is.
    TextPdfAmbLloc fila(const QString& primera) const {
        const TextPdfAmbLloc* inici = nullptr;
        for (const TextPdfAmbLloc& p : paraules)
            if (p.text == primera) {
                inici = &p;
                break;
            }
        if (!inici) return {};
        std::vector<const TextPdfAmbLloc*> fila;
        for (const TextPdfAmbLloc& p : paraules)
            if (std::abs(p.caixa.top() - inici->caixa.top()) < 0.5) fila.push_back(&p);
        std::sort(fila.begin(), fila.end(), [](auto* a, auto* b) { return a->caixa.left() < b->caixa.left(); });
        TextPdfAmbLloc r{QString(), QRectF()};
        for (const TextPdfAmbLloc* p : fila) {
            r.text += (r.text.isEmpty() ? QString() : QStringLiteral(" ")) + p->text;
            r.caixa = r.caixa.isNull() ? p->caixa : r.caixa.united(p->caixa);
        }
        return r;
    }
    QString text() const {
        QStringList t;
        for (const TextPdfAmbLloc& l : linies) t << l.text;
        return t.join(QLatin1Char('\n'));
    }
};
inline std::vector<PaginaPdf> PaginesAmbLloc(const QString& pdf) {
    const QString xml = Sortida(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    constexpr double kMmPerPunt = 25.4 / 72;
    auto caixa = [](const QXmlStreamAttributes& a) {
        auto v = [&a](const char* nom) { return a.value(QString::fromLatin1(nom)).toDouble() * kMmPerPunt; };
        return QRectF(QPointF(v("xMin"), v("yMin")), QPointF(v("xMax"), v("yMax")));
    };
    std::vector<PaginaPdf> pagines;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("page")) {
            pagines.push_back({QSizeF(a.value(QStringLiteral("width")).toDouble() * kMmPerPunt,
                                      a.value(QStringLiteral("height")).toDouble() * kMmPerPunt), {}, {}});
        } else if (r.name() == QLatin1String("line") && !pagines.empty()) {
            pagines.back().linies.push_back({QString(), caixa(a)});
        } else if (r.name() == QLatin1String("word") && !pagines.empty() && !pagines.back().linies.empty()) {
            const QRectF c = caixa(a);
            const QString paraula = r.readElementText();
            pagines.back().paraules.push_back({paraula, c});
            QString& linia = pagines.back().linies.back().text;
            linia += (linia.isEmpty() ? QString() : QStringLiteral(" ")) + paraula;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString() << xml.left(300).toStdString();
    return pagines;
}

// Every barcode on the first page, as zbarimg reads it from a 300 dpi picture ("CODE-128:0123").
inline QStringList BarresPdf(const QString& pdf, const QString& carpeta) {
    const QString base = QDir(carpeta).filePath(QStringLiteral("pagina"));
    Sortida(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), base + QStringLiteral(".png")});
    p.waitForFinished(60000);
    QStringList codis = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codis.sort();
    return codis;
}

class MotorTest : public ::testing::Test {
public:
    void SetUp() override {
        fitxer = openModelCopy(t);
        carpetaPdf = t.temp.file(QStringLiteral("pdf"));
        QDir().mkpath(carpetaPdf);
        t.settings.setUserValue(QStringLiteral("Orvalda"), kSeccioImpressio, kValorCarpetaPdf, carpetaPdf);
        motors = std::make_shared<FabricaMotorInformes>(t.context);
        motors->ordinador = QStringLiteral("CAIXA1");
        motors->pdfDesat = [this](const QString& cami) { pdfs << cami; };
        t.context.motorsImpressio = motors;
    }

    Connection& db() { return t.context.Connexio; }

    // What the folder holds, hidden files included: a job leaves one PDF or nothing.
    QStringList Carpeta() const {
        return QDir(carpetaPdf).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    void Tiquet(int num, const QString& entrada, const QString& hora, double import, const QString& intern) {
        db().execute("Insert Into Tiquets (NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, NumIntern, "
                     "Tarifa, Serie) Values (?, CDate(?), CDate(?), #2026-12-17#, #10:00:00#, ?, ?, 1, 'A')",
                     {num, entrada, hora, import, intern});
    }

    TestContext t;
    QString fitxer;
    QString carpetaPdf;
    std::shared_ptr<FabricaMotorInformes> motors;
    QStringList pdfs;
};

}  // namespace orvalda::test
