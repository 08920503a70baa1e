// A body in the item editor: filled with items and a nested body through
// further editors one level deeper, its three tabs listing what it holds,
// and rows deleted from them (a body with everything in it).
#include <QApplication>

#include "forms/model_consulta.h"
#include "motor_fixture.h"
#include "report_items_fixture.h"
#include "reports/frm_mod_imp_detall_filtre.h"
#include "reports/frm_mod_imp_relacions.h"
#include "support/columnes_llegibles.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

// The two questions differ by a verb and are not interchangeable: the first is asked when deleting
// an item on the "Camps" tab, the second when deleting a filter.
const QString kBorrar = QStringLiteral("¿Segur que vol borrar aquest element?");
const QString kEsborrar = QStringLiteral("¿Segur que vol esborrar aquest element?");

// The cast is unchecked. A handler may use it only when the window about to open is the item
// editor; the relation and filter editors are cast to their own types where they are expected.
frmModImpDetall& editor(QWidget& w) { return static_cast<frmModImpDetall&>(w); }

// Each row of the grid becomes one string with the chosen columns joined by bars, in grid order,
// so one comparison covers both contents and sorting. An empty grid gives an empty list.
QStringList files(const ModelConsulta& model, std::initializer_list<int> columnes) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList valors;
        for (int c : columnes) valors << model.text(r, c);
        out << valors.join(QLatin1Char('|'));
    }
    return out;
}

// What matters to the handlers tested here is the current row. Column 3 is used because column 0
// can be hidden, as it is in the item grid.
void triaFila(QTableView* grid, int fila) { grid->setCurrentIndex(grid->model()->index(fila, 3)); }

}  // namespace

