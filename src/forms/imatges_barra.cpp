/*
 * Holds the button pictures as drawing functions in a table keyed by name, and builds pixmaps,
 * icons and finished buttons from it. A button asks for an icon, the icon asks for a pixmap at
 * each size, and the pixmap looks the name up and runs its drawing. An unknown name gives an empty
 * pixmap, which becomes an empty icon and a button without a picture, with no error raised. Small
 * helpers draw the shapes that several pictures share.
 */
#include "forms/imatges_barra.h"

#include "forms/dibuix_icones.h"

#include <QPainter>
#include <QPushButton>
#include <QPainterPath>
#include <functional>
#include <map>

namespace orvalda {
namespace {

using namespace dibuix;

// `x` is the left edge whichever way the triangle points, and the shape is 10 wide. In `Ultimo` it
// covers 10 to 20 and the bar follows at 21; in `Primero` the bar covers 8 to 11 and the triangle
// starts at 12.
void triangle(QPainter& p, qreal x, bool capDreta) {
    QPolygonF t;
    if (capDreta) t << QPointF(x, 8) << QPointF(x + 10, 16) << QPointF(x, 24);
    else t << QPointF(x + 10, 8) << QPointF(x, 16) << QPointF(x + 10, 24);
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(kBlau);
    p.drawPolygon(t);
}

void barra(QPainter& p, qreal x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kTinta);
    p.drawRect(QRectF(x, 8, 3, 16));
}

// A magnifying glass with a plus (zoom in) or a minus (zoom out).
void lupa(QPainter& p, bool mes) {
    p.setPen(ploma(kTinta, 3));
    // The handle starts about 8.5 from the lens centre at (13, 13), just past the radius of 8, so
    // it meets the rim without entering the glass.
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    p.setPen(ploma(kTinta, 2));
    p.setBrush(QColor(0xd6, 0xe8, 0xf7));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(ploma(kBlau, 2));
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (mes) p.drawLine(QPointF(13, 9), QPointF(13, 17));
}

// The page is filled, so it has to be drawn before whatever goes on it.
void full(QPainter& p) {
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 4, 18, 24));
}

// A database drum with an arrow going in (import) or coming out (export).
void traspas(QPainter& p, bool entrant) {
    p.setPen(ploma(kTinta, 1.5));
    p.setBrush(QColor(0xd6, 0xe8, 0xf7));
    p.drawRect(QRectF(4, 10, 14, 16));
    // Drawn after the body, so that its fill covers the body's straight top edge at y = 10 and the
    // drum looks round.
    p.drawEllipse(QRectF(4, 6, 14, 7));
    p.setPen(ploma(entrant ? kVerd : kBlau, 3));
    p.drawLine(QPointF(19, 18), QPointF(29, 18));
    // The shaft is the same both ways; only the head moves. At x = 19 it points at the drum, whose
    // side is at 18, and at x = 29 it points away.
    if (entrant) {
        p.drawLine(QPointF(19, 18), QPointF(23, 14));
        p.drawLine(QPointF(19, 18), QPointF(23, 22));
    } else {
        p.drawLine(QPointF(29, 18), QPointF(25, 14));
        p.drawLine(QPointF(29, 18), QPointF(25, 22));
    }
}

// Three list rows, ticked or empty.
void marques(QPainter& p, bool marcades) {
    for (int i = 0; i < 3; ++i) {
        // The rows start at 6, 14 and 22. Each box is 6 high, which leaves a gap of 2 and ends the
        // last one at 28.
        const qreal y = 6 + i * 8;
        p.setPen(ploma(kTinta, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5, y, 6, 6));
        if (marcades) {
            p.setPen(ploma(kVerd, 2));
            p.drawLine(QPointF(6, y + 3), QPointF(8, y + 5));
            p.drawLine(QPointF(8, y + 5), QPointF(11, y));
        }
        // The pen is set again because a ticked row leaves the green one behind.
        p.setPen(ploma(kBlau, 2));
        p.drawLine(QPointF(14, y + 3), QPointF(27, y + 3));
    }
}

