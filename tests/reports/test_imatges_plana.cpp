// Pictures of report items without a window: how each mode fills its box,
// the picture's own size from its pixels and resolution, and the painted
// result probed pixel by pixel on a surface of 4 pixels a millimetre.
// The pictures are BMP, PNG and ICO files written by the tests.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "reports/layout/dibuix_items.h"
#include "reports/layout/superficie_mm.h"
#include "reports/model_items.h"

using namespace orvalda;

namespace {

constexpr double kPixelsMm = 4;
const QRgb kPaper = qRgb(255, 255, 255), kVermell = qRgb(255, 0, 0), kBlau = qRgb(0, 0, 255);

// A picture of `mm` millimetres at 254 dpi (10 pixels a millimetre): red on
// its left half, blue on its right half.
QImage MeitatsVermellBlau(const QSizeF& mm) {
    QImage imatge(static_cast<int>(mm.width() * 10), static_cast<int>(mm.height() * 10), QImage::Format_RGB32);
    imatge.setDotsPerMeterX(10000);
    imatge.setDotsPerMeterY(10000);
    imatge.fill(kBlau);
    QPainter(&imatge).fillRect(0, 0, imatge.width() / 2, imatge.height(), QColor(kVermell));
    return imatge;
}

// A white page of 100 by 100 millimetres.
struct Pagina {
    QImage imatge{400, 400, QImage::Format_RGB32};
    SuperficieMm superficie{&imatge};
    Pagina() {
        superficie.PosaEscala(QRectF(0, 0, 100, 100), QRectF(0, 0, 400, 400));
        imatge.fill(kPaper);
    }
    QRgb operator()(double x, double y) const { return imatge.pixel(superficie.Pixel(QPointF(x, y))) | 0xFF000000; }
};

}  // namespace

TEST(ImatgesPlana, EachModeGivesItsPaintedAndSourceSizes) {
    const struct {
        int mode;
        QSizeF natural, caixa;
        double ampliacio;
        QSizeF pintada, origen;
    } casos[] = {
        {mode_imatge::Omplir, {100, 50}, {20, 20}, 32, {20, 20}, {100, 50}},
        {mode_imatge::Ajustar, {100, 50}, {20, 20}, 32, {20, 10}, {100, 50}},  // wider than the box
        {mode_imatge::Ajustar, {30, 60}, {20, 20}, 32, {10, 20}, {30, 60}},    // taller than the box
        {mode_imatge::Retallar, {100, 50}, {20, 10}, 32, {20, 10}, {17.5, 8.75}},
        {mode_imatge::Retallar, {100, 50}, {20, 10}, 16, {20, 10}, {35, 17.5}},
        {mode_imatge::Ajustar, {100, 50}, {0, 20}, 32, {0, 0}, {100, 50}},     // an empty box paints nothing
        {7, {100, 50}, {20, 20}, 32, {20, 20}, {100, 50}},                     // an unknown mode stretches
    };
    for (const auto& c : casos) {
        const MidesImatge m = MidesImatgeMode(c.natural, c.caixa, c.mode, c.ampliacio);
        EXPECT_NEAR(m.pintada.width(), c.pintada.width(), 1e-9) << c.mode;
        EXPECT_NEAR(m.pintada.height(), c.pintada.height(), 1e-9) << c.mode;
        EXPECT_NEAR(m.origen.width(), c.origen.width(), 1e-9) << c.mode;
        EXPECT_NEAR(m.origen.height(), c.origen.height(), 1e-9) << c.mode;
    }
}

