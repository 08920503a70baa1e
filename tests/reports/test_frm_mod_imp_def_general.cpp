// The general definition editor on a real data file: a definition created
// from the narrow window that then widens, the checks of the save in order,
// the printer, level and category boxes, the page's items and filters opened
// and deleted, a read-only user, and a definition removed meanwhile.
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/model_consulta.h"
#include "report_items_fixture.h"
#include "reports/rutines_impressions.h"
#include "reports/frm_mod_imp_def_general.h"
#include "reports/frm_mod_imp_detall.h"
#include "reports/frm_mod_imp_detall_filtre.h"
#include "reports/frm_mod_imp_relacions.h"
#include "support/columnes_llegibles.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

// The tests compare message lists whole, so this text has to match the window's question to the
// last character.
const QString kPreguntaEsborrar = QStringLiteral("¿Segur que vol esborrar aquest element?");

// Opens the definition editor against the data file and printers that each test prepares. The
// inherited t carries the application context and the scripted dialogs: an answer is queued first,
// then the click that needs it is made, and the messages shown are read back afterwards. Windows
// here are driven through their slots and stay unshown unless a test calls show().
class DefGeneralTest : public ReportItemsTest {
protected:
    // The base set-up runs first because posaImpressores writes into the context it prepares.
    // Taquilla is the default though it is second in the list, so a test can tell the default
    // printer from the first one.
    void SetUp() override {
        ReportItemsTest::SetUp();
        posaImpressores({"Oficina", "Taquilla"}, "Taquilla");
    }

    // Replaces the printers of the context and then has the application read them again. Call it
    // before opening a window, as the printer box is expected to offer what was installed by then.
    // An empty perDefecte stands for a station without a default printer.
    void posaImpressores(const QStringList& noms, const QString& perDefecte) {
        std::vector<FixedPrinters::Printer> llista;
        for (const QString& nom : noms) llista.push_back(FixedPrinters::Printer{nom});
        t.context.printers = std::make_shared<FixedPrinters>(llista, perDefecte);
        InicialitzaImpressores(t.context);
    }

    // Afegint and Clau are set before Form_Load and Form_Activate, so both already know whether
    // they create or edit, and which key. A new definition needs no key here; it is typed into box
    // 0. The caller owns the window, and dropping the pointer destroys it.
    std::unique_ptr<frmModImpDefGeneral> obreDefinicio(bool afegint, const QString& clau = QString()) {
        auto f = std::make_unique<frmModImpDefGeneral>(t.context);
        f->Afegint = afegint;
        f->Clau = clau;
        f->Form_Load();
        f->Form_Activate();
        return f;
    }

    // Reads one stored definition, its columns joined by bars. The column text goes into the
    // statement as it stands, so expressions such as "InstruccioSQL IS NULL" work too. Quotes in
    // the key are doubled, which D'Or needs, and the two-argument arg() fills both places in one
    // pass, so a percent sign in one text is not taken for a place to fill.
    QString definicio(const QString& columnes, const QString& clau) {
        return llegeix(QStringLiteral("SELECT %1 FROM ImpressionsDefinicioGeneral WHERE Clau = '%2'")
                           .arg(columnes, QString(clau).replace("'", "''")));
    }
};

}  // namespace

