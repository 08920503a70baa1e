// The keyboard in the windows the main window holds, with the program's own
// services behind its menus and buttons: a window that comes back to the
// front has the focus in the control the user was in, with the caret where
// she left it, whichever way it came back.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyleHints>
#include <QToolButton>

#include "app/programa_principal.h"

using namespace orvalda;
using orvalda::test::Programa;

// The user clicks into a date box and types its day and month; another
// window opened from its menu or button takes the front; back in the first
// window (by Ctrl+Tab, its button or menu entry again, or closing the window
// in front) she types the year, and it lands after the month she typed,
// where a box that took the focus as she came back, or selected its whole
// text, would have taken the typing. Nothing is asked on the way.
TEST(FocusFinestres, AWindowBackInFrontHasTheKeyboardWhereTheUserLeftIt) {
    enum class Via { CtrlTab, Boto, TancantLaDavantera };
    const struct {
        Via via;
        const char* nom;
    } vies[] = {
        {Via::CtrlTab, "Ctrl+Tab"}, {Via::Boto, "its button"}, {Via::TancantLaDavantera, "closing the one in front"}};
    const struct {
        const char* boto;       // the menu entry or button that opens the window, and brings it back
        const char* capsa;      // the date box typed in
        const char* altra;      // the window that takes the front meanwhile
    } finestres[] = {
        {"cmbCobraments", "mtxtFields(1)", "mnuAuxiliar"},           // Cobraments, "Fins a"
        {"mnuAssignacioTiquets", "mtxtFields(0)", "cmbCobraments"},  // Assignació tíquets, "Dia de treball"
    };
    for (const auto& f : finestres) {
        for (const auto& v : vies) {
            const std::string cas = std::string(f.boto) + " " + f.capsa + ", back by " + v.nom;
            Programa p;
            p.accio(f.boto)->trigger();
            p.assenta();
            QWidget* finestra = p.alDavant();
            ASSERT_NE(finestra, nullptr) << cas;
            auto* capsa = finestra->findChild<QLineEdit*>(QString::fromLatin1(f.capsa));
            ASSERT_NE(capsa, nullptr) << cas;
            QTest::mouseClick(capsa, Qt::LeftButton);
            p.assenta();
            QTest::keyClick(capsa, Qt::Key_Home);
            QTest::keyClicks(capsa, QStringLiteral("3112"));
            ASSERT_EQ(capsa->cursorPosition(), 6) << cas;

            p.accio(f.altra)->trigger();
            p.assenta();
            QWidget* altra = p.alDavant();
            ASSERT_NE(altra, finestra) << cas;
            switch (v.via) {
            case Via::CtrlTab: p.tecla(Qt::Key_Tab, Qt::ControlModifier); break;
            case Via::Boto: p.accio(f.boto)->trigger(); break;
            case Via::TancantLaDavantera: altra->parentWidget()->close(); break;
            }
            p.assenta();
            ASSERT_EQ(p.alDavant(), finestra) << cas;
            EXPECT_EQ(QApplication::focusWidget(), capsa)
                << cas << ": the focus is on " << Programa::nomDe(QApplication::focusWidget());
            EXPECT_EQ(capsa->selectedText().toStdString(), "") << cas;

            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2030"));
            EXPECT_EQ(capsa->text().toStdString(), "31/12/2030") << cas;
            EXPECT_TRUE(p.t.dialogs.calls().empty()) << cas << ": " << p.t.dialogs.calls()[0].text.toStdString();
        }
    }
}

