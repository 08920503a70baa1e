#include "forms/entry_behaviour.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvalda {
namespace {

// Runs an action after the user enters the box (the click that brought the
// focus would otherwise move the cursor and undo the selection), while the
// box still has the focus: a box the focus only passed through, as a window
// is switched, must not show a selection as if it were the one typed in.
class OnFocus : public QObject {
public:
    OnFocus(QWidget* owner, std::function<void()> action)
        : QObject(owner), owner_(owner), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && EntraElUsuari(*static_cast<QFocusEvent*>(event)))
            QTimer::singleShot(0, this, [this] {
                if (owner_->hasFocus()) action_();
            });
        return false;
    }

private:
    QWidget* owner_;
    std::function<void()> action_;
};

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
    box.installEventFilter(new OnFocus(&box, [&box] { box.setSelection(0, box.text().trimmed().size()); }));
}

void selectAllOnFocus(QLineEdit& box) {
    box.installEventFilter(new OnFocus(&box, [&box] { box.selectAll(); }));
}

void selectAllOnFocus(QPlainTextEdit& box) {
    box.installEventFilter(new OnFocus(&box, [&box] { box.selectAll(); }));
}

void enterMovesFocus(QWidget& window) {
    auto* filter = new EnterAsTab(&window);
    window.installEventFilter(filter);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace orvalda