// Follows one window through both of its states: narrow while creating, then wide and editing the
// row it has just inserted. A second window on the same key then shows that the values really came
// from the data file.
TEST_F(DefGeneralTest, ANewDefinitionIsSavedOnceThenTheWindowWidensAndEditsIt) {
    auto f = obreDefinicio(true);
    EXPECT_EQ(f->windowTitle(), "Modificar impressions");
    EXPECT_TRUE(f->frameDetall->isHidden());
    // Kept from before the first save, to compare with the width once the lists are shown.
    const int estret = f->width();
    EXPECT_TRUE(f->txtFields(0)->isEnabled());
    EXPECT_EQ(f->cmbImpresora->currentText(), "Taquilla") << "the default printer";
    EXPECT_EQ(f->TextCamp(2), "Taquilla") << "the mirror follows the printer box";
    EXPECT_EQ(test::Entrades(f->cmbNivell), QStringList({"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(f->cmbNivell->currentText(), "5");
    EXPECT_EQ(f->TextCamp(4), "0");
    // The character count in box 4 belongs to the proportional option, which starts unticked; line
    // widths aside, a stored definition with the option on opens with this box enabled.
    EXPECT_FALSE(f->txtFields(4)->isEnabled());
    EXPECT_TRUE(f->frameEtiqueta->isHidden());
    EXPECT_EQ(f->ColorFons(), QColor(Qt::white));
    EXPECT_EQ(f->lblFields(14)->text(), "Categoría:");
    EXPECT_EQ(f->cmbGrafic->toolTip(), "Vista gràfica");

    // An existing key, in another letter case: refused, still creating.
    f->PosaTextCamp(0, "r1");
    f->PosaTextCamp(1, "Rebut nou");
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Clau duplicada"});
    EXPECT_TRUE(f->Afegint);
    EXPECT_TRUE(f->frameDetall->isHidden());
    // The one row is R1, which the fixture supplies; the refused key added nothing.
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral"), 1);

    t.dialogs.clear();
    // The quote in the key has to survive the insert, the later updates and the reads by key.
    f->PosaTextCamp(0, "D'Or");
    f->cmbImpresora->setCurrentText("Oficina");
    f->chkProporcional->setChecked(true);
    f->PosaTextCamp(4, "80");
    f->PosaTextCamp(3, "Select CodiSoci, Nom From Socis");
    // Text after the leading digits is dropped: "3a" is stored as 3, and the box shows 3 when the
    // definition is opened again.
    f->cmbNivell->setEditText("3a");
    // The reply is queued before the click, because the colour dialog asks for it while
    // cmbColor_Click is still running.
    t.dialogs.answerColor(QColor(0x10, 0x20, 0x30));
    f->cmbColor_Click();
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    // A ticked option is stored as -1 and an unticked one as 0. The colour is a single number with
    // red in the lowest byte: 0x30 * 65536 + 0x20 * 256 + 0x10 = 3145728 + 8192 + 16 = 3153936.
    // Nothing follows the last bar because no category was chosen.
    EXPECT_EQ(definicio("Descripcio, Impresora, InstruccioSQL, Proporcional, NumCaracters, Etiqueta, X1, NumY, "
                        "ColorFons, Nivell, Categoria",
                        "D'Or"),
              "Rebut nou|Oficina|Select CodiSoci, Nom From Socis|-1|80|0|0.0|0|3153936|3|");
    EXPECT_FALSE(f->Afegint);
    EXPECT_EQ(f->Clau, "D'Or");
    // Once saved, the key identifies the row for the following saves, so its box is locked.
    EXPECT_FALSE(f->txtFields(0)->isEnabled());
    EXPECT_FALSE(f->frameDetall->isHidden());
    EXPECT_GT(f->width(), estret);
    EXPECT_EQ(f->dcDetall().rowCount(), 0);
    EXPECT_EQ(f->dcFiltres().rowCount(), 0);

    // An item added from here; on return the stored values come back.
    f->PosaTextCamp(1, "Escrit i no desat");
    // The handler plays the user inside the item editor: it runs when Altas_Click opens that
    // window modally, and gets the window as w. The cast holds because Altas_Click opens an item
    // editor for the page.
    t.dialogs.answerModal([](QWidget& w) {
        auto& item = static_cast<frmModImpDetall&>(w);
        EXPECT_EQ(item.Clau, "D'Or");
        EXPECT_TRUE(item.Afegint);
        // Level 0 is the page itself; items inside a body carry that body's number instead.
        EXPECT_EQ(item.NivellCos, 0);
        item.comboTipus->setCurrentText(NomTipusItem(tipus_item::Texte));
        item.PosaTextCamp(10, "Títol");
        item.Aceptar_Click();
        return 0;
    });
    f->Altas_Click();
    // Coming back from the item editor reads the definition again, so the description typed but
    // not saved gives way to the stored one.
    EXPECT_EQ(f->TextCamp(1), "Rebut nou");
    EXPECT_EQ(f->cmbImpresora->currentText(), "Oficina");
    // FilesGraella gives one string per row, with the requested columns joined by bars; column 2
    // is the type and column 3 the name.
    EXPECT_EQ(test::FilesGraella(f->dcDetall(), {2, 3}), QStringList({"Texte|Títol"}));
    EXPECT_EQ(f->dcDetall().headerData(2, Qt::Horizontal).toString(), "Tipus");
    EXPECT_TRUE(f->grdDetall->isColumnHidden(1));
    EXPECT_TRUE(test::ColumnesLlegibles(*f->grdDetall));
    EXPECT_TRUE(test::ColumnesLlegibles(*f->grdFiltres));

    // Saving again updates the one row.
    f->PosaTextCamp(1, "Rebut canviat");
    f->Aceptar_Click();
    EXPECT_EQ(definicio("Descripcio", "D'Or"), "Rebut canviat");
    // R1 and D'Or: the second save updated its row instead of inserting another.
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral"), 2);

    // A stored definition opens wide, with its values.
    auto g = obreDefinicio(false, "D'Or");
    EXPECT_FALSE(g->frameDetall->isHidden());
    EXPECT_TRUE(g->chkProporcional->isChecked());
    EXPECT_TRUE(g->txtFields(4)->isEnabled());
    EXPECT_EQ(g->TextCamp(4), "80");
    // The normalised number comes back, not the "3a" that was typed.
    EXPECT_EQ(g->cmbNivell->currentText(), "3");
    EXPECT_EQ(g->ColorFons(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(g->dcDetall().rowCount(), 1);
}

// Each case spoils one thing and leaves the rest valid, so the message names the check that
// failed. Bad numbers are gathered into a single message, with one line per box, while the other
// checks give a message of their own.
TEST_F(DefGeneralTest, EachRefusedSaveShowsItsMessageAndWritesNothing) {
    // The lines follow the order in which the save checks the boxes, Y before X in each pair, and
    // not the order of the box numbers.
    const QString sis = QStringLiteral("Nº caràcters\r\nCoordenada Y1\r\nCoordenada X1\r\nDelta Y\r\nDelta X\r\n"
                                       "Núm. Y\r\nNúm. X\r\n");
    const struct {
        const char* cas;
        bool proporcional, etiqueta;
        const char* caixes;  // the count box, then Y1 X1 DeltaY DeltaX NumY NumX
        const char* clau;
        const char* descripcio;
        const char* impresora;
        const char* consulta;
        QString missatge;
    } casos[] = {
        {"count not a number", true, false, "abc", "N", "D", "P", "", "Paràmetres incorrectes:\r\n\r\nNº caràcters\r\n"},
        {"all seven empty", true, true, "||||||", "N", "D", "P", "", "Paràmetres incorrectes:\r\n\r\n" + sis},
        {"empty key", false, false, "", "", "D", "P", "", "Camp obligatori buit"},
        {"empty description", false, false, "", "N", "", "P", "", "Camp obligatori buit"},
        {"empty printer", false, false, "", "N", "D", "", "", "Camp obligatori buit"},
        {"query that does not prepare", false, false, "", "N", "D", "P", "Select Res From Enlloc",
         "Instrucció SQL incorrecta"},
        {"a query that would write", false, false, "", "N", "D", "P", "Delete From Socis", "Instrucció SQL incorrecta"},
    };
    // Gives the Delete query a row to remove; had the save run the query instead of preparing it,
    // the final count would be 0.
    db().execute("Insert Into Socis (CodiSoci, Nom) Values (1, 'Anna')");
    for (const auto& c : casos) {
        auto f = obreDefinicio(true);
        f->chkProporcional->setChecked(c.proporcional);
        f->chkEtiqueta->setChecked(c.etiqueta);
        // An empty text splits into one empty piece, so just the count box is blanked; "||||||"
        // splits into seven and blanks them all.
        const QStringList caixes = QString::fromUtf8(c.caixes).split('|');
        // Turns the order of the message into box numbers: count 4, Y1 6, X1 5, Delta Y 8, Delta X
        // 7, Núm. Y 10, Núm. X 9. The single piece "abc" therefore lands in box 4.
        const int ordre[] = {4, 6, 5, 8, 7, 10, 9};
        for (int i = 0; i < caixes.size(); ++i) f->PosaTextCamp(ordre[i], caixes[i]);
        f->PosaTextCamp(0, c.clau);
        f->PosaTextCamp(1, c.descripcio);
        f->cmbImpresora->setEditText(c.impresora);
        f->PosaTextCamp(3, c.consulta);
        // Cleared after the boxes are filled, so the list compared below holds what the save
        // itself shows.
        t.dialogs.clear();
        f->Aceptar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{c.missatge}) << c.cas;
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical) << c.cas;
        EXPECT_EQ(compta("ImpressionsDefinicioGeneral"), 1) << c.cas;
        // A refused save leaves the window creating, ready to be corrected and saved again.
        EXPECT_TRUE(f->Afegint) << c.cas;
    }
    EXPECT_EQ(compta("Socis"), 1) << "the query is prepared, never run";
}

// A query is judged as it will be stored, by the definition editor for the
// report and by the item editor for a body alike: blanks and comment lines
// before it are part of what is stored, and refused only with the query.
TEST_F(DefGeneralTest, BothEditorsJudgeAQueryAsItWillBeStored) {
    // The accepted queries differ in what comes before or after Select. The refused ones name a
    // table that does not exist, hold nothing but a comment, try to write, or open a comment that
    // swallows the whole text.
    const struct {
        const char* consulta;
        bool correcta;
    } casos[] = {
        {"Select Nom From Socis", true},
        {"   Select Nom From Socis", true},
        {"\n\n  Select Nom From Socis", true},
        {"-- Membres per codi\nSelect Nom From Socis Order By CodiSoci", true},
        {"/* fitxa */ Select Nom From Socis", true},
        {"Select Distinct Nom From Socis", true},
        {"   Select Res From Enlloc", false},
        {"-- Select Nom From Socis", false},
        {"  Delete From Socis", false},
        {"/* sense tancar Select Nom From Socis", false},
    };
    // The definition's save demands a printer, so R1 gets one; otherwise that check would stop the
    // valid queries too.
    db().execute("Update ImpressionsDefinicioGeneral Set Impresora = 'Oficina'");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.consulta);
        const QString consulta = QString::fromUtf8(c.consulta);
        // Read anew in each round because the accepted queries before it have changed the row. The
        // first refused query, for example, must leave "Select Distinct Nom From Socis" in place.
        const Value desada = db().scalar("Select InstruccioSQL From ImpressionsDefinicioGeneral Where Clau = 'R1'");
        t.dialogs.clear();
        // This local hides the fixture's definicio() for the rest of the loop body, which is why
        // the stored query is read through db() here.
        auto definicio = obreDefinicio(false, "R1");
        definicio->PosaTextCamp(3, consulta);
        definicio->Aceptar_Click();
        const Value general = db().scalar("Select InstruccioSQL From ImpressionsDefinicioGeneral Where Clau = 'R1'");
        if (c.correcta) {
            EXPECT_TRUE(t.dialogs.messages().empty());
            // Leading blanks, line breaks and comments are stored as typed; nothing is trimmed
            // from a query that has content.
            EXPECT_EQ(general.toString(), consulta);
        } else {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Instrucció SQL incorrecta"});
            EXPECT_EQ(general, desada);
        }

        t.dialogs.clear();
        // The same text now goes through the item editor, as the query of a new body on the page.
        // Box 22 takes the query and box 24 holds the name the body is stored under.
        auto cos = obre(0, true);
        tria(*cos, tipus_item::Cos);
        cos->PosaTextCamp(22, consulta);
        cos->Aceptar_Click();
        // Type 7 is the body. A refused body leaves no row under its name, so the scalar comes
        // back null.
        const Value item = db().scalar("Select InstruccioSQL From ImpressionsDefinicioCamps Where Clau = 'R1' "
                                       "And TipusCamp = 7 And NomCamp = ?",
                                       {cos->TextCamp(24)});
        if (c.correcta) {
            EXPECT_TRUE(t.dialogs.messages().empty());
            EXPECT_EQ(item.toString(), consulta);
        } else {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Instrucció SQL incorrecta"});
            EXPECT_TRUE(item.isNull());
        }
    }
    // A body on a report whose query starts with a comment still lists its
    // columns: the page's items offer them.
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = ? Where Clau = 'R1'",
                 {QStringLiteral("-- Membres\nSelect Nom, Cognom1 From Socis")});
    EXPECT_EQ(test::Entrades(obre(0, true)->comboCamps(1)), QStringList({"Nom", "Cognom1"}));
}

