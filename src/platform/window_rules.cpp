#include "platform/window_rules.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace orvalda {
namespace {

// Room beside the title's text for the frame's icon and its three buttons.
constexpr int kTitleBarRoom = 140;

const char* const kRulesName = "orvaldaWindowRules";

// Whether a key is Return or the keypad's Enter with no Shift, Ctrl or Alt.
bool isPlainReturn(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class WindowRules : public QObject {
public:
    explicit WindowRules(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kRulesName)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: return pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Show:
            if (watched->isWidgetType()) widenForTitle(static_cast<QWidget*>(watched));
            return false;
        case QEvent::WindowTitleChange:
            // A hidden window is measured as it shows, once its layout is
            // complete: a minimum set earlier would replace the layout's.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isVisible())
                widenForTitle(static_cast<QWidget*>(watched));
            return false;
        default: return false;
        }
    }

private:
    // The key reaches the focused widget first: a push or tool button that
    // holds the focus is pressed and the key goes no further, so a window's
    // own "Enter moves to the next control" never sees it. Check boxes and
    // radio buttons keep Return for that move.
    static bool pressFocusedButton(QObject* watched, QKeyEvent* key) {
        if (!isPlainReturn(*key)) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
        if (!button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
        key->accept();
        // A held key presses once: a repeat would run the action again and again.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }

    // A window with a title bar grows to its title's width, about its middle
    // when it was placed (centred) before it showed.
    static void widenForTitle(QWidget* window) {
        if (!window->isWindow()) return;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return;  // menus, tool tips, splash screens: no title bar
        if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
        const int title = widthForTitle(window->windowTitle());
        if (window->minimumWidth() >= title) return;
        // A minimum set here replaces the one the window's layout would set.
        const int needed = std::max(title, window->minimumSizeHint().width());
        const int before = window->width();
        if (window->maximumWidth() < needed) window->setMaximumWidth(needed);
        window->setMinimumWidth(needed);  // widens the window when it is narrower
        const int grown = window->width() - before;
        if (grown > 0 && window->testAttribute(Qt::WA_Moved)) window->move(window->x() - grown / 2, window->y());
    }
};

}  // namespace

int widthForTitle(const QString& title) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(title) + kTitleBarRoom;
}

void installWindowRules() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kRulesName), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new WindowRules(app));
}

}  // namespace orvalda
