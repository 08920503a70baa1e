/*
 * Turns one stored item row into marks on the plane and an entry in the element list. Callers
 * resolve where the item stands; the drawing functions here read the rest of the row (kind, pen,
 * font, name), draw through the shared item drawing and then append to `r.elements`. Because each
 * draws and lists in the same call, the order of calls is the order of the list. The surface,
 * list, zoom and page width all come from the `Redibuix` passed along, and nothing is kept between
 * calls.
 */
#include "reports/layout/items_plana.h"

#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/impressio/codis_barres.h"
#include "reports/layout/dibuix_items.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/redibuix_plana.h"
#include "reports/layout/superficie_mm.h"
#include "reports/layout/texte_exemple.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

Value Columna(const Recordset& fila, const char* columna) { return fila.value(QString::fromLatin1(columna)); }

int NumLinia(const Recordset& fila) { return static_cast<int>(Columna(fila, "NumLinia").toLong()); }
// Items of the page list body 0 whatever their row holds.
int NumCosNivell(const Recordset& fila, int nivell) {
    return nivell == 0 ? 0 : static_cast<int>(Columna(fila, "NumCos").toLong());
}

QString NomCampOBuit(const Recordset& fila) {
    const Value nom = Columna(fila, "NomCamp");
    return nom.isNull() ? QString() : nom.toString();
}

// The columns go over as raw values, Nulls included, so what a missing font or size means is
// settled in `FormatTexteDe`, not here.
FormatTexte FormatTexteFila(const Recordset& fila) {
    return FormatTexteDe(Columna(fila, "TipusCamp"), Columna(fila, "NomFont"), Columna(fila, "MidaFont"),
                         Columna(fila, "Negreta"), Columna(fila, "Italica"), Columna(fila, "Color"),
                         Columna(fila, "Alineacio"), Columna(fila, "Interliniat"), Columna(fila, "MultiLinia"));
}

// Lists the box by its corners, narrowed to float. A box built from x 10, y 20, width 30 and
// height 5 is therefore listed as (10, 20)-(40, 25), not with its width and height.
void Llista(Redibuix& r, const QRectF& caixa, const Recordset& fila, int nivell, int tipus, const QString& etiqueta) {
    r.elements.AfegeixElement(static_cast<float>(caixa.left()), static_cast<float>(caixa.top()),
                              static_cast<float>(caixa.right()), static_cast<float>(caixa.bottom()),
                              NumCosNivell(fila, nivell), NumLinia(fila), nivell, tipus, etiqueta);
}

}  // namespace

// The 0 given for Null carries meaning further on: a composite text whose Y2 reads as 0 is
// open-ended and grows with its content.
float Coordenada(const Recordset& fila, const char* columna) {
    const Value v = Columna(fila, columna);
    return v.isNull() ? 0.0f : static_cast<float>(v.toDouble());
}

float NombreObligat(const Recordset& fila, const char* columna) {
    const Value v = Columna(fila, columna);
    if (v.isNull()) throw Error(94, QStringLiteral("Uso no válido de Null"));
    return static_cast<float>(v.toDouble());
}

// Kind 0 is not among the text kinds, so `EsTexteDelNivell` refuses a row whose kind is Null.
int TipusDe(const Recordset& fila) {
    const Value tipus = Columna(fila, "TipusCamp");
    return tipus.isNull() ? 0 : static_cast<int>(tipus.toLong());
}

bool EsTexteDelNivell(int tipus, int nivell) {
    using namespace tipus_item;
    switch (tipus) {
    case Texte: case Camp: case NumeroRegistre: case TexteCompost: case Filtre: case CampCB39: case CampCB128C:
        return true;
    // These five count as text on the page alone; the same kind in a row of a body gives false.
    case DataImpressio: case HoraImpressio: case NumeroPagina: case TexteSuma: case ValorSuma:
        return nivell == 0;
    default:
        return false;
    }
}

// The corners are passed to the list as they come, without sorting: a line from (50, 20) to (10,
// 5) is handed over with x1 50 and x2 10. The label is empty, since a line or box has no field or
// file to name.
void DibuixaLiniaOCaixaNivell(Redibuix& r, const Recordset& fila, int nivell, const QPointF& a, const QPointF& b) {
    const int tipus = TipusDe(fila);
    const PlomaItem ploma = PlomaDeItem(Columna(fila, "Gruix"), Columna(fila, "Interliniat"), Columna(fila, "Color"));
    DibuixaLiniaOCaixa(r.plana, tipus, a, b, ploma);
    r.elements.AfegeixElement(static_cast<float>(a.x()), static_cast<float>(a.y()), static_cast<float>(b.x()),
                              static_cast<float>(b.y()), NumCosNivell(fila, nivell), NumLinia(fila), nivell, tipus,
                              QString());
}

