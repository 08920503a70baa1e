/*
 * Paints the pictures with QPainter from a table that maps each name to a drawing function. Imatge
 * looks the name up and hands the function to pinta with the wanted size, and Icona gathers the
 * same picture in several sizes. The drawing functions here use fixed coordinates from 0 to about
 * 30 and are never told the size, so a new drawing must keep to that range. Later shapes cover
 * earlier ones, so the order of the calls matters.
 */
#include "shell/icones.h"

#include "forms/dibuix_icones.h"
#include "forms/icona_programa.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace orvalda {
namespace {

using namespace dibuix;

// Leaves its pen and brush set on the painter, so whatever is drawn next must set its own.
void full(QPainter& p, const QRectF& r) {
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Line i lies at y0 + i * pas: with y0 8, n 3 and pas 4 the lines are at 8, 12 and 16.
void linies(QPainter& p, qreal x0, qreal x1, qreal y0, int n, qreal pas) {
    p.setPen(ploma(kTinta, 1.2));
    for (int i = 0; i < n; ++i) p.drawLine(QPointF(x0, y0 + i * pas), QPointF(x1, y0 + i * pas));
}

// x and y are the top left corner of a figure 20 wide and 24 high. The head ends at y + 10 and the
// curve of the shoulders peaks at y + 15, which leaves a gap between them.
void persona(QPainter& p, qreal x, qreal y, const QColor& color) {
    p.setPen(ploma(kTinta, 1.2));
    p.setBrush(color);
    p.drawEllipse(QRectF(x + 5, y, 10, 10));
    QPainterPath cos;
    cos.moveTo(x, y + 24);
    cos.cubicTo(x, y + 12, x + 20, y + 12, x + 20, y + 24);
    cos.closeSubpath();
    p.drawPath(cos);
}

void porta(QPainter& p) {
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(QColor(0x8b, 0x5a, 0x2b));
    p.drawRect(QRectF(6, 4, 14, 24));
    p.setBrush(kGroc);
    p.drawEllipse(QRectF(16, 15, 2.5, 2.5));
    p.setPen(ploma(kVermell, 2.5));
    p.drawLine(QPointF(22, 16), QPointF(30, 16));
    p.drawLine(QPointF(26, 12), QPointF(30, 16));
    p.drawLine(QPointF(26, 20), QPointF(30, 16));
}

// Built at the first call and kept for the rest of the run. Names are matched exactly, with case
// and accents, so "Facturació" would not find "Facturacio".
const std::map<QString, Dibuix>& dibuixos() {
    static const std::map<QString, Dibuix> all = {
        {QStringLiteral("Abonats"),
         [](QPainter& p) {
             // The lighter figure goes first so that the front one overlaps it.
             persona(p, 10, 5, kBlau.lighter(130));
             persona(p, 4, 7, kBlau);
         }},
        {QStringLiteral("Cobraments"),
         [](QPainter& p) {
             p.setPen(ploma(kTinta, 1.2));
             p.setBrush(kGroc);
             // Drawn from the bottom up, at y 20, 15 and 10, so each coin covers the edge of the
             // one below.
             for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(4, 20 - i * 5, 18, 8));
             p.setBrush(kGroc.lighter(115));
             p.drawEllipse(QRectF(12, 4, 18, 18));
             euro(p, QRectF(12, 4, 18, 18), kTinta);
         }},
        {QStringLiteral("Facturacio"),
         [](QPainter& p) {
             full(p, QRectF(6, 3, 20, 26));
             linies(p, 10, 22, 8, 3, 4);
             euro(p, QRectF(14, 18, 12, 10), kVerd);
         }},
        {QStringLiteral("Torns"),
         [](QPainter& p) {
             p.setPen(ploma(kTinta, 1.5));
             p.setBrush(QColor(0x9a, 0xa5, 0xb1));
             p.drawRect(QRectF(4, 10, 8, 18));
             p.setBrush(kPaper);
             p.drawRect(QRectF(6, 12, 4, 3));
             p.setPen(ploma(kVermell, 3));
             p.drawLine(QPointF(12, 18), QPointF(29, 18));
             p.setPen(ploma(kVerd, 2));
             p.drawLine(QPointF(14, 6), QPointF(27, 6));
             p.drawLine(QPointF(23, 2), QPointF(27, 6));
             p.drawLine(QPointF(23, 10), QPointF(27, 6));
         }},
        {QStringLiteral("Copia"),
         [](QPainter& p) {
             p.setPen(ploma(kTinta, 1.5));
             p.setBrush(kBlau);
             p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 4, 14, 9));
             p.setBrush(QColor(0xdd, 0xdd, 0xdd));
             p.drawRect(QRectF(8, 18, 16, 10));
         }},
        {QStringLiteral("Informes"),
         [](QPainter& p) {
             full(p, QRectF(5, 3, 22, 26));
             // Removes the outline that full left set. The three bars have different tops but
             // share a base at y 25: 16 + 9, 11 + 14 and 19 + 6.
             p.setPen(Qt::NoPen);
             p.setBrush(kBlau);
             p.drawRect(QRectF(9, 16, 4, 9));
             p.setBrush(kVerd);
             p.drawRect(QRectF(14, 11, 4, 14));
             p.setBrush(kGroc);
             p.drawRect(QRectF(19, 19, 4, 6));
         }},
        {QStringLiteral("Sortir"), porta},
        {QStringLiteral("Impressions"),
         [](QPainter& p) {
             full(p, QRectF(9, 3, 14, 10));
             p.setPen(ploma(kTinta, 1.5));
             p.setBrush(QColor(0x9a, 0xa5, 0xb1));
             p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
             // The front sheet starts at y 19, above the body's lower edge at 23, so it must be
             // drawn after the body to look as if it comes out of it.
             full(p, QRectF(9, 19, 14, 10));
             linies(p, 11, 21, 23, 2, 3);
         }},
        {QStringLiteral("PC"), DibuixaPrograma},
    };
    return all;
}

}  // namespace

QPixmap Imatge(const QString& nom, int mida) {
    const auto it = dibuixos().find(nom);
    if (it == dibuixos().end()) {
        // A new pixmap has undefined contents, so it is cleared before it is returned.
        QPixmap buida(mida, mida);
        buida.fill(Qt::transparent);
        return buida;
    }
    return pinta(it->second, mida);
}

QIcon Icona(const QString& nom) {
    QIcon icon;
    // Several sizes let Qt choose a close one instead of scaling a single picture. An unknown name
    // still adds transparent pixmaps, so the icon is not null.
    for (int mida : {16, 24, 32, 40, 48}) icon.addPixmap(Imatge(nom, mida));
    return icon;
}

}  // namespace orvalda
