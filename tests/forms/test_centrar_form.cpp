#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "forms/centrar_form.h"

using namespace orvalda;

TEST(CentrarForm, MovesTheWindowToTheMiddleWithoutResizingIt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QSize size : {QSize(200, 100), QSize(screen.width() + 100, screen.height() + 60)}) {
        QWidget window;
        window.resize(size);
        window.move(3, 7);
        CentrarForm(window);
        EXPECT_EQ(window.size(), size);
        // Larger than the screen: a negative position.
        EXPECT_EQ(window.pos(), QPoint(screen.x() + (screen.width() - size.width()) / 2,
                                       screen.y() + (screen.height() - size.height()) / 2));
    }
}