void DibuixaImatgePagina(Redibuix& r, const Recordset& fila, const QRectF& caixa) {
    const QString cami = NomCampOBuit(fila);
    DibuixaImatgeItem(r.plana, CarregaImatgeItem(cami), caixa, CodiInterliniat(Columna(fila, "Interliniat")),
                      r.ampliacio);
    // Listed without asking whether the file could be loaded, so an item whose picture is missing
    // still has its entry, labelled with the path.
    Llista(r, caixa, fila, 0, tipus_item::Imatge, cami);
    // Comes after the picture so that the frame lies over its edges.
    r.plana.Rectangle(caixa.topLeft(), caixa.bottomRight(), Qt::black);
}

void DibuixaImatgeEnCampPagina(Redibuix& r, const Recordset& fila, const QRectF& caixa) {
    r.plana.DrawWidth = 1;
    r.plana.Rectangle(caixa.topLeft(), caixa.bottomRight(), Qt::black);
    r.plana.Linia(caixa.topLeft(), caixa.bottomRight(), Qt::black);
    r.plana.Linia(caixa.topRight(), caixa.bottomLeft(), Qt::black);
    Llista(r, caixa, fila, 0, tipus_item::ImatgeEnCamp, NomCampOBuit(fila));
}

// Makes the sample, sets the font on the plane, draws, then frames and lists the box that the
// drawing returned rather than the stored corners. Callers rely on that box: the page redraw takes
// its height to push down what follows an open-ended composite text.
QRectF DibuixaTexteNivell(Redibuix& r, const Recordset& fila, const std::vector<FieldInfo>& columnes, int nivell,
                          float x1, float x2, float top, float baix) {
    const QString text = TexteExemple(ItemExempleDe(fila), columnes, r.ara);
    const FormatTexte format = FormatTexteFila(fila);
    PosaFontTexte(r.plana, format, r.ampliacio);
    QRectF caixa;
    if (format.tipusCamp == tipus_item::CampCB39 || format.tipusCamp == tipus_item::CampCB128C) {
        // A barcode shows as it prints, bars and all, so that what stands
        // below it is placed clear of it.
        caixa = DibuixaCodiBarresItem(r.plana, format, MostraCodiBarres(format.tipusCamp, text), x1, top);
    } else {
        // A single-line text sets only these three fields and leaves `x2` and `baix` at their
        // defaults.
        LlocTexte lloc;
        lloc.x1 = x1;
        lloc.top = top;
        lloc.ampleDocument = r.amplePagina;
        // Tested before `multiLinia`, so a composite text with that flag set still takes the box
        // given by the caller.
        if (format.tipusCamp == tipus_item::TexteCompost) {
            // Its box from X1 to X2 at every level, as it prints: a box
            // anchored left of X1 by its alignment would break fewer lines
            // than paper does, and hide where they run over the next item.
            lloc.x2 = x2;
            lloc.baix = baix;
        } else if (format.multiLinia) {
            // Its box comes from its stored corners, at every level, as it prints.
            lloc.x2 = Coordenada(fila, "X2");
            // `top` may already be displaced while the row still holds the stored corners, so the
            // bottom is worked out from all three. With Y1 40 and a displacement of 12, `top` is
            // 52 but the row still says 40.
            lloc.baix = BaixMultiLinia(top, Coordenada(fila, "Y1"), Coordenada(fila, "Y2"));
        }
        caixa = DibuixaTexteItem(r.plana, format, text, lloc);
    }
    // The width belongs to the surface and outlasts each drawing, so it is set again before the
    // frame.
    r.plana.DrawWidth = 1;
    r.plana.Rectangle(caixa.topLeft(), caixa.bottomRight(), nivell == 0 ? QColor(Qt::black) : format.color);
    const bool compost = format.tipusCamp == tipus_item::TexteCompost;
    // A composite text is listed with an empty label even when its `NomCamp` holds something.
    Llista(r, caixa, fila, nivell, format.tipusCamp, compost ? QString() : NomCampOBuit(fila));
    return caixa;
}

}  // namespace orvalda
