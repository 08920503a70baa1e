// The relation editor on a real data file: the two column lists (the parent
// level's by name, the body's by table and column, computed ones left out),
// the numbering of new relations per pair, the save that then edits its own
// row, and a window that stays usable when its queries or its row are gone.
#include "forms/activar_botons.h"
#include "report_items_fixture.h"
#include "reports/frm_mod_imp_relacions.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

class RelacionsTest : public ReportItemsTest {
protected:
    void SetUp() override {
        ReportItemsTest::SetUp();
        // Body 3 on the page, body 4 inside it.
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                     "Values ('R1', 0, 1, 7, '3', 'Select Serie, Import, Import * 2 As Doble From Rebuts'), "
                     "('R1', 3, 1, 7, '4', 'Select Distinct CodiSoci, Serie From Rebuts')");
    }

    std::unique_ptr<frmModImpRelacions> obreRelacio(bool afegint, int numCos1, int numCos2, int numLinia = 0) {
        auto f = std::make_unique<frmModImpRelacions>(t.context);
        f->Afegint = afegint;
        f->Clau = QStringLiteral("R1");
        f->NumCos1 = numCos1;
        f->NumCos2 = numCos2;
        f->NumLinia = numLinia;
        f->Form_Load();
        f->Form_Activate();
        return f;
    }
};

}  // namespace

TEST_F(RelacionsTest, TheListsOfferTheParentsColumnsAndTheBodysTableColumns) {
    auto f = obreRelacio(true, 0, 3);
    EXPECT_EQ(f->windowTitle(), "Modificar relacions de impressió");
    EXPECT_EQ(f->lblFields(2)->text(), "Separador:");
    EXPECT_EQ(f->Aceptar->toolTip(), "Gravar els canvis");
    EXPECT_EQ(test::Entrades(f->comboCamps(0)), QStringList({"CodiSoci", "Nom", "Cognom1"}));
    EXPECT_EQ(test::Entrades(f->comboCamps(1)), QStringList({"[Rebuts].[Serie]", "[Rebuts].[Import]"}));
    // A parent that is itself a body; its query written with DISTINCT.
    auto g = obreRelacio(true, 3, 4);
    EXPECT_EQ(test::Entrades(g->comboCamps(0)), QStringList({"Serie", "Import", "Doble"}));
    EXPECT_EQ(test::Entrades(g->comboCamps(1)), QStringList({"[Rebuts].[CodiSoci]", "[Rebuts].[Serie]"}));
}

TEST_F(RelacionsTest, NewRelationsAreNumberedPerPairAndASecondSaveUpdatesTheSameRow) {
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2) "
                 "Values ('R1', 3, 4, 7, 'Serie', '[Rebuts].[Serie]')");
    auto f = obreRelacio(true, 0, 3);
    EXPECT_EQ(f->NumLinia, 1) << "another pair's rows do not count";
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Cal posar un camp"});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    f->comboCamps(0)->setCurrentText("CodiSoci");
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 2u) << "both columns are needed";
    f->comboCamps(1)->setCurrentText("[Rebuts].[Serie]");
    f->Aceptar_Click();
    EXPECT_FALSE(f->Afegint);
    f->comboCamps(1)->setCurrentText("[Rebuts].[Import]");
    f->txtFields(0)->setText(" - ");
    f->Aceptar_Click();
    EXPECT_EQ(llegeix("SELECT group_concat(NumLinia || '|' || NomCamp1 || '|' || NomCamp2 || '|' || Separador || '|') "
                      "FROM ImpressionsRelacions WHERE NumCos1 = 0"),
              "1|CodiSoci|[Rebuts].[Import]| - |");
    EXPECT_EQ(t.dialogs.messages().size(), 2u);

    // The next one of the pair is 2, saved with an empty separator.
    auto g = obreRelacio(true, 0, 3);
    EXPECT_EQ(g->NumLinia, 2);
    g->comboCamps(0)->setCurrentText("Nom");
    g->comboCamps(1)->setCurrentText("[Rebuts].[Serie]");
    g->Aceptar_Click();
    EXPECT_EQ(llegeix("SELECT Separador = '' FROM ImpressionsRelacions WHERE NumCos1 = 0 AND NumLinia = 2"), "1");

    // Editing shows the stored row.
    auto h = obreRelacio(false, 0, 3, 1);
    EXPECT_EQ(h->comboCamps(0)->currentText(), "CodiSoci");
    EXPECT_EQ(h->comboCamps(1)->currentText(), "[Rebuts].[Import]");
    EXPECT_EQ(h->txtFields(0)->text(), " - ");
}

TEST_F(RelacionsTest, MissingQueriesAndRowsLeaveTheWindowUsable) {
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2, Separador) "
                 "Values ('R1', 0, 3, 1, 'Desapareguda', '[Rebuts].[Serie]', Null)");
    // A stored column the list no longer has leaves its box empty, without a message.
    auto f = obreRelacio(false, 0, 3, 1);
    EXPECT_EQ(f->comboCamps(0)->currentIndex(), -1);
    EXPECT_EQ(f->comboCamps(1)->currentText(), "[Rebuts].[Serie]");
    EXPECT_TRUE(t.dialogs.calls().empty());

    // The relation removed elsewhere: saving says so and writes nothing.
    db().execute("Delete From ImpressionsRelacions");
    f->comboCamps(0)->setCurrentText("Nom");
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{"Aquest element ja no existeix: l'ha esborrat un altre usuari"});
    EXPECT_EQ(compta("ImpressionsRelacions"), 0);

    // A report query that no longer prepares and a body that is gone: empty lists.
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = 'Select Res From Enlloc'");
    t.dialogs.clear();
    auto g = obreRelacio(true, 0, 9);
    EXPECT_EQ(g->comboCamps(0)->count(), 0);
    EXPECT_EQ(g->comboCamps(1)->count(), 0);
    g->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Cal posar un camp"});
    EXPECT_TRUE(BotoVisible(*g, "Cancelar"));
}

TEST_F(RelacionsTest, AReadOnlyUserSeesNoSaveButtonAndWritesNothing) {
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = obreRelacio(true, 0, 3);
    EXPECT_FALSE(BotoVisible(*f, "Aceptar"));
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));
    f->comboCamps(0)->setCurrentIndex(0);
    f->comboCamps(1)->setCurrentIndex(0);
    f->Aceptar_Click();
    EXPECT_EQ(compta("ImpressionsRelacions"), 0);
}
