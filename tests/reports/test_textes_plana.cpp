// Texts on the layout plane without a window: the sample value of every kind
// and column type, and the placement of a text in a box (one line, broken
// lines, the four alignments, the lowest top) over fixed metrics where every
// character is one millimetre wide.
#include <gtest/gtest.h>

#include "reports/layout/dibuix_items.h"
#include "reports/layout/imprimeix_texte.h"
#include "reports/layout/superficie_mm.h"
#include "reports/layout/texte_exemple.h"
#include "platform/error.h"
#include "reports/model_items.h"

using namespace orvalda;

namespace {

FieldInfo Columna(const char* nom, int adoType, int mida = 0) {
    FieldInfo f;
    f.name = QString::fromUtf8(nom);
    f.type.adoType = adoType;
    f.type.definedSize = mida;
    return f;
}

// One millimetre per character; each line drawn is written down.
class MetricaFixa : public LiniesTexte {
public:
    double Ample(const QString& text) override { return text.size(); }
    void Dibuixa(const QString& text, double x, double y) override { linies.push_back({text, x, y}); }
    struct Linia {
        QString text;
        double x, y;
        bool operator==(const Linia&) const = default;
    };
    std::vector<Linia> linies;
};

std::ostream& operator<<(std::ostream& os, const MetricaFixa::Linia& l) {
    return os << '"' << l.text.toStdString() << "\"@(" << l.x << ", " << l.y << ')';
}

}  // namespace

TEST(TexteExemple, EveryKindAndColumnType) {
    const std::vector<FieldInfo> columnes = {
        Columna("Enter", 3),        Columna("Petit", 2),       Columna("Gran", 20),
        Columna("Simple", 4),       Columna("Doble", 5),       Columna("Moneda", 6),
        Columna("Numeric", 131),    Columna("Data", 7),        Columna("Marca", 135),
        Columna("Boolea", 11),      Columna("Byte", 17),       Columna("Hora", 134),
        Columna("Nom", 202, 8),     Columna("Codi", 200, 3),   Columna("SenseSigne", 21, 4),
        Columna("Llarg", 201),      Columna("Binari", 205),    Columna("Memo", 203),
        Columna("Guid", 72),        Columna("Buit", 202, 0),   Columna("Nom", 3),
        Columna("Ample", 202, 2000),
    };
    const QDateTime ara(QDate(2026, 3, 7), QTime(9, 5, 30));
    const struct {
        int tipus;
        Value nom, sql, longitud;
        const char* exemple;
        Value format = Value();
    } casos[] = {
        {5, "Rebut", {}, {}, "Rebut"},
        // A fixed text and the print date and time show cut to their
        // maximum length, as they print; 0 cuts nothing, and a composite
        // text prints whole.
        {5, "Rebut mensual", {}, 5, "Rebut"},
        {5, "Rebut", {}, 0, "Rebut"},
        {11, "Total", {}, 3, "Tot"},
        {8, {}, {}, 5, "07/03"},
        {9, {}, {}, 2, "09"},
        {14, "x", "Línia 1", 3, "Línia 1"},
        {11, "Total", {}, {}, "Total"},
        {15, "Data", {}, {}, "Data"},
        {12, "Import", {}, {}, "Suma de Import"},
        {12, {}, {}, {}, "Suma de "},
        {14, "x", "Línia 1\r\nLínia 2", {}, "Línia 1\r\nLínia 2"},
        {8, {}, {}, {}, "07/03/2026"},
        {9, {}, {}, {}, "09:05"},
        {9, {}, {}, {}, "09:05", ""},
        // The print date and time show through the item's format, as they print.
        {9, {}, {}, {}, "09:05:30", "hh:nn:ss"},
        {8, {}, {}, {}, "07/03/26", "dd/mm/yy"},
        {10, {}, {}, {}, "NºPag"},
        {13, {}, {}, {}, "NºReg"},
        {1, "x", {}, {}, ""}, {2, "x", {}, {}, ""}, {3, "x", {}, {}, ""}, {4, "x", {}, {}, ""},
        {7, "1", {}, {}, ""}, {0, "x", {}, {}, ""}, {18, "x", {}, {}, ""},
        {6, "Enter", {}, {}, "55556"},
        {6, "Petit", {}, {}, "55556"},
        {16, "Gran", {}, {}, "55556"},
        {17, "Simple", {}, {}, "55,56"},
        {6, "Doble", {}, {}, "5.555,56"},
        {6, "Moneda", {}, {}, "5.555,56 €"},
        {6, "Numeric", {}, {}, "5.555,56 €"},
        {6, "Data", {}, {}, "dd/mm/yyyy"},
        {6, "Marca", {}, {}, "dd/mm/yyyy"},
        {6, "Boolea", {}, {}, "1"},
        {6, "Byte", {}, {}, "255"},
        {6, "Hora", {}, {}, "hh:nn:ss"},
        {6, "Llarg", {}, {}, "Campo Calculado"},
        {6, "Binari", {}, {}, "Campo Calculado"},
        {6, "Memo", {}, {}, "Campo Memo"},
        {6, "Guid", {}, {}, "----"},
        // The first of two columns of one name decides.
        {6, "Nom", {}, {}, "XXXXXXXX"},
        {6, "Nom", {}, 0, "XXXXXXXX"},
        {6, "Nom", {}, 12, "XXXXXXXXXXXX"},
        {6, "Nom", {}, 2.6, "XXX"},
        {6, "Codi", {}, {}, "XXX"},
        {6, "SenseSigne", {}, {}, "XXXX"},
        {6, "Buit", {}, {}, ""},
        {6, "Nom", {}, 1000, nullptr},
        {6, "Nom", {}, 1001, "Campo Memo/Calculado"},
        {6, "Nom", {}, 70000, "Campo Memo/Calculado"},
        {6, "Nom", {}, -5, "XXXXXXXX"},
        {6, "Ample", {}, {}, "Campo Memo/Calculado"},
        {6, "nom", {}, {}, "ERROR"},
        {6, "Falta", {}, {}, "ERROR"},
        {6, {}, {}, {}, "ERROR"},
    };
    for (const auto& c : casos) {
        const ItemExemple item{c.tipus, c.nom, c.sql, c.longitud, c.format};
        const QString esperat = c.exemple ? QString::fromUtf8(c.exemple) : QString(1000, QLatin1Char('X'));
        EXPECT_EQ(TexteExemple(item, columnes, ara), esperat) << c.tipus << " " << c.nom.toString().toStdString();
    }
    EXPECT_EQ(PosicioCamp(QStringLiteral("Nom"), columnes), 12);
    EXPECT_EQ(PosicioCamp(QStringLiteral("Nom"), {}), -1);
}

