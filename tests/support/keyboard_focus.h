// Waiting for the window system to give a window the keyboard. A window shown
// modally over its parent counts as active at once (QTest's wait for an
// active window returns then), before the window system has given it the
// keyboard; where the keyboard goes matters, so the tests wait for that.
#pragma once

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace orvalda::test {

inline bool waitForKeyboard(QWidget& window, int timeoutMs = 2000) {
    return QTest::qWaitFor([&window] { return QGuiApplication::focusWindow() == window.window()->windowHandle(); },
                           timeoutMs);
}

}  // namespace orvalda::test