TEST(ImatgesPlana, APictureFileIsMeasuredByItsPixelsAndResolution) {
    QTemporaryDir dir;
    QImage png(300, 150, QImage::Format_RGB32);
    png.fill(kBlau);
    png.setDotsPerMeterX(300 / 0.0254);  // 300 dpi: 1 inch by half an inch
    png.setDotsPerMeterY(300 / 0.0254);
    ASSERT_TRUE(png.save(dir.filePath("a.png")));
    QImage ico(32, 32, QImage::Format_ARGB32);
    ico.fill(kVermell);
    ASSERT_TRUE(ico.save(dir.filePath("a.ico")));
    // A BMP whose header gives no resolution: shown at the screen's 96 dpi.
    QImage bmp(96, 48, QImage::Format_RGB32);
    bmp.fill(kVermell);
    ASSERT_TRUE(bmp.save(dir.filePath("a.bmp")));
    {
        QFile f(dir.filePath("a.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(38);  // biXPelsPerMeter, biYPelsPerMeter
        f.write(QByteArray(8, '\0'));
    }
    const struct {
        const char* fitxer;
        double ample, alt;
    } casos[] = {{"a.png", 25.4, 12.7}, {"a.bmp", 25.4, 12.7}, {"a.ico", 32 * 25.4 / 96, 32 * 25.4 / 96}};
    for (const auto& c : casos) {
        const QImage imatge = CarregaImatgeItem(dir.filePath(QString::fromLatin1(c.fitxer)));
        ASSERT_FALSE(imatge.isNull()) << c.fitxer;
        const QSizeF mm = MidaNaturalMm(imatge);
        EXPECT_NEAR(mm.width(), c.ample, 0.01) << c.fitxer;
        EXPECT_NEAR(mm.height(), c.alt, 0.01) << c.fitxer;
    }
    // Nothing to show: a missing file, a Windows path, a metafile, a file that is no picture.
    QFile wmf(dir.filePath("logo.wmf"));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write(QByteArray::fromHex("d7cdc69a0000"));  // a placeable metafile's header
    wmf.close();
    for (const QString& cami : {dir.filePath("cap.png"), QStringLiteral("C:\\Logos\\logo.bmp"), dir.filePath("logo.wmf"),
                                QString()})
        EXPECT_TRUE(CarregaImatgeItem(cami).isNull()) << cami.toStdString();
}

TEST(ImatgesPlana, EachModeIsPaintedFromTheBoxsTopLeftCorner) {
    // At zoom 28 a picture shows at its own size: 20 by 10 millimetres here.
    const QImage imatge = MeitatsVermellBlau({20, 10});
    {
        Pagina p;  // stretched over 40 by 40: red to 30, blue beyond
        DibuixaImatgeItem(p.superficie, imatge, QRectF(10, 10, 40, 40), mode_imatge::Omplir, 28);
        EXPECT_EQ(p(12, 48), kVermell);
        EXPECT_EQ(p(32, 48), kBlau);
        EXPECT_EQ(p(52, 30), kPaper);
    }
    {
        Pagina p;  // fitted into 40 by 40: 40 wide, 20 high
        DibuixaImatgeItem(p.superficie, imatge, QRectF(10, 10, 40, 40), mode_imatge::Ajustar, 28);
        EXPECT_EQ(p(28, 28), kVermell);
        EXPECT_EQ(p(32, 28), kBlau);
        EXPECT_EQ(p(30, 32), kPaper);
    }
    {
        Pagina p;  // cut at 8 by 8: its red corner alone
        DibuixaImatgeItem(p.superficie, imatge, QRectF(10, 10, 8, 8), mode_imatge::Retallar, 28);
        EXPECT_EQ(p(17.5, 17.5), kVermell);
        EXPECT_EQ(p(19, 12), kPaper);
    }
    {
        Pagina p;  // a box larger than the picture: the picture at its size, the rest blank
        DibuixaImatgeItem(p.superficie, imatge, QRectF(10, 10, 40, 40), mode_imatge::Retallar, 28);
        EXPECT_EQ(p(19.5, 19.5), kVermell);
        EXPECT_EQ(p(29.5, 19.5), kBlau);
        EXPECT_EQ(p(31, 12), kPaper);
        EXPECT_EQ(p(12, 21), kPaper);
    }
    {
        Pagina p;  // at zoom 56 its own size on the plane is half as large
        DibuixaImatgeItem(p.superficie, imatge, QRectF(10, 10, 40, 40), mode_imatge::Retallar, 56);
        EXPECT_EQ(p(19.5, 19.5), kVermell);
        EXPECT_EQ(p(20.5, 19.5), kBlau);
    }
    Pagina buida;
    DibuixaImatgeItem(buida.superficie, QImage(), QRectF(10, 10, 40, 40), mode_imatge::Omplir, 28);
    EXPECT_EQ(buida(30, 30), kPaper);
}
