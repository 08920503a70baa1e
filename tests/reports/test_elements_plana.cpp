// The layout view's element list and drag arithmetic without a window: the
// labels of the information line, hit-testing with its half-millimetre
// margin, the moves of a drag, the last tick of a ruler, and a drag stored
// on a real data file.
#include <gtest/gtest.h>

#include "report_items_fixture.h"
#include "reports/layout/dades_vista.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/redibuix_plana.h"

using namespace orvalda;

TEST(ElementsPlana, LabelsAndInformationLine) {
    const struct {
        int tipus;
        const char* nom;
        const char* text;
    } casos[] = {
        {1, "x", "Linia"},           {2, "x", "Caixa"},
        {3, "/f.png", "Imatge: /f.png"}, {4, "Foto", "Imatge en camp: Foto"},
        {5, "Títol", "Texte: Títol"},  {6, "Nom", "Camp: Nom"},
        {7, "2", "Cos: 2"},          {8, "x", "Data impressió"},
        {9, "x", "Hora impressió"},  {10, "x", "Número de pàgina"},
        {11, "Total", "Texte suma: Total"}, {12, "Import", "Valor suma: Import"},
        {13, "x", "Número de registre"}, {14, "x", "Texte compost"},
        {15, "Data", "Filtre Data"},  {16, "Codi", "Camp CB39: Codi"},
        {17, "Codi", "Camp CB128C: Codi"}, {0, "x", ""},
        {18, "x", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DescripcioElement(c.tipus, QString::fromUtf8(c.nom)), QString::fromUtf8(c.text)) << c.tipus;

    ElementPlana e{3, 72.5f, 12.25f, 40, 0, 1, 0, QStringLiteral("Caixa")};
    EXPECT_EQ(TextInformacio(e), "Y: 12,25 X: 3 Caixa");
    EXPECT_EQ(TextSimple(0.1f), "0,1") << "seven digits, not the float's binary tail";
    EXPECT_EQ(TextSimple(-0.0f), "0");
}

TEST(ElementsPlana, APressHitsTheLastItemDrawnWithinHalfAMillimetre) {
    LlistaElements llista;
    llista.AfegeixElement(10, 10, 50, 30, 0, 1, 0, 2, QString());  // a box
    llista.AfegeixElement(40, 20, 80, 40, 0, 2, 0, 2, QString());  // a box over it
    llista.AfegeixElement(60, 50, 60, 90, 0, 3, 0, 1, QString());  // a vertical line
    llista.AfegeixElement(30, 70, 20, 80, 0, 4, 0, 2, QString());  // X2 left of X1: never hit
    const struct {
        float x, y;
        int tocat;
    } casos[] = {
        {45, 25, 1},   {20, 15, 0},   {9.5f, 10, 0}, {9.4f, 10, -1}, {50.5f, 15, 0},
        {60.4f, 70, 2}, {59.6f, 70, 2}, {60.6f, 70, -1}, {60, 90.5f, 2}, {25, 75, -1},
        {90, 90, -1},
    };
    for (const auto& c : casos) EXPECT_EQ(llista.Tocat(c.x, c.y), c.tocat) << c.x << ", " << c.y;
}

TEST(ElementsPlana, ADragMovesPageItemsBothWaysAndBodyItemsSidewaysStoppingAtZero) {
    const ElementPlana linia{10, 60, 20, 20, 0, 1, 0, QStringLiteral("Linia")};
    const ElementPlana deCos{10, 60, 20, 25, 3, 1, 1, QStringLiteral("Camp: Nom")};
    const struct {
        ElementPlana inicial;
        float x, y;  // the pointer, the press having been at (30, 20)
        float x1, y1, x2, y2;
    } casos[] = {
        {linia, 42, 24, 22, 24, 72, 24},
        {linia, 10, 0, 0, 0, 50, 0},      // left and up past the edge: stops at 0, keeps the size
        {linia, 200, 300, 180, 300, 230, 300},  // right and down: no limit
        {deCos, 42, 40, 22, 20, 72, 25},  // a body's item: sideways only
        {deCos, 0, 0, 0, 20, 50, 25},
    };
    for (const auto& c : casos) {
        const ElementPlana e = MouElement(c.inicial, 30, 20, c.x, c.y);
        EXPECT_EQ(std::vector<float>({e.X1, e.Y1, e.X2, e.Y2}), std::vector<float>({c.x1, c.y1, c.x2, c.y2}))
            << c.x << ", " << c.y;
        EXPECT_EQ(e.Descripcio, c.inicial.Descripcio);
    }
}

TEST(ElementsPlana, TheLastTickOfARulerRoundsHalvesToEven) {
    const struct {
        double mm;
        int darrer;
    } casos[] = {{210.4, 210}, {210.5, 210}, {211.5, 212}, {296.99, 297}, {0, 0}};
    for (const auto& c : casos) EXPECT_EQ(MmSencersRegle(c.mm), c.darrer) << c.mm;
}

class DesaDesplacamentTest : public test::ReportItemsTest {
protected:
    void posaItem(int numCos, int numLinia, int tipus, const Value& x1, const Value& y1, const Value& x2,
                  const Value& y2) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2) "
                     "Values ('R1', ?, ?, ?, ?, ?, ?, ?)",
                     {numCos, numLinia, tipus, x1, y1, x2, y2});
    }
};

