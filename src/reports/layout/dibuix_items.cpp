#include "reports/layout/dibuix_items.h"

#include <algorithm>

#include <QFontDatabase>

#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/layout/imprimeix_texte.h"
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

namespace {

double NombreObligat(const Value& v) {
    if (v.isNull()) throw Error(94, QStringLiteral("Uso no válido de Null"));
    return v.toDouble();
}

const QString kFontSubstituta = QStringLiteral("Arial");

}  // namespace

FormatTexte FormatTexteDe(const Value& tipusCamp, const Value& nomFont, const Value& midaFont, const Value& negreta,
                          const Value& italica, const Value& color, const Value& alineacio, const Value& interliniat) {
    FormatTexte f;
    f.tipusCamp = tipusCamp.isNull() ? 0 : static_cast<int>(tipusCamp.toLong());
    f.nomFont = nomFont;
    f.midaFont = NombreObligat(midaFont);
    f.negreta = ValorBoolea(negreta);
    f.italica = ValorBoolea(italica);
    NombreObligat(color);
    f.color = ColorDeValor(color);
    f.alineacio = alineacio.isNull() ? 0 : static_cast<int>(alineacio.toLong());
    f.interliniat = f.tipusCamp == tipus_item::TexteCompost ? NombreObligat(interliniat) : 0;
    return f;
}

void PosaFontTexte(SuperficieMm& superficie, const FormatTexte& format, double ampliacio) {
    const bool codiBarres = format.tipusCamp == tipus_item::CampCB39 || format.tipusCamp == tipus_item::CampCB128C;
    QString nom = codiBarres || format.nomFont.isNull() ? kFontSubstituta : format.nomFont.toString().trimmed();
    if (nom.isEmpty() || !QFontDatabase::hasFamily(nom)) nom = kFontSubstituta;
    QFont font(nom);
    const double punts = static_cast<float>(format.midaFont * ampliacio / 28);
    if (punts > 0) font.setPointSizeF(punts);
    font.setBold(format.negreta);
    font.setItalic(format.italica);
    superficie.Font = font;
    superficie.ForeColor = format.color;
}

QRectF DibuixaTexteItem(SuperficieMm& superficie, const FormatTexte& format, const QString& text, double x1,
                        double esquerra, double x2, double top, double baix) {
    const double ample = superficie.AmpleText(text);
    double inici = x1;
    if (format.alineacio == alineacio::Dreta) inici = x1 - ample;
    else if (format.alineacio == alineacio::Centrar) inici = x1 - ample / 2;
    superficie.Posicio = QPointF(inici, top);
    if (format.tipusCamp == tipus_item::TexteCompost) {
        LiniesSuperficie linies(superficie);
        ImprimeixTexte(linies, text, format.interliniat, esquerra, x2, top, baix, format.alineacio);
        if (baix == 0) baix = superficie.Posicio.y();
        return QRectF(QPointF(esquerra, top), QPointF(x2, baix));
    }
    const double alt = superficie.AltText(text);
    superficie.Imprimeix(text);
    return QRectF(inici, top, ample, alt);
}

}  // namespace orvalda
