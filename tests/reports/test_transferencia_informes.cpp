// Whole definitions copied to and from other data files, and the window that
// does it: export files made from the built Model.mdb, second data files made
// from Buida.mdb (plain and keyed), and every table read back row by row with
// the engines' own shells.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "data/lock_file.h"
#include "forms/model_consulta.h"
#include "reports/frm_importar_informes.h"
#include "reports/informes_fixture.h"
#include "reports/transferencia_informes.h"

namespace orvalda::test {
namespace {

// A column of a table rebuilt in the other file: its name, declared type and
// the SQL that fills it from the table's former rows.
struct ColumnaFont {
    // The valor text is pasted into a SELECT as it stands, so it can be a column ([X1]), an
    // expression (CAST(X1 AS TEXT)) or a literal. A text literal must bring its own quotes: 'x'
    // with them, 99999 or NULL without.
    QString nom, tipus, valor;
};

// The table's columns in the file's order, each filled with itself.
std::vector<ColumnaFont> ColumnesFont(const QString& fitxer, const QString& taula) {
    std::vector<ColumnaFont> columnes;
    // The shell answers one line per column, such as Clau|Text (50). The first bar splits name
    // from type, and whatever follows it stays whole as the type.
    const auto linies = sortidaShell(QStringLiteral("sqlite3"), fitxer, QString(),
                                     QStringLiteral("SELECT name || '|' || type FROM pragma_table_info('%1')").arg(taula));
    // A shell that fails gives an empty list here, not a test failure, so callers that need
    // columns have to check for an empty result themselves.
    for (const QString& linia : linies.value_or(QStringList())) {
        const QString nom = linia.section(QLatin1Char('|'), 0, 0);
        columnes.push_back({nom, linia.section(QLatin1Char('|'), 1), QLatin1Char('[') + nom + QLatin1Char(']')});
    }
    return columnes;
}

// Rebuilds a table of the other file with sqlite3, as another program would
// have made it: these columns, in this order, with these values.
void RefaTaula(const QString& fitxer, const QString& taula, const std::vector<ColumnaFont>& columnes) {
    // The three lists are filled in step, so place i of the definitions, of the INSERT names and
    // of the SELECT values belongs to one column. X1 turned to text gives "[X1] Text (20)", "[X1]"
    // and "CAST(X1 AS TEXT)".
    QStringList definicions, noms, valors;
    for (const ColumnaFont& c : columnes) {
        definicions << QStringLiteral("[%1] %2").arg(c.nom, c.tipus);
        noms << QLatin1Char('[') + c.nom + QLatin1Char(']');
        valors << c.valor;
    }
    // The old table has to give up its name before the new one can take it, and it is dropped only
    // once its rows are copied. The new table carries names and declared types alone: keys,
    // indexes and Not Null rules of the former one do not come along, which is what lets a case
    // put NULL in NumCos.
    const QString script = QStringLiteral("ALTER TABLE [%1] RENAME TO Vella;\n"
                                          "CREATE TABLE [%1] (%2);\n"
                                          "INSERT INTO [%1] (%3) SELECT %4 FROM Vella;\n"
                                          "DROP TABLE Vella")
                               .arg(taula, definicions.join(QStringLiteral(", ")), noms.join(QStringLiteral(", ")),
                                    valors.join(QStringLiteral(", ")));
    // ASSERT leaves only this helper, not the test that called it; after a failed script the
    // caller goes on with the file in whatever state it was left.
    ASSERT_TRUE(sortidaShell(QStringLiteral("sqlite3"), fitxer, QString(), script).has_value()) << script.toStdString();
}

// Gives a reference into the vector, good only until a column is added or removed. A name that is
// not there fails the test and yields the first column, so the change lands on that one; the
// vector must not be empty.
ColumnaFont& Columna(std::vector<ColumnaFont>& columnes, const char* nom) {
    for (ColumnaFont& c : columnes)
        if (c.nom == QLatin1String(nom)) return c;
    ADD_FAILURE() << "no column " << nom;
    return columnes.front();
}

// Removes the column from the rebuilt table, and with it its data when the former table is
// dropped. A name that matches nothing changes nothing and raises no failure.
void Treu(std::vector<ColumnaFont>& columnes, const char* nom) {
    std::erase_if(columnes, [nom](const ColumnaFont& c) { return c.nom == QLatin1String(nom); });
}

// Adds a second connection to the report fixture: db() and fitxer stand for the working file,
// altra for the file that reports are copied to or taken from. Most checks compare the rows of the
// two files through FilesInforme, not through the connections that did the copying.
class TransferenciaTest : public InformesTest {
protected:
    // The other file, open on a connection of the test's own.
    Connection& obreAltra(const QString& cami, const QString& contrasenya = QString()) {
        // The same member serves every file a test opens, so a test that goes through several
        // closes it before asking for the next.
        altra.open(FormaCadenaConnexio(cami, contrasenya));
        return altra;
    }
    // As a member of the derived fixture it is destroyed before the members of the base one.
    Connection altra;
};

// Takes two reports from the working file to a plain export file, from there to a keyed data file,
// and compares the rows of all three. Comparing each copy with the original, not with the step
// before, keeps a loss in the first step from passing as the expected result of the second.
TEST_F(TransferenciaTest, ARoundTripThroughAnExportFileGivesTheDefinitionsBackIdentical) {
    EscriuInforme(db(), "R1");
    EscriuInforme(db(), "D'Or ", 5);  // an apostrophe and a blank kept as part of the key
    const QString exportat = t.temp.file("Exportat.mdb");
    ASSERT_TRUE(QFile::copy(builtExportModelPath(), exportat));
    // QFile::copy also copies the permissions, so a read-only built model would give an export
    // file that cannot be written.
    QFile::setPermissions(exportat, QFile::ReadOwner | QFile::WriteOwner);
    obreAltra(exportat);
    for (const QString clau : {"R1", "D'Or "}) EXPECT_TRUE(ExportaInforme(t.context, clau, altra, true));
    altra.close();

    // Into a keyed second data file, then back out of it into a plain one.
    const QString contrasenya = QStringLiteral("cl'au");
    // The password holds an apostrophe on purpose: a place that pastes it between single quotes
    // without doubling it would fail to open the file.
    const QString xifrat = CopiaBuida(t, "Xifrat.mdb", contrasenya);
    {
        // The second working file gets a context and dialogs of its own. The block ends both
        // connections before the shells read the files, and the empty dialog list shows that
        // nothing is asked when the key is not there yet.
        TestContext segon;
        segon.context.CadenaConnexio = FormaCadenaConnexio(xifrat, contrasenya);
        segon.context.Connexio.open(segon.context.CadenaConnexio);
        Connection font;
        font.open(FormaCadenaConnexio(exportat, QString()));
        for (const QString clau : {"R1", "D'Or "}) EXPECT_TRUE(ImportaInforme(segon.context, clau, font, true));
        EXPECT_TRUE(segon.dialogs.calls().empty());
    }
    for (const QString clau : {"R1", "D'Or "}) {
        const QStringList original = FilesInforme(fitxer, clau);
        // EscriuInforme writes three items more than the number it is given. R1 takes the default
        // and has 6, giving 1 + 6 + 1 + 2 = 10 rows; "D'Or " asks for 5 and has 8, giving 12. The
        // count guards against two empty lists comparing as equal.
        ASSERT_EQ(original.size(), 1 + 6 + (clau == "R1" ? 0 : 2) + 1 + 2) << original.join('\n').toStdString();
        EXPECT_EQ(FilesInforme(exportat, clau), original);
        EXPECT_EQ(FilesInforme(xifrat, clau, contrasenya), original);
    }
    EXPECT_EQ(consultaSqlite3(exportat, "SELECT count(*) FROM ImpressionsDefinicioGeneral"), "2");
}

// The two files hold different versions of R1: 2 against 6 items asked for, another description,
// and no filters outside. Any mixture of old and new rows would therefore show in the comparison.
TEST_F(TransferenciaTest, AnExistingReportIsReplacedWholeOnlyAfterYes) {
    EscriuInforme(db(), "R1", 2);
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EscriuInforme(altra, "R1", 6);
    altra.execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'La de fora'");
    altra.execute("Delete From ImpressionsFiltres");
    const QStringList abans = FilesInforme(fitxer, "R1");

    // No: nothing read, nothing changed.
    t.dialogs.answerMessage(msg::No);
    EXPECT_FALSE(ImportaInforme(t.context, "R1", altra, true));
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "El informe 'R1' ja existeix. Vol sobreescriure?");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question);
    EXPECT_EQ(FilesInforme(fitxer, "R1"), abans);

