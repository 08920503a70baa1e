#include "reports/layout/dibuix_items.h"

#include <algorithm>

#include "reports/layout/superficie_mm.h"
#include "reports/model_items.h"

namespace orvalda {

PlomaItem PlomaDeItem(const Value& gruix, const Value& interliniat, const Value& color) {
    PlomaItem ploma;
    // An empty or nonsensical width draws the thinnest line rather than hiding the item.
    ploma.gruix = gruix.isNull() ? 1 : static_cast<int>(std::clamp<double>(gruix.toDouble(), 1, 1000));
    ploma.estil = CodiInterliniat(interliniat);
    ploma.color = ColorDeValor(color);
    return ploma;
}

void DibuixaLiniaOCaixa(SuperficieMm& superficie, int tipusCamp, const QPointF& a, const QPointF& b,
                        const PlomaItem& ploma) {
    superficie.DrawWidth = ploma.gruix;
    superficie.DrawStyle = EstilLinia(ploma.estil);
    if (tipusCamp == tipus_item::Linia) superficie.Linia(a, b, ploma.color);
    else superficie.Rectangle(a, b, ploma.color);
    superficie.DrawWidth = 1;
    superficie.DrawStyle = Qt::SolidLine;
}

}  // namespace orvalda
