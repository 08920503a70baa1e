// The printer-kind mapping window, reached from the catalogue while the
// printer-kind switch is on (nothing in the program turns it on: the tests
// do), on a fixed list of printers.
#include <gtest/gtest.h>

#include "forms/activar_botons.h"
#include "forms/model_consulta.h"
#include "platform/computer_name.h"
#include "reports/frm_assignacio_impressions.h"
#include "reports/frm_impresions.h"
#include "reports/informes_fixture.h"

namespace orvalda::test {
namespace {

// Drives the mapping window against three made-up printers and reads what it stored back from the
// data file. The set-up turns the switch on, replaces the context's printers and writes four
// definitions; a test then sets the window's public fields, loads it, picks entries in the combos
// and presses Aceptar. Choosing a printer fills the tray and paper lists, so it comes before those
// choices. Messages gather in t.dialogs, and a stored row is compared as one line of text. The
// last test enters through the catalogue instead.
class AssignacioTest : public InformesTest {
protected:
    void SetUp() override {
        InformesTest::SetUp();
        t.context.Impressions.UsarTipusImpressora = true;
        FixedPrinters::Printer laser;
        laser.name = "Laser";
        laser.papers = {{"Carta", 1, 2159, 2794}, {"A4", 9, 2100, 2970}, {"A5", 11, 1480, 2100}};
        laser.trays = {"Automàtica", "Manual"};
        FixedPrinters::Printer tiquets;
        tiquets.name = "Tiquets";
        tiquets.papers = {{"Rotllo", 256, 800, 2970}};
        tiquets.trays = {"Rotllo"};
        // With landscape off, the window has to disable the horizontal option and fall back to
        // vertical.
        tiquets.landscape = false;
        // Has one paper but no trays, which makes the tray list fail when this printer is chosen.
        FixedPrinters::Printer senseSafates;
        senseSafates.name = "Etiquetes";
        senseSafates.papers = {{"Etiqueta", 257, 1000, 500}};
        t.context.printers = std::make_shared<FixedPrinters>(std::vector{laser, tiquets, senseSafates});
        // Four definitions give two printer kinds: Factures appears twice, Caixa once, and D has
        // none.
        for (const char* sql : {"Insert Into ImpressionsDefinicioGeneral (Clau, Impresora) Values ('A', 'Factures')",
                                "Insert Into ImpressionsDefinicioGeneral (Clau, Impresora) Values ('B', 'Factures')",
                                "Insert Into ImpressionsDefinicioGeneral (Clau, Impresora) Values ('C', 'Caixa')",
                                "Insert Into ImpressionsDefinicioGeneral (Clau) Values ('D')"})
            db().execute(QString::fromUtf8(sql));
    }
    // Sets the public fields before Form_Load, which uses them to tell a new mapping from a stored
    // one and to lock controls. An empty tipus leaves the kind open to choice.
    std::unique_ptr<frmAssignacioImpressions> obre(bool afegint, const QString& tipus = {},
                                                   const QString& ordinador = {}) {
        auto f = std::make_unique<frmAssignacioImpressions>(t.context);
        f->Afegint = afegint;
        f->NomImpresoraAssignar = tipus;
        f->Ordinador = ordinador;
        f->Form_Load();
        return f;
    }
    // Reads the row from the file, its columns joined by bars. The orientation is compared with 0
    // so that whatever non-zero number stands for true prints as 1. Both names go into the SQL
    // unescaped, so they must hold no quote.
    QString fila(const QString& ordinador, const QString& tipus) {
        return consultaSqlite3(fitxer, QStringLiteral("SELECT Impresora, NomSafata, NumSafata, NomPaper, NumPaper, "
                                                      "OrientacioVertical <> 0, AmplePaper, AltPaper FROM "
                                                      "ImpressionsAssignacions WHERE Ordinador = '%1' AND "
                                                      "TipusImpresora = '%2'")
                                           .arg(ordinador, tipus))
            .value_or("(error)");
    }
};

TEST_F(AssignacioTest, ANewMappingForEveryComputerIsStoredInPortraitSizesThenEdited) {
    auto f = obre(true);
    EXPECT_EQ(f->windowTitle(), "Assignació d'impressores");
    EXPECT_EQ(f->lblLabels(3)->text(), "Tamany (ample x  alt):");
    ASSERT_EQ(f->cmbTipusImpresora->count(), 2) << "the definitions' distinct printers, Null left out";
    EXPECT_TRUE(f->cmbTipusImpresora->isEnabled());
    EXPECT_EQ(f->optFields(3)->text(), NomOrdinador());
    EXPECT_TRUE(f->optFields(3)->isChecked());
    EXPECT_TRUE(f->optFields(0)->isChecked());

    f->cmbTipusImpresora->setCurrentText("Factures");
    f->cmbImpresora->setCurrentText("Laser");
    EXPECT_EQ(f->cmbSafates->count(), 2);
    EXPECT_EQ(f->cmbSafates->currentText(), "Automàtica") << "the first tray is chosen";
    EXPECT_EQ(f->cmbPaper->count(), 3);
    f->cmbSafates->setCurrentText("Manual");
    f->cmbPaper->setCurrentText("A4");
    // Papers are kept in tenths of a millimetre: 2100 and 2970 show as 210 x 297.
    EXPECT_EQ(f->lblTamanyPaper->text(), "210 x 297");
    // The horizontal option swaps the figures shown, while the stored ones stay upright: the row
    // below has 2100 before 2970 with orientation 0.
    f->optFields(1)->click();
    EXPECT_EQ(f->lblTamanyPaper->text(), "297 x 210");
    // This option stores an asterisk as the row's Ordinador instead of this machine's name.
    f->optFields(2)->click();
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Informació enregistrada"});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
    // Manual is the second tray and trays count from 1, hence 2; 9 is the number the printer list
    // gives A4.
    EXPECT_EQ(fila("*", "Factures"), "Laser|Manual|2|A4|9|0|2100|2970");
    // The save turns the window into an editor of the row it wrote. Kind and computer, which
    // identify that row, are locked, and the next Aceptar updates instead of inserting.
    EXPECT_FALSE(f->Afegint);
    EXPECT_EQ(f->Ordinador, "*");
    EXPECT_FALSE(f->cmbTipusImpresora->isEnabled());
    EXPECT_FALSE(f->frameOrdinador->isEnabled());

    // A second save changes that row.
    f->cmbPaper->setCurrentText("Carta");
    f->optFields(0)->click();
    // 2159 and 2794 tenths do not come out whole, so the expected text takes its decimal sign from
    // the locale.
    EXPECT_EQ(f->lblTamanyPaper->text(), QLocale().toString(215.9) + " x " + QLocale().toString(279.4));
    f->Aceptar_Click();
    EXPECT_EQ(fila("*", "Factures"), "Laser|Manual|2|Carta|1|1|2159|2794");
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsAssignacions").toLong(), 1);

    // Another "Todos" mapping of that kind is refused.
    t.dialogs.clear();
    // A kind handed over while adding is preselected and locked. The clash is told on saving, once
    // the asterisk is chosen, and the first row must survive it.
    auto g = obre(true, "Factures");
    EXPECT_EQ(g->cmbTipusImpresora->currentText(), "Factures");
    EXPECT_FALSE(g->cmbTipusImpresora->isEnabled());
    g->cmbImpresora->setCurrentText("Tiquets");
    g->cmbPaper->setCurrentText("Rotllo");
    g->optFields(2)->click();
    g->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{"Aquest tipus d'impressora ja està definit per a aquest ordinador"});
    EXPECT_EQ(fila("*", "Factures"), "Laser|Manual|2|Carta|1|1|2159|2794");
}

TEST_F(AssignacioTest, EachMissingChoiceIsAskedForInTurn) {
    auto f = obre(true);
    f->Aceptar_Click();
    f->cmbTipusImpresora->setCurrentText("Caixa");
    f->Aceptar_Click();
    // A printer that offers no trays: its failure is told, and no tray is chosen.
    f->cmbImpresora->setCurrentText("Etiquetes");
    f->Aceptar_Click();
    f->cmbImpresora->setCurrentText("Laser");
    f->Aceptar_Click();
    // Four presses give four requests; the extra message comes from choosing the printer without
    // trays. Moving to Laser selects its first tray by itself, so the last request is for the
    // paper.
    EXPECT_EQ(t.dialogs.messages().size(), 5u);
    EXPECT_EQ(t.dialogs.messages()[0], "És obligatori seleccionar una 'impresora per a'");
    EXPECT_EQ(t.dialogs.messages()[1], "És obligatori seleccionar una impresora");
    EXPECT_TRUE(t.dialogs.messages()[2].startsWith("Bins: "));
    EXPECT_EQ(t.dialogs.messages()[3], "És obligatori seleccionar una safata");
    EXPECT_EQ(t.dialogs.messages()[4], "És obligatori seleccionar un paper");
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsAssignacions").toLong(), 0);
}

TEST_F(AssignacioTest, APortraitOnlyPrinterForcesVerticalAndAPaperOfTheAskedSizeIsChosen) {
    // Built by hand because obre does not set the asked paper size, which must be in place before
    // Form_Load.
    auto f = std::make_unique<frmAssignacioImpressions>(t.context);
    f->Afegint = true;
    f->AmplePaperAssignar = 2970;  // A4 turned: the landscape match
    f->AltPaperAssignar = 2100;
    f->Form_Load();
    EXPECT_EQ(f->lblFields(0)->text(), "(297 x 210)");
    f->cmbImpresora->setCurrentText("Laser");
    // The asked 2970 x 2100 fits A4's 2100 x 2970 once turned, so both the paper and the
    // horizontal option are chosen.
    EXPECT_EQ(f->cmbPaper->currentText(), "A4");
    EXPECT_TRUE(f->optFields(1)->isChecked());
    f->cmbImpresora->setCurrentText("Tiquets");
    EXPECT_FALSE(f->optFields(1)->isEnabled());
    EXPECT_TRUE(f->optFields(0)->isChecked());
    f->cmbTipusImpresora->setCurrentText("Caixa");
    f->cmbPaper->setCurrentText("Rotllo");
    f->Aceptar_Click();
    // The tray was filled in by choosing the printer. The computer option was left alone, so the
    // row carries this machine's name.
    EXPECT_EQ(fila(NomOrdinador(), "Caixa"), "Tiquets|Rotllo|1|Rotllo|256|1|800|2970");
}

TEST_F(AssignacioTest, EditingShowsTheStoredMappingAndAMappingGoneMeanwhileIsRefused) {
    // No columns are named, so the values must follow the table's own column order.
    db().execute("Insert Into ImpressionsAssignacions Values ('OFICINA', 'Factures', 'Laser', 'Manual', 2, 'A5', 11, "
                 "0, 1480, 2100)");
    auto f = obre(false, "Factures", "OFICINA");
    EXPECT_EQ(f->optFields(3)->text(), "OFICINA");
    EXPECT_TRUE(f->optFields(3)->isChecked());
    EXPECT_FALSE(f->frameOrdinador->isEnabled());
    EXPECT_EQ(f->cmbImpresora->currentText(), "Laser");
    EXPECT_EQ(f->cmbSafates->currentText(), "Manual");
    EXPECT_EQ(f->cmbPaper->currentText(), "A5");
    EXPECT_TRUE(f->optFields(1)->isChecked());
    // A5 is 1480 x 2100 upright; the stored orientation 0 turns it, giving 210 x 148.
    EXPECT_EQ(f->lblTamanyPaper->text(), "210 x 148");

    db().execute("Delete From ImpressionsAssignacions");
    // The row vanished after loading: the save must report that and not put the mapping back.
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Error"});
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsAssignacions").toLong(), 0);
}

TEST_F(AssignacioTest, TheCatalogueListsOpensAndDeletesMappingsWhileTheSwitchIsOn) {
    db().execute("Insert Into ImpressionsAssignacions (Ordinador, TipusImpresora, Impresora) Values ('*', 'Caixa', "
                 "'Tiquets')");
    db().execute("Insert Into ImpressionsAssignacions (Ordinador, TipusImpresora, Impresora) Values ('*', 'Factures', "
                 "'Laser')");
    frmImpresions f(t.context);
    f.Form_Load();
    f.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(f.dcEspecific().rowCount(), 2);
    EXPECT_EQ(f.dcEspecific().valor(1, 1).toString(), "Factures");
    f.grdEspecific->setCurrentIndex(f.dcEspecific().index(1, 0));
    // The reply is queued before the double click, since the window opens inside that call. The
    // cast is unchecked and relies on the catalogue opening this very window.
    t.dialogs.answerModal([](QWidget& w) {
        auto& a = static_cast<frmAssignacioImpressions&>(w);
        EXPECT_FALSE(a.Afegint);
        EXPECT_EQ(a.Ordinador, "*");
        EXPECT_EQ(a.NomImpresoraAssignar, "Factures");
        return 0;
    });
    f.grdEspecific_DblClick();
    t.dialogs.answerModal([](QWidget& w) {
        EXPECT_TRUE(static_cast<frmAssignacioImpressions&>(w).Afegint);
        return 0;
    });
    f.Altas_Click();
    // Row 0 is Caixa, so Factures must be the one left.
    f.grdEspecific->setCurrentIndex(f.dcEspecific().index(0, 0));
    t.dialogs.answerMessage(msg::Yes);
    f.Borrar_Click();
    ASSERT_EQ(f.dcEspecific().rowCount(), 1);
    EXPECT_EQ(f.dcEspecific().valor(0, 1).toString(), "Factures");
}

}  // namespace
}  // namespace orvalda::test
