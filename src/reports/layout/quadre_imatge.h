// A picture box of the layout view: a widget that keeps what is drawn on it
// in an image of its own size (so marks drawn in exclusive-or mode can be
// drawn away again), with a millimetre surface on that image, and that
// reports the mouse in millimetres of its scale.
#pragma once

#include <QImage>
#include <QWidget>

#include "reports/layout/superficie_mm.h"

namespace orvalda {

class QuadreImatge : public QWidget {
    Q_OBJECT
public:
    explicit QuadreImatge(QWidget* parent = nullptr, const QColor& fons = Qt::white);

    // Places and sizes the box (device pixels) and gives it the scale
    // `mm` over its whole area. The picture is cleared.
    void Coloca(const QRect& geometria, const QRectF& mm);

    SuperficieMm& Superficie() { return superficie_; }
    const QImage& Imatge() const { return imatge_; }
    QImage& Imatge() { return imatge_; }
    const QColor& BackColor() const { return fons_; }
    // Clears the picture in its background colour; the drawing mode becomes
    // plain copy and the ink black.
    void Cls();

signals:
    // Positions in millimetres of the scale; the buttons held (for a move)
    // or pressed (for a press or a release).
    void MouseDown(Qt::MouseButtons botons, QPointF mm);
    void MouseMove(Qt::MouseButtons botons, QPointF mm);
    void MouseUp(Qt::MouseButtons botons, QPointF mm);
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor fons_;
    QImage imatge_;
    SuperficieMm superficie_;
};

}  // namespace orvalda