// The definition is built through the editors as a user would do it: a body is saved, then an item
// and a second body are added inside it, and the second body gets an item of its own. Deleting the
// second body must then remove what hangs from it and leave the rest.
TEST_F(ReportItemsTest, ABodyIsFilledWithItemsAndANestedBodyAndDeletedWithAllOfIt) {
    auto cos = obre(0, true);
    tria(*cos, tipus_item::Cos);
    cos->PosaTextCamp(22, "Select * From Rebuts");
    // Unsaved, the body cannot be filled.
    cos->Altas_Click();
    // An unsaved body has no stored number for items to be filed under, so the add button does
    // nothing, without even a message.
    EXPECT_TRUE(t.dialogs.calls().empty());
    cos->Aceptar_Click();
    ASSERT_FALSE(cos->Afegint);
    EXPECT_EQ(cos->TextCamp(24), "1");

    // Tab "Camps": an item of the body, at level 1.
    t.dialogs.answerModal([this](QWidget& w) {
        // The handler is queued before the click that opens the window and runs in place of the
        // user while that window is open. The click returns once the handler has finished.
        frmModImpDetall& item = editor(w);
        EXPECT_EQ(item.windowTitle(), "Modificar camps d'impressió (2)");
        EXPECT_EQ(item.NumCos, 1);
        EXPECT_EQ(item.comboTipus->count(), 9);
        // The position is 1 because Serie is the second column of Rebuts. Finding it at all shows
        // that the list comes from the body's query and not from the report's.
        EXPECT_EQ(item.comboCamps(1)->findText("Serie"), 1) << "the body's columns";
        tria(item, tipus_item::Camp);
        item.comboCamps(1)->setCurrentText("Import");
        // Ticking the sum box is what later makes "Import" appear among the columns offered to the
        // sum kinds.
        item.chkSuma->setChecked(true);
        item.Aceptar_Click();
        return 0;
    });
    cos->Altas_Click();
    // Then a body inside the body, itself given an item at level 2.
    t.dialogs.answerModal([this](QWidget& w) {
        frmModImpDetall& interior = editor(w);
        tria(interior, tipus_item::Cos);
        EXPECT_EQ(interior.TextCamp(24), "2") << "the next free number";
        interior.PosaTextCamp(22, "Select * From Tiquets");
        // The inner body has to be saved before it can be filled, just like the outer one, so this
        // comes before the click on Altas below.
        interior.Aceptar_Click();
        // The innermost window opens while this handler is still running, so its own handler is
        // queued from here, just before the click that needs it.
        t.dialogs.answerModal([](QWidget& w2) {
            frmModImpDetall& fons = editor(w2);
            EXPECT_EQ(fons.windowTitle(), "Modificar camps d'impressió (3)");
            EXPECT_EQ(fons.comboTipus->count(), 6);
            tria(fons, tipus_item::Texte);
            fons.PosaTextCamp(10, "Tiquet");
            fons.Aceptar_Click();
            return 0;
        });
        interior.Altas_Click();
        // The grid is read while the inner body is still open, which shows that it lists the new
        // item as soon as the deeper editor closes.
        EXPECT_EQ(files(interior.dcCamps(), {2, 3}), QStringList({"Texte|Tiquet"}));
        return 0;
    });
    cos->Altas_Click();
    // One relation ties the inner body 2 to body 1 and the other ties body 1 to the page. The
    // first must go when body 2 is deleted and the second must stay.
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2) "
                 "Values ('R1', 1, 2, 1, 'Serie', 'Serie'), ('R1', 0, 1, 1, 'CodiSoci', 'CodiSoci')");
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) "
                 "Values ('R1', 2, 'Import', 'Import?', 1), ('R1', 1, 'Serie', 'Sèrie?', 2)");
    // Each group reads body, line and kind. The page holds body 1 as a row of kind 7; body 1 holds
    // the field and the inner body, again of kind 7; body 2 holds the text.
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos || '/' || NumLinia || '/' || TipusCamp, ' ') FROM "
                      "(SELECT * FROM ImpressionsDefinicioCamps ORDER BY NumCos, NumLinia)"),
              "0/1/7 1/1/6 1/2/7 2/1/5");
    // The sum box's item is offered to the sum kinds of the whole report.
    EXPECT_EQ(obre(0, true)->comboCamps(2)->itemText(0), "Import");

    // The page body's tabs: its items, its relation with the page, its filters.
    cos->Form_Activate();
    // Ordered by Y1 and X1: the body has no X1, which comes first.
    EXPECT_EQ(files(cos->dcCamps(), {0, 1, 2, 3}), QStringList({"1|2|Cos|2", "1|1|Camp|Import"}));
    EXPECT_EQ(files(cos->dcRelacions(), {3, 4, 5}), QStringList({"1|CodiSoci|CodiSoci"}));
    EXPECT_EQ(files(cos->dcFiltres(), {2, 3, 5}), QStringList({"Serie|Sèrie?|Alfanumèric"}));
    EXPECT_EQ(cos->dcCamps().headerData(2, Qt::Horizontal).toString(), "Tipus");
    // The first column carries the number of the body the row is filed under. It is in the model,
    // as the check above shows, but the user does not see it.
    EXPECT_TRUE(cos->grdDetall->isColumnHidden(0));
    EXPECT_EQ(cos->dcFiltres().headerData(3, Qt::Horizontal).toString(), "Títol");
    for (QTableView* grid : {cos->grdDetall, cos->grdRelacions, cos->grdFiltres})
        EXPECT_TRUE(test::ColumnesLlegibles(*grid)) << "the X column among them";

    // Deleting the nested body on tab "Camps" leaves nothing of it behind.
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabCamps);
    // Row 0 is the inner body, because it sorts before the field.
    triaFila(cos->grdDetall, 0);
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::Yes);
    cos->Borrar_Click();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{kBorrar});
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_EQ(files(cos->dcCamps(), {1, 2}), QStringList({"1|Camp"}));
    // Gone are 1/2, the row of the body itself, and 2/1, the text inside it. The checks that
    // follow look for the same in the relations and the filters, where the rows of body 1 remain.
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos || '/' || NumLinia, ' ') FROM ImpressionsDefinicioCamps"), "0/1 1/1");
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos1 || '>' || NumCos2) FROM ImpressionsRelacions"), "0>1");
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos) FROM ImpressionsFiltres"), "1");
}

