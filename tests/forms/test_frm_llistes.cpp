#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/frm_llistes.h"
#include "forms/frm_modif_def_llistes.h"
#include "forms/frm_modif_llistes.h"
#include "forms/model_consulta.h"
#include "list_tables.h"
#include "support/columnes_llegibles.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

const QString kConfirm = "Està segur de voler esborrar aquest element?";
const QString kSqlIncorrecta = "Instrucció SQL incorrecta";

class FrmLlistesTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase(test::listTables() + test::memberTables() +
                          QStringList{
                              "INSERT INTO LlistesPossibles VALUES ('Abonats'), ('Tipus'), ('O''Llista')",
                              "INSERT INTO SeleccioLlistes VALUES ('Abonats', 'Select * From Socis'), "
                              "('Altres', 'Select * From TipusSoci')",
                              "INSERT INTO Llistes VALUES ('Abonats', 1, '[CodiSoci]', 'CodiSoci', 800, -1), "
                              "('Abonats', 2, '[Nom]', 'Nom', 2500, 0), ('Abonats', 3, '[Quota]', 'Quota', 1000, NULL), "
                              "('Altres', 1, '[CodiTipus]', 'Codi', 1000, -1)",
                          });
        t.context.AccessosUsuari = "EEEEEEEEEEE";
    }

    std::unique_ptr<frmLlistes> carrega() {
        auto frm = std::make_unique<frmLlistes>(t.context);
        frm->Form_Load();
        return frm;
    }
    QStringList files(ModelConsulta& model) {
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c) cells << model.text(r, c);
            rows << cells.join('|');
        }
        return rows;
    }
    QStringList columnes(const QString& llista) {
        QStringList rows;
        Statement s = t.context.Connexio.prepare(
            "SELECT NumCamp, NomCamp, Titol, Tamany, OrdreInicial FROM Llistes WHERE Llista = ? ORDER BY NumCamp");
        s.bind(1, llista);
        while (s.step())
            rows << QStringList{s.column(0).toString(), s.column(1).toString(), s.column(2).toString(),
                                s.column(3).toString(), s.column(4).toBool() ? "Sí" : "No"}
                        .join('|');
        return rows;
    }
    void seleccionaFila(QTableView* grid, int fila) { grid->setCurrentIndex(grid->model()->index(fila, 0)); }
    // Chooses an item as the user does, running the choice's handler.
    static void tria(QComboBox* combo, const QString& text) {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    }

    TestContext t;
};

}  // namespace

TEST_F(FrmLlistesTest, ListsDefinitionsAndColumnsWithTheirTexts) {
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& frm = static_cast<frmLlistes&>(w);
        EXPECT_EQ(frm.windowTitle(), "Configuració de llistes");
        EXPECT_EQ(frm.SSTab1->tabText(0), "Definició");
        EXPECT_EQ(frm.SSTab1->tabText(1), "Camps");
        EXPECT_EQ(frm.Altas2->toolTip(), "Afegir Definició");
        EXPECT_EQ(frm.Borrar2->toolTip(), "Eliminar Definició");
        EXPECT_EQ(frm.Altas->toolTip(), "Afegir Llista");
        EXPECT_EQ(frm.Borrar->toolTip(), "Eliminar Llista");
        QStringList titols;
        for (int c = 0; c < frm.dcLlistes().columnCount(); ++c)
            titols << frm.dcLlistes().headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titols, QStringList({"Llista", "Ordre", "Camp", "Títol", "Tamany", "Ordre"}));
        EXPECT_EQ(frm.dcDefs().headerData(1, Qt::Horizontal).toString(), "Instrucció SQL");
        EXPECT_EQ(files(frm.dcDefs()),
                  QStringList({"Abonats|Select * From Socis", "Altres|Select * From TipusSoci"}));
        EXPECT_EQ(files(frm.dcLlistes()),
                  QStringList({"Abonats|1|[CodiSoci]|CodiSoci|800|Sí", "Abonats|2|[Nom]|Nom|2500|No",
                               "Abonats|3|[Quota]|Quota|1000|No", "Altres|1|[CodiTipus]|Codi|1000|Sí"}));
        for (const char* boto : {"Altas", "Borrar", "Altas2", "Borrar2", "Cancelar"})
            EXPECT_TRUE(BotoVisible(frm, boto)) << boto;
        frm.Cancelar_Click();
        return 0;
    });
    frmLlistes frm(t.context);
    frm.Mostrar();
}

