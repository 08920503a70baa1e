/*
 * Draws the items of a report on a surface measured in millimetres: lines, boxes, pictures, texts
 * and barcodes. Stored column values are first gathered into a pen or a text format, which the
 * drawing functions then use. Text and barcode drawing measure with whatever font the surface
 * holds, so PosaFontTexte has to run before them. They return the rectangle the item covers.
 */
#include "reports/layout/dibuix_items.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>

#include "data/sql_helpers.h"
#include "platform/error.h"
#include "platform/familia_font.h"
#include "reports/impressio/codis_barres.h"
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
    // Width and style stay on the surface, so they go back to a thin solid line or the next item
    // drawn would inherit them.
    superficie.DrawWidth = 1;
    superficie.DrawStyle = Qt::SolidLine;
}

QImage CarregaImatgeItem(const QString& cami) {
    if (cami.trimmed().isEmpty()) return {};
    QImageReader lector(cami);
    // Any rotation noted in the file is ignored and the pixels are taken as stored. A file that
    // cannot be read gives a null image, which DibuixaImatgeItem skips.
    lector.setAutoTransform(false);
    return lector.read();
}

QSizeF MidaNaturalMm(const QImage& imatge) {
    // An image without a resolution counts as 96 pixels per inch, so 96 pixels measure 25.4 mm.
    constexpr double kPuntsPerMetrePantalla = 96 / 0.0254;
    const double dpmX = imatge.dotsPerMeterX() > 0 ? imatge.dotsPerMeterX() : kPuntsPerMetrePantalla;
    const double dpmY = imatge.dotsPerMeterY() > 0 ? imatge.dotsPerMeterY() : kPuntsPerMetrePantalla;
    return {imatge.width() * 1000.0 / dpmX, imatge.height() * 1000.0 / dpmY};
}

// Gives two sizes in millimetres: what is painted inside the box, and how much of the picture,
// from its top left corner, fills it.
MidesImatge MidesImatgeMode(const QSizeF& natural, const QSizeF& caixa, int mode, double ampliacio) {
    const double x2 = caixa.width(), y2 = caixa.height();
    const double nw = natural.width(), nh = natural.height();
    if (mode == mode_imatge::Ajustar) {
        // A zero painted size tells the caller to draw nothing, and keeps the divisions below from
        // meeting a 0.
        if (x2 <= 0 || y2 <= 0 || nw <= 0 || nh <= 0) return {QSizeF(0, 0), natural};
        // The side that needs more shrinking decides. A 200 by 100 picture in a 50 by 50 box has
        // ratios 4 and 2, so it is painted 50 by 25.
        if (nw / x2 > nh / y2) return {QSizeF(x2, x2 * nh / nw), natural};
        return {QSizeF(y2 * nw / nh, y2), natural};
    }
    if (mode == mode_imatge::Retallar && ampliacio > 0)
        return {caixa, QSizeF(x2 * kAmpliacioReal / ampliacio, y2 * kAmpliacioReal / ampliacio)};
    // Any other mode stretches the whole picture over the box, whatever its proportions.
    return {caixa, natural};
}

void DibuixaImatgeItem(SuperficieMm& superficie, const QImage& imatge, const QRectF& caixa, int mode,
                       double ampliacio) {
    if (imatge.isNull() || ampliacio <= 0) return;
    const QSizeF mm = MidaNaturalMm(imatge);
    // The natural size shrinks by the same factor as the cropped part in MidesImatgeMode, so the
    // same share of the picture is shown at every `ampliacio`: a 40 mm box on a 100 mm picture
    // takes 40% of its width.
    const QSizeF natural(mm.width() * kAmpliacioReal / ampliacio, mm.height() * kAmpliacioReal / ampliacio);
    const MidesImatge mides = MidesImatgeMode(natural, caixa.size(), mode, ampliacio);
    double w = mides.pintada.width(), h = mides.pintada.height();
    double sw = mides.origen.width(), sh = mides.origen.height();
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || natural.isEmpty()) return;
    // A part beyond the picture's edge is cut there, and its share of the box with it.
    if (sw > natural.width()) {
        // If 100 mm are asked of a picture 80 mm wide, a 100 mm box is painted only 80 mm wide, so
        // the picture is not stretched.
        w *= natural.width() / sw;
        sw = natural.width();
    }
    if (sh > natural.height()) {
        h *= natural.height() / sh;
        sh = natural.height();
    }
    // The part is turned from millimetres into image pixels by its share of the natural size.
    const QRectF origen(0, 0, sw / natural.width() * imatge.width(), sh / natural.height() * imatge.height());
    superficie.PintaImatge(imatge, QRectF(caixa.topLeft(), QSizeF(w, h)), origen);
}