// The character count and the numbers of labels across and down are whole
// numbers, 0 or more, that their long-integer columns hold; the boxes of an
// option that is off are not checked and what their columns cannot hold is
// stored as 0.
TEST_F(DefGeneralTest, CountBoxesTakeOnlyWholeNumbersTheirColumnsHold) {
    // With a printer in place, the boxes under test are the one thing that can stop the save.
    db().execute("Update ImpressionsDefinicioGeneral Set Impresora = 'Oficina'");
    const struct {
        int caixa;
        const char* etiqueta;
        const char* columna;
        bool etiquetes;  // the label-sheet option, else the proportional one
    } caixes[] = {{4, "Nº caràcters", "NumCaracters", false},
                  {9, "Núm. X", "NumX", true},
                  {10, "Núm. Y", "NumY", true}};
    // 2147483647 is the largest signed 32-bit number, and one more is refused. The dot groups
    // thousands, so "1.000" is 1000; the comma is the decimal sign, so "1,5" is a number but not a
    // whole one.
    const struct {
        const char* text;
        const char* desat;  // nullptr: refused
    } valors[] = {{"0", "0"},          {"2147483647", "2147483647"}, {"1.000", "1000"},   {"2147483648", nullptr},
                  {"1.000.000.000.000", nullptr}, {"-1", nullptr}, {"1,5", nullptr}, {"abc", nullptr}};
    for (const auto& c : caixes) {
        for (const auto& v : valors) {
            SCOPED_TRACE(std::string(c.columna) + " " + v.text);
            // Puts 5 back before each value. None of the values tried is 5, so finding it after a
            // refusal shows that the row was left alone.
            db().execute("Update ImpressionsDefinicioGeneral Set NumCaracters = 5, NumX = 5, NumY = 5");
            // Opened after the reset, so the boxes not under test hold valid numbers and the
            // message can name one box alone.
            auto f = obreDefinicio(false, "R1");
            (c.etiquetes ? f->chkEtiqueta : f->chkProporcional)->setChecked(true);
            f->PosaTextCamp(c.caixa, v.text);
            t.dialogs.clear();
            f->Aceptar_Click();
            if (v.desat) {
                EXPECT_TRUE(t.dialogs.messages().empty());
                EXPECT_EQ(definicio(c.columna, "R1"), v.desat);
            } else {
                EXPECT_EQ(t.dialogs.messages(),
                          std::vector<QString>{"Paràmetres incorrectes:\r\n\r\n" + QString::fromUtf8(c.etiqueta) + "\r\n"});
                // The refusal covers the whole row, not just the offending column.
                EXPECT_EQ(definicio(c.columna, "R1"), "5");
            }
        }
    }
    // Options off: nothing is asked, and a count no column holds is stored as 0.
    auto f = obreDefinicio(false, "R1");
    f->chkProporcional->setChecked(false);
    f->chkEtiqueta->setChecked(false);
    f->PosaTextCamp(4, "99.999.999.999");
    f->PosaTextCamp(9, "2,5");
    f->PosaTextCamp(10, "12");
    t.dialogs.clear();
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(definicio("NumCaracters || '|' || NumX || '|' || NumY", "R1"), "0|0|12");
}

