#include "forms/comprovacions_en_sortir.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <utility>

#include "forms/entry_behaviour.h"

namespace orvalda {

ComprovacionsEnSortir::ComprovacionsEnSortir(QWidget& finestra) : QObject(&finestra), finestra_(finestra) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ara) { focusCanviat(ara); });
}

void ComprovacionsEnSortir::afegeix(QLineEdit* capsa, std::function<void()> comprovacio) {
    capses_.push_back({capsa, std::move(comprovacio), std::nullopt});
    capsa->installEventFilter(this);
}

int ComprovacionsEnSortir::indexDe(const QObject* control) const {
    for (size_t i = 0; i < capses_.size(); ++i)
        if (control && capses_[i].capsa == control) return static_cast<int>(i);
    return -1;
}

bool ComprovacionsEnSortir::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const int index = indexDe(watched);
        if (index >= 0) {
            if (DeixaElUsuari(*static_cast<QFocusEvent*>(event))) {
                enEspera_ = -1;
                deixada(index);
            } else {
                enEspera_ = index;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Where the keyboard went after a box it left only for the menu bar, a menu
// or another window: back to the box, and the check waits no more; to another
// control of the window, and the box was left.
void ComprovacionsEnSortir::focusCanviat(QWidget* ara) {
    if (enEspera_ < 0 || !ara) return;
    if (ara == capses_[static_cast<size_t>(enEspera_)].capsa) {
        enEspera_ = -1;
        return;
    }
    // The window itself holds the keyboard while the main window brings
    // another window to the front: that is not a control of it.
    if (ara != &finestra_ && finestra_.isAncestorOf(ara)) deixada(std::exchange(enEspera_, -1));
}

void ComprovacionsEnSortir::deixada(int index) {
    Capsa& capsa = capses_[static_cast<size_t>(index)];
    const std::optional<QString> comprovat = std::exchange(capsa.textComprovat, std::nullopt);
    if (!capsa.capsa || (comprovat && *comprovat == capsa.capsa->text())) return;
    capsa.comprovacio();
}

void ComprovacionsEnSortir::AbansDeGravar() {
    int index = indexDe(QApplication::focusWidget());
    if (index < 0) index = enEspera_;
    if (index < 0) return;
    Capsa& capsa = capses_[static_cast<size_t>(index)];
    if (!capsa.capsa || capsa.textComprovat == capsa.capsa->text()) return;
    capsa.comprovacio();
    if (capsa.capsa) capsa.textComprovat = capsa.capsa->text();
}

}  // namespace orvalda