TEST_F(ReportItemsTest, RelationsAndFiltersAreDeletedOneByOneAndFiveFiltersAreTheMost) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '3', 'Select * From Rebuts')");
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2) "
                 "Values ('R1', 0, 3, 1, 'A', 'A'), ('R1', 0, 3, 2, 'B', 'B')");
    // Five filters fill the body up to its limit. The first has an apostrophe in its name, so the
    // later deletion fails if the name is put into the SQL without doubling it. Their data types,
    // 0 and 3, are shown in the grid as words.
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) Values "
                 "('R1', 3, 'D''Or', 'Quin?', 0), ('R1', 3, 'F2', 'Dos', 3), ('R1', 3, 'F3', 'Tres', 3), "
                 "('R1', 3, 'F4', 'Quatre', 3), ('R1', 3, 'F5', 'Cinc', 3)");
    auto cos = obre(0, false, 0, 1);
    EXPECT_EQ(cos->dcFiltres().text(0, 5), "Sí/No");
    EXPECT_EQ(cos->dcFiltres().text(1, 5), "Desplegable");

    // A relation's double-click opens its editor on that row.
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabRelacions);
    EXPECT_TRUE(cos->Altas->isEnabled());
    triaFila(cos->grdRelacions, 1);
    t.dialogs.answerModal([](QWidget& w) {
        auto& relacio = static_cast<frmModImpRelacions&>(w);
        EXPECT_FALSE(relacio.Afegint);
        EXPECT_EQ(relacio.Clau, "R1");
        EXPECT_EQ(relacio.NumCos1, 0);
        EXPECT_EQ(relacio.NumCos2, 3);
        EXPECT_EQ(relacio.NumLinia, 2);
        return 0;
    });
    cos->grdRelacions_DblClick();
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabFiltres);
    EXPECT_TRUE(cos->Altas->isEnabled());
    t.dialogs.clear();
    // The button stays enabled with five filters already there. The limit is enforced on the
    // click, with a message and without opening the filter editor.
    cos->Altas_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Només es poden assignar 5 filtres"});
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabCamps);
    EXPECT_TRUE(cos->Altas->isEnabled());

    // No keeps the row; Yes deletes only the one chosen.
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabRelacions);
    // The row is chosen once for both attempts. After No the grid must still stand on relation B,
    // since the Yes that follows deletes B and leaves A.
    triaFila(cos->grdRelacions, 1);
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::No);
    cos->Borrar_Click();
    EXPECT_EQ(compta("ImpressionsRelacions"), 2);
    t.dialogs.answerMessage(msg::Yes);
    cos->Borrar_Click();
    EXPECT_EQ(llegeix("SELECT group_concat(NomCamp1) FROM ImpressionsRelacions"), "A");
    EXPECT_EQ(files(cos->dcRelacions(), {4}), QStringList({"A"}));

    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabFiltres);
    triaFila(cos->grdFiltres, 0);
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::Yes);
    cos->Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kEsborrar});
    // The apostrophe is doubled here to write it inside an SQL literal; the name itself has just
    // one.
    EXPECT_EQ(llegeix("SELECT count(*) FROM ImpressionsFiltres WHERE NomCamp = 'D''Or'"), "0");
    EXPECT_EQ(cos->dcFiltres().rowCount(), 4);

    // A row another station deleted first: the grid is refreshed once.
    db().execute("Delete From ImpressionsFiltres Where NomCamp = 'F2'");
    // With the first filter gone, row 0 of the grid still shows F2, although the table no longer
    // has it.
    triaFila(cos->grdFiltres, 0);
    t.dialogs.answerMessage(msg::Yes);
    cos->Borrar_Click();
    // Nothing was left to delete, but the grid is read again and falls from 4 rows to 3. The
    // filter after F2 must not be deleted in its place.
    EXPECT_EQ(cos->dcFiltres().rowCount(), 3);
}

TEST_F(ReportItemsTest, ADoubleClickOpensTheSubItemOneLevelDeeperAndAnEmptyGridNothing) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '3', 'Select * From Rebuts'), ('R1', 0, 2, 7, '4', 'Select * From Rebuts')");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R1', 3, 5, 6, 'Import')");
    auto cos = obre(0, false, 0, 1);
    t.dialogs.answerModal([](QWidget& w) {
        frmModImpDetall& item = editor(w);
        EXPECT_FALSE(item.Afegint);
        EXPECT_EQ(item.NivellCos, 1);
        EXPECT_EQ(item.NumCos, 3);
        // The body number, the line and the level must all come from the row and from the window
        // that opened this one: the body holding the item is at level 0, so the item is at 1.
        EXPECT_EQ(item.NumLinia, 5);
        EXPECT_EQ(item.comboCamps(1)->currentText(), "Import");
        return 0;
    });
    triaFila(cos->grdDetall, 0);
    cos->grdDetall_DblClick();

    // Body 4 has no items, so there is no current row for the double-click or the delete button to
    // work on.
    auto buit = obre(0, false, 0, 2);
    EXPECT_EQ(buit->dcCamps().rowCount(), 0);
    buit->grdDetall_DblClick();
    buit->Borrar_Click();
    // The one call recorded is the window opened for body 3. The empty grid added neither a window
    // nor a question.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