TEST_F(DefGeneralTest, BoxesOfClearedOptionsBlankQueriesAndLevelsAreStoredAsTheirNumbers) {
    // The level is read from the leading digits after any blanks: " 42b" gives 42, while "x" and
    // an empty box give 0. A 9 is accepted although the list stops at 5, because the box can be
    // typed in.
    const struct {
        const char* nivell;
        const char* esperat;
    } nivells[] = {{"9", "9"}, {"x", "0"}, {" 42b", "42"}, {"", "0"}};
    int n = 0;
    for (const auto& c : nivells) {
        auto f = obreDefinicio(true);
        // Keys N1 to N4, one for each level, since a repeated key would be refused as a duplicate.
        const QString clau = QStringLiteral("N%1").arg(++n);
        f->PosaTextCamp(0, clau);
        f->PosaTextCamp(1, "D");
        // A query of nothing but blanks is not prepared; it is stored as null, which the last
        // column read below shows as 1.
        f->PosaTextCamp(3, "   ");
        // Non-numbers in the boxes of options left off: no message, stored as 0.
        for (int i = 4; i <= 10; ++i) f->PosaTextCamp(i, "abc");
        f->cmbNivell->setEditText(c.nivell);
        f->Aceptar_Click();
        EXPECT_TRUE(t.dialogs.messages().empty()) << c.nivell;
        EXPECT_EQ(definicio("Nivell, NumCaracters, X1, DeltaY, NumX, InstruccioSQL IS NULL", clau),
                  QString::fromUtf8(c.esperat) + "|0|0.0|0.0|0|1")
            << c.nivell;
    }
    // A level beyond what its column holds is refused as the engine says, nothing written.
    auto f = obreDefinicio(true);
    f->PosaTextCamp(0, "Gran");
    f->PosaTextCamp(1, "D");
    // The typed level passes the window's own checks, so it is the write that fails. The error
    // must be shown and leave the window creating.
    f->cmbNivell->setEditText("99999999");
    f->Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral Where Clau = 'Gran'"), 0);
    EXPECT_TRUE(f->Afegint);
    // So is a key longer than its column: the window goes on creating.
    t.dialogs.clear();
    // The level goes back to a valid one, so the key is the sole cause of the next refusal.
    f->cmbNivell->setEditText("1");
    // One character more than the 50 that the column takes, a limit the message is expected to
    // mention.
    f->PosaTextCamp(0, QString(51, QLatin1Char('K')));
    f->Aceptar_Click();
    // An ASSERT, because the next line reads the first message and needs it to exist.
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].contains("50")) << t.dialogs.messages()[0].toStdString();
    // R1 plus N1 to N4; neither of the two refused saves left a row.
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral"), 5);
    EXPECT_TRUE(f->Afegint);
    EXPECT_TRUE(f->txtFields(0)->isEnabled());
}

// Covers the two ends of the printer list, more printers than the box offers and no default at
// all, and then a name typed by hand that is not in the list.
TEST_F(DefGeneralTest, ThePrinterBoxOffersThirtyPrintersAndNoDefaultLeavesItEmpty) {
    QStringList trenta;
    for (int i = 1; i <= 32; ++i) trenta << QStringLiteral("Impressora %1").arg(i);
    // Replaces the two printers of SetUp before the window opens. The null default leaves the box
    // empty, so a save fails until a printer is chosen.
    posaImpressores(trenta, QString());
    auto f = obreDefinicio(true);
    EXPECT_EQ(test::Entrades(f->cmbImpresora), trenta.mid(0, 30));
    EXPECT_EQ(f->cmbImpresora->currentText(), "");
    f->PosaTextCamp(0, "Nova");
    f->PosaTextCamp(1, "D");
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Camp obligatori buit"});
    // Index 29 is the thirtieth and last entry; printers 31 and 32 are left out.
    f->cmbImpresora->setCurrentIndex(29);
    EXPECT_EQ(f->TextCamp(2), "Impressora 30");
    f->cmbImpresora->setEditText("Escrita a mà");
    // The mirror in box 2 follows typed text as well as a choice from the list, and the save
    // stores that text without requiring an installed printer.
    EXPECT_EQ(f->TextCamp(2), "Escrita a mà");
    f->Aceptar_Click();
    EXPECT_EQ(definicio("Impresora", "Nova"), "Escrita a mà");
}

