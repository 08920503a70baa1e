// Column widths of the grids, against the font's own measures of their
// captions and of the rows read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "forms/amplada_columnes.h"
#include "forms/model_consulta.h"
#include "forms/model_taula.h"
#include "support/columnes_llegibles.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::AmpladaText;
using orvalda::test::ColumnesLlegibles;
using orvalda::test::TestContext;

namespace {

class AmpladaColumnesTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase({
            "CREATE TABLE Rebuts (Num Text (10) NOT NULL PRIMARY KEY, Soci Text (255), Import Currency, Pagat Logical)",
            // 450 receipts: numbers of ten digits, the longest member name on the third page.
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 450) "
            "INSERT INTO Rebuts SELECT substr('000000000' || n, -10), 'S' || n, n * 1.5, n % 2 FROM s",
            "UPDATE Rebuts SET Soci = 'Maria del Carme Puigdollers i Vilaseca' WHERE Num = '0000000420'",
        });
        grid.resize(900, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    int cal(const QString& text) const { return AmpladaText(grid, text); }
    // As wide as the text needs, give or take the style's rounding.
    ::testing::AssertionResult justa(int columna, const QString& text) const {
        const int amplada = grid.columnWidth(columna);
        if (amplada >= cal(text) && amplada <= cal(text) + 2) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "column " << columna << " is " << amplada << " wide; '"
                                             << text.toStdString() << "' needs " << cal(text);
    }

    TestContext t;
    QTableView grid;
};

TEST_F(AmpladaColumnesTest, ColumnsFitTheirCaptionAndTheRowsReadAndTheDesignedWidthIsTheLeast) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT Num, Soci, Import, Pagat FROM Rebuts ORDER BY Num");
    grid.setModel(&model);
    AmpladaColumnes& amplades = AmpladaColumnes::de(grid);
    model.setTitol(0, "Nº Factura");
    model.setTitol(3, "Pagat, segons el banc");
    amplades.setMinim(2, 300);

    EXPECT_TRUE(ColumnesLlegibles(grid));
    EXPECT_FALSE(grid.wordWrap());
    EXPECT_TRUE(justa(0, "0000000200")) << "ten digits, wider than the caption";
    EXPECT_EQ(grid.columnWidth(2), 300) << "the designed width when the text needs less";
    EXPECT_GE(grid.columnWidth(3), test::AmpladaTitol(grid, "Pagat, segons el banc"));
    EXPECT_LT(grid.columnWidth(3), grid.viewport()->width() / 2) << "the last column does not stretch";

    // A later page with a longer name widens its column; a re-read sizes again.
    const int abans = grid.columnWidth(1);
    model.fetchMore();
    EXPECT_EQ(grid.columnWidth(1), abans);
    model.fetchMore();
    EXPECT_TRUE(justa(1, "Maria del Carme Puigdollers i Vilaseca"));
    EXPECT_TRUE(ColumnesLlegibles(grid));
    model.requery();
    EXPECT_EQ(grid.columnWidth(1), abans);
    EXPECT_EQ(grid.columnWidth(2), 300);
}

TEST_F(AmpladaColumnesTest, AVeryLongTextIsCutAtTheCapAndShowsWholeInItsToolTip) {
    t.context.Connexio.execute("UPDATE Rebuts SET Soci = '" + QString(200, 'x') + "' WHERE Num = '0000000001'");
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT Num, Soci FROM Rebuts ORDER BY Num");
    grid.setModel(&model);
    AmpladaColumnes::de(grid);
    const int sostre = AmpladaColumnes::kMaximCaracters * grid.fontMetrics().averageCharWidth();
    EXPECT_EQ(grid.columnWidth(1), sostre);
    EXPECT_LT(grid.columnWidth(1), cal(QString(200, 'x')));
    // A designed width above the cap still holds.
    AmpladaColumnes::de(grid).setMinim(1, sostre + 50);
    EXPECT_EQ(grid.columnWidth(1), sostre + 50);
}