// The table is built on the first call and kept for the rest of the run. Its keys are matched
// exactly, case included, so changing one empties the picture of every button that asks for it by
// the old name.
const std::map<QString, Dibuix>& dibuixos() {
    static const std::map<QString, Dibuix> taula = {
        {QStringLiteral("Primero"), [](QPainter& p) { barra(p, 8); triangle(p, 12, false); }},
        {QStringLiteral("Previo"), [](QPainter& p) { triangle(p, 11, false); }},
        {QStringLiteral("Siguiente"), [](QPainter& p) { triangle(p, 11, true); }},
        {QStringLiteral("Ultimo"), [](QPainter& p) { triangle(p, 10, true); barra(p, 21); }},
        {QStringLiteral("Llista"),
         [](QPainter& p) {
             full(p);
             p.setPen(ploma(kBlau, 2));
             // The lines fall at 10, 15, 20 and 25, inside the page that runs from 4 to 28.
             for (int i = 0; i < 4; ++i) p.drawLine(QPointF(11, 10 + i * 5), QPointF(21, 10 + i * 5));
         }},
        {QStringLiteral("Cercar"),
         [](QPainter& p) {
             p.setPen(ploma(kTinta, 3));
             p.drawLine(QPointF(19, 19), QPointF(27, 27));
             p.setPen(ploma(kTinta, 2));
             p.setBrush(QColor(0xd6, 0xe8, 0xf7));
             p.drawEllipse(QPointF(13, 13), 8, 8);
         }},
        {QStringLiteral("Salida"),
         [](QPainter& p) {
             p.setPen(ploma(kTinta, 1.5));
             p.setBrush(QColor(0xa0, 0x6a, 0x3c));
             p.drawRect(QRectF(5, 4, 14, 24));
             p.setPen(ploma(kVermell, 2.5));
             // The arrow starts inside the brown door and crosses its right edge at 19, so it
             // reads as going out.
             p.drawLine(QPointF(14, 16), QPointF(28, 16));
             p.drawLine(QPointF(23, 11), QPointF(28, 16));
             p.drawLine(QPointF(23, 21), QPointF(28, 16));
         }},
        {QStringLiteral("Cancelar"),
         [](QPainter& p) {
             p.setPen(ploma(kVermell, 3));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16, 16), 11, 11);
             // Each end is 7.5 from the centre both ways, about 10.6 in all, so the stroke stops
             // at the ring of radius 11.
             p.drawLine(QPointF(8.5, 23.5), QPointF(23.5, 8.5));
         }},
        {QStringLiteral("Borrar"),
         [](QPainter& p) {
             p.setPen(ploma(kVermell, 4));
             p.drawLine(QPointF(8, 8), QPointF(24, 24));
             p.drawLine(QPointF(24, 8), QPointF(8, 24));
         }},
        {QStringLiteral("Altas"),
         [](QPainter& p) {
             full(p);
             p.setPen(ploma(kVerd, 4));
             p.drawLine(QPointF(16, 10), QPointF(16, 22));
             p.drawLine(QPointF(10, 16), QPointF(22, 16));
         }},
        {QStringLiteral("Modificaciones"),
         [](QPainter& p) {
             full(p);
             QPainterPath llapis;
             llapis.moveTo(12, 26);
             llapis.lineTo(13, 21);
             llapis.lineTo(26, 8);
             llapis.lineTo(30, 12);
             llapis.lineTo(17, 25);
             llapis.closeSubpath();
             p.setPen(ploma(kTinta, 1.2));
             p.setBrush(kGroc);
             // Painted over the page, whose right edge is at 25; the pencil reaches 30 and so
             // stands out from it.
             p.drawPath(llapis);
         }},
        {QStringLiteral("Grafic"),
         [](QPainter& p) {
             // A page with a heading, a box and lines: the report's layout.
             full(p);
             p.setPen(ploma(kBlau, 2));
             p.drawLine(QPointF(10, 8), QPointF(18, 8));
             p.setPen(ploma(kTinta, 1));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(10, 12, 12, 6));
             p.drawLine(QPointF(10, 21), QPointF(22, 21));
             p.drawLine(QPointF(10, 24), QPointF(19, 24));
         }},
        {QStringLiteral("Duplicar"),
         [](QPainter& p) {
             // Two sheets, the front one with a plus: a copy of a definition.
             p.setPen(ploma(kTinta, 1.5));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 3, 16, 21));
             // The front sheet comes second so that its fill hides the corner of the back one. Its
             // centre is (19, 18.5), where the two strokes of the plus cross.
             p.drawRect(QRectF(11, 8, 16, 21));
             p.setPen(ploma(kVerd, 3));
             p.drawLine(QPointF(19, 13), QPointF(19, 24));
             p.drawLine(QPointF(13.5, 18.5), QPointF(24.5, 18.5));
         }},
        {QStringLiteral("Importar"), [](QPainter& p) { traspas(p, true); }},
        {QStringLiteral("Exportar"), [](QPainter& p) { traspas(p, false); }},
        {QStringLiteral("Marcar"), [](QPainter& p) { marques(p, true); }},
        {QStringLiteral("Desmarcar"), [](QPainter& p) { marques(p, false); }},
        {QStringLiteral("Ampliar"), [](QPainter& p) { lupa(p, true); }},
        {QStringLiteral("Reduir"), [](QPainter& p) { lupa(p, false); }},
        {QStringLiteral("Aceptar"),
         [](QPainter& p) {
             p.setPen(ploma(kVerd, 4));
             // Qt fills an open path as if it were closed, so with a brush set the tick would
             // become a solid triangle.
             p.setBrush(Qt::NoBrush);
             QPainterPath marca;
             marca.moveTo(7, 17);
             marca.lineTo(13, 24);
             marca.lineTo(26, 8);
             p.drawPath(marca);
         }},
    };
    return taula;
}

}  // namespace