// Two boxes show the same category, one by name and one by code, and a change of name has to move
// the code. What is stored is the code, so the test keeps checking that column.
TEST_F(DefGeneralTest, CategoryNamesAndCodesGoTogetherAndAnUnknownCodeIsKept) {
    db().execute("Insert Into ImpressionsCategories (CodiCategoria, Descripcio) Values "
                 "('Z', 'Abonats'), ('A', 'Tiquets'), ('M', Null)");
    // The blanks around the stored code must not keep it from matching A.
    db().execute("Update ImpressionsDefinicioGeneral Set Impresora = 'Oficina', Categoria = ' A ' Where Clau = 'R1'");
    auto f = obreDefinicio(false, "R1");
    // Each box is sorted by its own text, so positions do not match: Abonats is entry 2 here while
    // its code Z is entry 3 below. Of the two empty names, the first means no category and the
    // second is M, whose name is null.
    EXPECT_EQ(test::Entrades(f->cmbCategories), QStringList({"", "", "Abonats", "Tiquets"}));
    EXPECT_EQ(test::Entrades(f->cmbCodisCategories), QStringList({"", "A", "M", "Z"}));
    EXPECT_EQ(f->cmbCategories->currentText(), "Tiquets");
    EXPECT_EQ(f->cmbCodisCategories->currentText(), "A");

    f->cmbCategories->setCurrentIndex(f->cmbCategories->findText("Abonats"));
    EXPECT_EQ(f->cmbCodisCategories->currentText(), "Z");
    f->Aceptar_Click();
    EXPECT_EQ(definicio("Categoria", "R1"), "Z");
    // A name typed in full chooses its category too.
    f->cmbCategories->setEditText("Tiquets");
    EXPECT_EQ(f->cmbCodisCategories->currentText(), "A");
    // Entry 0 is the choice of no category, which clears the code and is stored as an empty one.
    f->cmbCategories->setCurrentIndex(0);
    EXPECT_EQ(f->cmbCodisCategories->currentText(), "");
    f->Aceptar_Click();
    EXPECT_EQ(definicio("Categoria", "R1"), "");

    // A category without a name keeps its code.
    db().execute("Update ImpressionsDefinicioGeneral Set Categoria = 'M' Where Clau = 'R1'");
    // Another category is chosen first, so the M seen after Form_Activate can only have been read
    // from the row.
    f->cmbCategories->setCurrentIndex(f->cmbCategories->findText("Tiquets"));
    f->Form_Activate();
    // The name box alone cannot tell M from no category, as both read as empty; the code box
    // carries the difference into the save.
    EXPECT_EQ(f->cmbCodisCategories->currentText(), "M");
    f->Aceptar_Click();
    EXPECT_EQ(definicio("Categoria", "R1"), "M");

    // A code the table lacks (brought from another file) survives a save.
    db().execute("Update ImpressionsDefinicioGeneral Set Categoria = 'QQ' Where Clau = 'R1'");
    auto g = obreDefinicio(false, "R1");
    EXPECT_EQ(g->cmbCategories->currentText(), "");
    g->PosaTextCamp(1, "Altre");
    g->Aceptar_Click();
    // Changing the description must not wipe a code that has no matching name, so the save writes
    // QQ back.
    EXPECT_EQ(definicio("Descripcio, Categoria", "R1"), "Altre|QQ");
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(DefGeneralTest, DeletingABodyRemovesWhatItHoldsAndItsNestedBodyOnlyForAWholeNumber) {
    // NumCos says which body holds an item, 0 being the page, and for type 7 NomCamp is the number
    // of the body itself. So the page holds bodies 1 and 0 and the text Peu, body 1 holds body 2,
    // and the item in 3 must outlive every deletion.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, Y1) Values "
                 "('R1', 0, 1, 7, '1', 1), ('R1', 0, 2, 7, '0', 2), ('R1', 0, 3, 5, 'Peu', 3), "
                 "('R1', 1, 1, 7, '2', 0), ('R1', 1, 2, 6, 'Nom', 1), ('R1', 2, 1, 6, 'Import', 0), "
                 "('R1', 3, 1, 6, 'Altre', 0)");
    // Each relation joins an outer body, NumCos1, to an inner one, NumCos2. The one from 0 to 3
    // touches neither body 1 nor body 2, so it has to remain.
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2) Values "
                 "('R1', 0, 1, 1, 'A', 'A'), ('R1', 1, 2, 1, 'B', 'B'), ('R1', 0, 3, 1, 'C', 'C')");
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) Values "
                 "('R1', 1, 'X', 'X?', 0), ('R1', 2, 'Y', 'Y?', 0), ('R1', 0, 'D''Or', 'Z?', 2)");
    auto f = obreDefinicio(false, "R1");
    // The list shows the page's own items; what bodies 1, 2 and 3 hold does not appear.
    ASSERT_EQ(test::FilesGraella(f->dcDetall(), {2, 3}), QStringList({"Cos|1", "Cos|0", "Texte|Peu"}));

    // A body numbered "0" holds nothing: only its own row goes.
    f->grdDetall->setCurrentIndex(f->dcDetall().index(1, 3));
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kPreguntaEsborrar});
    // The second button, No, is the default, so pressing Enter by reflex keeps the item.
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_EQ(test::FilesGraella(f->dcDetall(), {3}), QStringList({"1", "Peu"}));
    // Seven rows less one. Level 0 is the page, so treating "0" as a body with contents would have
    // taken all the page's items along.
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 6);

    // No keeps it; Yes takes body 1 with body 2 nested in it.
    f->grdDetall->setCurrentIndex(f->dcDetall().index(0, 3));
    t.dialogs.answerMessage(msg::No);
    f->Borrar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 6);
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    // Body 1 goes with its items, and so do body 2 and its items. Peu on the page and the item of
    // level 3 are left.
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos || '/' || NumLinia, ' ') FROM ImpressionsDefinicioCamps"),
              "0/3 3/1");
    // The relations 0 to 1 and 1 to 2 go with the bodies they join.
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos2) FROM ImpressionsRelacions"), "3");
    // The filters of bodies 1 and 2 go too, while the page's filter stays for the next step.
    EXPECT_EQ(llegeix("SELECT group_concat(NumCos) FROM ImpressionsFiltres"), "0");
    EXPECT_EQ(test::FilesGraella(f->dcDetall(), {3}), QStringList({"Peu"}));

    // A filter whose column holds a quote.
    f->SSTab1->setCurrentIndex(frmModImpDefGeneral::kTabFiltres);
    // The delete acts on the current row, so it is set before the click.
    f->grdFiltres->setCurrentIndex(f->dcFiltres().index(0, 2));
    EXPECT_EQ(test::FilesGraella(f->dcFiltres(), {2, 3, 5}), QStringList({"D'Or|Z?|Alfanumèric"}));
    EXPECT_EQ(f->dcFiltres().headerData(3, Qt::Horizontal).toString(), "Títol");
    t.dialogs.answerMessage(msg::Yes);
    f->BorrarF_Click();
    // The row is found by its column name, so the quote in D'Or must not break the delete.
    EXPECT_EQ(compta("ImpressionsFiltres"), 0);
    EXPECT_EQ(f->dcFiltres().rowCount(), 0);
    // An empty list: nothing is asked.
    t.dialogs.clear();
    f->BorrarF_Click();
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(DefGeneralTest, AFailedDeleteShowsNumberAndDescriptionAndTheWindowGoesOn) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R1', 0, 1, 5, 'Peu')");
    auto f = obreDefinicio(false, "R1");
    f->grdDetall->setCurrentIndex(f->dcDetall().index(0, 3));
    // Another station holds the file's write lock.
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // Takes the write lock at once without writing anything. Reads from the window's connection
    // still work, but its delete has to wait and then fails.
    altra.execute("Begin Immediate");
    t.shortBusyWait();
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    // The confirmation comes first and the error second; the ASSERT protects the read of the
    // second message below.
    ASSERT_EQ(t.dialogs.messages().size(), 2u);
    EXPECT_TRUE(t.dialogs.messages()[1].contains("bloquejada")) << t.dialogs.messages()[1].toStdString();
    altra.execute("Rollback");
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1);
    // The row is still stored, and the list must go on showing it after the failure.
    EXPECT_EQ(f->dcDetall().rowCount(), 1);
}