TEST_F(ReportItemsTest, BodiesWithoutAUsableNumberOrParentListNothingAndStillOpen) {
    // A stored body numbered "0" does not list the page's items.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '0', 'Select * From Rebuts'), ('R1', 0, 2, 5, 'Títol', Null)");
    auto cos = obre(0, false, 0, 1);
    // Items of the page are filed under 0 as well, so taking this body's number at face value
    // would list the page's rows here, the body itself included.
    EXPECT_EQ(cos->dcCamps().rowCount(), 0);
    EXPECT_EQ(cos->dcFiltres().rowCount(), 0);
    // Adding is refused for the same reason: a new item would be filed under 0 and land on the
    // page.
    cos->Altas_Click();
    EXPECT_TRUE(t.dialogs.calls().empty());

    // An item of a body that is not there: no columns, no relations tab.
    auto orfe = obre(1, true, 9);
    // No row of the report is a body numbered 9, so there is no query to take columns from. The
    // window must open all the same, with an empty list.
    EXPECT_EQ(orfe->comboCamps(1)->count(), 0);
    EXPECT_FALSE(orfe->SSTab1->isTabEnabled(frmModImpDetall::kTabRelacions));
    EXPECT_TRUE(orfe->SQLOrigen().isEmpty());
    // Nor does a report whose query is Null offer columns or relations.
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = Null");
    auto pagina = obre(0, true);
    EXPECT_EQ(pagina->comboCamps(3)->count(), 0);
    EXPECT_FALSE(pagina->SSTab1->isTabEnabled(frmModImpDetall::kTabRelacions));
    // Neither the missing body nor the Null query is reported to the user when the window opens.
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(ReportItemsTest, ABodysFilterTabOpensTheFilterEditorOnTheBodysColumns) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '3', 'Select Serie, Data From Rebuts')");
    auto cos = obre(0, false, 0, 1);
    cos->SSTab1->setCurrentIndex(frmModImpDetall::kTabFiltres);
    t.dialogs.answerModal([](QWidget& w) {
        auto& filtre = static_cast<frmModImpDetallFiltre&>(w);
        EXPECT_TRUE(filtre.Afegint);
        EXPECT_EQ(filtre.NumCos, 3);
        // The filter editor names columns with their table, each part in brackets, while the item
        // editor lists the bare names.
        EXPECT_EQ(test::Entrades(filtre.comboCamps), QStringList({"[Rebuts].[Serie]", "[Rebuts].[Data]"}));
        // Both boxes are set to their second entry: the column Data of Rebuts, and the kind
        // "Data", a date.
        filtre.comboCamps->setCurrentIndex(1);
        filtre.comboTipus->setCurrentIndex(1);
        filtre.txtTitol->setText("Des de");
        filtre.Aceptar_Click();
        return 0;
    });
    cos->Altas_Click();
    // Back in the body, the new filter is listed; a double-click opens it.
    EXPECT_EQ(files(cos->dcFiltres(), {2, 3, 5}), QStringList({"[Rebuts].[Data]|Des de|Data"}));
    t.dialogs.answerModal([](QWidget& w) {
        auto& filtre = static_cast<frmModImpDetallFiltre&>(w);
        EXPECT_FALSE(filtre.Afegint);
        EXPECT_EQ(filtre.comboCampsTipus->currentText(), "2");
        EXPECT_EQ(filtre.comboTipus->currentText(), "Data");
        return 0;
    });
    cos->grdFiltres_DblClick();
    // messages() leaves out the windows that were opened, so it is empty although two editors were
    // answered.
    EXPECT_TRUE(t.dialogs.messages().empty());
}

