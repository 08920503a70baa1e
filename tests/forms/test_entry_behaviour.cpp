// The entry windows' shared behaviours on real line edits: a box selects its
// text when the focus comes to it, and only while it keeps the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

#include "forms/entry_behaviour.h"
#include "support/keyboard_focus.h"

using namespace orvalda;

// A box the focus passes through on its way elsewhere (as a window switch
// does) shows no selection afterwards: only the box with the focus does, so
// the one that looks ready for typing is the one that takes it.
TEST(EntryBehaviour, OnlyTheBoxThatKeepsTheFocusSelectsItsText) {
    QWidget finestra;
    auto* layout = new QVBoxLayout(&finestra);
    QLineEdit* caixes[3];
    for (QLineEdit*& caixa : caixes) {
        caixa = new QLineEdit(QStringLiteral("12,50"), &finestra);
        layout->addWidget(caixa);
        selectAllOnFocus(*caixa);
    }
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));

    caixes[0]->setFocus(Qt::OtherFocusReason);
    caixes[1]->setFocus(Qt::OtherFocusReason);
    caixes[2]->setFocus(Qt::OtherFocusReason);
    QTest::qWait(20);
    EXPECT_EQ(caixes[0]->selectedText(), "");
    EXPECT_EQ(caixes[1]->selectedText(), "");
    EXPECT_EQ(caixes[2]->selectedText(), "12,50");

    // Tab brings the focus with its selection; typing replaces the text.
    QTest::keyClick(caixes[2], Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::qWait(20);
    ASSERT_TRUE(caixes[1]->hasFocus());
    EXPECT_EQ(caixes[1]->selectedText(), "12,50");
    EXPECT_EQ(caixes[2]->selectedText(), "");
    QTest::keyClicks(caixes[1], QStringLiteral("7"));
    EXPECT_EQ(caixes[1]->text(), "7");
}

// A window gives its first box the keyboard as it opens, and gives it back
// as a dialog over it closes, for the same reason as when the window comes
// back from another program. The box tells them apart by how the keyboard
// left it: it selects its text as the window opens (again, once closed) and
// after a message, so the first keys typed replace it; back from another
// program it keeps its caret, so typing goes on where it stopped.
TEST(EntryBehaviour, ABoxSelectsAsItsWindowOpensOrAMessageClosesButNotComingBack) {
    enum class Via { Obre, ReobreTancada, DespresDUnMissatge, TornaDUnAltrePrograma };
    const struct {
        Via via;
        const char* nom;
        const char* escrit;    // typed once the keyboard is back in the box
        const char* resultat;  // the box's text then
    } casos[] = {
        {Via::Obre, "the window opens", "7", "7"},
        {Via::ReobreTancada, "the window opens again after closing", "7", "7"},
        {Via::DespresDUnMissatge, "a message over the window closes", "7", "7"},
        {Via::TornaDUnAltrePrograma, "back from another program", "7", "12,570"},
    };
    for (const auto& c : casos) {
        QWidget finestra;
        auto* layout = new QVBoxLayout(&finestra);
        auto* caixa = new QLineEdit(QStringLiteral("12,50"), &finestra);
        layout->addWidget(caixa);
        layout->addWidget(new QLineEdit(&finestra));
        selectAllOnFocus(*caixa);
        const auto obre = [&finestra] {
            finestra.show();
            QApplication::setActiveWindow(&finestra);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
            QTest::qWait(20);
        };
        obre();
        ASSERT_TRUE(caixa->hasFocus()) << c.nom;
        if (c.via != Via::Obre) {
            // The user moves the caret into the text before the keyboard goes.
            QTest::keyClick(caixa, Qt::Key_End);
            QTest::keyClick(caixa, Qt::Key_Left);
            ASSERT_EQ(caixa->selectedText(), "") << c.nom;
        }
        switch (c.via) {
        case Via::Obre: break;
        case Via::ReobreTancada:
            finestra.close();
            QTest::qWait(20);
            obre();
            break;
        case Via::DespresDUnMissatge: {
            QMessageBox missatge(QMessageBox::Information, QString(), QStringLiteral("Fet"), QMessageBox::Ok, &finestra);
            missatge.setWindowModality(Qt::ApplicationModal);
            missatge.show();
            ASSERT_TRUE(test::waitForKeyboard(missatge)) << c.nom;
            missatge.hide();
            finestra.activateWindow();
            ASSERT_TRUE(test::waitForKeyboard(finestra)) << c.nom;
            QTest::qWait(20);
            break;
        }
        case Via::TornaDUnAltrePrograma:
            QApplication::setActiveWindow(nullptr);
            QTest::qWait(20);
            QApplication::setActiveWindow(&finestra);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
            QTest::qWait(20);
            break;
        }
        ASSERT_TRUE(caixa->hasFocus()) << c.nom;
        QTest::keyClicks(caixa, QString::fromLatin1(c.escrit));
        EXPECT_EQ(caixa->text().toStdString(), c.resultat) << c.nom;
    }
}