TEST_F(DefGeneralTest, TheFilterTabRefusesASixthFilter) {
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) Values "
                 "('R1', 0, 'F1', 'U', 0), ('R1', 0, 'F2', 'D', 1), ('R1', 0, 'F3', 'T', 2), "
                 "('R1', 0, 'F4', 'Q', 3), ('R1', 0, 'F5', 'C', 3)");
    db().execute("Update ImpressionsFiltres Set TipusCamp = '0'");
    auto f = obreDefinicio(false, "R1");
    f->SSTab1->setCurrentIndex(frmModImpDefGeneral::kTabFiltres);
    // Shows how the stored type numbers are put into words: 0 Sí/No, 1 Data, 2 Alfanumèric and 3
    // Desplegable.
    EXPECT_EQ(test::FilesGraella(f->dcFiltres(), {5}), QStringList({"Sí/No", "Data", "Alfanumèric", "Desplegable", "Desplegable"}));
    // With five filters the add stops at a message before any editor opens, which is why no modal
    // answer is queued.
    f->AltasF_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Només es poden assignar 5 filtres"});
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);

    // A double-click opens the filter editor on that row; on return the list is read again.
    f->grdFiltres->setCurrentIndex(f->dcFiltres().index(1, 2));
    // The editor must receive the row under the cursor, F2, and not the first one. The handler
    // also deletes F5 behind the window's back, so the shorter list afterwards proves that it was
    // read again.
    t.dialogs.answerModal([this](QWidget& w) {
        auto& filtre = static_cast<frmModImpDetallFiltre&>(w);
        EXPECT_FALSE(filtre.Afegint);
        EXPECT_EQ(filtre.NumCos, 0);
        EXPECT_EQ(filtre.NomCamp, "F2");
        EXPECT_EQ(filtre.Descripcio, "Data");
        EXPECT_EQ(filtre.comboTipus->currentText(), "Data");
        db().execute("Delete From ImpressionsFiltres Where NomCamp = 'F5'");
        return 0;
    });
    f->grdFiltres_DblClick();
    EXPECT_EQ(f->dcFiltres().rowCount(), 4);
    // Now a new one may be added.
    t.dialogs.answerModal([](QWidget& w) {
        auto& filtre = static_cast<frmModImpDetallFiltre&>(w);
        EXPECT_TRUE(filtre.Afegint);
        EXPECT_EQ(filtre.comboCamps->count(), 3) << "the report's columns";
        return 0;
    });
    f->AltasF_Click();
}