namespace {

// The office's member sheet (a body of receipts with a nested body of the
// passages billed on each), renumbered in the item editor and printed to PDF.
class RenumeraCosTest : public test::MotorTest {
protected:
    // The base class prepares the database first, since the rows below need its tables. The data
    // give two members, and so two printed pages.
    void SetUp() override {
        MotorTest::SetUp();
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
        test::CarregaDefinicio(db(), QStringLiteral("Socis.sql"));
        db().execute("Insert Into Socis (CodiSoci, Nom, Cognom1) Values ('00001', 'Anna', 'Puig'), "
                     "('00002', 'Pere', 'Puig')");
        db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import) Values "
                     "('00001', 'R', '101', #2026-12-01#, 30), ('00001', 'R', '102', #2026-12-01#, 12.5), "
                     "('00002', 'R', '103', #2026-12-01#, 40)");
        // The passages are tied to receipts by Serie and NumFactura. Receipt 102 gets none, so the
        // printout also covers a receipt whose nested body is empty.
        db().execute("Insert Into RegistreEntrades (CodiSoci, DataRegistre, Exces, Serie, NumFactura) Values "
                     "('00001', #2026-11-03#, 1.5, 'R', '101'), ('00002', #2026-11-05#, 3, 'R', '103')");
    }

    // The list of printed files is emptied first, so the first entry belongs to this run. If
    // nothing was printed, value(0) gives an empty name instead of failing on the index.
    QStringList imprimeix() {
        pdfs.clear();
        EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("FITXA"), QString(), QString()));
        return test::PaginesPdf(pdfs.value(0));
    }

    // The body at (numCos, numLinia) given another number in its editor.
    std::vector<QString> renumera(int nivell, int numCos, int numLinia, const QString& numero) {
        // The fields that say which row to edit are set before Form_Load reads it, and
        // Form_Activate then fills the grids. The window is never shown.
        frmModImpDetall cos(t.context);
        cos.NivellCos = nivell;
        cos.Afegint = false;
        cos.Clau = QStringLiteral("FITXA");
        cos.NumCos = numCos;
        cos.NumLinia = numLinia;
        cos.Form_Load();
        cos.Form_Activate();
        // The record is cleared after loading, so the messages returned are those of the save.
        t.dialogs.clear();
        cos.PosaTextCamp(24, numero);
        cos.Aceptar_Click();
        // The names in the item grid are kept before the window goes away, so a test can see
        // whether the grid followed the body to its new number.
        ultimsElements = files(cos.dcCamps(), {3});
        return t.dialogs.messages();
    }

    // How many of the definition's rows in a table meet the condition.
    QString fitxa(const char* taula, const char* condicio) {
        // The brackets around the condition are needed: a condition with an Or in it would
        // otherwise also match rows of other reports, because And binds tighter.
        return db().scalar(QStringLiteral("Select Count(*) From %1 Where Clau = 'FITXA' And (%2)")
                               .arg(QString::fromLatin1(taula), QString::fromLatin1(condicio)))
            .toString();
    }

    QStringList ultimsElements;
};

}  // namespace

