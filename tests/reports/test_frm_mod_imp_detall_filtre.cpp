// The filter editor on a real data file: the value-list grammar, the column
// list with each column's kind, every check of the save with its messages in
// order, drop-down queries prepared and never run, the duplicate and vanished
// rows, and a read-only user.
#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "report_items_fixture.h"
#include "reports/cadena_valors.h"
#include "reports/frm_mod_imp_detall_filtre.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

// Sets up report R1 with a body 2 before each test. A body is stored as a row of type 7 whose
// NomCamp holds the body's number as text and whose InstruccioSQL holds its source query, so
// opening the editor with NumCos 2 offers the columns of the query inserted here.
class FiltreTest : public ReportItemsTest {
protected:
    void SetUp() override {
        ReportItemsTest::SetUp();
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                     "Values ('R1', 0, 1, 7, '2', 'Select Serie, Data, Import, Impres, Import * 2 As Doble From Rebuts')");
    }

    // Sets the key fields before Form_Load, because the load uses them to choose the columns to
    // offer. The caller owns the editor and can open several in one test.
    std::unique_ptr<frmModImpDetallFiltre> obreFiltre(bool afegint, int numCos, const QString& nomCamp = QString(),
                                                      const QString& descripcio = QString()) {
        auto f = std::make_unique<frmModImpDetallFiltre>(t.context);
        f->Afegint = afegint;
        f->Clau = QStringLiteral("R1");
        f->NumCos = numCos;
        f->NomCamp = nomCamp;
        f->Descripcio = descripcio;
        f->Form_Load();
        return f;
    }

    // Reads without a Where, so it suits tests that leave a single filter row. Several columns
    // come back joined by "|".
    QString filtre(const QString& columnes) {
        return llegeix(QStringLiteral("SELECT %1 FROM ImpressionsFiltres").arg(columnes));
    }
};

}  // namespace

TEST(CadenaValors, EntriesOfOneValueWithItsLabelOrOfTwoCharactersOrMore) {
    // Entries are parted by "/". With a ";" the value before it must be one character and the
    // label not empty, so "S;Sí" passes while "10;Deu", "S;" and ";Sí" fail. Without a ";" the
    // entry needs two characters, so "Abonats" passes and "S" fails. A closing "/" or a double
    // "//" leaves an empty entry, which is refused.
    const struct {
        const char* text;
        bool correcte;
    } casos[] = {
        {"S;Sí/N;No", true},     {"1;Entrada/2;Sortida", true}, {"Abonats/Tiquets", true},
        {"A;Alta/Baixes", true}, {"  S;Sí/N;No  ", true},       {"S;S í", true},
        {"10;Deu/20;Vint", false}, {"S/N", false},              {"S;Sí/", false},
        {"S;", false},           {";Sí", false},                {"S;Sí;No", false},
        {"", false},             {"X", false},                  {"AB//CD", false},
    };
    for (const auto& c : casos) EXPECT_EQ(CadenaValorsCorrecta(QString::fromUtf8(c.text)), c.correcte) << c.text;
}

TEST_F(FiltreTest, ANewFilterOffersTheLevelsColumnsWithTheirKinds) {
    auto f = obreFiltre(true, 2);
    EXPECT_EQ(f->windowTitle(), "Filtre");
    EXPECT_EQ(f->Aceptar->toolTip(), "Grabar");
    EXPECT_EQ(f->Cancelar->toolTip(), "Salir");
    EXPECT_EQ(f->lblFields(0)->text(), "Tipus Camp:");
    EXPECT_EQ(f->lblFields(3)->text(), "Contingut:");
    // The position in this list is the number stored in TipusDada: Data is 1 and Desplegable is 3.
    EXPECT_EQ(test::Entrades(f->comboTipus), QStringList({"Sí/No", "Data", "Alfanumèric", "Desplegable"}));
    // The query names its columns bare and they come back with their table. The calculated column
    // is offered by its expression, not by its alias Doble.
    EXPECT_EQ(test::Entrades(f->comboCamps), QStringList({"[Rebuts].[Serie]", "[Rebuts].[Data]", "[Rebuts].[Import]",
                                                    "[Rebuts].[Impres]", "Import * 2"}));
    // The table columns' kinds; an expression's depends on what the engine says of it.
    EXPECT_EQ(test::Entrades(f->comboCampsTipus).mid(0, 4), QStringList({"0", "2", "1", "3"}));
    // One kind for each column offered, because the two lists are read by the same index.
    EXPECT_EQ(f->comboCampsTipus->count(), 5);
    EXPECT_TRUE(f->Frame1->isHidden());
    // Index 3 is [Rebuts].[Impres]. The kind list has to follow the choice, since its current text
    // is what the save stores in TipusCamp.
    f->comboCamps->setCurrentIndex(3);
    EXPECT_EQ(f->comboCampsTipus->currentText(), "3");
    f->comboTipus->setCurrentIndex(3);
    EXPECT_FALSE(f->Frame1->isHidden());
    f->txtTitol->setText("Imprès?");
    // The outer blanks are deliberate: the check accepts them and the row keeps them as typed. The
    // brackets in the query below make them visible.
    f->txtContingut->setPlainText("  S;Sí/N;No ");
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(filtre("Clau, NumCos, NomCamp, Titol, TipusDada, TipusCamp, '[' || InstruccioSQL || ']'"),
              "R1|2|[Rebuts].[Impres]|Imprès?|3|3|[  S;Sí/N;No ]");
    // Adding stays adding: the same column again is a duplicate.
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Clau duplicada"});
    EXPECT_EQ(compta("ImpressionsFiltres"), 1);

    // The page level offers the report's columns.
    EXPECT_EQ(test::Entrades(obreFiltre(true, 0)->comboCamps), QStringList({"[Socis].[CodiSoci]", "[Socis].[Nom]",
                                                                       "[Socis].[Cognom1]"}));
}