    // Yes: exactly the other file's rows, its missing filters included.
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    EXPECT_EQ(FilesInforme(fitxer, "R1"), FilesInforme(altraCami, "R1"));
    EXPECT_EQ(compta("ImpressionsFiltres", "R1"), 0);
    // The 6 + 3 = 9 items of the other file replace the 2 + 3 = 5 that were here. Rows added
    // without deleting the old ones would give 14.
    EXPECT_EQ(compta("ImpressionsDefinicioCamps", "R1"), 6 + 3);
}

// A column's size counts characters, as the data file does: a description of
// 40 emoji (80 UTF-16 units) fits a 50-character column and imports whole.
TEST_F(TransferenciaTest, ATextOfCharactersOutsideTheBasicPlaneFitsByItsCharacters) {
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    const QString emoji = QString::fromUtf8("\U0001F697").repeated(40);
    EscriuInforme(altra, "R1", 1, emoji);
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    // The comparison covers all 80 UTF-16 units. Had the limit of 50 been applied to units, only
    // 25 emoji would have come through.
    EXPECT_EQ(db().scalar("Select Descripcio From ImpressionsDefinicioGeneral Where Clau = 'R1'").toString(), emoji);
}

// Whether a report exists is decided by its general row alone, so these leftovers raise no
// question. The copy must still clear the key from the item and filter tables first, or the
// imported report would carry one item and one filter that its source does not have.
TEST_F(TransferenciaTest, ItemsLeftUnderAKeyWithoutItsGeneralRowDoNotMergeIntoTheCopy) {
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EscriuInforme(altra, "R1", 1);
    // Left over from elsewhere: items and a filter of R1 with no general row.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R1', 0, 40, 5, 'Sobrant')");
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp) Values ('R1', 3, 'Sobrant')");
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    EXPECT_TRUE(t.dialogs.calls().empty()) << "no general row: nothing to ask";
    EXPECT_EQ(FilesInforme(fitxer, "R1"), FilesInforme(altraCami, "R1"));
}

