// Bodies on the layout view's plane, drawn by the redraw from a real data
// file: rows of texts, lines on the body's row spacing, a body nested in a
// body, the band's height pushing the page items below, the samples of a
// body's own query, and what a body does not draw. Composite texts with a
// stored bottom give rows of exact heights whatever the fonts measure.
#include <QPainter>
#include <QTemporaryDir>

#include "data/columnes_consulta.h"
#include "grafic_fixture.h"
#include "reports/layout/dibuix_items.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

class CossosPlanaTest : public GraficTest {
protected:
    // A body item of body `numCos` (0 the page) numbered `numero`.
    void posaCos(int numLinia, int numCos, const QString& numero, double y1, double y2, const Value& interliniat,
                 const Value& consulta = QStringLiteral("Select Serie, NumFactura, Import From Rebuts")) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, "
                     "Y2, Interliniat, InstruccioSQL) Values ('R1', ?, ?, 7, ?, 100, ?, 0, ?, ?, ?)",
                     {numCos, numLinia, numero, y1, y2, interliniat, consulta});
    }
    // A composite text from x1 to x2 whose box is y2 - y1 high.
    void posaCompost(int numLinia, int numCos, double x1, double y1, double x2, double y2) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, "
                     "X2, Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) "
                     "Values ('R1', ?, ?, 14, 'Línia', ?, ?, ?, ?, 0, 'Arial', 8, 0, 3)",
                     {numCos, numLinia, x1, y1, x2, y2});
    }
    static std::vector<float> caixa(const ElementPlana& e) { return {e.X1, e.Y1, e.X2, e.Y2}; }
    std::string missatges() const {
        return t.dialogs.messages().empty() ? std::string() : t.dialogs.messages()[0].toStdString();
    }
};

}  // namespace

