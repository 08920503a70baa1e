// Checks a window runs as the user leaves one of its boxes (a tax number's
// letter, an account's control digits), each of which may ask the user and
// correct what was typed.
//
// A box is left when the keyboard goes from it to another control of the
// window. The keyboard going to the menu bar, a menu, or another window is not
// leaving it: the check waits, and runs once the keyboard goes on from there
// to another control of the window, or not at all if it comes back to the box.
//
// A save does not take the keyboard (the record toolbar's buttons take no
// focus), so a record saved from a box would never leave it before its values
// are written. The save calls `AbansDeGravar` first: the box that holds the
// keyboard, or whose check waits, is checked then, exactly as on leaving it,
// and what the save writes is what the check left. That check counts as the
// box's check on leaving: leaving the box afterwards with the same text asks
// nothing again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;

namespace orvalda {

class ComprovacionsEnSortir : public QObject {
public:
    // `finestra`: the window whose controls the boxes are; the keyboard going
    // to any other of its controls leaves a box.
    explicit ComprovacionsEnSortir(QWidget& finestra);

    // The check to run as the user leaves `capsa`, a box of the window.
    void afegeix(QLineEdit* capsa, std::function<void()> comprovacio);

    // Before a save: the check of the box that holds the keyboard, or whose
    // check waits, unless it already ran on the box's present text.
    void AbansDeGravar();

    // A check that waits belongs to the edit the box was left in: once the
    // window saves, cancels or begins another, it does not run.
    void OblidaLaQueEspera() { enEspera_ = -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Capsa {
        QPointer<QLineEdit> capsa;
        std::function<void()> comprovacio;
        // The box's text as a save's check left it, while the keyboard has
        // not left the box since.
        std::optional<QString> textComprovat;
    };

    int indexDe(const QObject* control) const;
    void focusCanviat(QWidget* ara);
    void deixada(int index);

    QWidget& finestra_;
    std::vector<Capsa> capses_;
    int enEspera_ = -1;  // the box whose check waits for the keyboard to go on; -1 for none
};

}  // namespace orvalda
