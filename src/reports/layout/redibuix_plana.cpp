/*
 * Draws the rulers and walks the report's page items from top to bottom, drawing and listing each.
 * `DibuixaItemsPagina` resets the shared `Redibuix`, loads the columns that samples are made from,
 * then reads one item at a time, places it and draws it. Bodies and open-ended composite texts add
 * their growth to `r.desplacament`, which moves the items read after them, so the reading order is
 * part of the layout.
 */
#include "reports/layout/redibuix_plana.h"

#include <cmath>

#include "data/columnes_consulta.h"
#include "data/connection.h"
#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/layout/dades_vista.h"
#include "reports/layout/cossos_plana.h"
#include "reports/layout/items_plana.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/superficie_mm.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"

namespace orvalda {
namespace {

// Ticks from the base line at 5: every millimetre, every 5 and every 10.
struct PassadaRegle {
    int pas;
    double fins;
};
constexpr PassadaRegle kPassades[] = {{1, 10}, {5, 15}, {10, 20}};
constexpr double kBaseRegle = 5;

// A page item: the stored coordinates moved down by what grew above it.
struct ItemPagina {
    int tipus;
    float x1, y1, x2, y2;
};

// Only items not marked `Absolut` move. With a displacement of 12, a box from Y1 40 to Y2 60 goes
// to 52 and 72, while a picture at Y1 40 with height 30 goes to 52 and keeps 30. A Y2 of 0 must
// stay 0, or an open-ended text would gain a bottom limit.
ItemPagina LlegeixItemPagina(const Recordset& item, float desplacament) {
    ItemPagina it{};
    it.tipus = TipusDe(item);
    it.y1 = Coordenada(item, "Y1");
    it.y2 = Coordenada(item, "Y2");
    it.x1 = Coordenada(item, "X1");
    it.x2 = Coordenada(item, "X2");
    if (!ValorBoolea(item.value(QStringLiteral("Absolut")))) {
        it.y1 += desplacament;
        // A picture's Y2 is its height; an item ending at 0 keeps 0.
        const bool imatge = it.tipus == tipus_item::Imatge || it.tipus == tipus_item::ImatgeEnCamp;
        if (it.y2 != 0 && !imatge) it.y2 += desplacament;
    }
    return it;
}

void DibuixaItemPagina(Redibuix& r, const Recordset& fila, const ItemPagina& it) {
    switch (it.tipus) {
    case tipus_item::Linia:
    case tipus_item::Caixa:
        DibuixaLiniaOCaixaNivell(r, fila, 0, QPointF(it.x1, it.y1), QPointF(it.x2, it.y2));
        break;
    case tipus_item::Imatge:
        DibuixaImatgePagina(r, fila, QRectF(it.x1, it.y1, it.x2, it.y2));
        break;
    case tipus_item::ImatgeEnCamp:
        DibuixaImatgeEnCampPagina(r, fila, QRectF(it.x1, it.y1, it.x2, it.y2));
        break;
    // Only the difference from `y1` is added, since `y1` already includes the earlier
    // displacement: a body placed at 50 that returns 85 adds 35.
    case tipus_item::Cos:
        // Whatever the body holds pushes the items after it down.
        r.desplacament += DibuixaCosPagina(r, fila, it.y1, it.y2) - it.y1;
        break;
    default:
        if (!EsTexteDelNivell(it.tipus, 0)) break;  // neither drawn nor listed
        const QRectF caixa = DibuixaTexteNivell(r, fila, r.columnesOrigen, 0, it.x1, it.x2, it.y1, it.y2);
        // An open-ended composite text pushes the items below it down by its height.
        if (it.tipus == tipus_item::TexteCompost && it.y2 == 0)
            r.desplacament += static_cast<float>(caixa.bottom() - caixa.top());
        break;
    }
}

}  // namespace

// A Null or blank query returns early, so nothing is prepared for it.
std::vector<FieldInfo> ColumnesMostres(Connection& connexio, const Value& consulta) {
    if (consulta.isNull() || consulta.toString().trimmed().isEmpty()) return {};
    return ColumnesConsulta(connexio, SQLPrimerRegistre(consulta.toString()));
}

// `nearbyint` follows the current floating-point rounding mode, which by default takes halves to
// the even neighbour.
int MmSencersRegle(double mm) { return static_cast<int>(std::nearbyint(mm)); }

void DibuixaReglaHoritzontal(SuperficieMm& regla, double ample) {
    regla.Linia(QPointF(0, kBaseRegle), QPointF(ample, kBaseRegle), Qt::black);
    const int darrer = MmSencersRegle(ample);
    for (const PassadaRegle& passada : kPassades)
        for (int i = 0; i <= darrer; i += passada.pas)
            regla.Linia(QPointF(i, kBaseRegle), QPointF(i, passada.fins), Qt::black);
}

void DibuixaReglaVertical(SuperficieMm& regla, double alt) {
    regla.Linia(QPointF(kBaseRegle, 0), QPointF(kBaseRegle, alt), Qt::black);
    const int darrer = MmSencersRegle(alt);
    for (const PassadaRegle& passada : kPassades)
        for (int i = 0; i <= darrer; i += passada.pas)
            regla.Linia(QPointF(kBaseRegle, i), QPointF(passada.fins, i), Qt::black);
}

bool DibuixaItemsPagina(Redibuix& r) {
    // Emptied before the definition is read, so a report that is gone or proportional leaves no
    // entries from the previous redraw.
    r.elements.Buida();
    r.desplacament = 0;
    r.columnesOrigen.clear();
    Recordset definicio(r.connexio, QStringLiteral("Select * From ImpressionsDefinicioGeneral Where Clau = ?"), {r.clau});
    if (definicio.eof()) throw InformeDesaparegut();
    if (ValorBoolea(definicio.value(QStringLiteral("Proporcional")))) return false;

    const Value consulta = definicio.value(QStringLiteral("InstruccioSQL"));
    if (consulta.isNull()) {
        // Without a query, the definition row's own columns serve for the samples.
        for (int i = 0; i < definicio.fieldCount(); ++i) r.columnesOrigen.push_back(definicio.field(i));
    } else {
        r.columnesOrigen = ColumnesMostres(r.connexio, consulta);
    }

    Recordset items(r.connexio,
                    QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? And NumCos = 0 "
                                   "Order By Y1, X1"),
                    {r.clau});
    // The displacement is read afresh for each item, so sorting by Y1 lets growth reach only what
    // comes later. At equal Y1 the order is by X1, so an item to the right of a growing body is
    // pushed down too.
    for (; !items.eof(); items.moveNext()) DibuixaItemPagina(r, items, LlegeixItemPagina(items, r.desplacament));
    return true;
}

}  // namespace orvalda