namespace {
// The font of barcode fields' text and of an item that names none.
const QString kFontSubstituta = QStringLiteral("Arial");
}  // namespace

// A barcode stays on one line even when its row is flagged as multi-line. DesaDesplacament uses
// this same test to decide whether the far edges follow a drag, so both must agree on which texts
// are broken.
bool EsMultiLinia(int tipusCamp, const Value& multiLinia) {
    const bool codiBarres = tipusCamp == tipus_item::CampCB39 || tipusCamp == tipus_item::CampCB128C;
    return EsTipusTexte(tipusCamp) && !codiBarres && ValorBoolea(multiLinia);
}

FormatTexte FormatTexteDe(const Value& tipusCamp, const Value& nomFont, const Value& midaFont, const Value& negreta,
                          const Value& italica, const Value& color, const Value& alineacio, const Value& interliniat,
                          const Value& multiLinia) {
    FormatTexte f;
    f.tipusCamp = tipusCamp.isNull() ? 0 : static_cast<int>(tipusCamp.toLong());
    f.nomFont = nomFont;
    f.midaFont = midaFont.isNull() ? kMidaFontDefecte : midaFont.toDouble();
    f.negreta = ValorBoolea(negreta);
    f.italica = ValorBoolea(italica);
    f.color = ColorDeValor(color);  // black when empty
    f.alineacio = alineacio.isNull() ? 0 : static_cast<int>(alineacio.toLong());
    const bool compost = f.tipusCamp == tipus_item::TexteCompost;
    f.multiLinia = EsMultiLinia(f.tipusCamp, multiLinia);
    // Spacing matters only to texts laid out in several lines. For a multi-line text, 0 makes
    // DibuixaMultiLinia take the height of the font.
    f.interliniat = (compost || f.multiLinia) && !interliniat.isNull() ? interliniat.toDouble() : 0;
    return f;
}

void PosaFontTexte(SuperficieMm& superficie, const FormatTexte& format, double ampliacio) {
    const bool codiBarres = format.tipusCamp == tipus_item::CampCB39 || format.tipusCamp == tipus_item::CampCB128C;
    const QString nom = codiBarres || format.nomFont.isNull() ? kFontSubstituta : format.nomFont.toString();
    const double punts = static_cast<float>(format.midaFont * ampliacio / 28);
    superficie.PosaFont(FamiliaFont(nom), punts, format.negreta, format.italica);
    superficie.ForeColor = format.color;
}

// `x1` is the anchor the alignment refers to, not necessarily the left edge. With `x1` at 100 and
// a text 30 wide, it starts at 70 when aligned right, 85 when centred and 100 otherwise.
double IniciTexte(const FormatTexte& format, double ample, double x1) {
    if (format.alineacio == alineacio::Dreta) return x1 - ample;
    if (format.alineacio == alineacio::Centrar) return x1 - ample / 2;
    return x1;
}

// Carries the stored height over to where the text really starts: Y1 20 and Y2 50 with a top of
// 120 give 150. A result of 0 means no bottom limit, as `baix` does in the drawing functions.
double BaixMultiLinia(double top, double y1, double y2) { return y2 > y1 ? top + (y2 - y1) : 0; }