TEST_F(CossosPlanaTest, RowsOfTextsAndLinesMakeTheBandsThatPushThePageItemsBelow) {
    // Body 1 at 50: texts 4 and 6 high on row 0, one 4 high on row 5.
    posaCos(1, 0, QStringLiteral("1"), 50, 0, 5);
    posaCompost(1, 1, 10, 0, 60, 4);
    posaCompost(2, 1, 70, 0, 120, 6);
    posaCompost(3, 1, 10, 5, 60, 9);
    // Body 3 at 70, spacing 5: a line on rows 1 to 3.
    posaCos(2, 0, QStringLiteral("3"), 70, 75, 5);
    posaItem(1, tipus_item::Linia, 30, 1, 30, 3, 3);
    posaItem(4, tipus_item::Caixa, 20, 100, 40, 104);
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, Gruix, "
                 "Color, Absolut) Values ('R1', 0, 5, 2, 50, 100, 70, 104, 1, 0, True)");
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 8) << missatges();

    // Each band is listed before its items, across the page less a millimetre.
    EXPECT_EQ(caixa(f->Elements(0)), std::vector<float>({0, 50, 199, 60}));
    EXPECT_EQ(f->Elements(0).Descripcio, "Cos: 1");
    EXPECT_EQ(std::make_pair(f->Elements(0).NumCos, f->Elements(0).NivellCos), std::make_pair(0, 0));
    EXPECT_EQ(caixa(f->Elements(1)), std::vector<float>({10, 50, 60, 54}));
    EXPECT_EQ(caixa(f->Elements(2)), std::vector<float>({70, 50, 120, 56}));
    EXPECT_EQ(caixa(f->Elements(3)), std::vector<float>({10, 56, 60, 60})) << "below the taller text of row 0";
    EXPECT_EQ(std::make_tuple(f->Elements(3).NumCos, f->Elements(3).NumLinia, f->Elements(3).NivellCos),
              std::make_tuple(1, 3, 1));
    // Body 3 moved down by body 1's 10; its line 1 mm below its top on rows of 5.
    EXPECT_EQ(caixa(f->Elements(4)), std::vector<float>({0, 80, 199, 96}));
    EXPECT_EQ(caixa(f->Elements(5)), std::vector<float>({30, 86, 30, 96}));
    // The box below moved by both bands (10 + 16); the absolute one stayed.
    EXPECT_EQ(caixa(f->Elements(6)), std::vector<float>({20, 126, 40, 130}));
    EXPECT_EQ(caixa(f->Elements(7)), std::vector<float>({50, 100, 70, 104}));

    EXPECT_EQ(plana(*f, 100, 60), kNegre) << "the band's frame, drawn at its bottom";
    EXPECT_EQ(plana(*f, 30, 90), kNegre) << "the line";
    EXPECT_EQ(plana(*f, 100, 70), kBlanc);
    // A press inside a body picks the item, not the band around it.
    f->picPlana_MouseDown(Qt::LeftButton, QPointF(30, 58));
    EXPECT_EQ(f->Seleccionat(), 3);
    f->picPlana_MouseDown(Qt::LeftButton, QPointF(150, 58));
    EXPECT_EQ(f->Seleccionat(), 0);
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(CossosPlanaTest, ANestedBodyStacksItsTextsOnItsSpacingAndDrawsNothingElse) {
    posaCos(1, 0, QStringLiteral("1"), 50, 0, 5);
    posaCompost(1, 1, 10, 0, 60, 5);                 // row 0, 5 high
    posaCos(2, 1, QStringLiteral("2"), 0, 3, 4);     // on row 0 too, 3 below the row's top
    posaCompost(1, 2, 10, 0, 60, 2);
    posaCompost(2, 2, 10, 1, 60, 3);
    posaCompost(3, 2, 10, 2, 60, 4);
    posaItem(4, tipus_item::Linia, 10, 0, 60, 0, 2);    // no lines,
    posaCos(5, 2, QStringLiteral("3"), 1, 1, 4);        // no deeper body,
    posaItem(6, tipus_item::DataImpressio, 10, 1, 0, 0, 2);  // no print date in a nested body
    posaItem(3, tipus_item::Imatge, 150, 2, 20, 20, 1);  // nor a picture or a page number in a body
    posaItem(4, tipus_item::NumeroPagina, 150, 2, 0, 0, 1);
    posaCompost(5, 1, 10, 2, 60, 6);  // a new row: below the nested body plus row 0's height
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 7) << missatges();
    EXPECT_EQ(caixa(f->Elements(1)), std::vector<float>({10, 50, 60, 55}));
    const ElementPlana niuat = f->Elements(2);
    EXPECT_EQ(caixa(niuat), std::vector<float>({0, 53, 199, 65})) << "its texts at 53, 57 and 61, then one spacing";
    EXPECT_EQ(std::make_tuple(niuat.NumCos, niuat.NivellCos, niuat.Descripcio), std::make_tuple(1, 1, QString("Cos: 2")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(caixa(f->Elements(3 + i)), std::vector<float>({10, 53.0f + 4 * i, 60, 55.0f + 4 * i}));
        EXPECT_EQ(std::make_pair(f->Elements(3 + i).NumCos, f->Elements(3 + i).NivellCos), std::make_pair(2, 2));
    }
    EXPECT_EQ(caixa(f->Elements(6)), std::vector<float>({10, 70, 60, 74}));
    EXPECT_EQ(caixa(f->Elements(0)), std::vector<float>({0, 50, 199, 74}));
    EXPECT_EQ(plana(*f, 100, 65), kNegre) << "the nested band's frame";
}

