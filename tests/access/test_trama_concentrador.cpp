#include <gtest/gtest.h>

#include "access/trama_concentrador.h"

using namespace orvalda;

namespace {

QByteArray trama(const char* cos) { return QByteArray(1, kSTX) + cos + QByteArray(1, kETX); }

}  // namespace

TEST(TramaConcentrador, HexDigitsAndChecksums) {
    struct {
        const char* text;
        int valor;
    } digits[] = {{"0", 0}, {"9", 9}, {"A", 10}, {"f", 15}, {"G", 0}, {" ", 0}, {"", 0}, {"12", 0}};
    for (const auto& c : digits) EXPECT_EQ(ValorHex(QString::fromLatin1(c.text)), c.valor) << c.text;
    EXPECT_EQ(HexAByte("21"), 33);
    EXPECT_EQ(HexAByte("Ff"), 255);
    EXPECT_EQ(HexAByte("0Z"), 0);

    // The frames the hub's manual gives: a probe of the hub, an open command.
    EXPECT_EQ(FormaTrama(-1, "0000"), trama("00000020"));
    EXPECT_EQ(FormaTrama(2, "5102000A"), trama("035102000AFC"));
    EXPECT_EQ(CalculaChecksum(""), "00");
    EXPECT_EQ(CalculaChecksum(QString(256, QLatin1Char('\x01'))), "00");  // modulo 256, with its leading zero
    EXPECT_EQ(AdrecaTorn(19), "20");
}

TEST(TramaConcentrador, AReadIsTakenOnlyFromAWellFormedFrameOfATurnstile) {
    // "01CB03*12" checksums to 0xD4 (its lower-case twin "01cb03*12" to 0x34).
    const QByteArray bona = FormaTrama(0, "CB03*12");
    const auto lectura = LlegeixLecturaTorn(bona);
    ASSERT_TRUE(lectura);
    EXPECT_EQ(lectura->IndexTorn, 0);
    EXPECT_EQ(lectura->text, "*12");

    // A hub that checksums lower-case text is understood; the text is upper-cased.
    const QString baixa = QStringLiteral("01cb03*ab");
    const auto minuscula = LlegeixLecturaTorn(trama((baixa + CalculaChecksum(baixa)).toLatin1()));
    ASSERT_TRUE(minuscula);
    EXPECT_EQ(minuscula->text, "*AB");
    const auto buida = LlegeixLecturaTorn(FormaTrama(19, "CB00"));
    ASSERT_TRUE(buida);
    EXPECT_EQ(buida->IndexTorn, 19);
    EXPECT_EQ(buida->text, "");
    struct {
        const char* nom;
        QByteArray trama;
    } dolentes[] = {
        {"wrong checksum", trama("01CB03*12D5")},
        {"another command", FormaTrama(0, "8000")},
        {"the hub's address", FormaTrama(-1, "CB03*12")},
        {"address 21", FormaTrama(20, "CB03*12")},
        {"address not digits", trama(("0ACB03*12" + CalculaChecksum("0ACB03*12")).toLatin1())},
        {"length past the frame", FormaTrama(0, "CB09*12")},
        {"length short of the frame", FormaTrama(0, "CB02*12")},
        {"length not hexadecimal", FormaTrama(0, "CBZ3*12")},
        {"too short", trama("01CB")},
        {"no STX", FormaTrama(0, "CB03*12").mid(1)},
        {"no ETX", FormaTrama(0, "CB03*12").chopped(1)},
    };
    for (const auto& d : dolentes) EXPECT_FALSE(LlegeixLecturaTorn(d.trama)) << d.nom;
}

TEST(TramaConcentrador, FramesAreCutAtStxAndEtxWhateverTheReadsCarry) {
    const QByteArray a = FormaTrama(0, "CB03*12");
    const QByteArray b = FormaTrama(1, "CB03*34");
    SeparadorTrames separador;
    auto totes = [&] {
        QList<QByteArray> fora;
        while (auto t = separador.seguent()) fora << *t;
        return fora;
    };

    // Two frames in one read, and a third begun: both kept, the third waits.
    separador.afegeix(a + b + a.left(4));
    EXPECT_EQ(totes(), (QList<QByteArray>{a, b}));
    EXPECT_TRUE(separador.dinsTrama());
    separador.afegeix(a.mid(4));
    EXPECT_EQ(totes(), QList<QByteArray>{a});

    // Split byte by byte, with noise around.
    for (char c : QByteArray("noise") + b + QByteArray("\x03junk")) separador.afegeix(QByteArray(1, c));
    EXPECT_EQ(totes(), QList<QByteArray>{b});

    // A frame cut short by a new STX is dropped; the new one is kept.
    separador.afegeix(a.left(5) + b);
    EXPECT_EQ(totes(), QList<QByteArray>{b});

    // No ETX within 1024 characters: dropped, and so is the rest up to the next STX.
    separador.afegeix(QByteArray(1, kSTX) + QByteArray(kLlargadaMaximaTrama, 'x') + QByteArray(1, kETX) + a);
    EXPECT_EQ(totes(), QList<QByteArray>{a});
    separador.afegeix(QByteArray(1, kSTX) + QByteArray(kLlargadaMaximaTrama - 2, 'x') + QByteArray(1, kETX));
    EXPECT_EQ(totes().size(), 1);  // 1024 characters in all is still a frame
}