TEST_F(FrmLlistesTest, DeletesColumnsButNeverTheFirstAndNeverRenumbers) {
    auto frm = carrega();
    // Position 1 is refused with no question.
    seleccionaFila(frm->grdLlistes, 0);
    frm->Borrar_Click();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"No es pot esborrar el primer element de la llista"});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);

    // No deletes nothing.
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::No);
    seleccionaFila(frm->grdLlistes, 1);
    frm->Borrar_Click();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{kConfirm});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_EQ(columnes("Abonats").size(), 3);

    // Yes deletes position 2 and leaves 1 and 3 as they were.
    t.dialogs.answerMessage(msg::Yes);
    seleccionaFila(frm->grdLlistes, 1);
    frm->Borrar_Click();
    EXPECT_EQ(columnes("Abonats"), QStringList({"1|[CodiSoci]|CodiSoci|800|Sí", "3|[Quota]|Quota|1000|No"}));
    EXPECT_EQ(frm->dcLlistes().rowCount(), 3) << "the grid is read again";
}

TEST_F(FrmLlistesTest, DeletesADefinitionWithItsColumns) {
    t.context.Connexio.execute("INSERT INTO SeleccioLlistes VALUES ('O''Llista', 'Select * From Socis')");
    t.context.Connexio.execute("INSERT INTO Llistes VALUES ('O''Llista', 1, '[Nom]', 'Nom', 1000, 0), "
                               "('O''Llista', 2, '[Quota]', 'Quota', 1000, 0)");
    auto frm = carrega();
    ASSERT_EQ(frm->dcDefs().text(2, 0), "O'Llista");

    t.dialogs.answerMessage(msg::No);
    seleccionaFila(frm->grdDefs, 2);
    frm->Borrar2_Click();
    EXPECT_EQ(frm->dcDefs().rowCount(), 3);

    t.dialogs.answerMessage(msg::Yes);
    seleccionaFila(frm->grdDefs, 2);
    frm->Borrar2_Click();
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{kConfirm, kConfirm}));
    EXPECT_EQ(files(frm->dcDefs()).size(), 2);
    EXPECT_TRUE(columnes("O'Llista").isEmpty());
    EXPECT_EQ(frm->dcLlistes().rowCount(), 4) << "the columns tab no longer shows them";
    EXPECT_EQ(columnes("Abonats").size(), 3);
}

// The definition editor checks a query by preparing it: a writing statement,
// or two, are refused and never run, and the next save still adds.
TEST_F(FrmLlistesTest, TheDefinitionEditorSavesOnlyAReadingQuery) {
    auto frm = carrega();
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        EXPECT_EQ(ed.windowTitle(), "Modificar selecció de llistes");
        EXPECT_EQ(ed.Label1->text(), "Llista");
        EXPECT_EQ(ed.Label2->text(), "Instrucció");
        EXPECT_EQ(ed.Aceptar->toolTip(), "Gravar");
        EXPECT_EQ(ed.Cancelar->toolTip(), "Sortir");
        EXPECT_EQ(ed.comboTaules->count(), 2) << "Abonats has its definition";
        EXPECT_EQ(ed.comboTaules->currentIndex(), -1);
        EXPECT_TRUE(ed.comboTaules->isEnabled());
        tria(ed.comboTaules, "Tipus");
        for (const QString sql : {"DELETE FROM Socis", "Select * From Socis; Drop Table Socis", "Selec * From X",
                                  "UPDATE Socis SET Nom = ''", ""}) {
            ed.txtSQL->setPlainText(sql);
            ed.Aceptar_Click();
            EXPECT_TRUE(ed.Afegint);
        }
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>(5, kSqlIncorrecta));
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);

        ed.txtSQL->setPlainText("Select CodiTipus, Descripcio From TipusSoci");
        ed.Aceptar_Click();
        EXPECT_FALSE(ed.Afegint);
        EXPECT_FALSE(ed.comboTaules->isEnabled()) << "the saved row is now the one modified";
        ed.txtSQL->setPlainText("Select * From TipusSoci");
        ed.Aceptar_Click();
        ed.Cancelar_Click();
        return 0;
    });
    frm->Altas2_Click();
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Socis").toLong(), 4);
    EXPECT_EQ(files(frm->dcDefs()), QStringList({"Abonats|Select * From Socis", "Altres|Select * From TipusSoci",
                                                 "Tipus|Select * From TipusSoci"}));
}

