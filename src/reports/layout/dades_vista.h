// What the layout view reads and writes of the report tables besides its
// redraw: the page it shows (the printer kind's paper, the named printer's
// printable page, one label of a label report), the kind of an item before
// it is deleted, and an item moved by a drag.
#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

#include "platform/error.h"

namespace orvalda {

struct Context;

// The report's definition row is gone (another station deleted the report).
class InformeDesaparegut : public Error {
public:
    InformeDesaparegut();
};
class Connection;

// The paper assigned to a printer kind on this computer, or on every
// computer ("*") when this one has none, in millimetres, turned for
// landscape; nothing when neither row exists. Read only while the
// printer-kind switch is on.
std::optional<QSizeF> PaginaTipusImpressora(Connection& connexio, const QString& ordinador, const QString& tipus);

// The page the view draws for report `clau` meant for printer `impresora`:
// the printer kind's paper while the switch is on, else the named printer's
// printable page (the default printer's when no printer has that exact name,
// an A4 sheet on a station without printers); a label report shows one label
// of `DeltaX` by `DeltaY`. Throws Error when the report's definition is gone.
QSizeF PaginaVista(Context& context, const QString& clau, const QString& impresora);

// The kind of a stored item; nothing when another station removed it.
std::optional<int> TipusItem(Connection& connexio, const QString& clau, int numCos, int numLinia);

// Stores a drag of (dX, dY) whole millimetres on the item's row, read afresh:
// `X1` (and `Y1` for an item of the page) move, stopping at 0; a line's,
// box's and composite text's far corner moves with them (a composite text
// without a bottom keeps none), and so do the right and bottom edges of a
// text broken into lines (EsMultiLinia) that has them; pictures keep their
// width and height, and a body's items their rows. Throws Error when the row is gone or another
// station holds or changed it; the row is then unchanged.
void DesaDesplacament(Connection& connexio, const QString& clau, int numCos, int numLinia, int dX, int dY);

}  // namespace orvalda