QPixmap ImatgeBotoRegistre(const QString& nom, int mida) {
    const auto it = dibuixos().find(nom);
    if (it == dibuixos().end()) return {};
    return pinta(it->second, mida);
}

// Adds one pixmap for each size, so Qt can pick a drawn one instead of stretching a small one. An
// unknown name already fails at 16 and returns an empty icon.
QIcon IconaBotoRegistre(const QString& nom) {
    QIcon icona;
    for (int mida : {16, 24, 32, 48}) {
        const QPixmap imatge = ImatgeBotoRegistre(nom, mida);
        if (imatge.isNull()) return {};
        icona.addPixmap(imatge);
    }
    return icona;
}

// The button has no text, so the window has to explain it, for example with a tooltip. The parent
// owns it.
QPushButton* BotoImatgeRegistre(QWidget* parent, const QString& nom, const QString& imatge) {
    auto* boto = new QPushButton(parent);
    boto->setObjectName(nom);
    boto->setIcon(IconaBotoRegistre(imatge));
    boto->setIconSize(QSize(32, 32));
    // Push buttons in a dialog are auto-default, and Enter would press them; turning that off
    // leaves Enter free for moving between the boxes.
    boto->setAutoDefault(false);
    return boto;
}

// Gives the two new buttons back through the reference parameters, replacing whatever they held.
// The buttons belong to `parent`, but the row itself has no owner until the caller adds it to a
// layout. The stretch comes first to push both buttons to the far end.
QHBoxLayout* PeuAceptarCancelar(QWidget* parent, QPushButton*& aceptar, QPushButton*& cancelar) {
    aceptar = BotoImatgeRegistre(parent, QStringLiteral("Aceptar"), QStringLiteral("Aceptar"));
    cancelar = BotoImatgeRegistre(parent, QStringLiteral("Cancelar"), QStringLiteral("Salida"));
    auto* peu = new QHBoxLayout;
    peu->addStretch();
    peu->addWidget(aceptar);
    peu->addWidget(cancelar);
    return peu;
}

}  // namespace orvalda