TEST_F(FrmLlistesTest, TheDefinitionEditorModifiesTheGridsRow) {
    auto frm = carrega();
    seleccionaFila(frm->grdDefs, 1);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        EXPECT_EQ(ed.comboTaules->currentText(), "Altres");
        EXPECT_FALSE(ed.comboTaules->isEnabled());
        EXPECT_EQ(ed.txtSQL->toPlainText(), "Select * From TipusSoci");
        ed.txtSQL->setPlainText("Select * From TipusSoci Where CodiTipus > 1");
        ed.Aceptar_Click();
        return 0;
    });
    frm->grdDefs_DblClick();
    EXPECT_EQ(t.context.Connexio.scalar("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Altres'").toString(),
              "Select * From TipusSoci Where CodiTipus > 1");
}

// A save the data file refuses (another station writing past the wait) is
// shown as every error is; nothing is written and the editor stays open.
TEST_F(FrmLlistesTest, TheDefinitionEditorShowsARefusedSaveAsAnError) {
    auto frm = carrega();
    seleccionaFila(frm->grdDefs, 1);
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    t.context.Connexio.setBusyWait(0);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        ed.txtSQL->setPlainText("Select * From TipusSoci Where CodiTipus > 1");
        altra.begin(true);
        ed.Aceptar_Click();
        EXPECT_EQ(t.context.Connexio.scalar("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Altres'").toString(),
                  "Select * From TipusSoci");
        altra.rollback();
        // The file free again, the same save goes through.
        ed.Aceptar_Click();
        return 0;
    });
    frm->grdDefs_DblClick();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"5 La base de dades està bloquejada per una altra estació"});
    for (const auto& call : t.dialogs.calls())
        if (call.kind == test::DialogCall::Message) {
            EXPECT_EQ(call.style, msg::OKOnly | msg::Critical);
        }
    EXPECT_EQ(t.context.Connexio.scalar("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Altres'").toString(),
              "Select * From TipusSoci Where CodiTipus > 1");
}

// A list has one definition: a new one is offered only the lists without
// one, and a list another station defined meanwhile is refused in words
// before anything is written; the editor goes on adding.
TEST_F(FrmLlistesTest, ANewDefinitionIsOfferedOnlyListsWithoutOne) {
    t.context.Connexio.execute("INSERT INTO LlistesPossibles VALUES ('Rebuts')");
    auto frm = carrega();
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        QStringList oferides;
        for (int i = 0; i < ed.comboTaules->count(); ++i) oferides << ed.comboTaules->itemText(i);
        oferides.sort();
        EXPECT_EQ(oferides, QStringList({"O'Llista", "Rebuts", "Tipus"}));

        ed.txtSQL->setPlainText("Select * From Socis Where Dins = -1");
        ed.Aceptar_Click();
        tria(ed.comboTaules, "Tipus");
        t.context.Connexio.execute("INSERT INTO SeleccioLlistes VALUES ('Tipus', 'Select * From TipusSoci')");
        ed.Aceptar_Click();
        EXPECT_TRUE(ed.Afegint);
        EXPECT_TRUE(ed.comboTaules->isEnabled());

        tria(ed.comboTaules, "Rebuts");
        ed.Aceptar_Click();
        EXPECT_FALSE(ed.Afegint);
        return 0;
    });
    frm->Altas2_Click();
    EXPECT_EQ(t.dialogs.messages(),
              (std::vector<QString>{"Triï la llista que vol definir", "La llista 'Tipus' ja té una definició"}));
    EXPECT_EQ(t.dialogs.calls()[1].icon(), msg::Critical);
    EXPECT_EQ(t.context.Connexio.scalar("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Tipus'").toString(),
              "Select * From TipusSoci");
    EXPECT_EQ(t.context.Connexio.scalar("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Rebuts'").toString(),
              "Select * From Socis Where Dins = -1");

    // Every list defined: nothing is offered, and saving says so.
    t.context.Connexio.execute("INSERT INTO SeleccioLlistes VALUES ('O''Llista', 'Select * From Socis')");
    t.dialogs.clear();
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        EXPECT_EQ(ed.comboTaules->count(), 0);
        ed.txtSQL->setPlainText("Select * From Socis");
        ed.Aceptar_Click();
        return 0;
    });
    frm->Altas2_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Totes les llistes ja tenen una definició"});
}

