// A box limited to a column's size counts characters as the data file does:
// a character outside the basic plane (an emoji, two UTF-16 units) is one.
// Real line edits, with text pasted and typed as the user gives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "data/length_check.h"
#include "forms/limit_caracters.h"
#include "support/keyboard_focus.h"

using namespace orvalda;

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units

QString emojis(int n) { return kEmoji.repeated(n); }

// Whether every UTF-16 unit of a surrogate pair stands with its other half.
bool senseMeitats(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        else if (text[i].isSurrogate()) return false;
    }
    return true;
}

}  // namespace

TEST(LimitCaracters, CountsWhatTheDataFileCounts) {
    EXPECT_EQ(Caracters(u""), 0);
    EXPECT_EQ(Caracters(QStringLiteral("Núria")), 5);
    EXPECT_EQ(Caracters(emojis(30)), 30);
    EXPECT_EQ(Caracters(QStringLiteral("a") + kEmoji + QStringLiteral("b")), 3);
    // A half pair left alone is stored as one replacement character.
    EXPECT_EQ(Caracters(kEmoji.left(1) + QStringLiteral("a")), 2);
}

// What the box holds after the user pastes (Ctrl+V) or types into a box of
// 50 characters that held `abans`, with the caret at `cursor` (-1: at the end).
TEST(LimitCaracters, APasteThatFitsIsKeptWholeAndOneThatDoesNotIsCutAtTheLimit) {
    const struct {
        const char* cas;
        QString abans;
        int cursor;
        QString enganxat;  // pasted; empty: `tecla` typed instead
        QString tecla;
        QString despres;
    } casos[] = {
        {"30 emoji into an empty box", {}, -1, emojis(30), {}, emojis(30)},
        {"50 emoji into an empty box", {}, -1, emojis(50), {}, emojis(50)},
        {"51 emoji, cut at 50", {}, -1, emojis(51), {}, emojis(50)},
        {"two emoji after 49 letters: one fits", QString(49, 'a'), -1, emojis(2), {}, QString(49, 'a') + kEmoji},
        {"three emoji into the middle of 48 letters: two fit, the letters after stay", QString(48, 'a'), 10,
         emojis(3), {}, QString(10, 'a') + emojis(2) + QString(38, 'a')},
        {"a letter typed into a full box of emoji", emojis(50), -1, {}, QStringLiteral("x"), emojis(50)},
        {"an emoji typed after 49 letters", QString(49, 'a'), -1, {}, kEmoji, QString(49, 'a') + kEmoji},
    };
    QWidget finestra;
    auto* caixa = new QLineEdit(&finestra);
    LimitaCaracters(*caixa, 50);
    finestra.show();
    finestra.activateWindow();
    ASSERT_TRUE(test::waitForKeyboard(finestra));
    caixa->setFocus();
    for (const auto& c : casos) {
        caixa->setText(c.abans);
        caixa->setCursorPosition(c.cursor < 0 ? static_cast<int>(caixa->text().size()) : c.cursor);
        if (!c.enganxat.isEmpty()) {
            QApplication::clipboard()->setText(c.enganxat);
            QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
        } else {
            // A key whose text is one character, as the keyboard gives it.
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.tecla);
            QApplication::sendEvent(caixa, &tecla);
        }
        EXPECT_EQ(caixa->text(), c.despres) << c.cas << ": " << Caracters(caixa->text()) << " characters";
        EXPECT_TRUE(senseMeitats(caixa->text())) << c.cas;
    }

    // A stored value longer than the box is cut at its end, whole characters only.
    caixa->setText(QStringLiteral("a") + emojis(60));
    EXPECT_EQ(caixa->text(), QStringLiteral("a") + emojis(49));
}
