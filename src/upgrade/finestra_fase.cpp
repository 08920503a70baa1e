#include "upgrade/finestra_fase.h"

#include <QCloseEvent>
#include <QTimer>

#include "forms/centrar_form.h"
#include "moc_finestra_fase.cpp"

namespace orvalda {

void FinestraFase::Form_Activate() {
    if (activada_) return;
    activada_ = true;
    treballant_ = true;
    // The flag goes back however the work ends; the work never throws out
    // of a slot (each window runs it through its guard).
    struct Fi {
        bool& treballant;
        ~Fi() { treballant = false; }
    } fi{treballant_};
    Treballa();
}

void FinestraFase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activada_) return;
    CentrarForm(*this);
    // The work runs once the window is on the screen.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void FinestraFase::closeEvent(QCloseEvent* event) {
    if (treballant_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FinestraFase::reject() {
    if (treballant_) return;
    QDialog::reject();
}

}  // namespace orvalda
