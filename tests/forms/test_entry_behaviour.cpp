// The entry windows' shared behaviours on real line edits: a box selects its
// text when the focus comes to it, and only while it keeps the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "forms/entry_behaviour.h"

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
