// One report item drawn on the layout view's plane at its level and listed
// in the element list: the view's part of the drawing (sample texts, the
// frames that show an item's area, the picture placeholder, registration)
// around the item drawing the print engine shares (dibuix_items.h). The
// page redraw and the body layout call these with the item's resolved place.
#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

#include "data/recordset.h"

namespace orvalda {

struct Redibuix;

// A coordinate of an item row; a Null one reads as 0.
float Coordenada(const Recordset& fila, const char* columna);
// A number the drawing cannot do without; a Null one stops the redraw
// (94 "Uso no válido de Null").
float NombreObligat(const Recordset& fila, const char* columna);
// `TipusCamp`; 0 for Null.
int TipusDe(const Recordset& fila);

// A line or a box between two corners, listed at `nivell` with the item's own
// `NumCos` (0 on the page).
void DibuixaLiniaOCaixaNivell(Redibuix& r, const Recordset& fila, int nivell, const QPointF& a, const QPointF& b);

// A picture from a file (kind 3) in the box (x1, y1) of its stored width and
// height, framed in black; a file that cannot be read leaves the frame alone.
void DibuixaImatgePagina(Redibuix& r, const Recordset& fila, const QRectF& caixa);
// A picture from a column (kind 4): its box crossed from corner to corner;
// the column is not read.
void DibuixaImatgeEnCampPagina(Redibuix& r, const Recordset& fila, const QRectF& caixa);

// A text item with the sample its level's columns give, in its font, framed
// (black on the page, in its colour in bodies) and listed; returns its box.
// A barcode field shows its sample as bars, as it prints.
// `x1` anchors a single-line text; a composite one fills its box from `x1`
// to `x2` at every level, from `top` down to `baix`, or just below its last
// line when `baix` is 0. A text that may run
// onto several lines is broken as it prints, in the box its own row gives
// (DibuixaTexteItem), and framed where its lines stand.
QRectF DibuixaTexteNivell(Redibuix& r, const Recordset& fila, const std::vector<FieldInfo>& columnes, int nivell,
                          float x1, float x2, float top, float baix);

// Whether an item of that kind is a text drawn at that level: 5, 6 and 8 to
// 17 on the page, 5, 6 and 13 to 17 in bodies.
bool EsTexteDelNivell(int tipus, int nivell);

}  // namespace orvalda