// The two directions treat a Null yes/no differently. Export turns it into 0 in the items but
// leaves the general row alone; import copies what it finds.
TEST_F(TransferenciaTest, ExportWritesZeroForANullYesNoOfAnItemAndImportKeepsTheNull) {
    EscriuInforme(db(), "R1", 1);
    db().execute("Update ImpressionsDefinicioCamps Set Italica = Null, Sumar = Null Where NumLinia = 1 And NumCos = 0");
    db().execute("Update ImpressionsDefinicioGeneral Set Etiqueta = Null");
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EXPECT_TRUE(ExportaInforme(t.context, "R1", altra, false));
    // quote() writes a Null as the word NULL. Without it, joining with || would make the whole
    // answer Null as soon as one of the two columns was, and the other could not be read.
    const QString item = "SELECT quote(Italica) || ',' || quote(Sumar) FROM ImpressionsDefinicioCamps "
                         "WHERE Clau = 'R1' AND NumCos = 0 AND NumLinia = 1";
    EXPECT_EQ(consultaSqlite3(altraCami, item), "0,0");
    // Only items: the general row's Null stays.
    EXPECT_EQ(consultaSqlite3(altraCami, "SELECT quote(Etiqueta) FROM ImpressionsDefinicioGeneral"), "NULL");

    // Importing copies the Null as it stands.
    altra.execute("Update ImpressionsDefinicioCamps Set Italica = Null Where NumCos = 0 And NumLinia = 1");
    // R1 is still in the working file, so this import asks before replacing it.
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    // Italica was set back to Null in the other file and arrives as Null. Sumar was Null here,
    // became 0 on export and comes back as 0, so the round trip does not restore it.
    EXPECT_EQ(consultaSqlite3(fitxer, item), "NULL,0");
}

// The target has every column but the last one of the filters, so only that table can refuse the
// report. It already holds a general row and an item of R1, which must both survive the failed
// replacement.
TEST_F(TransferenciaTest, AFailingCopyLeavesTheTargetAsItWas) {
    EscriuInforme(db(), "R1", 2);
    // The target's filters lack the last column: the report's filters cannot go.
    const QString altraCami = t.makeDatabase(
        {"Create Table ImpressionsDefinicioGeneral (Clau Text(50), Descripcio Text(50), Impresora Text(255), "
         "InstruccioSQL Memo, Proporcional Logical, NumCaracters Long, Etiqueta Logical, X1 Double, Y1 Double, "
         "DeltaX Double, DeltaY Double, NumX Long, NumY Long, ColorFons Long, Nivell SmallInt, Categoria Text(20))",
         "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('R1', 'Abans')",
         "Create Table ImpressionsDefinicioCamps (Clau Text(50), NumCos SmallInt, NumLinia SmallInt, "
         "TipusCamp SmallInt, NomCamp Text(255), X1 Double, Y1 Double, X2 Double, Y2 Double, Gruix SmallInt, "
         "Color Long, LongitudMaxima SmallInt, MultiLinia Logical, Interliniat Double, NomFont Text(50), "
         "Italica Logical, Negreta Logical, MidaFont Double, Alineacio SmallInt, InstruccioSQL Memo, "
         "FormatNumeric Text(50), Sumar Logical, Absolut Logical, ImprimirEnPlanes SmallInt)",
         "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('R1', 0, 1, 'Abans')",
         "Create Table ImpressionsRelacions (Clau Text(50), NumCos1 SmallInt, NumCos2 SmallInt, NumLinia SmallInt, "
         "NomCamp1 Text(255), NomCamp2 Text(255), Separador Text(50))",
         "Create Table ImpressionsFiltres (Clau Text(50), NumCos SmallInt, NomCamp Text(255), Titol Text(100), "
         "TipusDada SmallInt, InstruccioSQL Memo)"},
        QString(), "Estret.mdb");
    obreAltra(altraCami);
    const QStringList abans = FilesInforme(altraCami, "R1");
    t.dialogs.answerMessage(msg::Yes);
    // Caught by hand and not with EXPECT_THROW because the text matters: it has to name both the
    // table and the column that stopped the copy.
    try {
        ExportaInforme(t.context, "R1", altra, true);
        ADD_FAILURE() << "the copy went through";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("ImpressionsFiltres")) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains("TipusCamp")) << error.description().toStdString();
    }
    // A transaction left open would keep the target's old rows only until somebody committed on
    // this connection, so the rollback is checked apart from the rows.
    EXPECT_FALSE(altra.inTransaction());
    EXPECT_EQ(FilesInforme(altraCami, "R1"), abans);
}

