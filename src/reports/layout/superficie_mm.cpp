#include "reports/layout/superficie_mm.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace orvalda {

// The painter an operation draws with: the lent one, or one of its own on
// the device, set up with the surface's drawing mode.
class SuperficieMm::Pintor {
public:
    explicit Pintor(const SuperficieMm& s) {
        if (s.prestat_) {
            p_ = s.prestat_;
        } else {
            propi_.emplace(s.dispositiu_);
            p_ = &*propi_;
        }
        // Setting a hint marks the painter's state changed even when it
        // already holds it, and the device then takes the whole state again.
        if (p_->testRenderHint(QPainter::Antialiasing)) p_->setRenderHint(QPainter::Antialiasing, false);
        p_->setCompositionMode(s.DrawMode == Mode::OExclusiva ? QPainter::RasterOp_SourceXorDestination
                                                               : QPainter::CompositionMode_SourceOver);
    }
    QPainter* operator->() const { return p_; }
    QPainter& operator*() const { return *p_; }

private:
    std::optional<QPainter> propi_;
    QPainter* p_ = nullptr;
};

void SuperficieMm::PosaEscala(const QRectF& mm, const QRectF& pixels) {
    mm_ = mm;
    pixels_ = pixels;
}

double SuperficieMm::PixelsPerMmX() const { return mm_.width() != 0 ? pixels_.width() / mm_.width() : 0; }
double SuperficieMm::PixelsPerMmY() const { return mm_.height() != 0 ? pixels_.height() / mm_.height() : 0; }

QPoint SuperficieMm::Pixel(const QPointF& mm) const {
    const double x = pixels_.left() + (mm.x() - mm_.left()) * PixelsPerMmX();
    const double y = pixels_.top() + (mm.y() - mm_.top()) * PixelsPerMmY();
    // Far outside the device nothing shows; the clamp keeps the integers sane.
    auto entre = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))); };
    return {entre(x), entre(y)};
}

QPointF SuperficieMm::Mm(const QPointF& pixel) const {
    const double sx = PixelsPerMmX(), sy = PixelsPerMmY();
    return {mm_.left() + (sx != 0 ? (pixel.x() - pixels_.left()) / sx : 0),
            mm_.top() + (sy != 0 ? (pixel.y() - pixels_.top()) / sy : 0)};
}

void SuperficieMm::Cls(const QColor& fons) {
    const Pintor p(*this);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    const QPaintDevice* d = p->device();
    p->fillRect(QRect(0, 0, d->width(), d->height()), fons);
    Posicio = mm_.topLeft();
}

void SuperficieMm::Linia(const QPointF& a, const QPointF& b, const QColor& color) {
    const Pintor p(*this);
    QPen pen(color, DrawWidth, DrawStyle, Qt::SquareCap, Qt::MiterJoin);
    if (DrawWidth <= 1) pen.setWidth(0);  // one pixel, drawn by the cosmetic rasterizer
    p->setPen(pen);
    p->drawLine(Pixel(a), Pixel(b));
}

void SuperficieMm::Rectangle(const QPointF& a, const QPointF& b, const QColor& color) {
    const Pintor p(*this);
    QPen pen(color, DrawWidth, DrawStyle, Qt::SquareCap, Qt::MiterJoin);
    if (DrawWidth <= 1) pen.setWidth(0);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const QRect r = QRect(Pixel(a), Pixel(b)).normalized();
    // A rectangle of width or height 0 is a line; drawRect would make it two pixels wide.
    if (r.width() == 0 || r.height() == 0) p->drawLine(r.topLeft(), r.bottomRight());
    else p->drawRect(r.adjusted(0, 0, -1, -1));
}

void SuperficieMm::Ple(const QPointF& a, const QPointF& b, const QColor& color) {
    const Pintor p(*this);
    const QRect r = QRect(Pixel(a), Pixel(b)).normalized();
    p->fillRect(r, color);
}

void SuperficieMm::PosaFont(const QString& familia, double punts, bool negreta, bool italica) {
    PartsFont parts{familia, punts, negreta, italica};
    if (partsFont_ == parts && Font == fontDeParts_) return;
    QFont font(familia);
    if (punts > 0) font.setPointSizeF(punts);
    font.setBold(negreta);
    font.setItalic(italica);
    Font = font;
    fontDeParts_ = font;
    partsFont_ = std::move(parts);
}

const QFontMetricsF& SuperficieMm::Metrica(QPaintDevice* device) const {
    // A device is known by its address and resolution: a picture box's image
    // may be made again at the same address.
    const int dpi = device ? device->logicalDpiX() * 100000 + device->logicalDpiY() : 0;
    if (!metrica_ || dispositiuMetrica_ != device || dpiMetrica_ != dpi || !(fontMetrica_ == Font)) {
        metrica_.emplace(device ? QFontMetricsF(Font, device) : QFontMetricsF(Font));
        fontMetrica_ = Font;
        dispositiuMetrica_ = device;
        dpiMetrica_ = dpi;
    }
    return *metrica_;
}

void SuperficieMm::Ple(const std::vector<QRectF>& rectangles, const QColor& color) {
    if (rectangles.empty()) return;
    std::vector<QRect> pixels;
    pixels.reserve(rectangles.size());
    for (const QRectF& r : rectangles) pixels.push_back(QRect(Pixel(r.topLeft()), Pixel(r.bottomRight())).normalized());
    const Pintor p(*this);
    // As fillRect covers them: the rectangles' pixels, no outline.
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawRects(pixels.data(), static_cast<int>(pixels.size()));
    p->restore();
}

void SuperficieMm::Imprimeix(const QString& text) {
    const Pintor p(*this);
    // Each setFont gives the painter a new copy of the font that looks its
    // glyphs up again: a run of texts in one font keeps the painter's.
    if (!(p->font() == Font)) p->setFont(Font);
    p->setPen(ForeColor);
    const QPoint origen = Pixel(Posicio);
    p->drawText(QPointF(origen.x(), origen.y() + Metrica(p->device()).ascent()), text);
    Posicio = QPointF(mm_.left(), Posicio.y() + AltText(text));
}

double SuperficieMm::AmpleText(const QString& text) const {
    const double sx = PixelsPerMmX();
    if (sx == 0) return 0;
    return Metrica(prestat_ ? prestat_->device() : dispositiu_).horizontalAdvance(text) / sx;
}

double SuperficieMm::AltText(const QString& text) const {
    const double sy = PixelsPerMmY();
    if (sy == 0) return 0;
    const int linies = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    return Metrica(prestat_ ? prestat_->device() : dispositiu_).height() * linies / sy;
}

void SuperficieMm::PintaImatge(const QImage& imatge, const QRectF& desti, const QRectF& origen) {
    const Pintor p(*this);
    // Whole pixels from corner to corner, as the outline around it is drawn.
    const QRectF r(QPointF(Pixel(desti.topLeft())), QPointF(Pixel(desti.bottomRight())));
    p->drawImage(r, imatge, origen);
}

SessioDibuix::SessioDibuix(SuperficieMm& superficie, QPaintDevice& dispositiu)
    : superficie_(superficie), anterior_(superficie.PintorPrestat()), pintor_(nullptr) {
    // A batch already running on the surface keeps its painter.
    if (anterior_) return;
    pintor_ = new QPainter(&dispositiu);
    superficie_.PrestaPintor(pintor_);
}

SessioDibuix::~SessioDibuix() {
    if (!pintor_) return;
    superficie_.PrestaPintor(anterior_);
    delete pintor_;
}

}  // namespace orvalda