TEST_F(FiltreTest, EachCheckShowsItsMessageInOrderAndNothingIsWritten) {
    // A witness row: the case that hides a Delete behind a Select would remove it if the contents
    // were ever run.
    db().execute("Insert Into Socis (CodiSoci, Nom) Values ('1', 'Anna')");
    const struct {
        const char* cas;
        // Indexes into the two drop-downs; -1 leaves nothing chosen.
        int columna, tipus;
        const char* titol;
        const char* contingut;
        std::vector<QString> missatges;
        int icona;
    } casos[] = {
        {"no column", -1, 0, "T", "", {"Camp obligatori buit"}, msg::Critical},
        {"no type", 0, -1, "T", "", {"Camp obligatori buit"}, msg::Critical},
        {"blank title and no contents", 0, 3, "  ", "", {"Camp obligatori buit", "Ha de indicar una ordre SQL vàlida"},
         msg::Critical},
        {"contents for a date", 0, 1, "T", "S;Sí", {"Les instruccions SQL només són vàlides per a camps desplegables"},
         msg::Critical},
        {"query that does not prepare", 0, 3, "T", "select x from Enlloc", {"Instrucció SQL incorrecta"}, msg::Critical},
        {"query that would write", 0, 3, "T", "Select 1, 2; Delete From Socis", {"Instrucció SQL incorrecta"},
         msg::Critical},
        {"three columns", 0, 3, "T", "select CodiSoci, Nom, Cognom1 From Socis",
         {"La instrucció SQL ha de incorporar 2 camps"}, msg::NoIcon},
        {"bad value list", 0, 3, "T", "10;Deu/20;Vint", {"La cadena de valors no és correcta"}, msg::Critical},
    };
    // A new editor for each case, so that no choice or text carries over from the case before.
    for (const auto& c : casos) {
        auto f = obreFiltre(true, 2);
        f->comboCamps->setCurrentIndex(c.columna);
        f->comboTipus->setCurrentIndex(c.tipus);
        f->txtTitol->setText(QString::fromUtf8(c.titol));
        f->txtContingut->setPlainText(QString::fromUtf8(c.contingut));
        // Messages pile up across cases, so the list is emptied just before the save under test.
        t.dialogs.clear();
        f->Aceptar_Click();
        EXPECT_EQ(t.dialogs.messages(), c.missatges) << c.cas;
        // Looks at the last message alone. In the case with two messages it is the icon of the
        // second one that is compared.
        EXPECT_EQ(t.dialogs.calls().back().icon(), c.icona) << c.cas;
        EXPECT_EQ(compta("ImpressionsFiltres"), 0) << c.cas;
    }
    EXPECT_EQ(compta("Socis"), 1) << "a drop-down's query is prepared, never run";

    // A two-column query in lower case is a query, and is accepted.
    auto f = obreFiltre(true, 2);
    f->comboCamps->setCurrentIndex(0);
    f->comboTipus->setCurrentIndex(3);
    f->txtTitol->setText("Soci");
    // The lower-case "select" must still be told apart from a value list. The query may also read
    // another table than the body's own.
    f->txtContingut->setPlainText("select CodiSoci, Nom From Socis");
    t.dialogs.clear();
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(filtre("NomCamp, TipusDada, TipusCamp"), "[Rebuts].[Serie]|3|0");
}