// Another file whose report tables were made by another program: columns in
// another order are matched by name and import whole; a column missing on
// either side, or a value its column here cannot hold, is refused naming both,
// and the report here keeps every row it had.
TEST_F(TransferenciaTest, ImportMatchesColumnsByNameAndRefusesWhatDoesNotFit) {
    EscriuInforme(db(), "R1", 2);
    const QString bona = CopiaBuida(t, "Bona.mdb");
    {
        Connection c;
        c.open(FormaCadenaConnexio(bona, QString()));
        EscriuInforme(c, "R1", 4, "La de fora");
    }
    const QStringList importat = FilesInforme(bona, "R1");
    const QStringList abans = FilesInforme(fitxer, "R1");
    // If both versions had the same rows, the checks below could not tell an import from a
    // refusal.
    ASSERT_NE(importat, abans);

    using Canvi = std::function<void(std::vector<ColumnaFont>&)>;
    // A change works on the list of columns before the table is rebuilt: reordering the list
    // reorders the table, while each column keeps its own values.
    const Canvi inverteix = [](std::vector<ColumnaFont>& c) { std::reverse(c.begin(), c.end()); };
    const QString general = "ImpressionsDefinicioGeneral", items = "ImpressionsDefinicioCamps",
                  relacions = "ImpressionsRelacions", filtres = "ImpressionsFiltres";
    // Each case alters one table of a good file. Where several columns are missing, the first in
    // order is the one named: resize(5) keeps Clau, NumCos, NumLinia, TipusCamp and NomCamp, so
    // the message speaks of X1.
    const struct {
        const char* cas;
        QString taula;
        Canvi canvi;
        // The whole message is compared. A long value is cut in it: the font name of 60 characters
        // shows its first 40 and dots, followed by the column's limit of 50.
        QString error;  // empty: imported as the well-made file gives it
    } casos[] = {
        {"general row in another order", general, inverteix, {}},
        {"items in another order", items,
         [](std::vector<ColumnaFont>& c) { std::rotate(c.begin(), c.begin() + 3, c.end()); }, {}},
        {"relations in another order", relacions, inverteix, {}},
        {"filters in another order", filtres, inverteix, {}},
        {"numbers written as text", items,
         [](std::vector<ColumnaFont>& c) {
             // The stored values become text but still read as numbers, so they convert back
             // without loss and the result must equal that of the unaltered file.
             Columna(c, "X1") = {"X1", "Text (20)", "CAST(X1 AS TEXT)"};
             Columna(c, "NumLinia") = {"NumLinia", "Text (5)", "CAST(NumLinia AS TEXT)"};
         },
         {}},
        {"items without their number", items, [](std::vector<ColumnaFont>& c) { Treu(c, "NumLinia"); },
         "La taula ImpressionsDefinicioCamps de l'origen no té la columna NumLinia"},
        {"items with fewer columns", items, [](std::vector<ColumnaFont>& c) { c.resize(5); },
         "La taula ImpressionsDefinicioCamps de l'origen no té la columna X1"},
        {"filters of an older layout", filtres, [](std::vector<ColumnaFont>& c) { Treu(c, "TipusCamp"); },
         "La taula ImpressionsFiltres de l'origen no té la columna TipusCamp"},
        {"items with a column more", items,
         [](std::vector<ColumnaFont>& c) { c.insert(c.begin() + 2, {"Nota", "Text (20)", "'x'"}); },
         "La taula ImpressionsDefinicioCamps de destí no té la columna Nota de l'origen"},
        {"thickness beyond a small integer", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "Gruix") = {"Gruix", "Long", "99999"}; },
         "La columna Gruix de la taula ImpressionsDefinicioCamps no admet el valor '99999'"},
        {"thickness with decimals", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "Gruix") = {"Gruix", "Double", "1.5"}; },
         "La columna Gruix de la taula ImpressionsDefinicioCamps no admet el valor '1.5'"},
        {"coordinate that is no number", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "X1") = {"X1", "Text (10)", "'abc'"}; },
         "La columna X1 de la taula ImpressionsDefinicioCamps no admet el valor 'abc'"},
        {"yes/no holding a word", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "Sumar") = {"Sumar", "Text (5)", "'sí'"}; },
         "La columna Sumar de la taula ImpressionsDefinicioCamps no admet el valor 'sí'"},
        {"font name too long", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "NomFont") = {"NomFont", "Text (80)", "'" + QString(60, 'F') + "'"}; },
         "La columna NomFont de la taula ImpressionsDefinicioCamps no admet el valor '" + QString(40, 'F') +
             "...' (50 caràcters com a màxim)"},
        {"item without a body number", items,
         [](std::vector<ColumnaFont>& c) { Columna(c, "NumCos").valor = "NULL"; },
         "La columna NumCos de la taula ImpressionsDefinicioCamps no pot quedar buida"},
        {"level beyond a small integer", general,
         [](std::vector<ColumnaFont>& c) { Columna(c, "Nivell").valor = "70000"; },
         "La columna Nivell de la taula ImpressionsDefinicioGeneral no admet el valor '70000'"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        // The counter gives each case a file of its own (Font1.mdb, Font2.mdb and so on), always
        // copied from the unaltered one, so changes do not pile up from case to case.
        const QString font = t.temp.file(QStringLiteral("Font%1.mdb").arg(++n));
        ASSERT_TRUE(QFile::copy(bona, font));
        QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
        std::vector<ColumnaFont> columnes = ColumnesFont(font, c.taula);
        ASSERT_FALSE(columnes.empty());
        c.canvi(columnes);
        RefaTaula(font, c.taula, columnes);
        obreAltra(font);
        t.dialogs.answerMessage(msg::Yes);
        // One body serves both outcomes. A bad file that gets imported fails on c.error.isEmpty(),
        // and a good file that is refused fails because its error text is compared with an empty
        // one.
        try {
            EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
            EXPECT_TRUE(c.error.isEmpty()) << "imported";
            EXPECT_EQ(FilesInforme(fitxer, "R1"), importat);
        } catch (const Error& error) {
            EXPECT_EQ(error.description(), c.error);
            EXPECT_EQ(FilesInforme(fitxer, "R1"), abans);
        }
        EXPECT_FALSE(db().inTransaction());
        altra.close();
        // The next case starts from the report as it was.
        if (FilesInforme(fitxer, "R1") != abans) {
            // Only an imported case gets here, since a refused one leaves the rows equal to abans.
            // Deleting without a Where is enough because R1 is the only report this test writes,
            // and the assertion confirms that the starting rows are back before the next case.
            db().execute("Delete From ImpressionsDefinicioGeneral");
            for (const char* taula : {"ImpressionsDefinicioCamps", "ImpressionsRelacions", "ImpressionsFiltres"})
                db().execute(QStringLiteral("Delete From %1").arg(QString::fromLatin1(taula)));
            EscriuInforme(db(), "R1", 2);
            ASSERT_EQ(FilesInforme(fitxer, "R1"), abans);
        }
    }
}

