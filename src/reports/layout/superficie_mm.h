// A drawing surface measured in millimetres of the page, as the layout view's
// picture boxes and the print engine's pages draw: a user scale that maps a
// millimetre range onto the device's pixels, plain or exclusive-or drawing,
// ink colour, pen width (device pixels) and style, a font, and the current
// text position that printing a text moves on. Everything is drawn through
// QPainter, so the same item drawing serves a screen image and a printer.
//
// Points are mapped to whole device pixels before they are drawn, so a
// figure drawn twice in exclusive-or mode covers exactly the same pixels and
// the second drawing puts the picture back.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;

namespace orvalda {

class SuperficieMm {
public:
    enum class Mode { Copia, OExclusiva };

    // `dispositiu` is where an operation draws when no painter is lent
    // (`PrestaPintor`); it may be null for a surface that is always lent one.
    explicit SuperficieMm(QPaintDevice* dispositiu = nullptr) : dispositiu_(dispositiu) {}

    void PosaDispositiu(QPaintDevice* dispositiu) { dispositiu_ = dispositiu; }
    // The user scale: `mm` (its top-left corner and size in millimetres)
    // covers the device rectangle `pixels`.
    void PosaEscala(const QRectF& mm, const QRectF& pixels);
    const QRectF& EscalaMm() const { return mm_; }
    const QRectF& EscalaPixels() const { return pixels_; }
    // A point of the scale in whole device pixels, and a device point back in millimetres.
    QPoint Pixel(const QPointF& mm) const;
    QPointF Mm(const QPointF& pixel) const;
    double PixelsPerMmX() const;
    double PixelsPerMmY() const;

    // While a painter is lent, every operation draws through it (a batch, or
    // a printer page); otherwise each opens one on the device for itself.
    void PrestaPintor(QPainter* pintor) { prestat_ = pintor; }
    QPainter* PintorPrestat() const { return prestat_; }

    // Drawing state, kept from one operation to the next.
    Mode DrawMode = Mode::Copia;
    QColor ForeColor = Qt::black;
    int DrawWidth = 1;                    // device pixels
    Qt::PenStyle DrawStyle = Qt::SolidLine;
    QFont Font;                           // its point size counts in the device's points
    QPointF Posicio;                      // CurrentX, CurrentY in millimetres

    // Sets `Font` from its parts; a size of 0 or less keeps the family's own.
    // Building a font asks the font database, and a new font has the painter
    // look its glyphs up again: while the parts stay those `Font` was built
    // from, it is kept.
    void PosaFont(const QString& familia, double punts, bool negreta, bool italica);

    // Fills the whole device with the background colour and puts the text
    // position back at the origin.
    void Cls(const QColor& fons = Qt::white);
    void Linia(const QPointF& a, const QPointF& b, const QColor& color);
    void Rectangle(const QPointF& a, const QPointF& b, const QColor& color);  // outline only
    void Ple(const QPointF& a, const QPointF& b, const QColor& color);        // filled, no outline
    // Many filled rectangles of one colour (corners in millimetres), drawn at once.
    void Ple(const std::vector<QRectF>& rectangles, const QColor& color);
    // Prints a text at the text position with the font and the ink colour;
    // the position moves to the start of the next line (x to the left edge).
    void Imprimeix(const QString& text);
    // The size of a text in the current font, in millimetres.
    double AmpleText(const QString& text) const;
    double AltText(const QString& text) const;
    // Paints the part `origen` (in the picture's pixels) of a picture
    // stretched over the rectangle `desti` in millimetres.
    void PintaImatge(const QImage& imatge, const QRectF& desti, const QRectF& origen);

private:
    class Pintor;
    struct PartsFont {
        QString familia;
        double punts = 0;
        bool negreta = false, italica = false;
        bool operator==(const PartsFont&) const = default;
    };
    std::optional<PartsFont> partsFont_;
    QFont fontDeParts_;  // what `Font` was built as: it may have been set otherwise since
    // The metrics of `Font` on the device drawn on, kept while both stay
    // the same: building them asks the font database every time.
    const QFontMetricsF& Metrica(QPaintDevice* device) const;
    mutable std::optional<QFontMetricsF> metrica_;
    mutable QFont fontMetrica_;
    mutable QPaintDevice* dispositiuMetrica_ = nullptr;
    mutable int dpiMetrica_ = 0;

    QPaintDevice* dispositiu_ = nullptr;
    QPainter* prestat_ = nullptr;
    QRectF mm_{0, 0, 1, 1};
    QRectF pixels_{0, 0, 1, 1};
};

// Lends a painter on a device to a surface for the life of a batch of
// drawing (a redraw, a mark), and takes it back at the end.
class SessioDibuix {
public:
    SessioDibuix(SuperficieMm& superficie, QPaintDevice& dispositiu);
    ~SessioDibuix();
    SessioDibuix(const SessioDibuix&) = delete;
    SessioDibuix& operator=(const SessioDibuix&) = delete;

private:
    SuperficieMm& superficie_;
    QPainter* anterior_;
    QPainter* pintor_;
};

}  // namespace orvalda