TEST_F(FiltreTest, AStoredFilterKeepsItsColumnAndItsTypeDecidesTheContents) {
    // The row joins a date type with drop-down contents, a pair the editor refuses to save, so it
    // has to be written straight to the table.
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada, InstruccioSQL, TipusCamp) "
                 "Values ('R1', 2, '[Rebuts].[Data]', 'Des de', 1, 'S;Sí', '2')");
    auto f = obreFiltre(false, 2, "[Rebuts].[Data]", "Data");
    // When changing a filter the list holds just the stored column, and it is locked: the column
    // is part of what identifies the row.
    EXPECT_EQ(test::Entrades(f->comboCamps), QStringList({"[Rebuts].[Data]"}));
    EXPECT_EQ(f->comboCampsTipus->currentText(), "2");
    EXPECT_TRUE(ControlBloquejat(*f->comboCamps));
    EXPECT_EQ(f->comboTipus->currentText(), "Data");
    EXPECT_EQ(f->txtTitol->text(), "Des de");
    // Contents loaded, though the date type hides them: the save refuses them.
    EXPECT_TRUE(f->Frame1->isHidden());
    EXPECT_EQ(f->txtContingut->toPlainText(), "S;Sí");
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{"Les instruccions SQL només són vàlides per a camps desplegables"});
    // To a drop-down and back empties them.
    f->comboTipus->setCurrentIndex(3);
    // The detour through index 3 is needed, since choosing the index that is already current
    // raises no change in Qt and nothing would be emptied.
    f->comboTipus->setCurrentIndex(1);
    EXPECT_EQ(f->txtContingut->toPlainText(), "");
    f->txtTitol->setText("Des del dia");
    t.dialogs.clear();
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(filtre("NomCamp, Titol, TipusDada, InstruccioSQL"), "[Rebuts].[Data]|Des del dia|1|");

    // Removed by another station meanwhile.
    db().execute("Delete From ImpressionsFiltres");
    // The editor still holds the filter's values. Its save must report that the row is gone and
    // not insert it again, hence the count of 0 at the end.
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"El camp indicat no existeix"});
    EXPECT_EQ(compta("ImpressionsFiltres"), 0);
}

TEST_F(FiltreTest, AReadOnlyUserSeesTheFilterLocked) {
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada, TipusCamp) "
                 "Values ('R1', 0, '[Socis].[Nom]', 'Nom', 2, '0')");
    // Set before the editor is opened, since the buttons and locks are already checked right after
    // its load.
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = obreFiltre(false, 0, "[Socis].[Nom]", "Alfanumèric");
    EXPECT_FALSE(BotoVisible(*f, "Aceptar"));
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));
    EXPECT_TRUE(ControlBloquejat(*f->txtTitol));
    EXPECT_TRUE(ControlBloquejat(*f->comboTipus));
    // A locked control still takes text from code, and calling Aceptar_Click directly goes past
    // the hidden button. The unchanged title shows that the save itself refuses.
    f->txtTitol->setText("Canviat");
    f->Aceptar_Click();
    EXPECT_EQ(filtre("Titol"), "Nom");
}

TEST_F(FiltreTest, ASourceQueryThatNoLongerPreparesOffersNoColumns) {
    const struct {
        const char* cas;
        const char* sql;  // the body's query
    } casos[] = {{"does not prepare", "Select Res From Enlloc"}, {"blank", "   "}, {"Null", nullptr}};
    for (const auto& c : casos) {
        // Rewrites body 2's source query for each case. An empty Value binds Null, which is a
        // different case from the text of three blanks.
        db().execute("Update ImpressionsDefinicioCamps Set InstruccioSQL = ? Where NomCamp = '2'",
                     {c.sql ? Value(QString::fromUtf8(c.sql)) : Value()});
        t.dialogs.clear();
        auto f = obreFiltre(true, 2);
        EXPECT_EQ(f->comboCamps->count(), 0) << c.cas;
        EXPECT_TRUE(t.dialogs.calls().empty()) << c.cas;
        f->comboTipus->setCurrentIndex(0);
        f->txtTitol->setText("T");
        f->Aceptar_Click();
        // Type and title are filled in and a Sí/No filter needs no contents, so the one message
        // left is for the missing column.
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Camp obligatori buit"}) << c.cas;
    }
    // A body that is gone: the same.
    EXPECT_EQ(obreFiltre(true, 7)->comboCamps->count(), 0);
    EXPECT_EQ(compta("ImpressionsFiltres"), 0);
}