TEST_F(FrmLlistesTest, TheColumnEditorOffersTheQuerysFieldsAndMovesTheInitialOrder) {
    auto frm = carrega();
    t.context.Connexio.execute("DELETE FROM Llistes WHERE Llista = 'Abonats' AND NumCamp = 2");
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifLlistes&>(w);
        EXPECT_EQ(ed.windowTitle(), "Modificar llistes");
        EXPECT_EQ((QStringList{ed.Label1->text(), ed.Label2->text(), ed.Label3->text(), ed.Label5->text(),
                               ed.Label4->text(), ed.chkOrdreInicial->text()}),
                  QStringList({"Llista", "Ordre", "Camp", "Títol", "Tamany", "Ordre Inicial"}));
        EXPECT_EQ(ed.txtOrdre->text(), "0");
        EXPECT_FALSE(ed.txtOrdre->isEnabled());
        EXPECT_EQ(ed.txtTamany->text(), "1000");
        EXPECT_EQ(ed.txtTitol->text(), "");
        EXPECT_FALSE(ed.chkOrdreInicial->isChecked());

        tria(ed.comboTaules, "Abonats");
        QStringList camps;
        for (int i = 0; i < ed.comboCamps->count(); ++i) camps << ed.comboCamps->itemText(i);
        EXPECT_EQ(camps, QStringList({"[CodiSoci]", "[Nom]", "[CodiTipus]", "[Quota]", "[Alta]", "[Dins]", "[Notes]"}));
        // Positions 1 and 3 remain: the next is 4, never the 3 in use.
        EXPECT_EQ(ed.txtOrdre->text(), "4");

        tria(ed.comboCamps, "[Alta]");
        EXPECT_EQ(ed.txtTitol->text(), "[Alta]") << "an empty title takes the field's entry";
        ed.txtTitol->setText("Alta");
        tria(ed.comboCamps, "[Nom]");
        EXPECT_EQ(ed.txtTitol->text(), "Alta") << "a typed title stays";
        ed.txtTamany->setText("1200");
        ed.chkOrdreInicial->setChecked(true);
        ed.Aceptar_Click();
        EXPECT_FALSE(ed.Afegint);
        ed.Cancelar_Click();
        return 0;
    });
    frm->Altas_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(columnes("Abonats"), QStringList({"1|[CodiSoci]|CodiSoci|800|No", "3|[Quota]|Quota|1000|No",
                                                "4|[Nom]|Alta|1200|Sí"}));
    EXPECT_EQ(columnes("Altres"), QStringList({"1|[CodiTipus]|Codi|1000|Sí"})) << "other lists keep their mark";
    EXPECT_EQ(frm->dcLlistes().rowCount(), 4);
}

TEST_F(FrmLlistesTest, TheColumnEditorModifiesTheGridsRow) {
    t.context.Connexio.execute("UPDATE Llistes SET NomCamp = '[Esborrat]' WHERE Llista = 'Abonats' AND NumCamp = 3");
    auto frm = carrega();
    // The first column: its field is fixed.
    seleccionaFila(frm->grdLlistes, 0);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifLlistes&>(w);
        EXPECT_EQ(ed.comboTaules->currentText(), "Abonats");
        EXPECT_FALSE(ed.comboTaules->isEnabled());
        EXPECT_EQ(ed.txtOrdre->text(), "1");
        EXPECT_EQ(ed.comboCamps->currentText(), "[CodiSoci]");
        EXPECT_FALSE(ed.comboCamps->isEnabled());
        EXPECT_EQ(ed.txtTitol->text(), "CodiSoci");
        EXPECT_EQ(ed.txtTamany->text(), "800");
        EXPECT_TRUE(ed.chkOrdreInicial->isChecked());
        return 0;
    });
    frm->grdLlistes_DblClick();

    // A field the query no longer offers: none chosen, and a save stores none.
    seleccionaFila(frm->grdLlistes, 2);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifLlistes&>(w);
        EXPECT_EQ(ed.txtOrdre->text(), "3");
        EXPECT_EQ(ed.comboCamps->currentIndex(), -1);
        EXPECT_TRUE(ed.comboCamps->isEnabled());
        EXPECT_FALSE(ed.chkOrdreInicial->isChecked()) << "an empty mark reads No";
        ed.txtTitol->setText("Import");
        ed.Aceptar_Click();
        return 0;
    });
    frm->grdLlistes_DblClick();
    EXPECT_EQ(columnes("Abonats").last(), "3||Import|1000|No");
    EXPECT_EQ(columnes("Abonats").size(), 3);
}