// The window, as the catalogue opens it.
class ImportarTest : public TransferenciaTest {
protected:
    // The mode is set before Form_Load, called here by hand, so the title and the layout of an
    // import or export are in place when the window is returned. The window is not shown; tests
    // that need real sizes show it themselves.
    std::unique_ptr<frmImportarInformes> obre(bool importacio) {
        auto f = std::make_unique<frmImportarInformes>(t.context);
        f->EsImportacio = importacio;
        f->Form_Load();
        return f;
    }
    // Chooses the file in the dialog the button opens.
    void tria(frmImportarInformes& f, const QString& cami) {
        // The answer has to be waiting before the click, as the button opens the dialog at once.
        // An empty path stands for a cancelled dialog.
        t.dialogs.answerFile(cami);
        f.cmdSeleccio_Click();
    }
    // A new export file is made from the Model.mdb in the program folder. A test that names a new
    // file without calling this first gets the message that the model database does not exist.
    void posaModel() {
        ASSERT_TRUE(QFile::copy(builtExportModelPath(), QDir(t.context.programFolder).filePath("Model.mdb")));
    }
    QStringList informesLlistats(const frmImportarInformes& f) {
        QStringList claus;
        // An import window has no data until a file is chosen, hence the test for null; the list
        // is then empty. Column 0 is the key, which the grid keeps hidden.
        for (int r = 0; f.datInformes() && r < f.datInformes()->rowCount(); ++r)
            claus << f.datInformes()->valor(r, 0).toString();
        return claus;
    }
};

// Follows one file through two windows: made and filled by an export, then read by an import into
// the changed working file. Each window is left with Sortir_Click, which lets go of the other file
// and its lock.
TEST_F(ImportarTest, ExportIntoANewFileMadeFromTheModelThenImportBack) {
    EscriuInforme(db(), "A", 2, "Primer");
    EscriuInforme(db(), "B", 2, "Segon");
    posaModel();
    auto f = obre(false);
    EXPECT_EQ(f->windowTitle(), "Exportació de informes");
    EXPECT_EQ(f->Gravar->toolTip(), "Exportar els informes");
    EXPECT_EQ(informesLlistats(*f), (QStringList{"A", "B"}));
    EXPECT_TRUE(f->grdInformes->isColumnHidden(0));

    // Shown as chosen, letter case and all.
    const QString nou = t.temp.file("Nou Informe.mdb");
    tria(*f, nou);
    ASSERT_TRUE(QFile::exists(nou));
    EXPECT_EQ(f->txtArxiu->text(), "Nou Informe.mdb");
    EXPECT_EQ(f->txtRuta->text(), QFileInfo(nou).absolutePath() + "/");
    EXPECT_FALSE(f->txtData->text().isEmpty());
    ASSERT_EQ(t.dialogs.calls().back().kind, DialogCall::SaveFile);
    EXPECT_EQ(t.dialogs.calls().back().filter, "Arxius MDB|*.mdb|Tots els arxius|*.*");
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "S'han exportat 2 informes amb èxit");
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Information);
    EXPECT_EQ(f->pbInformes->value(), 2);
    // The lock file stands beside the target for as long as the window keeps it open, also after
    // the export is done; it is leaving the window that removes it.
    EXPECT_TRUE(QFile::exists(LockFile::pathFor(nou)));
    f->Sortir_Click();
    // The exported file was this window's alone: no lock file stays beside it.
    EXPECT_FALSE(QFile::exists(LockFile::pathFor(nou)));

    // Back into the working file: both exist, one is declined.
    t.dialogs.clear();
    // Makes the working file differ from what was exported. A, accepted, must get its description
    // and its items of body 1 back; B, declined, must keep 'Canviat'.
    db().execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'Canviat'");
    db().execute("Delete From ImpressionsDefinicioCamps Where Clau = 'A' And NumCos = 1");
    auto g = obre(true);
    EXPECT_EQ(g->windowTitle(), "Importació de informes");
    // isVisibleTo asks whether the frame would show if the window did. isVisible would be false in
    // any case, as the window itself is not shown.
    EXPECT_FALSE(g->frameInformes->isVisibleTo(g.get()));
    EXPECT_FALSE(g->Gravar->isEnabled());
    tria(*g, nou);
    EXPECT_TRUE(g->frameInformes->isVisibleTo(g.get()));
    EXPECT_TRUE(g->Gravar->isEnabled());
    EXPECT_EQ(informesLlistats(*g), (QStringList{"A", "B"}));
    g->Marcar_Click();
    // The answers are used in the order of the questions, which is that of the list: Yes goes to A
    // and No to B. The declined report is left out of the final count, so the message speaks of 1.
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerMessage(msg::No);
    g->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{"El informe 'A' ja existeix. Vol sobreescriure?",
                                                          "El informe 'B' ja existeix. Vol sobreescriure?",
                                                          "S'ha importat 1 informe amb èxit"}));
    EXPECT_EQ(FilesInforme(fitxer, "A"), FilesInforme(nou, "A"));
    EXPECT_EQ(db().scalar("Select Descripcio From ImpressionsDefinicioGeneral Where Clau = 'B'").toString(), "Canviat");
    g->Sortir_Click();
    EXPECT_FALSE(QFile::exists(LockFile::pathFor(nou)));
    EXPECT_TRUE(QFile::exists(LockFile::pathFor(fitxer))) << "the working file's is shared";
}

