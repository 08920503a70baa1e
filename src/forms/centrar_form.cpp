#include "forms/centrar_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvalda {

void CentrarForm(QWidget& formulari) {
    QScreen* screen = formulari.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The frame's size when the window has one, so the whole window is centred.
    const QSize size = formulari.frameGeometry().size();
    const int left = area.x() + (area.width() - size.width()) / 2;
    const int top = area.y() + (area.height() - size.height()) / 2;
    formulari.move(left, top);
}

}  // namespace orvalda
