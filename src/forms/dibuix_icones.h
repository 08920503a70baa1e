// What the program's pictures share: they are drawn in code on a 32 x 32 grid
// with one palette, and scaled to the size asked for.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <functional>

namespace orvalda::dibuix {

using Dibuix = std::function<void(QPainter&)>;

inline const QColor kTinta(0x2b, 0x3a, 0x4a);
inline const QColor kBlau(0x2f, 0x6f, 0xb3);
inline const QColor kVerd(0x2e, 0x8b, 0x57);
inline const QColor kVermell(0xc0, 0x39, 0x2b);
inline const QColor kGroc(0xe8, 0xb0, 0x2a);
inline const QColor kPaper(0xfa, 0xfa, 0xf5);

inline QPen ploma(const QColor& color, qreal gruix = 2.0) {
    return QPen(color, gruix, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The euro sign, bold, filling the height of `r`.
inline void euro(QPainter& p, const QRectF& r, const QColor& color) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(r.height()));
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("€"));
}

// A transparent picture of `mida` pixels with the drawing scaled onto it.
inline QPixmap pinta(const Dibuix& dibuix, int mida) {
    QPixmap imatge(mida, mida);
    imatge.fill(Qt::transparent);
    QPainter p(&imatge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(mida / 32.0, mida / 32.0);
    dibuix(p);
    return imatge;
}

}  // namespace orvalda::dibuix
