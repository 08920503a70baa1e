// The redraw of the layout view (`DibuixaPlana`), apart from the window: the
// millimetre rulers, and the report's page items (bodies with what they
// hold included) drawn on the plane from the stored definition, each
// registered in the element list in drawing order.
// Every call reads the definition afresh; nothing is cached.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "data/recordset.h"

namespace orvalda {

class Connection;
class LlistaElements;
class SuperficieMm;

// A length of the page taken to the nearest whole millimetre, halves to the
// even neighbour (210.5 is 210, 211.5 is 212): the last tick of a ruler.
int MmSencersRegle(double mm);

// The top ruler on a surface scaled (0, 0)-(ample, 20) and the left one on
// (0, 0)-(20, alt), in black: a base line at 5 and a tick from it at every
// millimetre (to 10), every 5 (to 15) and every 10 (to 20), the longer drawn
// over the shorter.
void DibuixaReglaHoritzontal(SuperficieMm& regla, double ample);
void DibuixaReglaVertical(SuperficieMm& regla, double alt);

// The columns a level's sample values come from: its query's, learnt by
// preparing its one-row form, never by running it. A level without a query
// yet has none (its fields show "ERROR"); a query that no longer prepares
// throws its Error, which stops the redraw.
std::vector<FieldInfo> ColumnesMostres(Connection& connexio, const Value& consulta);

// What one redraw works with and builds.
struct Redibuix {
    Connection& connexio;
    const QString& clau;
    SuperficieMm& plana;        // scaled to the page in millimetres
    LlistaElements& elements;   // emptied, then one entry per drawn item
    float ampliacio = 32;       // the zoom, for the sizes of fonts and pictures
    // The columns of the report's source query (of the definition row when it
    // has none): the sample values of text items are made from them.
    std::vector<FieldInfo> columnesOrigen;
    // How far items that are not `Absolut` are pushed down by what grew above them.
    float desplacament = 0;
    // The moment the print date and time items show.
    QDateTime ara = QDateTime::currentDateTime();
    // The page's width in millimetres: a body's band spans it less one.
    float amplePagina = 0;
};

// Draws the report's page items on the plane (already cleared) and lists
// them. False for a proportional report, whose layout is not drawn: the list
// stays empty. Throws Error when the definition is gone or cannot be read;
// what was drawn and listed until then stays.
bool DibuixaItemsPagina(Redibuix& r);

}  // namespace orvalda
