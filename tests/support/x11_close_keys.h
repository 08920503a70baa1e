// The keys that close a window inside the program's frame, as an X11 desktop
// binds them. Such a desktop binds closing a window to Ctrl+W alone, and each
// window's own menu in the frame takes the desktop's keys; the offscreen
// platform the tests run on binds Ctrl+F4 as well. Taking Ctrl+F4 off the
// windows' menus, as that desktop gives them, leaves that key to what the
// frame itself does with it.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace orvalda::test {

inline void closeKeysAsOnAnX11Desktop(QMdiArea& area) {
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    for (QMdiSubWindow* sub : area.subWindowList()) {
        for (QAction* action : sub->systemMenu()->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(ctrlF4) > 0) action->setShortcuts(keys);
        }
    }
}

}  // namespace orvalda::test