TEST_F(ImportarTest, AReorderedFileImportsAndAShortOneIsRefusedLeavingTheReport) {
    EscriuInforme(db(), "DocTiquet", 2);
    const QStringList abans = FilesInforme(fitxer, "DocTiquet");
    // Makes a data file with one report and rebuilds one of its tables. The connection lives in a
    // block of its own so that it is closed before sqlite3 renames and drops tables in the file.
    auto fitxerFont = [this](const QString& nom, const std::function<void(std::vector<ColumnaFont>&)>& canvi,
                             const QString& taula) {
        const QString cami = CopiaBuida(t, nom);
        {
            Connection c;
            c.open(FormaCadenaConnexio(cami, QString()));
            EscriuInforme(c, "DocTiquet", 3, "Tiquet de fora");
        }
        std::vector<ColumnaFont> columnes = ColumnesFont(cami, taula);
        canvi(columnes);
        RefaTaula(cami, taula, columnes);
        return cami;
    };
    // Moving the first column to the end puts Clau last, so copying by position would fill the
    // wrong columns from the first one on.
    const QString desordenat = fitxerFont(
        "Desordenat.mdb", [](std::vector<ColumnaFont>& c) { std::rotate(c.begin(), c.begin() + 1, c.end()); },
        "ImpressionsDefinicioGeneral");
    const QString curt = fitxerFont("Curt.mdb", [](std::vector<ColumnaFont>& c) { c.resize(4); },
                                    "ImpressionsDefinicioCamps");
    // Rebuilt without any change, so the file used for comparison has been through the same steps
    // as the reordered one.
    const QString bona = fitxerFont("Bona.mdb", [](std::vector<ColumnaFont>&) {}, "ImpressionsDefinicioGeneral");

    // Runs a whole import in a window of its own and returns its messages. The list is cleared
    // first, so it holds only this run's question and outcome.
    auto importa = [&](const QString& cami) {
        t.dialogs.clear();
        auto f = obre(true);
        tria(*f, cami);
        f->Marcar_Click();
        t.dialogs.answerMessage(msg::Yes);
        f->Gravar_Click();
        f->Sortir_Click();
        return t.dialogs.messages();
    };
    // The short file goes first because it must leave the report as it was; after the reordered
    // one the rows are no longer those in abans. The table keeps its first 4 columns, so the
    // fifth, NomCamp, is the one named, and the question comes before the columns are found
    // wanting.
    EXPECT_EQ(importa(curt), (std::vector<QString>{"El informe 'DocTiquet' ja existeix. Vol sobreescriure?",
                                                   "Ha hagut problemes en la importació dels informes.\r\nError: La "
                                                   "taula ImpressionsDefinicioCamps de l'origen no té la columna NomCamp"}));
    EXPECT_EQ(FilesInforme(fitxer, "DocTiquet"), abans);
    EXPECT_EQ(importa(desordenat), (std::vector<QString>{"El informe 'DocTiquet' ja existeix. Vol sobreescriure?",
                                                         "S'ha importat 1 informe amb èxit"}));
    EXPECT_EQ(FilesInforme(fitxer, "DocTiquet"), FilesInforme(bona, "DocTiquet"));
}

// The target exists but holds only a table that has nothing to do with reports. Export makes the
// missing tables there without a model database in the program folder; an import from such a file
// is refused, as the next test shows.
TEST_F(ImportarTest, MissingReportTablesAreMadeInAnExistingFile) {
    EscriuInforme(db(), "A", 1);
    const QString buit = t.makeDatabase({"Create Table Altres (Codi Long)"}, QString(), "Buit.mdb");
    auto f = obre(false);
    tria(*f, buit);
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "S'ha exportat 1 informe amb èxit");
    f->Sortir_Click();
    EXPECT_EQ(FilesInforme(buit, "A"), FilesInforme(fitxer, "A"));
}

TEST_F(ImportarTest, FilesThatCannotBeUsedAreRefusedWithTheirMessages) {
    EscriuInforme(db(), "A", 1);
    QFile text(t.temp.file("text.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString xifrat = CopiaBuida(t, "Xifrat.mdb", "secret");
    const QString senseTaula = t.makeDatabase({"Create Table Altres (Codi Long)"}, QString(), "SenseTaula.mdb");
    const QString senseInformes = CopiaBuida(t, "SenseInformes.mdb");
    // A link to the working file has another path but is the same file. Comparing paths as text
    // would let the export write the reports over themselves.
    ASSERT_TRUE(QFile::link(fitxer, t.temp.file("enllac.mdb")));

    struct Cas {
        bool importacio;
        QString cami;
        QString missatge;
    };
    const std::vector<Cas> casos = {
        {true, t.temp.file("text.mdb"), "Error obrint la base de dades especificada"},
        {true, xifrat, "Error obrint la base de dades especificada"},
        {true, senseTaula, "La base de dades especificada no és correcta"},
        {true, senseInformes, "No hi ha informes per importar"},
        {true, fitxer, "No pot seleccionar la base de dades de treball"},
        {false, t.temp.file("enllac.mdb"), "No pot seleccionar la base de dades de treball"},
        {false, t.temp.file("sense_model.mdb"), "Atenció: No existeix la base de dades model"},
    };
    for (const Cas& cas : casos) {
        SCOPED_TRACE(cas.cami.toStdString());
        t.dialogs.clear();
        auto f = obre(cas.importacio);
        tria(*f, cas.cami);
        // The list must hold this message alone: a refusal that went on to a later check would add
        // a second one.
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{cas.missatge});
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_FALSE(f->ConnexioAltraBD().isOpen());
        for (const QLineEdit* caixa : {f->txtRuta, f->txtArxiu, f->txtData})
            EXPECT_TRUE(caixa->text().isEmpty()) << caixa->objectName().toStdString() << " shows a refused file";
        if (cas.importacio) EXPECT_FALSE(f->Gravar->isEnabled());
        f->Sortir_Click();
    }
    // The refused export had no model to copy from, and it must not leave an empty file under the
    // name that was asked for.
    EXPECT_FALSE(QFile::exists(t.temp.file("sense_model.mdb")));
    // A cancelled dialog: nothing, no message.
    t.dialogs.clear();
    auto f = obre(true);
    tria(*f, QString());
    EXPECT_TRUE(t.dialogs.messages().empty());
}

// A new export file named in a folder that is not there (or where a file
// stands), or in one that cannot be written in, is refused naming that
// folder: nothing is made there, and, as with any refused file, the file
// chosen before is let go and nothing is written to it.
TEST_F(ImportarTest, ANewExportFileWhereItCannotBeMadeNamesItsFolder) {
    EscriuInforme(db(), "A", 1);
    posaModel();
    const QString altre = t.temp.file("Altre.mdb");
    auto f = obre(false);
    tria(*f, altre);
    ASSERT_TRUE(f->ConnexioAltraBD().isOpen());
    // A plain file that the second case uses as if it were a folder: the path before the last
    // slash exists, but nothing can be made inside it.
    QFile notes(t.temp.file("Notes"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const struct {
        QString cami;
        QString missatge;
    } casos[] = {
        {t.temp.file("Nova/Informes.mdb"), "No existeix la carpeta '" + t.temp.file("Nova") + "'"},
        {t.temp.file("Notes/Informes.mdb"), "No existeix la carpeta '" + t.temp.file("Notes") + "'"},
        // A folder no user may make files in.
        {"/proc/Informes.mdb", "No es pot escriure a la carpeta '/proc'"},
    };
    for (const auto& cas : casos) {
        SCOPED_TRACE(cas.cami.toStdString());
        t.dialogs.clear();
        tria(*f, cas.cami);
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{cas.missatge});
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_FALSE(QFileInfo::exists(cas.cami));
        EXPECT_FALSE(QFileInfo::exists(cas.cami + ".copiant"));
        EXPECT_TRUE(f->txtArxiu->text().isEmpty());
        EXPECT_TRUE(f->txtRuta->text().isEmpty());
        EXPECT_FALSE(f->ConnexioAltraBD().isOpen());
        // Chooses the good file again so that the next case also starts with one open. Otherwise
        // the checks for empty boxes and a closed connection would hold without the refusal having
        // done anything.
        tria(*f, altre);
        ASSERT_TRUE(f->ConnexioAltraBD().isOpen());
    }
    EXPECT_TRUE(QFileInfo(t.temp.file("Notes")).isFile());

    // Chosen again, the file that exists is the one written.
    t.dialogs.clear();
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"S'ha exportat 1 informe amb èxit"});
    f->Sortir_Click();
    EXPECT_EQ(FilesInforme(altre, "A"), FilesInforme(fitxer, "A"));
}

