/*
 * Drives the search dialog `frmCercar` through its public fields and click handlers. The dialog
 * works on the caller's own recordset, so a search shows its result by moving that recordset's
 * current row, which the tests read back by `CodiSoci`. Messages and modal windows go through
 * `t.dialogs`, which records them and can run a handler in place of the user. The fixture sets the
 * dialog's fields first, then calls `Form_Load` and `Form_Activate`, and only then do the tests
 * press buttons. The last test reaches the same dialog through a record window's toolbar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "forms/finestra_registre.h"
#include "forms/frm_cercar.h"
#include "list_tables.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// The tests compare these texts exactly. This first one also decides which icon and how many
// refreshes the table of searches expects.
const QString kNumericMessage = "En camps numèrics només pot seleccionar l'opció de 'TOT EL CAMP'";
const QString kNoMatch = "No s'ha trobat cap coincidència";
const QString kNoMore = "No hi ha més registres";

class FrmCercarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The doubled quote is SQL escaping: the stored display name is "Data d'alta", which a
        // title is later compared with. Fields given no display name here, such as Quota, are
        // expected under their own name.
        t.openNewDatabase(test::listTables() + test::memberTables() +
                          QStringList{"INSERT INTO NomCamps VALUES ('Nom', 'Nom del soci'), ('Alta', 'Data d''alta')"});
        // The order fixes what first, next and last mean in every test: rows 10, 20, 30, 40.
        socis = std::make_unique<Recordset>(t.context.Connexio, "SELECT * FROM Socis ORDER BY CodiSoci");
    }

    // A dialog as the caller sets it up and the opening leaves it.
    std::unique_ptr<frmCercar> obre(const QString& camp, bool buscar1Sol = false) {
        auto frm = std::make_unique<frmCercar>(t.context);
        frm->NomCamp = camp;
        // The dialog gets a plain pointer and the fixture keeps ownership, so dialog and test
        // share one current row.
        frm->dcCercar = socis.get();
        frm->Buscar1Sol = buscar1Sol;
        frm->QuinForm = [this] { ++refreshes; };
        frm->Form_Load();
        frm->Form_Activate();
        return frm;
    }

    // The row is tested first so that no value is read without a current one; -1 cannot be
    // mistaken for a member, whose codes run from 10 to 40.
    int64_t actual() const { return socis->bof() || socis->eof() ? -1 : socis->value("CodiSoci").toLong(); }
    // Goes to the first row before looking, so the result does not depend on where an earlier
    // search stopped. A failed `ASSERT_TRUE` leaves only this helper; the calling test goes on.
    void situa(int64_t codi) {
        socis->moveFirst();
        ASSERT_TRUE(socis->find({"CodiSoci", Criterion::Op::Equal, Value(codi)}));
    }

    // Declared before `socis` because members are destroyed in reverse order: the recordset must
    // go before the connection it was opened on.
    TestContext t;
    std::unique_ptr<Recordset> socis;
    int refreshes = 0;
};

}  // namespace

TEST_F(FrmCercarTest, OpensWithItsTextsAndTheModeTheFieldTypeAllows) {
    // The handler has to be in place before `Mostrar`, which runs it while the dialog is open.
    t.dialogs.answerModal([](QWidget& w) -> int {
        auto& frm = static_cast<frmCercar&>(w);
        EXPECT_EQ(frm.windowTitle(), "Cercar en Nom del soci");
        EXPECT_EQ(frm.Label1->text(), "Cercar");
        EXPECT_EQ(frm.Label3->text(), "Coincidir");
        EXPECT_EQ(frm.cmdPrimer->toolTip(), "Cercar primer");
        EXPECT_EQ(frm.cmdAnterior->toolTip(), "Cercar anterior");
        EXPECT_EQ(frm.cmdSeguent->toolTip(), "Cercar seguent");
        EXPECT_EQ(frm.cmdDarrer->toolTip(), "Cercar darrer");
        EXPECT_EQ(frm.comboCoincidir->count(), 3);
        EXPECT_EQ(frm.comboCoincidir->itemText(0), "Començament del camp");
        EXPECT_EQ(frm.comboCoincidir->itemText(1), "Qualsevol part del camp");
        EXPECT_EQ(frm.comboCoincidir->itemText(2), "Tot el camp");
        EXPECT_EQ(frm.comboCoincidir->currentText(), "Qualsevol part del camp");
        EXPECT_TRUE(frm.txtCerca->text().isEmpty());
        EXPECT_FALSE(frm.cmdClose->isHidden());
        return 0;
    });
    frmCercar frm(t.context);
    frm.NomCamp = "Nom";
    frm.dcCercar = socis.get();
    frm.Mostrar();
    // Without this check, a dialog that never opened would skip every expectation in the handler
    // and the test would still pass.
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].kind, test::DialogCall::Modal);

    const struct {
        QString camp, titol, mode;
    } cases[] = {
        {"Alta", "Cercar en Data d'alta", "Tot el camp"},  // dates count as numeric
        {"Dins", "Cercar en Dins", "Tot el camp"},         // so do Yes/No fields
        {"Quota", "Cercar en Quota", "Tot el camp"},
        {"CodiSoci", "Cercar en CodiSoci", "Tot el camp"},
        {"Notes", "Cercar en Notes", "Qualsevol part del camp"},
        {"NoHiEs", "Cercar en NoHiEs", "Qualsevol part del camp"},  // an unknown field counts as text
    };
    for (const auto& c : cases) {
        auto dialog = obre(c.camp);
        EXPECT_EQ(dialog->windowTitle(), c.titol);
        EXPECT_EQ(dialog->comboCoincidir->currentText(), c.mode) << c.camp.toStdString();
    }
    // `isHidden` tells an explicitly hidden button from one whose window was never shown;
    // `isVisible` would be false for both, since `obre` does not show the dialog.
    EXPECT_TRUE(obre("Nom", true)->cmdClose->isHidden()) << "a one-search dialog hides its close button";
}

// Each search starts from a row, with a field, a mode, a text and a button,
// and ends on a row (-1: none) with the messages shown.
TEST_F(FrmCercarTest, SearchesTheCallersRecordsetLiterally) {
    enum Boto { Primer, Anterior, Seguent, Darrer };
    // The names are 10 Anna Puig, 20 Pere Vila, 30 O'Neil Roca and 40 Marta 1250. "50" from row 30
    // with `Primer` ends on 40, the only name holding those digits. All four names hold an "a", so
    // `Seguent` from 10 gives 20: the row it starts on does not count.
    const struct {
        int64_t desDe;
        QString camp;
        int mode;
        QString text;
        Boto boto;
        int64_t fins;
        QString missatge;
    } cases[] = {
        {30, "Nom", frmCercar::QualsevolPart, "50", Primer, 40, ""},   // two digits anywhere in the field
        {10, "Nom", frmCercar::QualsevolPart, "PUIG", Primer, 10, ""},  // letters in any case
        {10, "Nom", frmCercar::Comencament, "o'n", Primer, 30, ""},      // a quote is a character
        {10, "Nom", frmCercar::TotElCamp, "O'Neil Roca", Primer, 30, ""},
        {10, "Nom", frmCercar::QualsevolPart, "%", Primer, 10, kNoMatch},  // wildcards too
        {20, "Nom", frmCercar::QualsevolPart, "zzz", Primer, 20, kNoMatch},  // back to the row it was on
        {20, "Nom", frmCercar::QualsevolPart, "zzz", Darrer, 20, kNoMatch},
        {10, "Nom", frmCercar::QualsevolPart, "a", Seguent, 20, ""},
        {40, "Nom", frmCercar::QualsevolPart, "a", Seguent, 40, kNoMore},  // the last match stays
        {40, "Nom", frmCercar::QualsevolPart, "a", Anterior, 30, ""},
        {10, "Nom", frmCercar::QualsevolPart, "a", Anterior, 10, kNoMore},
        {10, "Nom", frmCercar::QualsevolPart, "Pere", Darrer, 20, ""},
        {10, "Nom", frmCercar::QualsevolPart, "", Primer, 10, ""},  // an empty text searches nothing
        {10, "Alta", frmCercar::TotElCamp, "04/03/2026", Primer, 30, ""},
        {10, "Alta", frmCercar::Comencament, "04", Primer, 10, kNumericMessage},
        {10, "Quota", frmCercar::TotElCamp, "1.234,50", Primer, 10, ""},
        {10, "Quota", frmCercar::TotElCamp, "12,25", Primer, 30, ""},
        {10, "CodiSoci", frmCercar::TotElCamp, "40", Primer, 40, ""},
        {10, "Dins", frmCercar::TotElCamp, "No", Primer, 20, ""},
        {10, "Dins", frmCercar::TotElCamp, "Sí", Darrer, 10, ""},
        {20, "CodiSoci", frmCercar::TotElCamp, "abc", Primer, 10, ""},   // refused: stays on the first row
        {20, "CodiSoci", frmCercar::TotElCamp, "abc", Darrer, 40, ""},   // ... or on the last
        {20, "CodiSoci", frmCercar::TotElCamp, "abc", Seguent, 20, ""},  // ... or where it was
        {20, "NoHiEs", frmCercar::QualsevolPart, "a", Primer, 10, ""},
        {20, "NoHiEs", frmCercar::QualsevolPart, "a", Anterior, 20, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.camp + " '" + c.text + "' from " + QString::number(c.desDe)).toStdString());
        situa(c.desDe);
        auto frm = obre(c.camp);
        // The mode constants serve as positions in the combo box, so both must keep the same
        // order. Setting the mode after opening also allows pairs the dialog does not open with,
        // such as a date searched by its beginning.
        frm->comboCoincidir->setCurrentIndex(c.mode);
        frm->txtCerca->setText(c.text);
        // Messages and refreshes are reset after the dialog is set up, so that only the button
        // press is counted.
        t.dialogs.clear();
        refreshes = 0;
        switch (c.boto) {
        case Primer: frm->cmdPrimer_Click(); break;
        case Anterior: frm->cmdAnterior_Click(); break;
        case Seguent: frm->cmdSeguent_Click(); break;
        case Darrer: frm->cmdDarrer_Click(); break;
        }
        EXPECT_EQ(actual(), c.fins);
        const auto messages = t.dialogs.messages();
        if (c.missatge.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Must stop the test here, since `messages[0]` on an empty list would be out of range.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.missatge);
            const int icon = c.missatge == kNumericMessage ? msg::Critical : msg::NoIcon;
            EXPECT_EQ(t.dialogs.calls()[0].icon(), icon);
            EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly);
        }
        // A search that finds nothing still refreshes once: "zzz" expects 1, and so does "abc" in
        // CodiSoci. Only an empty text or the numeric message expects 0.
        const bool searched = !c.text.isEmpty() && c.missatge != kNumericMessage;
        EXPECT_EQ(refreshes, searched ? 1 : 0) << "the caller is refreshed after every search";
    }
}

TEST_F(FrmCercarTest, NextAndPreviousWalkTheMatches) {
    situa(10);
    auto frm = obre("Nom");
    frm->txtCerca->setText("a");
    frm->cmdPrimer_Click();
    std::vector<int64_t> seen{actual()};
    // Three steps lead from row 10 to row 40, the last match; the press after the loop is the one
    // that runs out.
    for (int i = 0; i < 3; ++i) {
        frm->cmdSeguent_Click();
        seen.push_back(actual());
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 20, 30, 40}));
    frm->cmdSeguent_Click();
    // Nothing was cleared on the way, so this single message also shows that the four earlier
    // searches were silent.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kNoMore});
    EXPECT_EQ(actual(), 40);
}

TEST_F(FrmCercarTest, AnEmptyRecordsetOrNoCurrentRowDoesNotFail) {
    Recordset buit(t.context.Connexio, "SELECT * FROM Socis WHERE CodiSoci < 0");
    auto frm = obre("Nom");
    // Swapped after opening: the buttons use the recordset set at the time of the press. "a" would
    // match in `socis`, so both messages come from the empty one.
    frm->dcCercar = &buit;
    frm->txtCerca->setText("a");
    frm->cmdPrimer_Click();
    frm->cmdSeguent_Click();
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{kNoMatch, kNoMore}));

    // Past the last row, a backward search starts at the last row.
    t.dialogs.clear();
    frm->dcCercar = socis.get();
    socis->moveLast();
    socis->moveNext();
    ASSERT_TRUE(socis->eof());
    frm->cmdAnterior_Click();
    // Row 40 itself is a candidate here, whereas a backward search starting on row 40 goes to 30.
    EXPECT_EQ(actual(), 40);
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(FrmCercarTest, EnterSearchesEscClosesAndOneSearchDialogsCloseThemselves) {
    situa(20);
    auto frm = obre("Nom");
    frm->show();
    QTest::keyClicks(frm->txtCerca, "Anna");
    // Anna is on row 10, before the starting row 20, so a search that only went forward from the
    // current row would miss her.
    QTest::keyClick(frm->txtCerca, Qt::Key_Return);
    EXPECT_EQ(actual(), 10);
    EXPECT_TRUE(frm->isVisible()) << "the dialog stays open between searches";
    QTest::keyClick(frm->txtCerca, Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());

    auto once = obre("Nom", true);
    once->show();
    once->txtCerca->setText("zzz");
    // A search without a match closes the one-search dialog too, after its message.
    once->cmdSeguent_Click();
    EXPECT_FALSE(once->isVisible());
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kNoMore});

    // It closes after a press even when nothing was searched.
    auto empty = obre("Nom", true);
    empty->show();
    empty->cmdPrimer_Click();
    EXPECT_FALSE(empty->isVisible());
}

namespace {

// A small record window with two bound boxes, whose texts show which record the window is on. The
// boxes are children of the window, and Qt deletes them with it.
class FinestraSocis : public FinestraRegistre {
public:
    explicit FinestraSocis(Context& context) : FinestraRegistre(context, 1, BarraRegistre::totsElsBotons()) {
        codi = new QLineEdit(this);
        nom = new QLineEdit(this);
        disposicio()->addWidget(codi);
        disposicio()->addWidget(nom);
        binder().bindText(codi, "CodiSoci");
        binder().bindText(nom, "Nom");
        ObreRegistres("SELECT * FROM Socis ORDER BY CodiSoci");
    }
    bool ComprovaRegistre() override { return true; }
    QLineEdit *codi, *nom;
};

}  // namespace

// The record toolbar's `Cercar` opens the dialog on the window's recordset in
// the field last chosen, and the window shows each row found at once.
TEST_F(FrmCercarTest, TheRecordToolbarOpensItOnTheChosenField) {
    t.context.AccessosUsuari = "LDDDDDDDDDD";
    FinestraSocis f(t.context);
    f.show();
    // A widget gets keyboard focus only in the active window, and the focus on `nom` is what makes
    // the dialog open on that field.
    QApplication::setActiveWindow(&f);
    f.nom->setFocus();
    QString shownWhileOpen;
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& frm = static_cast<frmCercar&>(w);
        EXPECT_EQ(frm.windowTitle(), "Cercar en Nom del soci");
        EXPECT_FALSE(frm.cmdClose->isHidden());
        frm.txtCerca->setText("vila");
        frm.cmdPrimer_Click();
        // Read while the dialog is still open: checked only after `Cercar_Click` returned, the
        // text could not tell an immediate refresh from one made on closing.
        shownWhileOpen = f.nom->text();
        return 0;
    });
    f.Cercar_Click();
    EXPECT_EQ(shownWhileOpen, "Pere Vila");
    EXPECT_EQ(f.codi->text(), "20");
}