TEST_F(CossosPlanaTest, EmptyBodiesAndBodiesWithoutANumberOrAQuery) {
    posaCompost(1, 0, 10, 0, 60, 4);               // a page item: never a body's
    posaCos(2, 0, QStringLiteral("1"), 40, 0, 5);  // holds nothing: no height
    posaCos(3, 0, QStringLiteral("x"), 50, 0, 5);  // no number: holds nothing
    posaCos(4, 0, QStringLiteral("2"), 60, 0, 5, Value());  // no query yet
    posaCos(1, 2, QStringLiteral("3"), 0, 2, 4);   // an empty nested body, 2 below the row's top
    posaItem(2, tipus_item::Camp, 10, 1, 0, 0, 2, QStringLiteral("Nom"));  // the next row
    posaItem(5, tipus_item::Caixa, 10, 61, 20, 71);
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 7) << missatges();
    EXPECT_EQ(caixa(f->Elements(0)), std::vector<float>({10, 0, 60, 4}));
    EXPECT_EQ(caixa(f->Elements(1)), std::vector<float>({0, 40, 199, 40}));
    EXPECT_EQ(caixa(f->Elements(2)), std::vector<float>({0, 50, 199, 50}));
    // The empty nested body ends one spacing below its start, as if a text stood there.
    EXPECT_EQ(caixa(f->Elements(4)), std::vector<float>({0, 62, 199, 66}));
    const ElementPlana camp = f->Elements(5);
    EXPECT_EQ(std::make_pair(camp.Y1, camp.Descripcio), std::make_pair(66.0f, QString("Camp: Nom")));
    EXPECT_NEAR(camp.X2 - camp.X1, f->picPlana->Superficie().AmpleText("ERROR"), 1e-4) << "no columns to show";
    EXPECT_EQ(caixa(f->Elements(3)), std::vector<float>({0, 60, 199, camp.Y2}));
    EXPECT_EQ(caixa(f->Elements(6)), std::vector<float>({10, camp.Y2 + 1, 20, camp.Y2 + 11}));
    EXPECT_TRUE(t.dialogs.messages().empty());
}

// A body that holds itself, or a loop of two, as an imported definition may
// hold: the view draws each body once, one level deep, and goes on.
TEST_F(CossosPlanaTest, BodiesThatHoldThemselvesAreDrawnOnceAndTheRedrawEnds) {
    posaCos(1, 0, QStringLiteral("1"), 40, 0, 5);
    posaCos(1, 1, QStringLiteral("1"), 0, 2, 4);  // itself
    posaCos(2, 0, QStringLiteral("2"), 60, 0, 5);
    posaCos(1, 2, QStringLiteral("3"), 0, 2, 4);
    posaCos(1, 3, QStringLiteral("2"), 0, 2, 4);  // 2 holds 3, 3 holds 2
    posaItem(2, tipus_item::Camp, 10, 0, 0, 0, 3, QStringLiteral("Import"));
    auto f = obreVista();
    EXPECT_TRUE(t.dialogs.messages().empty()) << missatges();
    // Body 1 and the body it holds (itself, whose one item is that body: not
    // drawn a level further); body 2, body 3 inside it and 3's text.
    ASSERT_EQ(f->NumElements(), 5);
    EXPECT_EQ(f->Elements(1).Descripcio, "Cos: 1");
    EXPECT_EQ(f->Elements(1).NivellCos, 1);
    EXPECT_EQ(f->Elements(3).Descripcio, "Cos: 3");
    EXPECT_EQ(f->Elements(4).Descripcio, "Camp: Import");
    EXPECT_EQ(f->Elements(4).NivellCos, 2);
}

