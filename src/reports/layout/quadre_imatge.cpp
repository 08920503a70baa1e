/*
 * Keeps a picture in an image as large as the widget and copies it to the screen on each paint.
 * `Coloca` must run before drawing in millimetres, as it sets both image size and scale; the mouse
 * handlers convert through that same scale.
 */
#include "reports/layout/quadre_imatge.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include "moc_quadre_imatge.cpp"

namespace orvalda {

QuadreImatge::QuadreImatge(QWidget* parent, const QColor& fons) : QWidget(parent), fons_(fons) {
    // Qt then skips erasing the background, which is why the image has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    imatge_ = QImage(1, 1, QImage::Format_RGB32);
    imatge_.fill(fons_);
    superficie_.PosaDispositiu(&imatge_);
}

void QuadreImatge::Coloca(const QRect& geometria, const QRectF& mm) {
    setGeometry(geometria);
    // At least one pixel each way, because a `QImage` of zero size is null and cannot be painted
    // on.
    const QSize mida(std::max(1, geometria.width()), std::max(1, geometria.height()));
    if (imatge_.size() != mida) {
        imatge_ = QImage(mida, QImage::Format_RGB32);
        // Fonts on the picture measure as on the screen it is shown on.
        const int dpmX = static_cast<int>(std::lround(logicalDpiX() / 0.0254));
        // Converts dots per inch to dots per metre: 96 / 0.0254 gives 3780.
        const int dpmY = static_cast<int>(std::lround(logicalDpiY() / 0.0254));
        imatge_.setDotsPerMeterX(dpmX);
        imatge_.setDotsPerMeterY(dpmY);
        // The image was replaced, so the surface must be attached to the new one before its scale
        // is set.
        superficie_.PosaDispositiu(&imatge_);
    }
    superficie_.PosaEscala(mm, QRectF(0, 0, mida.width(), mida.height()));
    Cls();
}

void QuadreImatge::Cls() {
    superficie_.DrawMode = SuperficieMm::Mode::Copia;
    superficie_.ForeColor = Qt::black;
    superficie_.Cls(fons_);
    update();
}

void QuadreImatge::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), imatge_, event->rect());
}

void QuadreImatge::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), superficie_.Mm(event->position()));
}

void QuadreImatge::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event->buttons(), superficie_.Mm(event->position()));
}

void QuadreImatge::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(event->button(), superficie_.Mm(event->position()));
}

void QuadreImatge::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click is the double click alone: the
    // selection the first press made stays.
    emit DblClick();
}

}  // namespace orvalda
