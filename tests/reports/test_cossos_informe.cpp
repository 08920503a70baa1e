// Bodies of a report on a real data file: the numbers a body may take, the
// number a new body is offered, and a body deleted with all it holds (nested
// bodies included) while the page and other reports keep theirs.
#include "report_items_fixture.h"
#include "reports/cossos_informe.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

// A report with a body 1 on the page holding a text and body 2, which holds
// a column; each body with a relation and a filter. Report R2 uses the same
// numbers.
void omple(Connection& db) {
    for (const char* clau : {"R1", "R2"}) {
        const QString c = QString::fromLatin1(clau);
        db.execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) Values "
                   "(?, 0, 1, 5, 'Capçalera'), (?, 0, 2, 7, '1'), (?, 1, 1, 5, 'Dins'), (?, 1, 2, 7, '2'), "
                   "(?, 2, 1, 6, 'Import')",
                   {c, c, c, c, c});
        db.execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2) Values "
                   "(?, 0, 1, 1, 'CodiSoci', 'CodiSoci'), (?, 1, 2, 1, 'Serie', 'Serie')",
                   {c, c});
        db.execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol) Values "
                   "(?, 0, 'Nom', 'Nom?'), (?, 1, 'Serie', 'Sèrie?'), (?, 2, 'Import', 'Import?')",
                   {c, c, c});
    }
}

}  // namespace

TEST(CossosInforme, ABodyNumberIsAWholeNumberFromOne) {
    const struct {
        const char* text;
        std::optional<int> numero;
    } casos[] = {{"1", 1},          {" 12 ", 12},          {"007", 7},           {"32767", 32767},
                 {"0", std::nullopt}, {"-1", std::nullopt},  {"1,5", std::nullopt}, {"", std::nullopt},
                 {"3a", std::nullopt}, {"32768", std::nullopt}, {"+2", std::nullopt}, {"1 2", std::nullopt}};
    for (const auto& c : casos) EXPECT_EQ(NumeroCos(c.text), c.numero) << c.text;
}

TEST_F(ReportItemsTest, ANewBodyIsOfferedTheNextFreeNumberAndTwoBodiesNeverShareOne) {
    EXPECT_EQ(SeguentNumeroCos(db(), "R1"), 1);
    omple(db());
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) Values "
                 "('R1', 0, 3, 7, 'x'), ('R3', 0, 1, 7, '9')");
    EXPECT_EQ(SeguentNumeroCos(db(), "R1"), 3);
    EXPECT_TRUE(NumeroCosEnUs(db(), "R1", 2, 0, 2));
    EXPECT_FALSE(NumeroCosEnUs(db(), "R1", 2, 1, 2)) << "the body itself";
    EXPECT_FALSE(NumeroCosEnUs(db(), "R1", 9, 0, 0)) << "another report's";
}

TEST_F(ReportItemsTest, ADeletedBodyTakesItsNestedBodyAndAllTheirRowsWithIt) {
    omple(db());
    EsborraItemInforme(db(), "R1", 0, 2);
    auto compte = [this](const QString& taula, const QString& clau) {
        return llegeix(QStringLiteral("SELECT count(*) FROM %1 WHERE Clau = '%2'").arg(taula, clau));
    };
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos || '/' || NumLinia) FROM ImpressionsDefinicioCamps "
                      "WHERE Clau = 'R1'"),
              "0/1");
    EXPECT_EQ(compte("ImpressionsRelacions", "R1"), "0");
    EXPECT_EQ(llegeix("SELECT group_concat(NomCamp) FROM ImpressionsFiltres WHERE Clau = 'R1'"), "Nom");
    EXPECT_EQ(compte("ImpressionsDefinicioCamps", "R2"), "5");
    EXPECT_EQ(compte("ImpressionsRelacions", "R2"), "2");
    EXPECT_EQ(compte("ImpressionsFiltres", "R2"), "3");
}

TEST_F(ReportItemsTest, ABodyWithoutAUsableNumberOrSharingItsNumberGoesAlone) {
    omple(db());
    // "0" would be the page: only the row goes.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) Values "
                 "('R1', 0, 3, 7, '0'), ('R1', 0, 4, 7, 'x'), ('R1', 0, 5, 7, '2')");
    EsborraItemInforme(db(), "R1", 0, 3);
    EsborraItemInforme(db(), "R1", 0, 4);
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 11);
    // Body 2 stands twice: the copy goes, what it holds stays with the other.
    EsborraItemInforme(db(), "R1", 0, 5);
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 10);
    EXPECT_EQ(compta("ImpressionsFiltres"), 6);
    // An item that is no body, and one already gone.
    EsborraItemInforme(db(), "R1", 1, 1);
    EsborraItemInforme(db(), "R1", 1, 1);
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 9);
}