// A refused save is said with its number and description, writes nothing
// (not even the moved mark), and leaves the editor adding.
TEST_F(FrmLlistesTest, TheColumnEditorReportsARefusedSaveAndKeepsAdding) {
    auto frm = carrega();
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifLlistes&>(w);
        tria(ed.comboTaules, "Abonats");
        EXPECT_EQ(ed.txtOrdre->text(), "4");
        tria(ed.comboCamps, "[Alta]");
        ed.chkOrdreInicial->setChecked(true);

        ed.txtTamany->setText("ample");
        ed.Aceptar_Click();
        EXPECT_TRUE(ed.Afegint);

        // Another station takes position 4 meanwhile.
        t.context.Connexio.execute("INSERT INTO Llistes (Llista, NumCamp, NomCamp) VALUES ('Abonats', 4, '[Dins]')");
        ed.txtTamany->setText("900");
        ed.Aceptar_Click();
        EXPECT_TRUE(ed.Afegint);

        // Choosing the list again proposes the next free position, and adds.
        tria(ed.comboTaules, "Abonats");
        EXPECT_EQ(ed.txtOrdre->text(), "5");
        EXPECT_EQ(ed.comboCamps->currentIndex(), -1) << "the list's fields are offered afresh";
        tria(ed.comboCamps, "[Alta]");
        ed.Aceptar_Click();
        EXPECT_FALSE(ed.Afegint);
        return 0;
    });
    frm->Altas_Click();
    const auto messages = t.dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "13 No coinciden los tipos en el campo 'Tamany'.");
    EXPECT_EQ(messages[1], "1555 Ja hi ha un registre amb aquests valors de Llista i NumCamp a la taula Llistes");
    for (const auto& call : t.dialogs.calls())
        if (call.kind == test::DialogCall::Message) {
            EXPECT_EQ(call.style, msg::OKOnly | msg::Critical) << call.text.toStdString();
        }
    EXPECT_EQ(columnes("Abonats"), QStringList({"1|[CodiSoci]|CodiSoci|800|No", "2|[Nom]|Nom|2500|No",
                                                "3|[Quota]|Quota|1000|No", "4|[Dins]||1000|No",
                                                "5|[Alta]|[Alta]|900|Sí"}));
}

TEST_F(FrmLlistesTest, ReadOnlyUsersSeeEverythingAndChangeNothing) {
    t.context.AccessosUsuari = "EEEEEELEEEE";
    auto frm = carrega();
    for (const char* boto : {"Altas", "Borrar", "Altas2", "Borrar2"}) EXPECT_FALSE(BotoVisible(*frm, boto)) << boto;
    EXPECT_TRUE(BotoVisible(*frm, "Cancelar"));

    seleccionaFila(frm->grdLlistes, 1);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifLlistes&>(w);
        EXPECT_FALSE(BotoVisible(ed, "Aceptar"));
        EXPECT_TRUE(BotoVisible(ed, "Cancelar"));
        EXPECT_EQ(ed.txtTitol->text(), "Nom");
        EXPECT_TRUE(ControlBloquejat(*ed.txtTitol));
        EXPECT_TRUE(ControlBloquejat(*ed.comboCamps));
        EXPECT_FALSE(ed.chkOrdreInicial->isEnabled());
        return 0;
    });
    frm->grdLlistes_DblClick();

    seleccionaFila(frm->grdDefs, 0);
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& ed = static_cast<frmModifDefLlistes&>(w);
        EXPECT_FALSE(BotoVisible(ed, "Aceptar"));
        EXPECT_EQ(ed.txtSQL->toPlainText(), "Select * From Socis");
        EXPECT_TRUE(ControlBloquejat(*ed.txtSQL));
        return 0;
    });
    frm->grdDefs_DblClick();
}

TEST_F(FrmLlistesTest, EnterMovesThroughTheColumnEditor) {
    frmModifLlistes ed(t.context, nullptr);
    ed.Form_Load();
    ed.Form_Activate();
    ed.show();
    QApplication::setActiveWindow(&ed);
    ed.txtTitol->setFocus();
    QTest::keyClick(ed.txtTitol, Qt::Key_Return);
    EXPECT_TRUE(ed.txtTamany->hasFocus());
    EXPECT_TRUE(ed.isVisible());
}

TEST_F(FrmLlistesTest, BothGridsShowTheirCaptionsAndValuesWholeOnOneLine) {
    t.context.Connexio.execute("UPDATE SeleccioLlistes SET SQL = 'Select Socis.*, TipusSoci.Descripcio From Socis "
                               "Inner Join TipusSoci On Socis.CodiTipus = TipusSoci.CodiTipus' WHERE Llista = 'Abonats'");
    auto frm = carrega();
    frm->resize(900, 420);
    frm->show();
    for (QTableView* grid : {frm->grdDefs, frm->grdLlistes}) EXPECT_TRUE(test::ColumnesLlegibles(*grid));
    EXPECT_EQ(frm->grdDefs->rowHeight(0), frm->grdDefs->verticalHeader()->defaultSectionSize()) << "one line a row";
}
