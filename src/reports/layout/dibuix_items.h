// How a report item is drawn on a millimetre surface: the layout view's
// plane and the print engine's page share these rules, so an item looks the
// same on the screen as on paper. Each rule draws with the surface's state
// and puts back what it changed where the item's kind says so.
#pragma once

#include <QColor>
#include <QPointF>

#include "data/value.h"

namespace orvalda {

class SuperficieMm;

// The pen of a line or a box: its width (`Gruix`, device pixels, at least
// one) and its style (`Interliniat` 0 solid .. 4 dash-dot-dot, Null solid).
struct PlomaItem {
    int gruix = 1;
    int estil = 0;
    QColor color = Qt::black;
};
PlomaItem PlomaDeItem(const Value& gruix, const Value& interliniat, const Value& color);

// A line (kind 1) between the two corners, or the outline of the rectangle
// (kind 2) they span, never filled; afterwards the pen is one pixel wide and
// solid again.
void DibuixaLiniaOCaixa(SuperficieMm& superficie, int tipusCamp, const QPointF& a, const QPointF& b,
                        const PlomaItem& ploma);

}  // namespace orvalda
