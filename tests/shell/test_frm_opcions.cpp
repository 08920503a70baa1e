/*
 * Runs the general parameters window, frmOpcions, against a new database for each test and checks
 * what it shows, what it refuses and what it saves. Values travel between three places: the
 * Configuracio rows, the Parametres record in the shared context, and the window's txtFields. A
 * window reads the rows and the record when it is built, so a test prepares both first, and rows
 * changed afterwards play the part of another station. Aceptar_Click then validates, writes the
 * changed values in one transaction and updates the record. Results are read back from the table,
 * the record and the list of recorded dialogs.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <map>

#include "access/tarja_directe.h"
#include "data/recordset.h"
#include "shell/frm_opcions.h"
#include "shell_fixture.h"
#include "support/line_edit_limit.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Positions in frmOpcions::txtFields. Positions 7, 8 and 9 have no name here and appear as plain
// numbers; 7 is the field saved as DocTiquet.
constexpr int kGracia = 0, kMinima = 1, kUnitat = 2, kIVA = 3, kSerie = 4, kNumFactura = 5, kDocRebut = 6,
              kCodiAbonat = 10, kIdParking = 11, kTarja = 12, kTarifes = 13, kTrams = 14;

// First position of a band's row in the matrix. The row takes five positions: the limit at +0 and
// the prices of tariffs 1 to 4 at +1 to +4, which is why several loops add 0 to 4 to this value.
int limit(int tram) { return frmOpcions::campLimit(tram); }
// The band comes first and the tariff second, both counted from 1. The stored key has the same
// order, so preu(2, 1) is saved as Tarifa2_1, while the record counts from 0 and holds it in
// Tarifes[1][0].
int preu(int tram, int tarifa) { return frmOpcions::campPreu(tram, tarifa); }

class OpcionsTest : public ::testing::Test {
protected:
    // Only the record is filled; Configuracio stays empty. Tests can therefore compare the whole
    // table after a save and see exactly which keys the window wrote.
    void SetUp() override {
        t.openNewDatabase(taulesShell());
        // The record as start-up leaves it on a new database.
        DadesParametres& p = t.context.Parametres;
        p.PercentIVA = 16;
        p.NumTarifes = 2;
        p.NumTrams = 3;
        p.MinutsFacturacio = 1;
        p.DocRebut = p.DocTiquet = p.DocTancament = p.DocTancamentEspecial = "doc";
        p.IdParking = "00000";
    }
    // Reads the whole table into a map, so comparisons do not depend on row order, and an
    // unexpected extra key fails them just as a missing one does.
    std::map<QString, QString> configuracio() {
        std::map<QString, QString> rows;
        Recordset r(t.context.Connexio, "SELECT Parametre, Valor FROM Configuracio");
        for (; !r.eof(); r.moveNext()) rows[r.value("Parametre").toString()] = r.value("Valor").toString();
        return rows;
    }
    // Writes straight to the table, past the window and the record. Called before the window is
    // built, it sets what the window will load; called while the window is open, it acts as a
    // change made elsewhere.
    void posa(const QString& key, const QString& value) {
        t.context.Connexio.execute("INSERT OR REPLACE INTO Configuracio VALUES (?, ?)", {key, value});
    }
    // setText works on disabled fields as well, so tests can also fill matrix cells that are
    // closed, and it does not move the focus.
    static void escriu(frmOpcions& w, int camp, const QString& text) { w.txtFields[static_cast<size_t>(camp)]->setText(text); }
    static QString text(const frmOpcions& w, int camp) { return w.txtFields[static_cast<size_t>(camp)]->text(); }
    // "Gravar" with its closing notice.
    void grava(frmOpcions& w) {
        // Only the last dialog is examined, so warnings shown before the closing notice do not
        // fail this helper. A test that cares about them has to check the list itself, and to
        // clear it first if an earlier save left entries there.
        w.Aceptar_Click();
        ASSERT_FALSE(t.dialogs.calls().empty());
        EXPECT_EQ(t.dialogs.calls().back().text, "Informació enregistrada");
        EXPECT_EQ(t.dialogs.calls().back().style, msg::OKOnly | msg::Information);
    }
    // Googletest builds a new fixture for each test, so the database, record and dialog list never
    // carry over. Windows are locals of the test body and are destroyed before this context.
    TestContext t;
};

}  // namespace

TEST_F(OpcionsTest, TheWindowAsTheUserSeesIt) {
    frmOpcions w(t.context);
    EXPECT_EQ(w.windowTitle(), "Paràmetres generals");
    EXPECT_EQ(w.Aceptar->text(), "Gravar");
    EXPECT_EQ(w.Salida->text(), "Sortir");
    QStringList frames, labels;
    for (QGroupBox* frame : w.findChildren<QGroupBox*>()) frames << frame->title();
    for (QLabel* label : w.findChildren<QLabel*>()) labels << label->text();
    // The exact count together with the five titles below rules out an extra frame. Labels are
    // only checked for presence, so adding one does not break the test.
    EXPECT_EQ(frames.size(), 5);
    for (const char* f : {"Tarifes", "Facturació", "Impressions", "Comptadors", "Codificació de targes"})
        EXPECT_TRUE(frames.contains(f)) << f;
    for (const char* l : {"Nº Tarifes:", "Nº Trams:", "Fins a", "Tarifa 1", "Tarifa 4", "Tram 1", "Tram 4",
                          "Minuts de gràcia:", "Min.Fact.mínima:", "Min. Facturació:", "% IVA:", "Serie:", "Número:",
                          "Rebut:", "Tiquet:", "Tancament 1:", "Tancament 2:", "Darrer codi d'abonat:",
                          "5 primeres xifres:", "Codi obertura:"})
        EXPECT_TRUE(labels.contains(l)) << l;

    // Field position and the number of characters it accepts. Five characters are enough for the
    // largest band limit, 32767, but also admit 40000, so the length does not replace the range
    // check made on saving.
    struct Mida {
        int camp, longitud;
    } mides[] = {{kTarifes, 1}, {kTrams, 1}, {limit(1), 5}, {limit(4), 5}, {preu(1, 1), 8}, {preu(4, 4), 8},
                 {kGracia, 3}, {kMinima, 3}, {kUnitat, 3}, {kIVA, 2}, {kSerie, 10}, {kNumFactura, 10},
                 {kDocRebut, 50}, {9, 50}, {kCodiAbonat, 5}, {kIdParking, 5}, {kTarja, 20}};
    for (const auto& m : mides) EXPECT_EQ(test::caractersMaxims(*w.txtFields[static_cast<size_t>(m.camp)]), m.longitud) << m.camp;
    EXPECT_TRUE(w.txtFields[static_cast<size_t>(preu(2, 3))]->alignment() & Qt::AlignRight);
    EXPECT_TRUE(w.txtFields[static_cast<size_t>(limit(2))]->alignment() & Qt::AlignRight);
    EXPECT_EQ(w.txtFields[kTarja]->echoMode(), QLineEdit::Password);
    // The billing unit is shown but cannot be edited; the 1 agrees with MinutsFacturacio in SetUp.
    EXPECT_FALSE(w.txtFields[kUnitat]->isEnabled());
    EXPECT_EQ(text(w, kUnitat), "1");

    // Tab order: the counts, the matrix row by row, minutes, VAT, report keys, the rest.
    std::vector<int> ordre = {kTarifes, kTrams};
    for (int tram = 1; tram <= 4; ++tram)
        for (int c = 0; c <= 4; ++c) ordre.push_back(limit(tram) + c);
    for (int c : {kGracia, kMinima, kUnitat, kIVA, 6, 7, 8, 9, kSerie, kNumFactura, kCodiAbonat, kIdParking, kTarja})
        ordre.push_back(c);
    // Compares neighbours in the focus chain. The chain also holds disabled fields, so the closed
    // matrix cells and the billing unit have their place in it although the Tab key passes over
    // them. What follows the last field is not checked.
    for (size_t i = 1; i < ordre.size(); ++i)
        EXPECT_EQ(w.txtFields[static_cast<size_t>(ordre[i - 1])]->nextInFocusChain(), w.txtFields[static_cast<size_t>(ordre[i])])
            << ordre[i - 1];
}

TEST_F(OpcionsTest, ShowsWhatConfiguracioHoldsNow) {
    // Another station saved these after this one started.
    posa("PercentIVA", "21");
    // The record says 2 tariffs and 16 % VAT, so seeing 3 and 21 below proves that a stored row
    // wins over the record.
    posa("NumTarifes", "3");
    posa("MinutsTram1", "60");
    posa("Tarifa1_1", "0,0275");
    posa("Tarifa2_1", "1,5");
    posa("Tarifa1_2", "2");
    posa("DocTiquet", "TIQ");
    posa("SerieFacturacio", "B");
    posa("NumFactura", "120");
    posa("CodiAbonat", "00042");
    posa("TarjaDirecte", ResumTarjaDirecte("A0123456789"));
    // These two have no row in the table and must come from the record. An amount has 10000 units
    // to the whole, so 2500 units are shown as 0,25, and index [2][0] is band 3, tariff 1.
    t.context.Parametres.Tarifes[2][0] = Money::fromUnits(2500);
    t.context.Parametres.MinutsGracia = 10;
    frmOpcions w(t.context);
    const std::map<int, QString> expected = {
        {kIVA, "21"}, {kTarifes, "3"}, {kTrams, "3"}, {limit(1), "60"}, {limit(2), "0"}, {preu(1, 1), "0,0275"},
        {preu(2, 1), "1,5"}, {preu(1, 2), "2"}, {preu(3, 1), "0,25"}, {preu(4, 4), "0"}, {kGracia, "10"},
        {kMinima, "0"}, {kDocRebut, "doc"}, {7, "TIQ"}, {kSerie, "B"}, {kNumFactura, "120"}, {kCodiAbonat, "00042"},
        {kIdParking, "00000"}, {kTarja, ""}};
    for (const auto& [camp, valor] : expected) EXPECT_EQ(text(w, camp), valor) << camp;
    // The box itself stays blank when a card is stored. The placeholder and the enabled removal
    // check box are the only signs of it, so the stored value is never put on screen.
    EXPECT_FALSE(w.txtFields[kTarja]->placeholderText().isEmpty()) << "a master card is stored";
    EXPECT_TRUE(w.chkTreureTarja->isEnabled());
}

TEST_F(OpcionsTest, CountersShowTheirDefaultsWhenMissing) {
    frmOpcions w(t.context);
    // Neither the table nor SetUp gives these three a value, so the window supplies its own.
    EXPECT_EQ(text(w, kNumFactura), "0");
    EXPECT_EQ(text(w, kSerie), "A");
    EXPECT_EQ(text(w, kCodiAbonat), "00000");
    EXPECT_FALSE(w.chkTreureTarja->isEnabled());
}

TEST_F(OpcionsTest, TheMatrixOpensForTheTariffsAndBandsInUse) {
    frmOpcions w(t.context);
    // Draws the matrix as text, one group per band: the first mark is the limit, the next four are
    // the prices, x for enabled and a point for disabled. With 2 tariffs a band in use reads xxx..
    // because the limit and two prices are open.
    auto obertes = [&w] {
        QString cells;
        for (int tram = 1; tram <= 4; ++tram) {
            for (int c = 0; c <= 4; ++c) cells += w.txtFields[static_cast<size_t>(limit(tram) + c)]->isEnabled() ? 'x' : '.';
            cells += '|';
        }
        return cells;
    };
    EXPECT_EQ(obertes(), "xxx..|xxx..|xxx..|.....|");  // 2 tariffs, 3 bands
    // The cases share one window and run in order, each starting from the matrix the previous one
    // left. That is why "x" with "2" still shows four bands and one tariff: one unreadable count
    // holds back the other too. Counts above 4 open everything and are refused only on saving.
    struct Case {
        QString tarifes, trams, cells;
    } cases[] = {
        {"2", "3", "xxx..|xxx..|xxx..|.....|"},
        {"4", "1", "xxxxx|.....|.....|.....|"},
        {"4", "", "xxxxx|.....|.....|.....|"},   // a cleared count leaves the matrix as it was
        {"4", "0", "xxxxx|.....|.....|.....|"},
        {"1", "4", "xx...|xx...|xx...|xx...|"},
        {"x", "2", "xx...|xx...|xx...|xx...|"},
        {"9", "9", "xxxxx|xxxxx|xxxxx|xxxxx|"},
    };
    for (const auto& c : cases) {
        escriu(w, kTarifes, c.tarifes);
        escriu(w, kTrams, c.trams);
        EXPECT_EQ(obertes(), c.cells) << c.tarifes.toStdString() << " " << c.trams.toStdString();
    }
}

TEST_F(OpcionsTest, KeypadDecimalTypesACommaAndEnterMovesOn) {
    frmOpcions w(t.context);
    w.show();
    QLineEdit* camp = w.txtFields[static_cast<size_t>(preu(1, 1))];
    camp->setFocus();
    // The cell starts with the 0 of an empty price, which has to go before typing.
    camp->clear();
    QTest::keyClicks(camp, "1");
    QTest::keyClick(camp, Qt::Key_Period, Qt::KeypadModifier);
    // The flag is up only between the keypad point and the next key; typing 25 lowers it again.
    EXPECT_TRUE(w.PuntDecimal);
    QTest::keyClicks(camp, "25");
    EXPECT_FALSE(w.PuntDecimal);
    QTest::keyClick(camp, Qt::Key_Period);  // the main keyboard's point stays a point
    EXPECT_EQ(camp->text(), "1,25.");
    // Takes the stray point away so that the cell holds 1,25, the amount expected after saving.
    QTest::keyClick(camp, Qt::Key_Backspace);

    QTest::keyClick(camp, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtFields[static_cast<size_t>(preu(1, 2))]);
    EXPECT_EQ(camp->text(), "1,25");
    // Tariffs 3 and 4 are not in use: their cells are passed over.
    QTest::keyClick(w.focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.focusWidget(), w.txtFields[static_cast<size_t>(limit(2))]);

    grava(w);
    // 1,25 at 10000 units to the whole gives 12500.
    EXPECT_EQ(t.context.Parametres.Tarifes[0][0], Money::fromUnits(12500));
    // One cell was edited, so one row appears. Values that came from the record and were not
    // touched are not copied into the table.
    EXPECT_EQ(configuracio(), (std::map<QString, QString>{{"Tarifa1_1", "1,25"}}));
}

TEST_F(OpcionsTest, GravarWritesWhatChangedAndPutsEverythingInTheRecord) {
    posa("PercentIVA", "21");  // another station's, kept
    frmOpcions w(t.context);
    escriu(w, kTarifes, "3");
    escriu(w, limit(1), "60");
    escriu(w, limit(2), "120");
    escriu(w, preu(1, 1), "0,02");
    escriu(w, preu(2, 1), "0,015");
    // The point groups thousands and the comma marks decimals. The amount is stored without
    // grouping, as 1234,5, and reaches the record as 12345000 units.
    escriu(w, preu(3, 3), "1.234,5");
    escriu(w, kGracia, "10x");  // lenient: the leading number
    escriu(w, kDocRebut, "");
    escriu(w, kIdParking, "12345");
    escriu(w, kSerie, "C");
    grava(w);
    EXPECT_EQ(configuracio(), (std::map<QString, QString>{{"NumTarifes", "3"},
                                                          {"MinutsTram1", "60"},
                                                          {"MinutsTram2", "120"},
                                                          {"Tarifa1_1", "0,02"},
                                                          {"Tarifa2_1", "0,015"},
                                                          {"Tarifa3_3", "1234,5"},
                                                          {"MinutsGracia", "10"},
                                                          {"DocRebut", " "},
                                                          {"IdParking", "12345"},
                                                          {"SerieFacturacio", "C"},
                                                          {"PercentIVA", "21"}}));
    const DadesParametres& p = t.context.Parametres;
    EXPECT_EQ(p.NumTarifes, 3);
    EXPECT_EQ(p.NumTrams, 3);
    // The record keeps limits as 16-bit integers, which is where the upper bound of 32767 in the
    // refusal messages comes from. Bands without a limit stay at 0.
    EXPECT_EQ(p.MinutsTram, (std::array<int16_t, 4>{60, 120, 0, 0}));
    EXPECT_EQ(p.Tarifes[1][0], Money::fromUnits(150));
    EXPECT_EQ(p.Tarifes[2][2], Money::fromUnits(12345000));
    EXPECT_EQ(p.MinutsGracia, 10);
    EXPECT_EQ(p.MinutsFacturacio, 1);
    EXPECT_FLOAT_EQ(p.PercentIVA, 21) << "the window showed, and the record takes, what is stored now";
    EXPECT_EQ(p.DocRebut, "");
    EXPECT_EQ(p.IdParking, "12345");
    EXPECT_NE(w.result(), QDialog::Accepted) << "the window stays open";

    // A second "Gravar" with nothing changed writes nothing again.
    t.context.Connexio.execute("DELETE FROM Configuracio");
    t.dialogs.clear();
    grava(w);
    EXPECT_TRUE(configuracio().empty());
}

TEST_F(OpcionsTest, RefusedValuesAreReportedAndNothingIsSaved) {
    // Fields to type in order, the single message expected, and the field that must receive the
    // focus. The price 0,00275 is refused because it would be 27,5 units, finer than the record
    // can hold, and 40000 because it exceeds 32767. Equal limits are refused as well: band 2 must
    // end after band 1, so 60 and 60 fail.
    struct Case {
        std::vector<std::pair<int, QString>> typed;
        QString message;
        int focus;
    } cases[] = {
        {{{kTarifes, "5"}}, "El nombre de tarifes ha de ser d'1 a 4.", kTarifes},
        {{{kTarifes, "0"}}, "El nombre de tarifes ha de ser d'1 a 4.", kTarifes},
        {{{kTarifes, "x"}}, "El nombre de tarifes ha de ser d'1 a 4.", kTarifes},
        {{{kTrams, "5"}}, "El nombre de trams ha de ser d'1 a 4.", kTrams},
        {{{kTrams, ""}}, "El nombre de trams ha de ser d'1 a 4.", kTrams},
        {{{kTrams, "x"}}, "El nombre de trams ha de ser d'1 a 4.", kTrams},
        {{{limit(2), "abc"}}, "El límit del tram 2 ha de ser un nombre enter de 0 a 32767.", limit(2)},
        {{{limit(1), "-5"}}, "El límit del tram 1 ha de ser un nombre enter de 0 a 32767.", limit(1)},
        {{{limit(1), "1,5"}}, "El límit del tram 1 ha de ser un nombre enter de 0 a 32767.", limit(1)},
        {{{limit(4), "40000"}}, "El límit del tram 4 ha de ser un nombre enter de 0 a 32767.", limit(4)},
        {{{limit(3), ""}}, "El límit del tram 3 ha de ser un nombre enter de 0 a 32767.", limit(3)},
        {{{preu(2, 3), "x"}}, "El preu del tram 2 de la tarifa 3 no és un import vàlid.", preu(2, 3)},
        {{{preu(1, 1), "1.5"}}, "El preu del tram 1 de la tarifa 1 no és un import vàlid.", preu(1, 1)},
        {{{preu(1, 1), "0,00275"}}, "El preu del tram 1 de la tarifa 1 no és un import vàlid.", preu(1, 1)},
        {{{preu(4, 4), ""}}, "El preu del tram 4 de la tarifa 4 no és un import vàlid.", preu(4, 4)},
        {{{limit(1), "60"}, {limit(2), "60"}},
         "Els límits dels trams han de ser creixents: el tram 2 ha d'arribar més enllà del tram 1.", limit(2)},
        {{{limit(1), "60"}, {limit(2), "120"}, {limit(3), "90"}},
         "Els límits dels trams han de ser creixents: el tram 3 ha d'arribar més enllà del tram 2.", limit(3)},
    };
    for (const auto& c : cases) {
        // A database and dialog list per case, so that one refusal cannot hide or add to another.
        // The starting record is copied from the fixture.
        TestContext fresh;
        fresh.openNewDatabase(taulesShell());
        fresh.context.Parametres = t.context.Parametres;
        const DadesParametres before = fresh.context.Parametres;
        frmOpcions w(fresh.context);
        w.show();
        // A valid change made alongside the wrong value. It must not reach the table or the record
        // either, which is how the test shows that a refusal stops the whole save and not just the
        // faulty field.
        escriu(w, kGracia, "5");
        escriu(w, kTarifes, "4");  // the whole matrix open
        escriu(w, kTrams, "4");
        // Typed last, so a case about the counts replaces the 4 written above.
        for (const auto& [camp, valor] : c.typed) escriu(w, camp, valor);
        w.Aceptar_Click();
        // Exact equality: checking stops at the first fault and the closing notice is not shown.
        EXPECT_EQ(fresh.dialogs.messages(), std::vector<QString>{c.message});
        EXPECT_EQ(fresh.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(w.focusWidget(), w.txtFields[static_cast<size_t>(c.focus)]) << c.message.toStdString();
        EXPECT_EQ(fresh.context.Connexio.scalar("SELECT count(*) FROM Configuracio").toLong(), 0);
        EXPECT_EQ(fresh.context.Parametres.MinutsGracia, before.MinutsGracia);
        EXPECT_EQ(fresh.context.Parametres.MinutsTram, before.MinutsTram);
    }
}

// A limit of 0 leaves a band open and interrupts the comparison. With 60, 0 and 30, band 3 is not
// measured against the 60 of band 1. Bands beyond the count in use are not compared at all, so
// with two bands the pair 120 and 30 passes.
TEST_F(OpcionsTest, LimitsThatNeedNotIncrease) {
    struct Case {
        QString trams;
        std::array<QString, 4> limits;
    } cases[] = {
        {"3", {"60", "0", "30", "0"}},   // the open band 2 takes every unit left
        {"2", {"60", "120", "30", "0"}},  // band 3 is not in use
        {"4", {"0", "0", "0", "0"}},
        {"4", {"10", "20", "30", "40"}},
    };
    for (const auto& c : cases) {
        TestContext fresh;
        fresh.openNewDatabase(taulesShell());
        fresh.context.Parametres = t.context.Parametres;
        frmOpcions w(fresh.context);
        escriu(w, kTrams, c.trams);
        // Writes all four limits, including those of closed bands, to show that leftovers there do
        // not block saving.
        for (int tram = 1; tram <= 4; ++tram) escriu(w, limit(tram), c.limits[static_cast<size_t>(tram - 1)]);
        w.Aceptar_Click();
        EXPECT_EQ(fresh.dialogs.messages(), std::vector<QString>{"Informació enregistrada"}) << c.limits[2].toStdString();
    }
}

TEST_F(OpcionsTest, ACounterThatMovedElsewhereIsNotOverwritten) {
    posa("NumFactura", "120");
    posa("CodiAbonat", "00042");
    {
        // Typed over the value shown, nobody else moved it: written.
        frmOpcions w(t.context);
        // The table still holds the 120 this window loaded, so the typed number may replace it.
        escriu(w, kNumFactura, "200");
        grava(w);
        EXPECT_EQ(configuracio().at("NumFactura"), "200");
    }
    t.dialogs.clear();
    frmOpcions w(t.context);
    // Meanwhile invoicing and the member window advance both.
    posa("NumFactura", "201");
    posa("CodiAbonat", "00043");
    // The window loaded 200 and the table now says 201. Writing 300 would wipe out the number
    // issued in between, so the typed value is dropped, the warning names the current one and the
    // field changes to 201.
    escriu(w, kNumFactura, "300");
    escriu(w, kDocRebut, "REB");
    w.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              (std::vector<QString>{"El número de factura ha canviat mentre aquesta finestra era oberta (ara és 201): no "
                                    "s'ha desat el número entrat.",
                                    "Informació enregistrada"}));
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Exclamation);
    // Only the counter in conflict is held back; the report name typed in the same save is still
    // written. The member code had moved as well, but nobody typed over it, so it needs no
    // warning.
    const auto rows = configuracio();
    EXPECT_EQ(rows.at("NumFactura"), "201");
    EXPECT_EQ(rows.at("CodiAbonat"), "00043") << "an untouched counter is never written";
    EXPECT_EQ(rows.at("DocRebut"), "REB");
    EXPECT_EQ(text(w, kNumFactura), "201");

    // Now the field shows the stored value, so a new number typed over it is written.
    t.dialogs.clear();
    escriu(w, kCodiAbonat, "00050");
    // The store has to move after the window has taken its values and before the save. The code
    // 00044 matches nothing this window has seen, so the typed 00050 is not written.
    posa("CodiAbonat", "00044");
    w.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 2u);
    EXPECT_EQ(t.dialogs.messages()[0],
              "El darrer codi d'abonat ha canviat mentre aquesta finestra era oberta (ara és 00044): no s'ha desat el codi "
              "entrat.");
    EXPECT_EQ(configuracio().at("CodiAbonat"), "00044");
}

TEST_F(OpcionsTest, TheMasterCardIsStoredOneWayAndReplacedOnlyWhenTyped) {
    frmOpcions w(t.context);
    QTest::keyClicks(w.txtFields[kTarja], "A0123456789");
    grava(w);
    const QString desada = configuracio().at("TarjaDirecte");
    EXPECT_FALSE(desada.contains("0123456789"));
    // The stored text begins with the iteration count and a colon, so the count used can be read
    // from the value itself.
    EXPECT_TRUE(desada.startsWith(QString::number(kIteracionsTarjaDirecte) + ":"));
    EXPECT_EQ(t.context.Parametres.TarjaDirecte, desada);
    EXPECT_TRUE(ComprovaTarjaDirecte("A0123456789", t.context.Parametres.TarjaDirecte));
    // Differs from the right card in the last digit only.
    EXPECT_FALSE(ComprovaTarjaDirecte("A0123456788", t.context.Parametres.TarjaDirecte));
    EXPECT_EQ(text(w, kTarja), "") << "the box is emptied once saved";
    // The card number must not leak into a notice either, since dialogs are recorded and may be
    // seen by others at the desk.
    for (const QString& message : t.dialogs.messages()) EXPECT_FALSE(message.contains("0123456789"));

    // Saving again without typing keeps it.
    escriu(w, kIdParking, "54321");
    grava(w);
    EXPECT_EQ(configuracio().at("TarjaDirecte"), desada);

    // Removing it.
    frmOpcions again(t.context);
    EXPECT_EQ(text(again, kTarja), "");
    ASSERT_TRUE(again.chkTreureTarja->isEnabled());
    again.chkTreureTarja->setChecked(true);
    EXPECT_FALSE(again.txtFields[kTarja]->isEnabled());
    again.Aceptar_Click();
    // Removal keeps the row and stores a single space in it; the record does not take over that
    // space.
    EXPECT_EQ(configuracio().at("TarjaDirecte"), " ");
    EXPECT_EQ(t.context.Parametres.TarjaDirecte, "");
    EXPECT_FALSE(ComprovaTarjaDirecte("", t.context.Parametres.TarjaDirecte));
    EXPECT_FALSE(again.chkTreureTarja->isEnabled());
}

TEST_F(OpcionsTest, AMasterCardStillInTheClearIsPutIntoTheOneWayForm) {
    // The stored card is plain text and nothing is typed in this window. Saving rewrites it all
    // the same, an exception to the rule that only changed values are written, and the same card
    // must still match afterwards.
    posa("TarjaDirecte", "B9876543210");
    frmOpcions w(t.context);
    grava(w);
    const QString desada = configuracio().at("TarjaDirecte");
    EXPECT_TRUE(TarjaDirecteResumida(desada));
    EXPECT_TRUE(ComprovaTarjaDirecte("B9876543210", desada));
    EXPECT_EQ(t.context.Parametres.TarjaDirecte, desada);
}

TEST_F(OpcionsTest, ARefusedWriteLeavesTheStoreAndTheRecordAsTheyWere) {
    // The trigger lets other keys through and aborts the insert of DocTiquet, so the failure comes
    // in the middle of the save, after NumTarifes has been written.
    t.context.Connexio.execute("CREATE TRIGGER refusa BEFORE INSERT ON Configuracio WHEN NEW.Parametre = 'DocTiquet' "
                               "BEGIN SELECT RAISE(ABORT, 'refusat'); END");
    frmOpcions w(t.context);
    escriu(w, kTarifes, "4");
    escriu(w, 7, "TIQ");
    w.Aceptar_Click();
    // Shown once the transaction is rolled back, not while it holds the lock.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"1811 refusat"});
    EXPECT_TRUE(configuracio().empty()) << "NumTarifes, written before the refusal, is rolled back";
    // The record must change only once the rows are in. Otherwise this station would go on working
    // with 4 tariffs while the table knows nothing of them.
    EXPECT_EQ(t.context.Parametres.NumTarifes, 2);
    EXPECT_EQ(t.context.Parametres.DocTiquet, "doc");
}

TEST_F(OpcionsTest, AMissingTableIsReportedWithItsError) {
    // Dropped before the window is built, so loading has to cope with the missing table too. The
    // single message expected below means that opening the window reports nothing and the save
    // reports the error.
    t.context.Connexio.execute("DROP TABLE Configuracio");
    frmOpcions w(t.context);
    escriu(w, kIdParking, "11111");
    w.Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].contains("Configuracio")) << t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(t.context.Parametres.IdParking, "00000");
}

TEST_F(OpcionsTest, SortirWritesNothing) {
    frmOpcions w(t.context);
    escriu(w, kIdParking, "99999");
    // Leaving drops what was typed without asking: no row, no change in the record and no dialog.
    w.Salida_Click();
    EXPECT_TRUE(configuracio().empty());
    EXPECT_EQ(t.context.Parametres.IdParking, "00000");
    EXPECT_TRUE(t.dialogs.calls().empty());
}