TEST_F(CossosPlanaTest, BodyTextsShowTheirBodysSamplesAnchoredAndFramedInTheirColour) {
    posaCos(1, 0, QStringLiteral("1"), 50, 0, 5);
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
                 "Color, NomFont, MidaFont, Alineacio) Values "
                 "('R1', 1, 1, 6, 'Import', 100, 0, 0, 0, 255, 'Arial', 10, 2), "
                 "('R1', 0, 2, 6, 'Import', 100, 10, 0, 0, 0, 'Arial', 10, 2)");
    // A right-aligned composite text: its box from X1 to X2, as it prints.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, "
                 "X2, Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) "
                 "Values ('R1', 1, 2, 14, 'Total', 150, 0, 190, 6, 0, 'Arial', 10, 1, 3)");
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 4) << missatges();
    SuperficieMm& plana = f->picPlana->Superficie();
    FormatTexte format;
    format.tipusCamp = tipus_item::Camp;
    format.nomFont = QStringLiteral("Arial");
    PosaFontTexte(plana, format, f->Ampliacio());
    const ElementPlana pagina = f->Elements(0), cos = f->Elements(2), total = f->Elements(3);
    EXPECT_NEAR(pagina.X2 - pagina.X1, plana.AmpleText("ERROR"), 1e-4) << "the report's query has no Import";
    EXPECT_NEAR(cos.X2 - cos.X1, plana.AmpleText(QStringLiteral("5.555,56 €")), 1e-4) << "the body's has";
    EXPECT_NEAR((cos.X1 + cos.X2) / 2, 100, 1e-4);
    EXPECT_EQ(cos.Y1, 50);
    EXPECT_EQ(sonda(f->picPlana, cos.X1, (cos.Y1 + cos.Y2) / 2), qRgb(255, 0, 0)) << "framed in its colour";
    EXPECT_EQ(std::vector<float>({total.X1, total.Y1, total.X2, total.Y2}), std::vector<float>({150, 50, 190, 56}));
}

TEST_F(CossosPlanaTest, ABodyQueryThatNoLongerPreparesStopsTheRedrawOnceKeepingWhatWasDrawn) {
    const QString consulta = QStringLiteral("Select Cap From Enlloc");
    posaItem(1, tipus_item::Caixa, 20, 10, 60, 15);
    posaCos(2, 0, QStringLiteral("1"), 50, 0, 5, consulta);
    posaCompost(1, 1, 10, 0, 60, 4);
    posaItem(3, tipus_item::Caixa, 20, 80, 60, 90);
    QString esperat;
    try {
        ColumnesConsulta(db(), "Select Top 1 " + consulta.mid(7));
    } catch (const Error& e) {
        esperat = e.numberAndDescription();
    }
    ASSERT_FALSE(esperat.isEmpty());
    auto f = obreVista();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{esperat});
    EXPECT_EQ(f->NumElements(), 2) << "the box and the band";
    EXPECT_EQ(plana(*f, 40, 10), kNegre);
    f->cmbRedueix_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 1u) << "said once";
    // The report's own query is held to the same.
    db().execute("Update ImpressionsDefinicioCamps Set InstruccioSQL = 'Select Serie From Rebuts' Where NumLinia = 2");
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = 'Select Res From Rebuts'");
    f->cmbAmplia_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 2u);
    EXPECT_EQ(f->NumElements(), 0);

    // A line needs its body's row spacing: without one the redraw stops at the line.
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = Null");
    db().execute("Update ImpressionsDefinicioCamps Set Interliniat = Null Where NumLinia = 2");
    posaItem(2, tipus_item::Linia, 10, 1, 60, 1, 1);
    f->cmbRedueix_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "94 Uso no válido de Null");
    EXPECT_EQ(f->NumElements(), 3) << "the box, the band and the text before the line";
}