// The report is printed before and after two renumberings, and the text of the pages must be
// identical. In between, the tables are counted to see that the items, relations and filters moved
// with each body.
TEST_F(RenumeraCosTest, ARenumberedBodyTakesItsItemsRelationsFiltersAndNestedBodyAndPrintsTheSame) {
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) "
                 "Values ('FITXA', 1, 'Import', 'Import mínim?', 1)");
    // Printed before, without the body's filter, which would be asked.
    db().execute("Update ImpressionsFiltres Set Clau = 'APART' Where Clau = 'FITXA'");
    const QStringList abans = imprimeix();
    // This is an ASSERT because the lines below index the pages.
    ASSERT_EQ(abans.size(), 2);
    ASSERT_TRUE(abans[0].contains("Rebut R/101")) << abans[0].toStdString();
    ASSERT_TRUE(abans[0].contains("Pas 03/11/2026"));
    // The filter goes back under the report before the renumbering, so that it is there to be
    // moved.
    db().execute("Update ImpressionsFiltres Set Clau = 'FITXA' Where Clau = 'APART'");

    // Body 1, on the page, becomes 5: its grid lists its items again.
    EXPECT_TRUE(renumera(0, 0, 2, "5").empty());
    EXPECT_EQ(ultimsElements, QStringList({"", "Import", "2"})) << "the receipt's text, its amount, the nested body";
    // This looks for anything left of number 1: rows still filed under it, or a body row that
    // still bears it as its own number. And is worked out before Or, so the kind applies to the
    // second part alone.
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 1 Or NomCamp = '1' And TipusCamp = 7"), "0");
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 5"), "3");
    EXPECT_EQ(fitxa("ImpressionsRelacions", "NumCos1 = 0 And NumCos2 = 5"), "1");
    // These relations join body 1 to its nested body 2. Just the outer end changes now, to 5; the
    // inner end becomes 9 in the next step.
    EXPECT_EQ(fitxa("ImpressionsRelacions", "NumCos1 = 5 And NumCos2 = 2"), "2");
    EXPECT_EQ(fitxa("ImpressionsFiltres", "NumCos = 5"), "1");
    // Then its nested body, from an editor one level deeper, becomes 9.
    EXPECT_TRUE(renumera(1, 5, 3, " 9").empty());
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 9"), "2");
    EXPECT_EQ(fitxa("ImpressionsRelacions", "NumCos1 = 5 And NumCos2 = 9"), "2");
    // The number was typed as " 9", with a blank in front. It must be stored without it, since
    // this text is what ties the body to the items filed under 9.
    EXPECT_EQ(db().scalar("Select NomCamp From ImpressionsDefinicioCamps Where Clau = 'FITXA' And NumCos = 5 "
                          "And NumLinia = 3").toString(),
              "9");

    db().execute("Update ImpressionsFiltres Set Clau = 'APART' Where Clau = 'FITXA'");
    EXPECT_EQ(imprimeix(), abans);
    db().execute("Update ImpressionsFiltres Set Clau = 'FITXA' Where Clau = 'APART'");

    // A number another body has, or that rows with no body are filed under,
    // is refused and nothing moves.
    EXPECT_EQ(renumera(0, 0, 2, "9"),
              std::vector<QString>{"Aquest número de cos ja el fa servir un altre cos de l'informe"});
    // No body is numbered 20, but this row is filed there. A body renumbered to 20 would take it
    // in as one of its own items.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('FITXA', 20, 1, 5, 'Oblidat')");
    EXPECT_EQ(renumera(0, 0, 2, "20"),
              std::vector<QString>{"Ja hi ha elements de l'informe amb aquest número de cos"});
    // Both refusals came before anything was written: body 5 still has its three items, and the
    // stray row is still alone under 20.
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 5"), "3");
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 20"), "1");

    // A new body given the old number 1 holds nothing of what moved.
    frmModImpDetall nou(t.context);
    nou.Afegint = true;
    nou.Clau = QStringLiteral("FITXA");
    nou.Form_Load();
    nou.Form_Activate();
    // The highest number in use is the 20 of the stray row, so 21 is offered. Counting the bodies
    // alone would have given 10.
    EXPECT_EQ(nou.TextCamp(24), "21") << "the number after everything filed";
    nou.comboTipus->setCurrentText(NomTipusItem(tipus_item::Cos));
    nou.PosaTextCamp(22, "Select Nom From Socis");
    // The offered number is replaced by 1, which has been free since the first step. Rows left
    // behind there would appear in the new body's grids.
    nou.PosaTextCamp(24, "1");
    t.dialogs.clear();
    nou.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(nou.dcCamps().rowCount(), 0);
    EXPECT_EQ(nou.dcRelacions().rowCount(), 0);
    EXPECT_EQ(nou.dcFiltres().rowCount(), 0);
}

// A body's save the data file refuses (another station writing past the
// wait) is shown as every error is, and nothing moves.
TEST_F(RenumeraCosTest, ABodySaveTheDataFileRefusesIsShownAsAnErrorAndMovesNothing) {
    Connection altra;
    // The second connection to the same data file starts a transaction and leaves it open, which
    // blocks writing from the editor.
    altra.open(t.context.CadenaConnexio);
    altra.begin(true);
    // With no waiting time the save fails at once instead of holding up the test until the wait
    // runs out.
    t.context.Connexio.setBusyWait(0);
    EXPECT_EQ(renumera(0, 0, 2, "5"), std::vector<QString>{"5 La base de dades està bloquejada per una altra estació"});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    // The other transaction is ended before the counts, which must show body 1 with its three
    // items and nothing under 5.
    altra.rollback();
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 5"), "0");
    EXPECT_EQ(fitxa("ImpressionsDefinicioCamps", "NumCos = 1"), "3");
}

TEST_F(RenumeraCosTest, ATypedNumberNotSavedFillsTheBodyAsStored) {
    frmModImpDetall cos(t.context);
    cos.Clau = QStringLiteral("FITXA");
    cos.NumLinia = 2;
    cos.Form_Load();
    cos.Form_Activate();
    // The number is typed but Aceptar_Click is not called, so the data file still has 1.
    cos.PosaTextCamp(24, "6");
    cos.SSTab1->setCurrentIndex(frmModImpDetall::kTabCamps);
    t.dialogs.answerModal([](QWidget& w) {
        // Had the typed 6 been passed on, the new item would be filed under a number that belongs
        // to no body and would be missing from this one.
        EXPECT_EQ(static_cast<frmModImpDetall&>(w).NumCos, 1) << "the stored number";
        return 0;
    });
    cos.Altas_Click();
    // Coming back from the item's window reloads the body, so the unsaved 6 is replaced by the
    // stored number.
    EXPECT_EQ(cos.TextCamp(24), "1") << "the window reads the body again";
}
