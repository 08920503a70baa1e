// How a report item is drawn on a millimetre surface: the layout view's
// plane and the print engine's page share these rules, so an item looks the
// same on the screen as on paper. Each rule draws with the surface's state
// and puts back what it changed where the item's kind says so.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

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


// How a text item looks: its font, size, ink and alignment.
struct FormatTexte {
    int tipusCamp = 0;
    Value nomFont;
    double midaFont = 10;  // points at full size
    bool negreta = false;
    bool italica = false;
    QColor color = Qt::black;
    int alineacio = 0;
    double interliniat = 0;  // between line tops of a composite text, millimetres
};
// Throws Error on a Null size, colour or line spacing.
FormatTexte FormatTexteDe(const Value& tipusCamp, const Value& nomFont, const Value& midaFont, const Value& negreta,
                          const Value& italica, const Value& color, const Value& alineacio, const Value& interliniat);

// Sets the surface's font and ink for the item: barcode fields and a font
// that is not installed show in "Arial"; the size is scaled by `ampliacio`
// over 28 (28 is full size).
void PosaFontTexte(SuperficieMm& superficie, const FormatTexte& format, double ampliacio);

// Draws an item's text with its font already set and returns the rectangle
// it occupies. A single-line text is anchored on `x1` by its alignment (a
// right-aligned one ends there, a centred one is centred on it). A composite
// text is placed in the box from `esquerra` (`x1` on the page, the anchored
// start in a body) to `x2`, from `top` down to `baix`; a `baix` of 0 ends
// the box just below its last line.
QRectF DibuixaTexteItem(SuperficieMm& superficie, const FormatTexte& format, const QString& text, double x1,
                        double esquerra, double x2, double top, double baix);

}  // namespace orvalda