TEST_F(AmpladaColumnesTest, AWidthTheUserDragsStaysThroughReReadsOfTheSameColumns) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT Num, Soci, Import FROM Rebuts ORDER BY Num");
    grid.setModel(&model);
    AmpladaColumnes::de(grid);
    QHeaderView* capcalera = grid.horizontalHeader();
    QApplication::processEvents();
    // The user drags the first column's right edge 60 pixels to the right.
    const int vora = capcalera->sectionViewportPosition(0) + capcalera->sectionSize(0) - 1;
    const int y = capcalera->height() / 2;
    QTest::mousePress(capcalera->viewport(), Qt::LeftButton, {}, QPoint(vora, y));
    QMouseEvent moviment(QEvent::MouseMove, QPointF(vora + 60, y), capcalera->viewport()->mapToGlobal(QPointF(vora + 60, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(capcalera->viewport(), &moviment);
    QTest::mouseRelease(capcalera->viewport(), Qt::LeftButton, {}, QPoint(vora + 60, y));
    QApplication::processEvents();
    const int donada = grid.columnWidth(0);
    ASSERT_GE(donada, cal("0000000200") + 60);
    model.requery();
    EXPECT_EQ(grid.columnWidth(0), donada);
    // Other columns: another list.
    model.obre("SELECT Soci FROM Rebuts ORDER BY Num");
    EXPECT_TRUE(justa(0, "S200"));
}

// A list read by key: only the rows read are measured; rows read where the
// user goes widen the columns, unless the grid's widths are set once per read.
TEST_F(AmpladaColumnesTest, InAListReadByKeyOnlyTheRowsReadAreMeasured) {
    LlistaPerClau llista;
    llista.seleccio = "SELECT Num, Soci FROM Rebuts";
    llista.ordre = {{"Num", 0, false, false}};
    llista.files = 450;
    for (const bool unCop : {false, true}) {
        SCOPED_TRACE(unCop ? "widths once per read" : "widths following the rows read");
        ModelConsulta model(t.context.Connexio);
        model.obre(llista);
        grid.setModel(&model);
        AmpladaColumnes::de(grid).setUnCopPerLectura(unCop);
        EXPECT_TRUE(justa(1, "S200"));
        EXPECT_EQ(model.tramsLlegits(0, 449), (std::vector<std::pair<int, int>>{{0, 199}})) << "sizing read nothing";
        // The last page, with the long name, is read where the user goes, as
        // the grid that shows such a list reads the rows it draws.
        grid.scrollToBottom();
        model.llegeixFiles(grid.rowAt(0), 449);
        ASSERT_FALSE(model.tramsLlegits(419, 419).empty());
        if (unCop) {
            EXPECT_TRUE(justa(1, "S200")) << "scrolling leaves the widths";
            model.requery();
            EXPECT_TRUE(justa(1, "S200")) << "read again, the first rows size it";
        } else {
            EXPECT_TRUE(justa(1, "Maria del Carme Puigdollers i Vilaseca"));
            EXPECT_TRUE(ColumnesLlegibles(grid));
        }
        grid.setModel(nullptr);
    }
}

TEST_F(AmpladaColumnesTest, AnEditableGridWidensAsARowIsTyped) {
    ModelTaula model(t.context.Connexio);
    model.obre("SELECT * FROM Rebuts WHERE Num < '0000000003' ORDER BY Num");
    model.setPermisos(true, true, true);
    grid.setModel(&model);
    AmpladaColumnes::de(grid);
    EXPECT_TRUE(ColumnesLlegibles(grid));
    ASSERT_TRUE(model.setData(model.index(2, 1), "Joan Baptista Fontanals"));
    EXPECT_TRUE(justa(1, "Joan Baptista Fontanals"));
    EXPECT_TRUE(ColumnesLlegibles(grid));
}

}  // namespace