namespace {

// The lines of a text drawn on a surface, and how far left and right of
// them the ink reaches when that is asked for.
class LiniesAmbExtensio : public LiniesTexte {
public:
    LiniesAmbExtensio(SuperficieMm& superficie, bool mesura) : superficie_(superficie), linies_(superficie), mesura_(mesura) {}
    double Ample(const QString& text) override { return linies_.Ample(text); }
    void Dibuixa(const QString& text, double x, double y) override {
        linies_.Dibuixa(text, x, y);
        if (!mesura_) return;
        const double ample = superficie_.AmpleText(text);
        // The first line sets both edges and later ones only widen them; comparing with the
        // initial 0 would pull the left edge to the margin.
        esquerra_ = dibuixat_ ? std::min(esquerra_, x) : x;
        dreta_ = dibuixat_ ? std::max(dreta_, x + ample) : x + ample;
        dibuixat_ = true;
    }
    bool Dibuixat() const { return dibuixat_; }
    double Esquerra() const { return esquerra_; }
    double Dreta() const { return dreta_; }

private:
    SuperficieMm& superficie_;
    LiniesSuperficie linies_;
    bool mesura_;
    bool dibuixat_ = false;
    double esquerra_ = 0, dreta_ = 0;
};

QRectF DibuixaMultiLinia(SuperficieMm& superficie, const FormatTexte& format, const QString& text,
                         const LlocTexte& lloc, AmpleCaixa ampleCaixa) {
    // Without a positive spacing the lines would be printed over each other, so the height of an
    // "X" in the current font is used.
    const double interliniat = format.interliniat > 0 ? format.interliniat : superficie.AltText(QStringLiteral("X"));
    const bool ambX2 = lloc.x2 > lloc.x1;
    double esquerra = lloc.x1, dreta = lloc.x2;
    if (!ambX2) {
        if (format.alineacio == alineacio::Dreta) {
            esquerra = 0;
            dreta = lloc.x1;
        } else if (format.alineacio == alineacio::Centrar) {
            // Without an X2, centred text gets the widest band around X1 that stays on the page:
            // X1 at 60 on a page 200 wide gives 0 to 120.
            const double mig = std::max(0.0, std::min(lloc.x1, lloc.ampleDocument - lloc.x1));
            esquerra = lloc.x1 - mig;
            dreta = lloc.x1 + mig;
        } else {
            dreta = lloc.ampleDocument;
        }
    }
    superficie.Posicio = QPointF(lloc.x1, lloc.top);
    // The ink is measured only when no X2 fixes the box and the caller wants it, which spares a
    // measurement per line.
    LiniesAmbExtensio linies(superficie, !ambX2 && ampleCaixa == AmpleCaixa::Cal);
    ImprimeixTexte(linies, text, interliniat, esquerra, dreta, lloc.top, lloc.baix, format.alineacio);
    // With no bottom limit, the box ends where printing left the surface's position.
    const double baix = lloc.baix != 0 ? lloc.baix : superficie.Posicio.y();
    if (ambX2) return QRectF(QPointF(esquerra, lloc.top), QPointF(dreta, baix));
    // Nothing was measured, either because no line was drawn or because the box was not wanted, so
    // the width is 0.
    if (!linies.Dibuixat()) return QRectF(QPointF(lloc.x1, lloc.top), QPointF(lloc.x1, baix));
    return QRectF(QPointF(linies.Esquerra(), lloc.top), QPointF(linies.Dreta(), baix));
}

}  // namespace