// A refused file does not stay chosen: the file chosen before is let go with
// the boxes that showed it, and Gravar says why it cannot go on before
// anything starts, whatever the refusal (the working file, a new file with
// no model database to make it from). An import goes back to its compact form.
TEST_F(ImportarTest, AfterARefusedFileNothingIsChosenAndGravarSaysWhy) {
    EscriuInforme(db(), "A", 1);
    posaModel();
    const QString model = QDir(t.context.programFolder).filePath("Model.mdb");
    const struct {
        QString cami;
        bool senseModel;
        QString missatge;
    } refusos[] = {
        {fitxer, false, "No pot seleccionar la base de dades de treball"},
        {t.temp.file("Nou.mdb"), true, "Atenció: No existeix la base de dades model"},
    };
    for (const auto& refus : refusos) {
        SCOPED_TRACE(refus.missatge.toStdString());
        t.dialogs.clear();
        // A file of its own chosen before, written once.
        const QString altre = t.temp.file("Altre" + QFileInfo(refus.cami).baseName() + ".mdb");
        // The description is 'Primer' when the file is exported and 'Canviat' afterwards. A copy
        // that still reached the former file would change its rows, and the comparison with
        // exportat would show it.
        db().execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'Primer'");
        auto f = obre(false);
        tria(*f, altre);
        f->Marcar_Click();
        f->Gravar_Click();
        ASSERT_EQ(t.dialogs.messages().back(), "S'ha exportat 1 informe amb èxit");
        db().execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'Canviat'");
        const QStringList exportat = FilesInforme(altre, "A");

        t.dialogs.clear();
        // The model is needed to make the first file, so it is moved away only while the second is
        // chosen and put back at once for the steps that follow.
        if (refus.senseModel) ASSERT_TRUE(QFile::rename(model, model + ".apart"));
        tria(*f, refus.cami);
        if (refus.senseModel) ASSERT_TRUE(QFile::rename(model + ".apart", model));
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{refus.missatge});
        EXPECT_FALSE(f->ConnexioAltraBD().isOpen());
        for (const QLineEdit* caixa : {f->txtRuta, f->txtArxiu, f->txtData})
            EXPECT_TRUE(caixa->text().isEmpty()) << caixa->objectName().toStdString();
        // The successful export moved the bar, so it is set to 0 here; staying there shows that
        // Gravar stopped before the first report.
        f->pbInformes->setValue(0);
        f->Marcar_Click();
        f->Gravar_Click();
        EXPECT_EQ(t.dialogs.messages().back(),
                  "Ha hagut problemes en la exportació dels informes.\r\nError: No s'ha obert cap base de dades");
        EXPECT_EQ(f->pbInformes->value(), 0) << "nothing started";
        f->Sortir_Click();
        EXPECT_EQ(FilesInforme(altre, "A"), exportat) << "the file chosen before was not written";
    }
    EXPECT_FALSE(QFileInfo::exists(t.temp.file("Nou.mdb")));

    // This is the file exported in the second round above, Altre plus the base name Nou. It holds
    // report A, so the import accepts it and opens out before the refusal closes it up again.
    const QString altre = t.temp.file("AltreNou.mdb");
    auto g = obre(true);
    tria(*g, altre);
    ASSERT_TRUE(g->Gravar->isEnabled());
    tria(*g, fitxer);
    EXPECT_FALSE(g->frameInformes->isVisibleTo(g.get()));
    EXPECT_FALSE(g->Gravar->isEnabled());
    EXPECT_TRUE(g->txtArxiu->text().isEmpty());
    EXPECT_FALSE(g->ConnexioAltraBD().isOpen());
}

