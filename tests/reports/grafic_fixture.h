// The layout view opened on a real data file for its tests: printers with
// fixed pages, items written straight into the report tables, and probes
// of the plane's and the rulers' pixels at page millimetres.
#pragma once

#include <QApplication>
#include <QTest>

#include "report_items_fixture.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/rutines_impressions.h"

namespace orvalda::test {

const QRgb kBlanc = qRgb(255, 255, 255), kNegre = qRgb(0, 0, 0);
// The marks in exclusive-or over white, and the plane's over black ink.
const QRgb kMarcaRegle = qRgb(0, 254, 255), kMarcaPlanaSobreNegre = qRgb(0, 255, 255);

class GraficTest : public ReportItemsTest {
protected:
    void SetUp() override {
        ReportItemsTest::SetUp();
        posaImpressores({{QStringLiteral("Oficina"), QSizeF(200, 280)}, {QStringLiteral("Taquilla"), QSizeF(210, 297)}},
                        QStringLiteral("Taquilla"));
    }

    void posaImpressores(const std::vector<std::pair<QString, QSizeF>>& llista, const QString& perDefecte) {
        std::vector<FixedPrinters::Printer> impressores;
        for (const auto& [nom, pagina] : llista) impressores.push_back(FixedPrinters::Printer{nom, pagina});
        t.context.printers = std::make_shared<FixedPrinters>(impressores, perDefecte);
        InicialitzaImpressores(t.context);
    }

    void posaItem(int numLinia, int tipus, double x1, double y1, double x2, double y2, int numCos = 0,
                  const QString& nomCamp = QString()) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, "
                     "Y2, Gruix, Color, NomFont, MidaFont, Alineacio) Values ('R1', ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, "
                     "'Arial', 10, 0)",
                     {numCos, numLinia, tipus, nomCamp.isNull() ? Value() : Value(nomCamp), x1, y1, x2, y2});
    }

    std::unique_ptr<frmModImpGrafic> obreVista(const QString& impresora = QStringLiteral("Oficina"),
                                               const QString& clau = QStringLiteral("R1")) {
        auto f = std::make_unique<frmModImpGrafic>(t.context);
        f->Clau = clau;
        f->Impresora = impresora;
        f->Form_Load();
        f->show();
        QApplication::processEvents();
        return f;
    }

    // A point of the page in the plane's pixels, and the plane's pixel there.
    static QPoint punt(frmModImpGrafic& f, double x, double y) { return f.picPlana->Superficie().Pixel(QPointF(x, y)); }
    // The colour of a picture box at a point of its scale.
    static QRgb sonda(QuadreImatge* quadre, double x, double y) {
        const QPoint p = quadre->Superficie().Pixel(QPointF(x, y));
        if (!quadre->Imatge().rect().contains(p)) {
            ADD_FAILURE() << "(" << x << ", " << y << ") is outside " << quadre->objectName().toStdString();
            return 0;
        }
        return (quadre->Imatge().pixel(p) & 0xFFFFFF) | 0xFF000000;
    }
    static QRgb plana(frmModImpGrafic& f, double x, double y) { return sonda(f.picPlana, x, y); }
    static QRgb reglaHor(frmModImpGrafic& f, double x, double y) { return sonda(f.picReglaHor, x, y); }
    static QRgb reglaVert(frmModImpGrafic& f, double x, double y) { return sonda(f.picReglaVert, x, y); }
    // A press, moves with the button held, and a release, at page millimetres.
    static void arrossega(frmModImpGrafic& f, QPointF des, const std::vector<QPointF>& cami) {
        QTest::mousePress(f.picPlana, Qt::LeftButton, {}, punt(f, des.x(), des.y()));
        QPoint darrer = punt(f, des.x(), des.y());
        for (const QPointF& p : cami) {
            darrer = punt(f, p.x(), p.y());
            QTest::mouseMove(f.picPlana, darrer);
        }
        QTest::mouseRelease(f.picPlana, Qt::LeftButton, {}, darrer);
    }
};

}  // namespace orvalda::test