// Checks the lock at two levels: what the window shows, and what its slots do when called without
// their buttons.
TEST_F(DefGeneralTest, AReadOnlyUserSeesTheWindowLocked) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R1', 0, 1, 5, 'Peu')");
    // The rights go into the context before the window opens, so it comes up already locked.
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = obreDefinicio(false, "R1");
    for (const char* boto : {"Aceptar", "Altas", "Borrar", "AltasF", "BorrarF"})
        EXPECT_FALSE(BotoVisible(*f, QString::fromLatin1(boto))) << boto;
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));
    EXPECT_TRUE(ControlBloquejat(*f->txtFields(1)));
    EXPECT_TRUE(ControlBloquejat(*f->txtFields(3)));
    EXPECT_FALSE(f->chkEtiqueta->isEnabled());
    EXPECT_FALSE(f->cmbColor->isEnabled());
    // The slots themselves change nothing either.
    f->PosaTextCamp(1, "Canviat");
    // A direct call gets past the hidden button, so the slot has to check the rights itself. It
    // returns without a message, and Borrar_Click below does so before asking its question.
    f->Aceptar_Click();
    f->grdDetall->setCurrentIndex(f->dcDetall().index(0, 3));
    f->Borrar_Click();
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(definicio("Descripcio", "R1"), "Rebut");
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1);
    // A double-click still opens the item, which locks itself.
    t.dialogs.answerModal([](QWidget& w) {
        EXPECT_FALSE(BotoVisible(w, "Aceptar"));
        return 0;
    });
    f->grdDetall_DblClick();
    // The one call is the item editor opening; the refused save and delete showed nothing.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

// The row can vanish while its window is open. Activating the window then must cope quietly, and
// it is the save that tells the user.
TEST_F(DefGeneralTest, ADefinitionRemovedElsewhereLeavesTheWindowUsable) {
    db().execute("Update ImpressionsDefinicioGeneral Set Impresora = 'Oficina'");
    auto f = obreDefinicio(false, "R1");
    EXPECT_EQ(f->TextCamp(1), "Rebut");
    db().execute("Delete From ImpressionsDefinicioGeneral");
    f->Form_Activate();
    EXPECT_EQ(f->dcDetall().rowCount(), 0);
    // The update finds no row to change. That must be reported and must not bring the definition
    // back, as the count of 0 shows.
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Aquest informe ja no existeix: l'ha esborrat un altre usuari"});
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral"), 0);

    // Opened on a key that is not there: empty lists, nothing shown.
    t.dialogs.clear();
    auto g = obreDefinicio(false, "Cap");
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(g->dcDetall().rowCount(), 0);
    EXPECT_EQ(g->TextCamp(1), "");
}

TEST_F(DefGeneralTest, EnterMovesOnEvenInTheQueryBoxAndColourCancelChangesNothing) {
    auto f = obreDefinicio(false, "R1");
    // The window is shown because keyboard focus needs a visible window.
    f->show();
    // Box 3 is a multi-line editor, where Return would normally insert a line break; the test
    // expects it to leave the query alone and move the focus on.
    auto* consulta = static_cast<QPlainTextEdit*>(f->txtFields(3));
    consulta->setFocus();
    QApplication::processEvents();
    QTest::keyClick(consulta, Qt::Key_Return);
    EXPECT_EQ(consulta->toPlainText(), test::kConsultaInforme);
    EXPECT_NE(QApplication::focusWidget(), consulta);
    // An empty answer stands for a cancelled colour dialog, after which the background must keep
    // its earlier value.
    t.dialogs.answerColor(std::nullopt);
    f->cmbColor_Click();
    EXPECT_EQ(f->ColorFons(), QColor(Qt::white));
}

// Builds a report through the windows alone, with no rows inserted by hand, to check that each
// editor hands the right key and body numbers to the next.
TEST_F(DefGeneralTest, ADefinitionIsBuiltWithItsFiltersAndABodyWithItsRelationAndFoundAgain) {
    auto f = obreDefinicio(true);
    f->PosaTextCamp(0, "Llista");
    f->PosaTextCamp(1, "Llista de socis");
    f->PosaTextCamp(3, "Select CodiSoci, Nom From Socis");
    // The printer is not typed: the default one fills the box and satisfies the check.
    f->Aceptar_Click();
    ASSERT_FALSE(f->Afegint);

    // A filter of the page.
    t.dialogs.answerModal([](QWidget& w) {
        auto& filtre = static_cast<frmModImpDetallFiltre&>(w);
        filtre.comboCamps->setCurrentText("[Socis].[Nom]");
        filtre.comboTipus->setCurrentText("Alfanumèric");
        filtre.txtTitol->setText("Nom?");
        filtre.Aceptar_Click();
        return 0;
    });
    f->AltasF_Click();
    // A body of the page, and in it a relation with the page's query.
    t.dialogs.answerModal([this](QWidget& w) {
        auto& cos = static_cast<frmModImpDetall&>(w);
        cos.comboTipus->setCurrentText(NomTipusItem(tipus_item::Cos));
        cos.PosaTextCamp(22, "Select CodiSoci, Serie, Import From Rebuts");
        cos.Aceptar_Click();
        cos.SSTab1->setCurrentIndex(frmModImpDetall::kTabRelacions);
        // Queued from inside the outer handler, since the relation editor opens while the item
        // editor is still open; it runs within cos.Altas_Click below.
        t.dialogs.answerModal([](QWidget& w2) {
            auto& relacio = static_cast<frmModImpRelacions&>(w2);
            // The outer side is the page, 0, and the inner side is the new body, which gets 1 as
            // the first body of the report.
            EXPECT_EQ(relacio.NumCos1, 0);
            EXPECT_EQ(relacio.NumCos2, 1);
            relacio.comboCamps(0)->setCurrentText("CodiSoci");
            relacio.comboCamps(1)->setCurrentText("[Rebuts].[CodiSoci]");
            relacio.Aceptar_Click();
            return 0;
        });
        cos.Altas_Click();
        EXPECT_EQ(test::FilesGraella(cos.dcRelacions(), {3, 4, 5}),
                  QStringList({"1|CodiSoci|[Rebuts].[CodiSoci]"}));
        return 0;
    });
    f->Altas_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    // Closes the first window, so everything checked next comes from the data file and not from
    // its boxes.
    f.reset();

    // Reopened, it shows everything it was given.
    auto g = obreDefinicio(false, "Llista");
    EXPECT_EQ(g->TextCamp(1), "Llista de socis");
    EXPECT_EQ(test::FilesGraella(g->dcDetall(), {2, 3}), QStringList({"Cos|1"}));
    EXPECT_EQ(test::FilesGraella(g->dcFiltres(), {2, 3, 5}), QStringList({"[Socis].[Nom]|Nom?|Alfanumèric"}));
    EXPECT_EQ(llegeix("SELECT group_concat(Clau || '/' || NumCos1 || '/' || NumCos2 || '/' || NumLinia) "
                      "FROM ImpressionsRelacions"),
              "Llista/0/1/1");

    // Deleting the body takes its relation along; the page's filter stays.
    g->grdDetall->setCurrentIndex(g->dcDetall().index(0, 3));
    t.dialogs.answerMessage(msg::Yes);
    g->Borrar_Click();
    EXPECT_EQ(compta("ImpressionsRelacions"), 0);
    EXPECT_EQ(compta("ImpressionsDefinicioCamps Where Clau = 'Llista'"), 0);
    // The filter belongs to level 0, and deleting body 1 touches just the rows of that body and
    // what it holds.
    EXPECT_EQ(compta("ImpressionsFiltres Where Clau = 'Llista'"), 1);
}