// The folder and the file each take a line as wide as the window: a folder
// path as users keep them shows whole.
TEST_F(ImportarTest, TheFileBoxesTakeTheWindowsWidth) {
    for (const bool importacio : {false, true}) {
        auto f = obre(importacio);
        // Widths mean something only once the window has been laid out, so it is shown and the
        // pending events are run before measuring.
        f->show();
        QApplication::processEvents();
        for (QLineEdit* caixa : {f->txtRuta, f->txtArxiu}) {
            SCOPED_TRACE(caixa->objectName().toStdString());
            EXPECT_GE(caixa->width(), f->width() * 3 / 4);
            EXPECT_GT(caixa->contentsRect().width(),
                      caixa->fontMetrics().horizontalAdvance("/home/caixer/Documents/Orvalda/Exportacions d'informes/"));
        }
        f->Sortir_Click();
    }
}

// The dialog gives a path and no password, and a keyed file chosen that way normally cannot be
// opened. Getting the message about the working file instead shows that the path is compared
// before any attempt to open it.
TEST_F(ImportarTest, AKeyedWorkingFileIsStillRecognised) {
    t.context.Connexio.close();
    const QString xifrat = CopiaBuida(t, "Treball.mdb", "clau");
    t.context.CadenaConnexio = FormaCadenaConnexio(xifrat, "clau");
    t.context.Connexio.open(t.context.CadenaConnexio);
    auto f = obre(true);
    tria(*f, xifrat);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"No pot seleccionar la base de dades de treball"});
}

TEST_F(ImportarTest, CopyingWithoutAFileOrAMarkSaysSo) {
    EscriuInforme(db(), "A", 1);
    auto f = obre(false);
    // Neither a mark nor a file is there yet, and the missing mark is the one reported. The
    // missing file comes up only once a report is marked.
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "No s'ha seleccionat cap informe");
    // Marked, but no target chosen yet: nothing starts, and the export says why.
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(),
              "Ha hagut problemes en la exportació dels informes.\r\nError: No s'ha obert cap base de dades");
    EXPECT_EQ(f->pbInformes->value(), 0);
    // An import without a file has nothing to mark.
    auto g = obre(true);
    t.dialogs.clear();
    g->Marcar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"No hi ha cap informe per seleccionar"});
}

// Marking twice must still give 250 selected rows, not turn the selection off or count rows again.
// The number is large enough for the list to come in more than one page, and rows not yet loaded
// have to be selected too.
TEST_F(ImportarTest, MarkingSelectsEveryRowOnceAndUnmarkingClearsThem) {
    for (int i = 0; i < 250; ++i) db().execute("Insert Into ImpressionsDefinicioGeneral (Clau) Values (?)", {QString::number(i)});
    auto f = obre(false);
    f->Marcar_Click();
    f->Marcar_Click();
    EXPECT_EQ(f->grdInformes->selectionModel()->selectedRows().size(), 250) << "past the first page too";
    f->Desmarcar_Click();
    EXPECT_TRUE(f->grdInformes->selectionModel()->selectedRows().isEmpty());
    f->Marcar_Click();
    EXPECT_EQ(f->grdInformes->selectionModel()->selectedRows().size(), 250);
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(ImportarTest, AFailingReportStopsTheExportAndKeepsTheOnesBefore) {
    EscriuInforme(db(), "A", 1, "1 primer");
    // The target's filters table is too narrow, but a report without filters has nothing to put
    // there and passes. So A succeeds, B fails, and C, stripped of its filters further down, would
    // succeed if the export went on; its absence proves that it stopped at B.
    db().execute("Delete From ImpressionsFiltres Where Clau = 'A'");
    EscriuInforme(db(), "B", 1, "2 segon");
    EscriuInforme(db(), "C", 1, "3 tercer");
    db().execute("Delete From ImpressionsFiltres Where Clau = 'C'");
    // A target whose filters table has one column fewer.
    const QString estret = CopiaBuida(t, "Estret.mdb");
    {
        Connection c;
        c.open(FormaCadenaConnexio(estret, QString()));
        c.execute("Drop Table ImpressionsFiltres");
        c.execute("Create Table ImpressionsFiltres (Clau Text(50), NumCos SmallInt, NomCamp Text(255))");
    }
    auto f = obre(false);
    tria(*f, estret);
    f->Marcar_Click();
    f->Gravar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("Ha hagut problemes en la exportació dels informes.\r\nError: "));
    f->Sortir_Click();
    EXPECT_EQ(FilesInforme(estret, "A"), FilesInforme(fitxer, "A"));
    // B had its general row and items to copy as well. Finding none of them shows that each report
    // is undone whole, while A, finished before, stays.
    EXPECT_EQ(consultaSqlite3(estret, "SELECT count(*) FROM ImpressionsDefinicioCamps WHERE Clau <> 'A'"), "0");
    EXPECT_EQ(consultaSqlite3(estret, "SELECT count(*) FROM ImpressionsDefinicioGeneral"), "1");
}

TEST_F(ImportarTest, ImportNeedsTheRightToChangeDefinitions) {
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    {
        Connection c;
        c.open(FormaCadenaConnexio(altraCami, QString()));
        EscriuInforme(c, "A", 1);
    }
    // The rights are set before the window is made. The source does hold report A, and it is
    // marked and copied in the usual way, so a count of 0 in the working file comes from the
    // rights and not from an empty list.
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = obre(true);
    tria(*f, altraCami);
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral", "A"), 0);
}

}  // namespace
}  // namespace orvalda::test