QRectF DibuixaTexteItem(SuperficieMm& superficie, const FormatTexte& format, const QString& text, const LlocTexte& lloc,
                        AmpleCaixa ampleCaixa) {
    if (format.tipusCamp == tipus_item::TexteCompost) {
        // Each line is measured as its box and alignment need, never the whole text.
        superficie.Posicio = QPointF(lloc.x1, lloc.top);
        LiniesSuperficie linies(superficie);
        ImprimeixTexte(linies, text, format.interliniat, lloc.x1, lloc.x2, lloc.top, lloc.baix, format.alineacio);
        const double baix = lloc.baix != 0 ? lloc.baix : superficie.Posicio.y();
        return QRectF(QPointF(lloc.x1, lloc.top), QPointF(lloc.x2, baix));
    }
    if (format.multiLinia) return DibuixaMultiLinia(superficie, format, text, lloc, ampleCaixa);
    const bool ancoratAX1 = format.alineacio != alineacio::Dreta && format.alineacio != alineacio::Centrar;
    // Right and centred texts need their width to find the start. A text that starts at X1 skips
    // the measurement when the box is not wanted, and its returned width is then 0.
    const double ample = ancoratAX1 && ampleCaixa == AmpleCaixa::NoCal ? 0 : superficie.AmpleText(text);
    const double inici = IniciTexte(format, ample, lloc.x1);
    superficie.Posicio = QPointF(inici, lloc.top);
    const double alt = superficie.AltText(text);
    superficie.Imprimeix(text);
    return QRectF(inici, lloc.top, ample, alt);
}

QRectF DibuixaCodiBarresItem(SuperficieMm& superficie, const FormatTexte& format, const QString& valor, double x1,
                             double top) {
    // A 75th of an inch is a whole number of pixels at 300, 600 and 1200 dpi.
    constexpr double kModulBarresMm = 25.4 / 75;
    QString text = valor.trimmed();
    std::vector<int> barres;
    if (format.tipusCamp == tipus_item::CampCB39) {
        // Code 39 has capital letters only. The same capitals are printed under the bars, so the
        // readable text matches what is encoded.
        text = text.toUpper();
        barres = BarresCode39(text);
    } else {
        barres = BarresCode128C(text);
    }
    // A module of whole device pixels, so every bar of a width is as wide as
    // the others; a screen with fewer pixels to it draws the exact width.
    const double pixelsPerMm = superficie.PixelsPerMmX();
    const double pixelsModul = kModulBarresMm * pixelsPerMm;
    // At 203 dots per inch a module is 2.71 pixels and becomes 3; at 96 it is 1.28, under 2, and
    // keeps its exact width.
    const double modul = pixelsModul >= 2 ? std::round(pixelsModul) / pixelsPerMm : kModulBarresMm;
    // The silent zones on both sides count in the total, so alignment places the whole symbol and
    // not just its bars.
    int moduls = 2 * kZonaSilenci;
    for (int w : barres) moduls += w;
    const double ample = moduls * modul;
    // Start on a whole pixel, so the rounding is the same at every edge.
    double inici = IniciTexte(format, ample, x1);
    inici = superficie.Mm(QPointF(superficie.Pixel(QPointF(inici, top)))).x();
    double bx = inici + kZonaSilenci * modul;
    std::vector<QRectF> barresMm;
    barresMm.reserve(barres.size() / 2 + 1);
    for (size_t i = 0; i < barres.size(); ++i) {
        const double w = barres[i] * modul;
        // Widths alternate between bar and gap, starting with a bar: 2, 1, 1 paints modules 0 to 2
        // and 3 to 4. The gaps only advance `bx`.
        if (i % 2 == 0) barresMm.push_back(QRectF(QPointF(bx, top), QPointF(bx + w, top + kAltBarresMm)));
        bx += w;
    }
    superficie.Ple(barresMm, format.color);
    const double ampleText = superficie.AmpleText(text);
    const double altText = superficie.AltText(text);
    // The text is centred under the bars and starts right at their lower edge, so the returned
    // height is that of the bars plus one line.
    superficie.Posicio = QPointF(inici + (ample - ampleText) / 2, top + kAltBarresMm);
    superficie.Imprimeix(text);
    return QRectF(inici, top, ample, kAltBarresMm + altText);
}

}  // namespace orvalda