// Windows the user restored and arranged so that a box of the window behind
// shows: a click in that box brings its window forward with the keyboard in
// the box clicked, not in the one the window had before.
TEST(FocusFinestres, AClickThatBringsAWindowForwardKeepsTheBoxClicked) {
    Programa p;
    p.accio("cmbCobraments")->trigger();
    p.assenta();
    QWidget* cobraments = p.alDavant();
    auto* desde = cobraments->findChild<QLineEdit*>(QStringLiteral("mtxtFields(0)"));
    auto* finsA = cobraments->findChild<QLineEdit*>(QStringLiteral("mtxtFields(1)"));
    QTest::mouseClick(finsA, Qt::LeftButton);
    p.assenta();
    p.accio("mnuAssignacioTiquets")->trigger();
    p.assenta();
    QMdiSubWindow* assignacio = p.main.mdiArea->activeSubWindow();
    ASSERT_NE(assignacio->widget(), cobraments);
    assignacio->showNormal();
    assignacio->lower();
    p.assenta();

    QTest::mouseClick(desde, Qt::LeftButton);
    p.assenta();
    EXPECT_EQ(p.alDavant(), cobraments);
    EXPECT_EQ(QApplication::focusWidget(), desde) << "the focus is on " << Programa::nomDe(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    EXPECT_EQ(desde->text().left(2).toStdString(), "15");
}

// A menu of the main window opened and left with Escape gives the keyboard
// back to the box as it was: its text is not selected, and typing goes on
// where it stopped.
TEST(FocusFinestres, AMenuOpenedAndLeftKeepsTheCaretInTheBox) {
    Programa p;
    p.accio("cmbCobraments")->trigger();
    p.assenta();
    auto* finsA = p.alDavant()->findChild<QLineEdit*>(QStringLiteral("mtxtFields(1)"));
    QTest::mouseClick(finsA, Qt::LeftButton);
    p.assenta();
    QTest::keyClick(finsA, Qt::Key_Home);
    QTest::keyClicks(finsA, QStringLiteral("3112"));

    // Its title clicked on the menu bar, then Escape twice: the menu closes,
    // then the bar lets the keyboard go.
    QMenuBar* barra = p.main.menuBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(p.main.mnuArxiu->menuAction()).center());
    p.assenta();
    ASSERT_TRUE(p.main.mnuArxiu->isVisible());
    QTest::keyClick(p.main.mnuArxiu, Qt::Key_Escape);
    p.assenta();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    p.assenta();
    ASSERT_EQ(QApplication::focusWidget(), finsA) << Programa::nomDe(QApplication::focusWidget());
    EXPECT_EQ(finsA->selectedText().toStdString(), "");
    QTest::keyClicks(finsA, QStringLiteral("2030"));
    EXPECT_EQ(finsA->text().toStdString(), "31/12/2030");
}

