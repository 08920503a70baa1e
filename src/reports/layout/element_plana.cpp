/*
 * Holds the list logic behind the layout view: the text shown for an item, the search for the item
 * under a pointer, and the box a drag gives it. AfegeixElement stores the label with the box, so
 * TextInformacio has nothing to look up, and Tocat returns an index into the same list.
 */
#include "reports/layout/element_plana.h"

#include "reports/model_items.h"

namespace orvalda {

QString DescripcioElement(int tipusCamp, const QString& nomCamp) {
    using namespace tipus_item;
    switch (tipusCamp) {
    case Linia: return QStringLiteral("Linia");
    case Caixa: return QStringLiteral("Caixa");
    case Imatge: return QStringLiteral("Imatge: ") + nomCamp;
    case ImatgeEnCamp: return QStringLiteral("Imatge en camp: ") + nomCamp;
    case Texte: return QStringLiteral("Texte: ") + nomCamp;
    case Camp: return QStringLiteral("Camp: ") + nomCamp;
    case Cos: return QStringLiteral("Cos: ") + nomCamp;
    case DataImpressio: return QStringLiteral("Data impressió");
    case HoraImpressio: return QStringLiteral("Hora impressió");
    case NumeroPagina: return QStringLiteral("Número de pàgina");
    case TexteSuma: return QStringLiteral("Texte suma: ") + nomCamp;
    case ValorSuma: return QStringLiteral("Valor suma: ") + nomCamp;
    case NumeroRegistre: return QStringLiteral("Número de registre");
    case TexteCompost: return QStringLiteral("Texte compost");
    case Filtre: return QStringLiteral("Filtre ") + nomCamp;
    case CampCB39: return QStringLiteral("Camp CB39: ") + nomCamp;
    case CampCB128C: return QStringLiteral("Camp CB128C: ") + nomCamp;
    default: return {};
    }
}

QString TextSimple(float valor) {
    if (valor == 0) return QStringLiteral("0");  // never "-0"
    // Seven significant digits hide what widening to double adds: 0.1f gives "0,1", not
    // "0,1000000015". From ten million up, the G format writes an exponent.
    return QString::number(static_cast<double>(valor), 'G', 7).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextInformacio(const ElementPlana& element) {
    return QStringLiteral("Y: ") + TextSimple(element.Y1) + QStringLiteral(" X: ") + TextSimple(element.X1) +
           QLatin1Char(' ') + element.Descripcio;
}

void LlistaElements::AfegeixElement(float x1, float y1, float x2, float y2, int numCos, int numLinia, int nivellCos,
                                    int tipusCamp, const QString& nomCamp) {
    elements_.push_back(ElementPlana{x1, x2, y1, y2, numCos, numLinia, nivellCos, DescripcioElement(tipusCamp, nomCamp)});
}

int LlistaElements::Tocat(float x, float y) const {
    constexpr float kMarge = 0.5f;
    // No early exit, so where boxes overlap the entry added last wins. The margin lets a line
    // without height be hit: at Y 20 it answers from 19.5 to 20.5, both included.
    int tocat = -1;
    for (int i = 0; i < NumElements(); ++i) {
        const ElementPlana& e = elements_[static_cast<size_t>(i)];
        // Each bound in single precision, as the boxes are kept.
        const float esquerra = e.X1 - kMarge, dreta = e.X2 + kMarge;
        const float dalt = e.Y1 - kMarge, baix = e.Y2 + kMarge;
        if (!(esquerra > x || dreta < x || dalt > y || baix < y)) tocat = i;
    }
    return tocat;
}

ElementPlana MouElement(const ElementPlana& inicial, float xInicial, float yInicial, float x, float y) {
    ElementPlana e = inicial;
    if (inicial.NumCos == 0) {
        e.Y1 = inicial.Y1 + y - yInicial;
        if (e.Y1 < 0) {
            e.Y1 = 0;
            // The pointer is put back to where the top edge reached 0, so that Y2 stops with it. A
            // box from 5 to 9 pressed at 20 and dragged to 12 gets y = 15 and Y2 = 9 + 15 - 20 =
            // 4, still 4 high.
            y = yInicial - inicial.Y1;
        }
        e.Y2 = inicial.Y2 + y - yInicial;
    }
    e.X1 = x + inicial.X1 - xInicial;
    if (e.X1 < 0) {
        e.X1 = 0;
        x = xInicial - inicial.X1;
    }
    e.X2 = inicial.X2 + x - xInicial;
    return e;
}

}  // namespace orvalda