TEST(TexteExemple, ANullTheKindMustShowStopsTheRedraw) {
    for (const ItemExemple& item : {ItemExemple{5, {}, {}, {}}, ItemExemple{11, {}, {}, {}},
                                    ItemExemple{15, {}, {}, {}}, ItemExemple{14, "x", {}, {}}})
        EXPECT_THROW(TexteExemple(item, {}, QDateTime()), Error) << item.tipusCamp;
}

TEST(ImprimeixTexte, PlacementInABox) {
    using L = MetricaFixa::Linia;
    const struct {
        const char* nom;
        const char* text;
        double interliniat, x1, x2, y1, y2;
        int alineacio;
        std::vector<L> linies;
    } casos[] = {
        {"blank", "   ", 5, 0, 10, 0, 0, 0, {}},
        {"top below the lowest", "abc", 5, 0, 10, 20, 10, 0, {}},
        {"one line cut from the right", "abcdefghij", 0, 10, 14, 3, 0, 0, {{"abcd", 10, 3}}},
        {"one line, right", " abc ", 0, 10, 20, 3, 0, 1, {{"abc", 17, 3}}},
        {"one line, centred", "abcd", 0, 10, 20, 3, 0, 2, {{"abcd", 13, 3}}},
        {"one line, justified after the cut", "ab cd ef", 0, 0, 6, 0, 0, 3,
         {{"ab", 0, 0}, {"cd", 4, 0}}},
        {"narrower than a character", "abc", 0, 0, 0.5, 0, 0, 0, {}},
        {"alignment outside 0..3", "abc", 0, 0, 10, 0, 0, 7, {}},
        {"fits: justified draws left", "ab cd", 4, 0, 10, 0, 0, 3, {{"ab cd", 0, 0}}},
        {"broken at blanks", "aa bb cc dd", 4, 0, 5, 0, 0, 0, {{"aa bb", 0, 0}, {"cc dd", 0, 4}}},
        {"justified: last line left", "aa b cc dd e", 4, 0, 8, 0, 0, 3,
         {{"aa", 0, 0}, {"b", 3.5, 0}, {"cc", 6, 0}, {"dd e", 0, 4}}},
        {"one word justified ends at x2", "abc defgh", 4, 0, 6, 0, 0, 3, {{"abc", 3, 0}, {"defgh", 0, 4}}},
        {"breaks end lines; two give an empty one", "ab\r\n\r\ncd\r\n", 3, 0, 10, 0, 0, 3,
         {{"ab", 0, 0}, {"", 0, 3}, {"cd", 0, 6}}},
        {"breaks with no spacing share the top", "ab\r\ncd", 0, 0, 10, 2, 0, 1, {{"ab", 8, 2}, {"cd", 8, 2}}},
        {"a lone CR stays in the text", "a\rb cd", 0, 0, 10, 0, 0, 0, {{"a\rb cd", 0, 0}}},
        {"stops below the lowest top; equal is drawn", "a b c d e", 5, 0, 1, 0, 10, 0,
         {{"a", 0, 0}, {"b", 0, 5}, {"c", 0, 10}}},
        {"an over-wide word alone on its line", "abcdefgh ij", 2, 0, 4, 0, 0, 0,
         {{"abcdefgh", 0, 0}, {"ij", 0, 2}}},
        {"an over-wide word before a break", "abcdefgh\r\nij", 2, 0, 4, 0, 0, 0,
         {{"abcdefgh", 0, 0}, {"ij", 0, 2}}},
        {"an over-wide last word", "ab abcdefgh", 2, 0, 4, 0, 0, 2, {{"ab", 1, 0}, {"abcdefgh", -2, 2}}},
    };
    for (const auto& c : casos) {
        MetricaFixa m;
        ImprimeixTexte(m, QString::fromUtf8(c.text), c.interliniat, c.x1, c.x2, c.y1, c.y2, c.alineacio);
        EXPECT_EQ(m.linies, c.linies) << c.nom;
    }
}

