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
    EXPECT_TRUE(UsDelNumeroCos(db(), "R1", 2, 0, 2) == UsNumeroCos::AltreCos);
    EXPECT_TRUE(UsDelNumeroCos(db(), "R1", 2, 1, 2) == UsNumeroCos::Lliure) << "the body itself";
    EXPECT_TRUE(UsDelNumeroCos(db(), "R1", 9, 0, 0) == UsNumeroCos::Lliure) << "another report's";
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

TEST_F(ReportItemsTest, ABodyMovedToAnotherNumberTakesAllItHoldsWithIt) {
    omple(db());
    // Body 1 takes number 7, as its editor writes it, then what it held follows.
    db().execute("Update ImpressionsDefinicioCamps Set NomCamp = '7' Where Clau = 'R1' And NumCos = 0 And NumLinia = 2");
    MouCos(db(), "R1", 1, 7);
    auto files = [this](const QString& sql, const QString& clau) {
        return llegeix(QStringLiteral("SELECT group_concat(x, ' ') FROM (%1 WHERE Clau = '%2' ORDER BY 1)").arg(sql, clau));
    };
    const QString items = "SELECT NumCos || '/' || NumLinia || '/' || NomCamp AS x FROM ImpressionsDefinicioCamps";
    const QString relacions = "SELECT NumCos1 || '>' || NumCos2 AS x FROM ImpressionsRelacions";
    const QString filtres = "SELECT NumCos || ':' || NomCamp AS x FROM ImpressionsFiltres";
    // The nested body 2 keeps its number and its items; its relation hangs from 7 now.
    EXPECT_EQ(files(items, "R1"), "0/1/Capçalera 0/2/7 2/1/Import 7/1/Dins 7/2/2");
    EXPECT_EQ(files(relacions, "R1"), "0>7 7>2");
    EXPECT_EQ(files(filtres, "R1"), "0:Nom 2:Import 7:Serie");
    // Another report with the same numbers is not touched.
    EXPECT_EQ(files(items, "R2"), "0/1/Capçalera 0/2/1 1/1/Dins 1/2/2 2/1/Import");
    EXPECT_EQ(files(relacions, "R2"), "0>1 1>2");

    // Number 2 is the nested body's; 9 is free until rows are left under it.
    EXPECT_EQ(UsDelNumeroCos(db(), "R1", 2, 0, 2), UsNumeroCos::AltreCos);
    EXPECT_EQ(UsDelNumeroCos(db(), "R1", 7, 0, 2), UsNumeroCos::Lliure) << "its own number";
    EXPECT_EQ(UsDelNumeroCos(db(), "R1", 9, 0, 2), UsNumeroCos::Lliure);
    const char* restes[] = {"Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp) Values ('R1', 9, 'Sobra')",
                            "Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia) Values ('R1', 9, 12, 1)",
                            "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp) Values ('R1', 9, 1, 5)"};
    for (const char* resta : restes) {
        db().execute("Delete From ImpressionsFiltres Where Clau = 'R1' And NumCos = 9");
        db().execute("Delete From ImpressionsRelacions Where Clau = 'R1' And NumCos1 = 9");
        db().execute("Delete From ImpressionsDefinicioCamps Where Clau = 'R1' And NumCos = 9");
        db().execute(resta);
        EXPECT_EQ(UsDelNumeroCos(db(), "R1", 9, 0, -1), UsNumeroCos::Restes) << resta;
        EXPECT_EQ(UsDelNumeroCos(db(), "R2", 9, 0, -1), UsNumeroCos::Lliure) << resta;
    }
    // A new body is offered a number nothing is filed under.
    EXPECT_EQ(SeguentNumeroCos(db(), "R1"), 10);
    EXPECT_EQ(SeguentNumeroCos(db(), "R2"), 3);

    // While another body still has the old number, what is filed under it stays.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R2', 0, 3, 7, '1')");
    db().execute("Update ImpressionsDefinicioCamps Set NomCamp = '8' Where Clau = 'R2' And NumCos = 0 And NumLinia = 2");
    MouCos(db(), "R2", 1, 8);
    EXPECT_EQ(files(items, "R2"), "0/1/Capçalera 0/2/8 0/3/1 1/1/Dins 1/2/2 2/1/Import");
}
