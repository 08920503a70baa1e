/*
 * Paints the computer screen with vector shapes and gathers it into one icon at several sizes.
 */
#include "forms/icona_programa.h"

#include "forms/dibuix_icones.h"

namespace orvalda {

using namespace dibuix;

void DibuixaPrograma(QPainter& p) {
    const QColor caixa(0xd8, 0xdc, 0xe0);
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(caixa);
    p.drawRoundedRect(QRectF(3, 4, 26, 18), 1.5, 1.5);
    p.setBrush(kBlau);
    p.drawRect(QRectF(5.5, 6.5, 21, 13));
    p.setBrush(caixa);
    p.drawRect(QRectF(13, 22, 6, 4));
    p.drawRoundedRect(QRectF(8, 26, 16, 3), 1, 1);
    // Takes the same rectangle as the blue screen above; move or resize both together.
    euro(p, QRectF(5.5, 6.5, 21, 13), kPaper);
}

QIcon IconaPrograma() {
    QIcon icona;
    // Each size is painted from the shapes, not scaled from another pixmap.
    for (int mida : {16, 24, 32, 40, 48}) icona.addPixmap(pinta(DibuixaPrograma, mida));
    return icona;
}

}  // namespace orvalda
