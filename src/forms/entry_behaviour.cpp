#include "forms/entry_behaviour.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <functional>

namespace orvalda {
namespace {

// Selects the box's text as the user enters it, as its window opens, and as
// a dialog of the program over it closes; coming back with its window
// (Ctrl+Tab, its button or menu entry, another program, a menu left) it
// keeps its caret and selection, so typing goes on where it stopped. The
// window gives its first box the focus for the same reason as a window
// coming back does, so the box tells them apart by what happened since the
// keyboard left it: nothing yet (its window opens, or opens again once
// closed), or, while it was away with its window, a modal window of the
// program other than its own (a message, a question, a window opened
// modally) took the keyboard: the box's work stopped there.
//
// The selection runs once the focus has settled (the click that brought it
// would otherwise move the caret and undo it), while the box still has the
// focus: a box the focus only passed through, as a window is switched, must
// not show a selection as if it were the one typed in. A box that lets the
// focus go with its window before then, as the frame of the main window
// holds it through its moves, selects when the focus comes back.
class OnFocus : public QObject {
public:
    static constexpr const char* kNom = "seleccioEnEntrar";

    OnFocus(QWidget* owner, std::function<void()> action)
        : QObject(owner), owner_(owner), action_(std::move(action)) {
        setObjectName(QLatin1String(kNom));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::FocusIn) {
            deixaDeSeguirElTeclat();
            if (EntraElUsuari(*static_cast<QFocusEvent*>(event)) || !foraAmbLaFinestra_) perSeleccionar_ = true;
            if (perSeleccionar_) seleccionaEnAcabar();
        } else if (watched == owner_ && event->type() == QEvent::FocusOut) {
            foraAmbLaFinestra_ = false;
            if (DeixaElUsuari(*static_cast<QFocusEvent*>(event))) {
                perSeleccionar_ = false;
            } else if (owner_->window()->isVisible()) {
                foraAmbLaFinestra_ = true;
                segueixElTeclat();
            }
        } else if (watched == finestra_ && event->type() == QEvent::Hide && !event->spontaneous()) {
            // Its window closed: shown again, it opens anew.
            foraAmbLaFinestra_ = false;
        }
        return false;
    }

private:
    void seleccionaEnAcabar() {
        if (pendent_) return;
        pendent_ = true;
        QTimer::singleShot(0, this, [this] {
            pendent_ = false;
            if (!owner_->hasFocus()) return;
            perSeleccionar_ = false;
            action_();
        });
    }

    // While the box is away with its window: a modal window of the program
    // other than the box's own that gets the keyboard, and the box's window
    // closing (also while the keyboard is in another program).
    void segueixElTeclat() {
        QWidget* finestra = owner_->window();
        if (finestra != finestra_) {
            if (finestra_) finestra_->removeEventFilter(this);
            finestra_ = finestra;
            finestra_->installEventFilter(this);
        }
        if (!seguint_)
            seguint_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* ara) {
                if (ara && ara->modality() != Qt::NonModal && finestra_ && ara != finestra_->windowHandle())
                    foraAmbLaFinestra_ = false;
            });
    }

    void deixaDeSeguirElTeclat() {
        if (seguint_) disconnect(seguint_);
        seguint_ = {};
    }

    QWidget* owner_;
    std::function<void()> action_;
    bool foraAmbLaFinestra_ = false;  // away with its window, to come back as it was
    bool perSeleccionar_ = false;     // to select once it has the keyboard settled
    bool pendent_ = false;            // a selection waits for the focus to settle
    QPointer<QWidget> finestra_;      // the box's window, watched for closing
    QMetaObject::Connection seguint_;
};

// Gives the box its behaviour on focus once, however often a window asks.
void seleccionaEnEntrar(QWidget& box, std::function<void()> action) {
    if (box.findChild<QObject*>(QLatin1String(OnFocus::kNom), Qt::FindDirectChildrenOnly)) return;
    box.installEventFilter(new OnFocus(&box, std::move(action)));
}

class EnterAsTab : public QObject {
public:
    EnterAsTab(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (QWidget* focus = window_->focusWidget()) {
            // focusNextChild is protected; the window moves the focus on its own.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &tab);
        }
        return true;
    }

private:
    QWidget* window_;
};

class KeypadComma : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !esComaTeclatNumeric(*static_cast<QKeyEvent*>(event))) return false;
        if (auto* line = qobject_cast<QLineEdit*>(watched); line && line->isEnabled() && !line->isReadOnly()) {
            line->insert(QStringLiteral(","));
            return true;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(watched); text && text->isEnabled() && !text->isReadOnly()) {
            text->insertPlainText(QStringLiteral(","));
            return true;
        }
        return false;
    }
};

// The focus moves with its window, or to the menu bar or a menu or list
// over the control, and back: not the user's move between controls.
bool vaIVeAmbLaFinestra(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason: return true;
    default: return false;
    }
}

}  // namespace

bool EntraElUsuari(const QFocusEvent& event) { return !vaIVeAmbLaFinestra(event.reason()); }

bool DeixaElUsuari(const QFocusEvent& event) { return !vaIVeAmbLaFinestra(event.reason()); }

bool esComaTeclatNumeric(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (key.modifiers() & Qt::KeypadModifier) && held == Qt::NoModifier &&
           (key.key() == Qt::Key_Period || key.key() == Qt::Key_Comma);
}

void keypadDecimalTypesComma(QWidget& window) {
    auto* filter = new KeypadComma(&window);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(filter);
}

void selectTrimmedTextOnFocus(QLineEdit& box) {
    seleccionaEnEntrar(box, [&box] { box.setSelection(0, static_cast<int>(box.text().trimmed().size())); });
}

void selectAllOnFocus(QLineEdit& box) {
    seleccionaEnEntrar(box, [&box] { box.selectAll(); });
}

void selectAllOnFocus(QPlainTextEdit& box) {
    seleccionaEnEntrar(box, [&box] { box.selectAll(); });
}

void enterMovesFocus(QWidget& window) {
    auto* filter = new EnterAsTab(&window);
    window.installEventFilter(filter);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace orvalda