// A busy data file must cost the user nothing but a second click: the row stays as it was, the
// typed text stays in its box, and the same window can save again.
TEST_F(DefGeneralTest, AFailedWriteShowsNumberAndDescriptionAndKeepsTheTypedValues) {
    db().execute("Update ImpressionsDefinicioGeneral Set Impresora = 'Oficina'");
    auto f = obreDefinicio(false, "R1");
    f->PosaTextCamp(1, "Nova descripció");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.execute("Begin Immediate");
    t.shortBusyWait();
    f->Aceptar_Click();
    altra.execute("Rollback");
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].contains("bloquejada")) << t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(definicio("Descripcio", "R1"), "Rebut");
    // Unlike the return from an item editor, a failed save does not read the row again, which
    // would throw away the typed text.
    EXPECT_EQ(f->TextCamp(1), "Nova descripció");
    // Once the other station is done, the same save goes through.
    t.dialogs.clear();
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(definicio("Descripcio", "R1"), "Nova descripció");
}

namespace {

// How many pixels of a grid's shown columns lie beyond its viewport's right edge.
int ColumnesTallades(QTableView& grid) {
    int dreta = 0;
    // Positions are relative to the viewport, so the furthest right edge among the shown columns
    // can be compared with its width directly. A column at 300 that is 120 wide ends at 420, and
    // in a viewport of 400 that gives 20 pixels cut off.
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c)) dreta = std::max(dreta, grid.columnViewportPosition(c) + grid.columnWidth(c));
    // The viewport leaves out a visible vertical scroll bar, so columns hidden behind the bar
    // count as cut. A grid with room to spare gives 0.
    return std::max(0, dreta - grid.viewport()->width());
}

}  // namespace

// The window opens wide enough for both lists to show every column whole,
// the last ("X", "Tipus") included, with the scroll bar of a long list
// beside them; a definition just created widens to the same.
TEST_F(DefGeneralTest, TheWindowOpensShowingEveryColumnOfItsLists) {
    // Forty rows, with Y1 running from 2.5 to 100, are meant to make the list overflow and bring
    // up its scroll bar.
    for (int i = 1; i <= 40; ++i)
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1) "
                     "Values ('R1', 0, ?, 6, 'Cognom1', 123.5, ?)",
                     {i, 2.5 * i});
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada) Values "
                 "('R1', 0, 'Socis.Poblacio', 'Població del soci?', 3), ('R1', 0, 'Socis.DataAlta', 'Alta des de?', 1)");

    auto comprova = [](frmModImpDefGeneral& f, const char* com) {
        // Sizes and positions are final once the window is shown and its pending events are
        // handled, so both come before any measurement.
        f.show();
        QApplication::processEvents();
        // Widened, it stays on the screen as far as it fits.
        const QRect area = f.screen()->availableGeometry();
        const QRect finestra = f.frameGeometry();
        EXPECT_GE(finestra.left(), area.left()) << com;
        // A window wider than the screen cannot fit, so it is asked to start at the left edge
        // instead.
        if (finestra.width() <= area.width()) EXPECT_LE(finestra.right(), area.right()) << com;
        else EXPECT_EQ(finestra.left(), area.left()) << com;
        for (int tab : {frmModImpDefGeneral::kTabCamps, frmModImpDefGeneral::kTabFiltres}) {
            // A page of the tab widget is laid out when it becomes current, so each tab is
            // selected and its events handled before its grid is measured.
            f.SSTab1->setCurrentIndex(tab);
            QApplication::processEvents();
            QTableView& grid = tab == frmModImpDefGeneral::kTabCamps ? *f.grdDetall : *f.grdFiltres;
            EXPECT_EQ(ColumnesTallades(grid), 0) << com << ", " << grid.objectName().toStdString();
            // A long list keeps its columns whole beside its scroll bar.
            if (grid.model()->rowCount() >= 40) EXPECT_TRUE(grid.verticalScrollBar()->isVisible()) << com;
        }
        f.hide();
    };
    auto f = obreDefinicio(false, "R1");
    ASSERT_EQ(f->dcDetall().rowCount(), 40);
    comprova(*f, "opened");

    // This window starts narrow and widens during its save, before it is ever shown, so it takes
    // the other path to the same width.
    auto nou = obreDefinicio(true);
    nou->PosaTextCamp(0, "NOU");
    nou->PosaTextCamp(1, "Nou");
    nou->Aceptar_Click();
    ASSERT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    ASSERT_FALSE(nou->frameDetall->isHidden());
    comprova(*nou, "created");
}