TEST(ImprimeixTexte, JustifiedLines) {
    using L = MetricaFixa::Linia;
    const struct {
        const char* text;
        double x1, x2;
        std::vector<L> linies;
    } casos[] = {
        {"aa bb cc", 10, 20, {{"aa", 10, 0}, {"bb", 14, 0}, {"cc", 18, 0}}},
        {"abc", 10, 20, {{"abc", 17, 0}}},                    // one word: flush right
        {"aa  bb", 0, 10, {{"aa", 0, 0}, {" bb", 7, 0}}},      // a second blank starts the next word
        {"aaaa bbbb", 0, 6, {{"aaaa", 0, 0}, {"bbbb", 2, 0}}},  // too little room: overlap
    };
    for (const auto& c : casos) {
        MetricaFixa m;
        ImprimeixJustificat(m, QString::fromUtf8(c.text), c.x1, c.x2, 0);
        EXPECT_EQ(m.linies, c.linies) << c.text;
    }
}

// A text from a long column (a Memo of many thousand characters, a run of
// blanks) is placed with a number of measurements that grows with the log of
// its length or not at all, never with its length: one measurement per
// character lost or per blank made a document take minutes.
TEST(ImprimeixTexte, LongTextsAreNotMeasuredOncePerCharacter) {
    class Comptadora : public MetricaFixa {
    public:
        double Ample(const QString& text) override {
            ++mesures;
            caracters += text.size();
            return MetricaFixa::Ample(text);
        }
        qint64 mesures = 0, caracters = 0;
    };
    const qsizetype n = 200000;
    {
        Comptadora m;  // one line: the longest beginning that fits
        ImprimeixTexte(m, QString(n, QLatin1Char('x')) + " final", 0, 0, 50, 0, 0, 0);
        ASSERT_EQ(m.linies.size(), 1u);
        EXPECT_EQ(m.linies[0].text, QString(50, QLatin1Char('x')));
        EXPECT_LE(m.mesures, 40);
        EXPECT_LE(m.caracters, 40 * n);
    }
    {
        Comptadora m;  // broken lines: a long run of blanks between two words
        ImprimeixTexte(m, "a" + QString(n, QLatin1Char(' ')) + "b", 5, 0, 10, 0, 0, 0);
        EXPECT_EQ(m.linies, (std::vector<MetricaFixa::Linia>{{"a", 0, 0}, {"b", 0, 5}}));
        EXPECT_LE(m.mesures, 10);
    }
}

// Fonts are the families fontconfig gives for their names: Arial's is
// Liberation Sans where fonts-liberation is installed, as it is here.
TEST(FontTexte, SizeScalesWithTheZoomAndBarcodesAndUnknownNamesShowInArialsFamily) {
    SuperficieMm s;
    const struct {
        int tipus;
        Value nomFont;
        double ampliacio;
        const char* familia;
        double punts;
    } casos[] = {
        {tipus_item::Camp, "DejaVu Sans", 32, "DejaVu Sans", 11.428572},
        {tipus_item::Camp, "DejaVu Sans", 16, "DejaVu Sans", 5.714286},
        {tipus_item::Camp, "Times New Roman", 28, "Liberation Serif", 10},
        {tipus_item::CampCB39, "DejaVu Sans", 32, "Liberation Sans", 11.428572},
        {tipus_item::CampCB128C, "DejaVu Sans", 32, "Liberation Sans", 11.428572},
        {tipus_item::Texte, "Cap Font Així", 32, "Liberation Sans", 11.428572},
        {tipus_item::Texte, {}, 32, "Liberation Sans", 11.428572},
    };
    for (const auto& c : casos) {
        FormatTexte format;
        format.tipusCamp = c.tipus;
        format.nomFont = c.nomFont;
        format.midaFont = 10;
        PosaFontTexte(s, format, c.ampliacio);
        EXPECT_EQ(s.Font.family(), QString::fromUtf8(c.familia)) << c.tipus;
        EXPECT_NEAR(s.Font.pointSizeF(), c.punts, 1e-5) << c.tipus;
    }
}
