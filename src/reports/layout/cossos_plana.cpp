#include "reports/layout/cossos_plana.h"

#include <algorithm>

#include "data/connection.h"
#include "data/sql_helpers.h"
#include "reports/cossos_informe.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/items_plana.h"
#include "reports/layout/redibuix_plana.h"
#include "reports/layout/superficie_mm.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

// The items of the body that `cos` numbers, by row and then from the left.
// A body without a usable number holds nothing.
Recordset ItemsCos(Redibuix& r, const Recordset& cos) {
    const Value nom = cos.value(QStringLiteral("NomCamp"));
    const int numero = NumeroCos(nom.isNull() ? QString() : nom.toString()).value_or(-1);
    return Recordset(r.connexio,
                     QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? "
                                    "Order By Y1, X1"),
                     {r.clau, numero});
}

QString Etiqueta(const Recordset& cos) {
    const Value nom = cos.value(QStringLiteral("NomCamp"));
    return nom.isNull() ? QString() : nom.toString();
}

int Enter(const Recordset& fila, const char* columna) {
    return static_cast<int>(fila.value(QString::fromLatin1(columna)).toLong());
}

// A text of a body at its top. A composite box spans its stored width and,
// when it has a stored bottom, its stored height from that top; without one
// it ends below its last line.
QRectF DibuixaTexteCos(Redibuix& r, const Recordset& item, const std::vector<FieldInfo>& columnes, int nivell,
                       float top) {
    float x2 = 0, baix = 0;
    if (TipusDe(item) == tipus_item::TexteCompost) {
        x2 = NombreObligat(item, "X2");
        const float y2 = NombreObligat(item, "Y2");
        if (y2 != 0) baix = top + (y2 - Coordenada(item, "Y1"));
    }
    return DibuixaTexteNivell(r, item, columnes, nivell, NombreObligat(item, "X1"), x2, top, baix);
}

// Lays out a body inside the body being laid out, from the row top: its
// texts one under another by their `Y1` rows of its spacing. Returns the new
// row top, just below its last text.
float DibuixaCosNiuat(Redibuix& r, const Recordset& cos, float filaTop) {
    const float inici = filaTop + NombreObligat(cos, "Y2");
    const int index = r.elements.NumElements();
    r.elements.AfegeixElement(0, inici, r.amplePagina - 1, inici, Enter(cos, "NumCos"), Enter(cos, "NumLinia"), 1,
                              tipus_item::Cos, Etiqueta(cos));
    const float interliniat = NombreObligat(cos, "Interliniat");
    const std::vector<FieldInfo> columnes = ColumnesMostres(r.connexio, cos.value(QStringLiteral("InstruccioSQL")));
    // With nothing drawn in it, its start counts as the last text's top.
    float darrerTop = inici;
    for (Recordset item = ItemsCos(r, cos); !item.eof(); item.moveNext()) {
        if (!EsTexteDelNivell(TipusDe(item), 2)) continue;
        const float top = inici + interliniat * Coordenada(item, "Y1");
        DibuixaTexteCos(r, item, columnes, 2, top);
        darrerTop = top;
    }
    const float fi = darrerTop + interliniat;
    r.elements[index].Y2 = fi;
    r.plana.Rectangle(QPointF(0, inici), QPointF(r.amplePagina - 1, fi), Qt::black);
    return fi;
}

}  // namespace

float DibuixaCosPagina(Redibuix& r, const Recordset& cos, float top, float y2) {
    const int index = r.elements.NumElements();
    r.elements.AfegeixElement(0, top, r.amplePagina - 1, y2, 0, Enter(cos, "NumLinia"), 0, tipus_item::Cos,
                              Etiqueta(cos));
    const std::vector<FieldInfo> columnes = ColumnesMostres(r.connexio, cos.value(QStringLiteral("InstruccioSQL")));

    float baix = top, filaTop = top, filaAlt = 0, filaClau = 0, itemBaix = top;
    for (Recordset item = ItemsCos(r, cos); !item.eof(); item.moveNext()) {
        const int tipus = TipusDe(item);
        const float y1 = Coordenada(item, "Y1");
        // A change of Y1 opens a new row below the tallest text of the last.
        if (y1 != filaClau) {
            filaTop += filaAlt;
            filaClau = y1;
            filaAlt = 0;
        }
        if (tipus == tipus_item::Linia || tipus == tipus_item::Caixa) {
            // Lines and boxes stand on rows of the body's spacing, a millimetre below its top.
            const float interliniat = NombreObligat(cos, "Interliniat");
            const float a = top + 1 + y1 * interliniat;
            const float b = top + 1 + NombreObligat(item, "Y2") * interliniat;
            DibuixaLiniaOCaixaNivell(r, item, 1, QPointF(NombreObligat(item, "X1"), a),
                                     QPointF(NombreObligat(item, "X2"), b));
            itemBaix = b;
        } else if (EsTexteDelNivell(tipus, 1)) {
            const QRectF caixa = DibuixaTexteCos(r, item, columnes, 1, filaTop);
            filaAlt = std::max(filaAlt, static_cast<float>(caixa.bottom()) - filaTop);
            itemBaix = filaTop + filaAlt;
        } else if (tipus == tipus_item::Cos) {
            // The row before it keeps its height: the next row still adds it.
            filaTop = DibuixaCosNiuat(r, item, filaTop);
            itemBaix = filaTop;
        }
        baix = std::max(baix, itemBaix);
    }
    r.elements[index].Y2 = baix;
    r.plana.Rectangle(QPointF(0, top), QPointF(r.amplePagina - 1, baix), Qt::black);
    return baix;
}

}  // namespace orvalda
