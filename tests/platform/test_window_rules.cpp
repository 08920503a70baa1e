// The rules every window keeps (installed by the test programs as by the
// programs): a window as wide as its title needs, and Return on a focused
// button pressing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/window_rules.h"

using namespace orvalda;

namespace {

const QString kTitolLlarg = QStringLiteral("Canvi de domicialiació bancària");

// A small window of a label and a button, as the system's choosers are.
struct Finestreta {
    explicit Finestreta(const QString& titol) {
        window.setWindowTitle(titol);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Banc"), &window));
        layout->addWidget(button = new QPushButton(QStringLiteral("Gravar"), &window));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QDialog window;
    QPushButton* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST(WindowRules, ASmallWindowIsAsWideAsItsTitleNeeds) {
    const struct {
        const char* cas;
        std::function<void(QDialog&)> prepara;
        bool titolDespres;  // the title changes after the window shows
    } casos[] = {
        {"sized to its contents", [](QDialog& w) { w.adjustSize(); }, false},
        {"fixed size", [](QDialog& w) { w.setFixedSize(200, 80); }, false},
        {"title set once shown", [](QDialog& w) { w.adjustSize(); }, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        Finestreta f(c.titolDespres ? QStringLiteral("Banc") : kTitolLlarg);
        c.prepara(f.window);
        ASSERT_LT(f.window.width(), widthForTitle(kTitolLlarg)) << "the case starts narrow";
        f.window.show();
        if (c.titolDespres) f.window.setWindowTitle(kTitolLlarg);
        EXPECT_GE(f.window.width(), widthForTitle(kTitolLlarg));
        EXPECT_GE(f.window.minimumWidth(), widthForTitle(kTitolLlarg)) << "and cannot be made narrower";
    }
}

TEST(WindowRules, AWideningWindowKeepsItsMiddleAndAWideOneKeepsItsSize) {
    Finestreta estreta(kTitolLlarg);
    estreta.window.adjustSize();
    estreta.window.move(400, 300);
    const int mig = estreta.window.x() + estreta.window.width() / 2;
    estreta.window.show();
    EXPECT_NEAR(estreta.window.x() + estreta.window.width() / 2, mig, 1);

    Finestreta ampla(kTitolLlarg);
    ampla.window.resize(900, 200);
    ampla.window.show();
    EXPECT_EQ(ampla.window.width(), 900);
}

TEST(WindowRules, ReturnOnAFocusedButtonPressesIt) {
    const struct {
        const char* cas;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadors;
        bool repeticio;
        int premuts;
    } casos[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"held Return repeating", Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        Finestreta f(QStringLiteral("Contrassenya Access"));
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        f.button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), f.button);
        if (c.repeticio) {
            QKeyEvent repetida(QEvent::KeyPress, c.tecla, c.modificadors, QString(), true);
            QApplication::sendEvent(f.button, &repetida);
        } else {
            QTest::keyClick(f.button, c.tecla, c.modificadors);
        }
        EXPECT_EQ(f.clicks, c.premuts);
    }
}

TEST(WindowRules, ReturnElsewhereIsLeftToTheWindow) {
    QDialog window;
    window.setWindowTitle(QStringLiteral("Finestra"));
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(&window);
    auto* check = new QCheckBox(QStringLiteral("Dins"), &window);
    auto* eina = new QToolButton(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{text, check, eina}) layout->addWidget(w);
    int entrades = 0, eines = 0;
    QObject::connect(text, &QLineEdit::returnPressed, [&] { ++entrades; });
    QObject::connect(eina, &QToolButton::clicked, [&] { ++eines; });
    window.show();
    QApplication::setActiveWindow(&window);

    // A text box keeps its own Return.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(entrades, 1);
    // A check box is not toggled by it.
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_FALSE(check->isChecked());
    // A tool button is a button like any other.
    eina->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), eina);
    QTest::keyClick(eina, Qt::Key_Return);
    EXPECT_EQ(eines, 1);
    // Installing the rules again does not press twice.
    installWindowRules();
    QTest::keyClick(eina, Qt::Key_Return);
    EXPECT_EQ(eines, 2);
}