// A cell of Taules Auxiliars typed part-way, with a letter selected, when
// another window comes forward (Cobraments from its toolbar button): back in
// Taules Auxiliars the cell is still in edit, its text, caret and selection
// as they were, however the window came back, and typing goes on there
// ("Anual pa" with its last letter selected, then "art": "Anual part", where a
// cell that came back closed and selected took "art" for its whole text).
TEST(FocusFinestres, ACellBeingTypedInComesBackInEditAsItWasLeft) {
    enum class Via { CtrlTab, Menu, TancantLaDavantera };
    const struct {
        Via via;
        const char* nom;
    } vies[] = {{Via::CtrlTab, "Ctrl+Tab"}, {Via::Menu, "its menu entry"}, {Via::TancantLaDavantera, "closing the one in front"}};
    for (const auto& v : vies) {
        const std::string cas = std::string("back by ") + v.nom;
        Programa p;
        GraellaEditable* quotes = p.quotes();
        ASSERT_NE(quotes, nullptr) << cas;
        QWidget* taules = p.alDavant();
        const int liniaNova = quotes->model()->rowCount() - 1;
        Programa::clica(*quotes, quotes->model()->index(liniaNova, 0));
        Programa::escriu(QStringLiteral("AN"));
        p.tecla(Qt::Key_Tab);
        Programa::escriu(QStringLiteral("Anual pa"));
        p.tecla(Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_NE(Programa::editorDe(*quotes), nullptr) << cas << ": " << Programa::nomDe(QApplication::focusWidget());

        p.accio("cmbCobraments")->trigger();
        p.assenta();
        QWidget* cobraments = p.alDavant();
        ASSERT_NE(cobraments, taules) << cas;
        switch (v.via) {
        case Via::CtrlTab: p.tecla(Qt::Key_Tab, Qt::ControlModifier); break;
        case Via::Menu: p.accio("mnuAuxiliar")->trigger(); break;
        case Via::TancantLaDavantera: cobraments->parentWidget()->close(); break;
        }
        p.assenta();
        ASSERT_EQ(p.alDavant(), taules) << cas;
        QLineEdit* editor = Programa::editorDe(*quotes);
        ASSERT_NE(editor, nullptr) << cas << ": the focus is on " << Programa::nomDe(QApplication::focusWidget());
        EXPECT_EQ(quotes->currentIndex(), quotes->model()->index(liniaNova, 1)) << cas;
        EXPECT_EQ(editor->text().toStdString(), "Anual pa") << cas;
        EXPECT_EQ(editor->selectedText().toStdString(), "a") << cas;
        EXPECT_EQ(editor->cursorPosition(), 7) << cas;

        Programa::escriu(QStringLiteral("art"));
        EXPECT_EQ(editor->text().toStdString(), "Anual part") << cas;
        p.tecla(Qt::Key_Return);
        EXPECT_EQ(p.valor("Select Descripcio From TipusQuota Where TipusQuota = 'AN'"), "Anual part") << cas;
        EXPECT_TRUE(p.t.dialogs.calls().empty()) << cas << ": " << p.t.dialogs.calls()[0].text.toStdString();
    }
}

// The user types a new description into a stored fee type's cell and closes
// Taules Auxiliars with the cell still open (its Sortir button, which takes
// no focus, the window's close box, Ctrl+F4): the row is written with what
// she typed, as leaving the row would write it, never dropped unsaid. A row
// another station changed meanwhile is refused, said, and the window stays
// open on it with the text typed.
TEST(FocusFinestres, ClosingAuxiliaryTablesWithACellBeingTypedInSavesIt) {
    enum class Via { Sortir, CaixaDeTancar, CtrlF4 };
    const struct {
        Via via;
        const char* nom;
        bool canviadaAltraEstacio;
    } vies[] = {{Via::Sortir, "its Sortir button", false},
                {Via::CaixaDeTancar, "its close box", false},
                {Via::CtrlF4, "Ctrl+F4", false},
                {Via::Sortir, "its Sortir button, the row changed at another station", true}};
    for (const auto& v : vies) {
        const std::string cas = std::string("closed by ") + v.nom;
        Programa p;
        p.t.context.Connexio.execute("INSERT INTO TipusQuota (TipusQuota, Descripcio, NumRebuts) VALUES ('AN', 'Anual', 1)");
        GraellaEditable* quotes = p.quotes();
        ASSERT_NE(quotes, nullptr) << cas;
        QWidget* taules = p.alDavant();
        QPointer<QMdiSubWindow> marc = qobject_cast<QMdiSubWindow*>(taules->parentWidget());
        Programa::clica(*quotes, quotes->model()->index(0, 1));
        Programa::escriu(QStringLiteral("Anual partit"));
        ASSERT_NE(Programa::editorDe(*quotes), nullptr) << cas << ": " << Programa::nomDe(QApplication::focusWidget());
        if (v.canviadaAltraEstacio) p.t.context.Connexio.execute("UPDATE TipusQuota SET Descripcio = 'Anyal'");

        switch (v.via) {
        case Via::Sortir: QTest::mouseClick(taules->findChild<QToolButton*>(QStringLiteral("Salida")), Qt::LeftButton); break;
        case Via::CaixaDeTancar: marc->close(); break;
        case Via::CtrlF4: p.tecla(Qt::Key_F4, Qt::ControlModifier); break;
        }
        p.assenta();
        if (v.canviadaAltraEstacio) {
            ASSERT_EQ(p.t.dialogs.calls().size(), 1u) << cas;
            EXPECT_EQ(p.t.dialogs.calls()[0].text.toStdString(),
                      "-2147217864 Otro usuario ha cambiado o eliminado el registro desde que se leyó.")
                << cas;
            EXPECT_EQ(p.valor("Select Descripcio From TipusQuota"), "Anyal") << cas;
            ASSERT_TRUE(marc) << cas << ": the window closed";
            EXPECT_EQ(quotes->model()->data(quotes->model()->index(0, 1)).toString().toStdString(), "Anual partit") << cas;
        } else {
            EXPECT_FALSE(marc) << cas << ": the window stays";
            EXPECT_EQ(p.valor("Select Descripcio From TipusQuota"), "Anual partit") << cas;
            EXPECT_TRUE(p.t.dialogs.calls().empty()) << cas << ": " << p.t.dialogs.calls()[0].text.toStdString();
        }
    }
}

// Cobraments' tool buttons take no focus: clicked while the user types in
// "Fins a", they leave the box its keyboard, caret and selection, so the next
// digit goes where it was going instead of replacing the whole date.
TEST(FocusFinestres, AToolButtonClickedLeavesTheBoxBeingTypedInAsItWas) {
    for (const char* nom : {"cmbDesmarcar", "cmbCobrar", "cmbMarcar"}) {
        for (const bool ambSeleccio : {false, true}) {
            const std::string cas = std::string(nom) + (ambSeleccio ? ", a digit selected" : ", the caret after the month");
            Programa p;
            p.accio("cmbCobraments")->trigger();
            p.assenta();
            QWidget* cobraments = p.alDavant();
            auto* finsA = cobraments->findChild<QLineEdit*>(QStringLiteral("mtxtFields(1)"));
            auto* boto = cobraments->findChild<QToolButton*>(QString::fromLatin1(nom));
            ASSERT_TRUE(finsA && boto) << cas;
            QTest::mouseClick(finsA, Qt::LeftButton);
            p.assenta();
            QTest::keyClick(finsA, Qt::Key_Home);
            QTest::keyClicks(finsA, QStringLiteral("3112"));
            if (ambSeleccio) QTest::keyClick(finsA, Qt::Key_Right, Qt::ShiftModifier);
            const QString seleccio = finsA->selectedText();
            const int cursor = finsA->cursorPosition();

            QTest::mouseClick(boto, Qt::LeftButton);
            p.assenta();
            ASSERT_EQ(QApplication::focusWidget(), finsA) << cas << ": the focus is on " << Programa::nomDe(QApplication::focusWidget());
            EXPECT_EQ(finsA->selectedText().toStdString(), seleccio.toStdString()) << cas;
            EXPECT_EQ(finsA->cursorPosition(), cursor) << cas;
            if (!ambSeleccio) {
                Programa::escriu(QStringLiteral("2030"));
                EXPECT_EQ(finsA->text().toStdString(), "31/12/2030") << cas;
            }
        }
    }
}

// A quick clerk clicks the add line's code cell, already the current one,
// and types the code at once: every key reaches the cell (they were dropped
// while the grid waited to see whether the click became a double click, and
// the row was then refused for an empty code), and the cell stays as typed
// once that wait is over.
TEST(FocusFinestres, KeysTypedJustAfterAClickOnTheCurrentCellReachIt) {
    Programa p;
    GraellaEditable* quotes = p.quotes();
    ASSERT_NE(quotes, nullptr);
    const QModelIndex codi = quotes->model()->index(quotes->model()->rowCount() - 1, 0);
    Programa::clica(*quotes, codi);
    ASSERT_EQ(quotes->currentIndex(), codi);
    ASSERT_EQ(Programa::editorDe(*quotes), nullptr);

    QTest::mouseClick(quotes->viewport(), Qt::LeftButton, {}, quotes->visualRect(codi).center());
    Programa::escriu(QStringLiteral("B1"));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QLineEdit* editor = Programa::editorDe(*quotes);
    ASSERT_NE(editor, nullptr) << "the focus is on " << Programa::nomDe(QApplication::focusWidget());
    EXPECT_EQ(editor->text().toStdString(), "B1");
    EXPECT_EQ(editor->cursorPosition(), 2);

    p.tecla(Qt::Key_Tab);
    Programa::escriu(QStringLiteral("Bimensual"));
    p.tecla(Qt::Key_Return);
    EXPECT_EQ(p.valor("Select Descripcio From TipusQuota Where TipusQuota = 'B1'"), "Bimensual");
    EXPECT_TRUE(p.t.dialogs.calls().empty()) << p.t.dialogs.calls()[0].text.toStdString();
}
