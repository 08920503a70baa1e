// How a report item is drawn on a millimetre surface: the layout view's
// plane and the print engine's page share these rules, so an item looks the
// same on the screen as on paper. Each rule draws with the surface's state
// and puts back what it changed where the item's kind says so.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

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


// Pictures (kind 3 from a file; the print engine's pictures of a column).
// A zoom of 28 is full size: a picture's own size on the plane is its size
// in millimetres × 28 ÷ the zoom (28, not 28.35, as the layouts were made).
constexpr double kAmpliacioReal = 28;

// Reads a picture file; a null image for a file that is missing or in a
// format with no reader here (WMF and EMF among them).
QImage CarregaImatgeItem(const QString& cami);
// A picture's own size in millimetres: its pixels at its resolution, at
// 96 dpi when the file gives none.
QSizeF MidaNaturalMm(const QImage& imatge);

// How a picture fills its box (`Interliniat`: 0 "Omplir" stretches it over
// the box, 1 "Ajustar" fits it whole against the top-left corner keeping its
// proportions, 2 "Retallar" takes its top-left part at the size it would
// show and cuts it at the box; any other mode stretches). `natural` is the
// picture's own size on the plane, `caixa` the stored width and height. Both
// results are plane units: `pintada` the size painted from the box's corner,
// `origen` the part of the picture (from its top-left corner) painted there.
struct MidesImatge {
    QSizeF pintada;
    QSizeF origen;
};
MidesImatge MidesImatgeMode(const QSizeF& natural, const QSizeF& caixa, int mode, double ampliacio);

// Paints a picture into the box whose top-left corner and stored size are
// `caixa` by its mode; nothing for a null picture or an empty box. A part
// asked beyond the picture's edge is cut there (what would lie past it stays
// blank). The frame is the caller's: the layout view draws one, paper not.
void DibuixaImatgeItem(SuperficieMm& superficie, const QImage& imatge, const QRectF& caixa, int mode,
                       double ampliacio);

// Whether an item of kind `tipusCamp` with that `MultiLinia` flag is broken
// into lines in a box: a text of kinds 5, 6, 8 to 13 or 15 with the flag
// set. A composite text and a barcode have rules of their own, and lines,
// boxes, pictures and bodies no text, whatever the flag says.
bool EsMultiLinia(int tipusCamp, const Value& multiLinia);

// How a text item looks: its font, size, ink and alignment, and whether it
// is broken into lines in a box.
struct FormatTexte {
    int tipusCamp = 0;
    Value nomFont;
    double midaFont = 10;  // points at full size
    bool negreta = false;
    bool italica = false;
    QColor color = Qt::black;
    int alineacio = 0;
    // A text other than a composite text or a barcode that may run onto
    // several lines (`MultiLinia`).
    bool multiLinia = false;
    // Between line tops of a composite or multi-line text, millimetres.
    double interliniat = 0;
};
// A text item whose size or colour is empty shows, on the screen as on
// paper, at 8 points in black; a composite text without a line spacing stays
// on one line, a multi-line text without one steps by its font's height.
constexpr double kMidaFontDefecte = 8;
FormatTexte FormatTexteDe(const Value& tipusCamp, const Value& nomFont, const Value& midaFont, const Value& negreta,
                          const Value& italica, const Value& color, const Value& alineacio, const Value& interliniat,
                          const Value& multiLinia);

// Sets the surface's font and ink for the item: barcode fields and an item
// without a font show in "Arial"; every name is drawn in the family
// fontconfig gives for it (FamiliaFont); the size is scaled by `ampliacio`
// over 28 (28 is full size).
void PosaFontTexte(SuperficieMm& superficie, const FormatTexte& format, double ampliacio);

// Where a single-line text of this width starts when anchored on `x1`: at
// `x1` for left and justified, ending there for right, centred on it for centre.
double IniciTexte(const FormatTexte& format, double ample, double x1);

// A barcode field (kind 16 Code 39, kind 17 Code 128 C): the value's bars,
// `kAltBarresMm` high in the item's colour, with the value under them in the
// surface's font, anchored on `x1` by the alignment as a single-line text
// is. A narrow bar is a 75th of an inch, whole device pixels where the
// device has two or more to it. Returns the rectangle bars and text take.
// Throws Error for a value the code cannot carry.
constexpr double kAltBarresMm = 10;
QRectF DibuixaCodiBarresItem(SuperficieMm& superficie, const FormatTexte& format, const QString& valor, double x1,
                             double top);

// Where a text item stands, in millimetres of the document.
struct LlocTexte {
    double x1 = 0;   // `X1`: where a single line is anchored
    double top = 0;  // its first line's top, as its level places it
    // A composite text's box runs from `x1` to `x2` at every level; a
    // multi-line text's too when `x2` is its stored `X2` right of `x1`.
    double x2 = 0;
    // The lowest top a line of a composite or multi-line text may have, and
    // the bottom of its box; 0 for a box that ends just below its last line.
    double baix = 0;
    // The page's width (a label's on a label sheet): how far a multi-line
    // text without an `X2` may run.
    double ampleDocument = 0;
};

// The bottom of a multi-line text's box that starts at `top`: as far below
// it as the stored `Y2` lies below `Y1`, or 0 (below its last line) when the
// item has no such `Y2`.
double BaixMultiLinia(double top, double y1, double y2);

// Draws an item's text with its font already set and returns the rectangle
// it occupies.
// - A single-line text is anchored on `x1` by its alignment (a right-aligned
//   one ends there, a centred one is centred on it).
// - A composite text is placed in its box from `x1` to `x2`, from `top`
//   down to `baix`, whatever its alignment and level: its alignment places
//   each line inside the box, never the box.
// - A multi-line text is broken at blanks inside its box, a line of its
//   font's height when it has no spacing. Without an `X2` the box is
//   anchored on `x1` as a single line is: a right-aligned text ends there
//   (its box from the document's left edge), a centred one is centred on it
//   (as wide as the nearer edge allows), a left one starts there (its box to
//   the right edge). Its rectangle is the box when it has an `X2`, else the
//   extent of the lines it drew, so that what it occupies is what shows.
// The print engine and the layout view both draw through here: the lines
// the view shows are the lines that print.
//
// `ample` says whether the caller uses the width of the rectangle.
// Measuring a text costs about what drawing it does, and a left-aligned line
// needs no width to be placed: with `NoCal` a single line's rectangle, and a
// multi-line text's without `X2`, have width 0 at `x1` (the print engine
// uses only heights).
enum class AmpleCaixa { Cal, NoCal };
QRectF DibuixaTexteItem(SuperficieMm& superficie, const FormatTexte& format, const QString& text, const LlocTexte& lloc,
                        AmpleCaixa ample = AmpleCaixa::Cal);

}  // namespace orvalda