TEST_F(DesaDesplacamentTest, EachKindStoresTheShiftOfItsOwnCorners) {
    posaItem(0, 1, tipus_item::Linia, 10.5, 20.0, 60.5, 20.0);
    posaItem(0, 2, tipus_item::Caixa, 5.0, 3.0, 15.0, 9.0);                 // up past the top
    posaItem(0, 3, tipus_item::Imatge, 10.0, 10.0, 30.0, 20.0);             // width and height stay
    posaItem(0, 4, tipus_item::TexteCompost, 10.0, 10.0, 90.0, 0.0);        // no bottom: keeps none
    posaItem(0, 5, tipus_item::TexteCompost, 10.0, 10.0, 90.0, 30.0);
    posaItem(0, 6, tipus_item::Linia, Value(), Value(), 60.0, 25.0);        // empty corner stays empty
    posaItem(2, 1, tipus_item::Caixa, 10.0, 1.0, 40.0, 2.0);                // a body's rows stay
    posaItem(2, 2, tipus_item::Camp, 10.0, 0.0, Value(), Value());
    // Texts broken into lines in the box their X2 and Y2 give.
    posaItem(0, 7, tipus_item::Texte, 20.0, 30.0, 90.0, 50.0);
    posaItem(0, 8, tipus_item::Texte, 20.0, 30.0, 0.0, 0.0);     // no edges: keeps none
    posaItem(0, 9, tipus_item::Camp, 10.0, 10.0, 60.0, 0.0);     // up and left past the edges
    posaItem(0, 10, tipus_item::Texte, 20.0, 30.0, 90.0, 50.0);  // one line: X2 and Y2 unused
    posaItem(0, 11, tipus_item::CampCB39, 20.0, 30.0, 90.0, 50.0);
    posaItem(2, 3, tipus_item::Texte, 10.0, 0.0, 60.0, 3.0);
    db().execute("Update ImpressionsDefinicioCamps Set MultiLinia = True Where NumLinia In (7, 8, 9, 11) Or "
                 "(NumCos = 2 And NumLinia = 3)");

    const struct {
        int numCos, numLinia, dX, dY;
        const char* desat;
    } casos[] = {
        {0, 1, 12, 4, "22.5|24.0|72.5|24.0"},
        {0, 2, -2, -5, "3.0|0.0|13.0|6.0"},
        {0, 3, 5, 5, "15.0|15.0|30.0|20.0"},
        {0, 4, 5, 5, "15.0|15.0|95.0|0.0"},
        {0, 5, 5, 5, "15.0|15.0|95.0|35.0"},
        {0, 6, 3, 4, "||63.0|29.0"},
        {2, 1, -20, 7, "0.0|1.0|30.0|2.0"},
        {2, 2, 4, 9, "14.0|0.0||"},
        {0, 7, 5, 5, "25.0|35.0|95.0|55.0"},
        {0, 8, 5, 5, "25.0|35.0|0.0|0.0"},
        {0, 9, -15, -15, "0.0|0.0|50.0|0.0"},
        {0, 10, 5, 5, "25.0|35.0|90.0|50.0"},
        {0, 11, 5, 5, "25.0|35.0|90.0|50.0"},
        {2, 3, 4, 9, "14.0|0.0|64.0|3.0"},
    };
    for (const auto& c : casos) {
        DesaDesplacament(db(), QStringLiteral("R1"), c.numCos, c.numLinia, c.dX, c.dY);
        EXPECT_EQ(item("X1, Y1, X2, Y2", c.numCos, c.numLinia), QString::fromLatin1(c.desat)) << c.numCos << "/" << c.numLinia;
    }
}

TEST_F(DesaDesplacamentTest, ARowGoneOrHeldElsewhereIsRefusedAndLeftAsItWas) {
    try {
        DesaDesplacament(db(), QStringLiteral("R1"), 0, 9, 1, 1);
        ADD_FAILURE() << "a missing row was stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.numberAndDescription(), "3021 Aquest element ja no existeix: l'ha esborrat un altre usuari");
    }
    posaItem(0, 1, tipus_item::Linia, 10.0, 20.0, 60.0, 20.0);
    t.shortBusyWait();
    {
        test::ShellLockHolder altre(fitxer, test::ShellLockHolder::Lock::Write);
        EXPECT_THROW(DesaDesplacament(db(), QStringLiteral("R1"), 0, 1, 5, 5), Error);
    }
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "10.0|20.0|60.0|20.0");
}