TEST_F(CossosPlanaTest, ASampleReportWithEveryKindOfItemDrawsEachWhereItsMillimetresSay) {
    QTemporaryDir dir;
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(0, 90, 160));
    QPainter(&logo).fillRect(20, 20, 120, 80, QColor(250, 200, 0));
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    auto text = [this](int numCos, int numLinia, int tipus, const char* nom, double x1, double y1, int alineacio) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, "
                     "Y2, Color, NomFont, MidaFont, Negreta, Alineacio, LongitudMaxima) "
                     "Values ('R1', ?, ?, ?, ?, ?, ?, 0, 0, 0, 'DejaVu Serif', 10, ?, ?, 8)",
                     {numCos, numLinia, tipus, QString::fromUtf8(nom), x1, y1, numLinia == 1, alineacio});
    };
    posaItem(1, tipus_item::Imatge, 10, 8, 30, 12, 0, dir.filePath("logo.png"));
    text(0, 2, tipus_item::Texte, "Rebut de quota", 105, 10, alineacio::Centrar);
    text(0, 3, tipus_item::Camp, "Nom", 50, 30, alineacio::Esquerra);
    text(0, 4, tipus_item::Camp, "CodiSoci", 190, 30, alineacio::Dreta);
    text(0, 5, tipus_item::CampCB39, "CodiSoci", 50, 38, alineacio::Esquerra);
    text(0, 6, tipus_item::CampCB128C, "CodiSoci", 120, 38, alineacio::Esquerra);
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, X2, "
                 "Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) Values ('R1', 0, 7, 14, "
                 "'Aquest rebut es carrega al compte del soci el dia de la remesa. Per a qualsevol dubte adreceu-vos "
                 "a l''oficina de l''aparcament.', 20, 46, 190, 0, 0, 'DejaVu Serif', 9, 3, 5)");
    posaCos(8, 0, QStringLiteral("1"), 70, 0, 5);
    text(1, 1, tipus_item::Camp, "Serie", 20, 0, alineacio::Esquerra);
    text(1, 2, tipus_item::Camp, "Import", 190, 0, alineacio::Dreta);
    posaItem(3, tipus_item::Linia, 20, 1, 190, 1, 1);
    posaCos(4, 1, QStringLiteral("2"), 2, 2, 5, QStringLiteral("Select CodiSoci, Nom From Socis"));
    text(2, 1, tipus_item::Camp, "Nom", 30, 0, alineacio::Esquerra);
    text(2, 2, tipus_item::Camp, "Nom", 30, 1, alineacio::Esquerra);
    posaItem(9, tipus_item::Caixa, 10, 100, 200, 120);
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 15) << missatges();
    EXPECT_EQ(punt(*f, 50, 30).x(), 213) << "50 mm at zoom 32 on a 96 dpi screen";
    EXPECT_EQ(f->Elements(2).X1, 50);
    EXPECT_EQ(f->Elements(2).Descripcio, "Camp: Nom");
    // The barcode fields show as they print: bars 10 mm high for a value of
    // the sample's length, and the sample under them in Arial, not in the
    // item's font. Code 128 C carries digits alone: the sample's "X" show as 0.
    SuperficieMm& plana = f->picPlana->Superficie();
    FormatTexte arial;
    arial.tipusCamp = tipus_item::Camp;
    arial.nomFont = QStringLiteral("Arial");
    PosaFontTexte(plana, arial, f->Ampliacio());
    EXPECT_NEAR(f->Elements(4).Y2 - f->Elements(4).Y1, 10 + plana.AltText("XXXXXXXX"), 1e-4);
    EXPECT_NEAR(f->Elements(5).Y2 - f->Elements(5).Y1, 10 + plana.AltText("00000000"), 1e-4);
    // Code 39: start, 8 characters and stop of 16 modules less the last gap;
    // Code 128 C: start, 4 pairs and the check of 11, the stop of 13.
    const double modul = 25.4 / 75;
    EXPECT_NEAR(f->Elements(4).X2 - f->Elements(4).X1, (10 * 16 - 1 + 20) * modul, 1e-3);
    EXPECT_NEAR(f->Elements(5).X2 - f->Elements(5).X1, (6 * 11 + 13 + 20) * modul, 1e-3);
    EXPECT_TRUE(f->Elements(4).Descripcio.startsWith("Camp CB39"));
    // Shown to a user, the view can be looked at: a screenshot where asked for.
    const QString captura = qEnvironmentVariable("ORVALDA_CAPTURA_VISTA");
    if (!captura.isEmpty()) EXPECT_TRUE(f->grab().save(captura));
}
