// The codes of report items: kinds by level, the editor's texts for the
// codes, line styles as pen styles, picture modes, and stored colours.
#include <gtest/gtest.h>

#include "reports/model_items.h"

using namespace orvalda;

// Pins fixed codes to what the lookup functions return for them, with no database or painting.
// Kinds are checked per nesting level, then the editor's texts and pen styles, and last the
// conversion of stored colours both ways. Each test also feeds values outside the known codes, or
// empty ones, to fix the fallback.
TEST(ModelItems, EachLevelOffersItsKinds) {
    EXPECT_EQ(TipusPermesos(0).size(), 17u);
    EXPECT_EQ(TipusPermesos(1), (std::vector<int>{1, 2, 5, 6, 7, 13, 14, 16, 17}));
    EXPECT_EQ(TipusPermesos(2), (std::vector<int>{5, 6, 13, 14, 16, 17}));
    EXPECT_TRUE(TipusPermesos(3).empty());
    EXPECT_EQ(NomTipusItem(tipus_item::Cos), "Cos");
    EXPECT_EQ(NomTipusItem(tipus_item::CampCB128C), "Camp CB128C");
    EXPECT_EQ(NomTipusItem(0), "");
    EXPECT_EQ(NomTipusItem(18), "");
    // The two lists together name each code from 1 to 17 once (11 text kinds, 6 others), so a new
    // kind has to be added to one of them.
    for (int tipus : {5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17}) EXPECT_TRUE(EsTipusTexte(tipus)) << tipus;
    for (int tipus : {1, 2, 3, 4, 7, 14}) EXPECT_FALSE(EsTipusTexte(tipus)) << tipus;
}

TEST(ModelItems, CodesReadAsTheEditorShowsThem) {
    EXPECT_EQ(TextosAlineacio().at(alineacio::Justificar), "Justificar");
    EXPECT_EQ(TextosImprimirEnPlanes().at(planes::Totes), "Totes las pàgines");
    EXPECT_EQ(TextosImprimirEnPlanes().at(planes::TotesMenysDarrera), "Totes les pàgines menys la última");
    EXPECT_EQ(TextosModeImatge(), QStringList({"Omplir", "Ajustar", "Retallar"}));
    EXPECT_EQ(TextosEstilLinia().size(), 5);
    const Qt::PenStyle estils[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int codi = 0; codi < 5; ++codi) EXPECT_EQ(EstilLinia(codi), estils[codi]) << codi;
    // A code past the last style falls back to a solid line.
    EXPECT_EQ(EstilLinia(7), Qt::SolidLine);
    // An empty style or mode reads as 0.
    EXPECT_EQ(CodiInterliniat(Value()), 0);
    EXPECT_EQ(CodiInterliniat(Value("")), 0);
    // A code may arrive as a double or as text; both read as the integer.
    EXPECT_EQ(CodiInterliniat(Value(3.0)), 3);
    EXPECT_EQ(CodiInterliniat(Value("2")), 2);
}

TEST(ModelItems, ColoursKeepRedInTheLowByte) {
    EXPECT_EQ(ColorDeValor(Value(255)), QColor(255, 0, 0));
    EXPECT_EQ(ColorDeValor(Value(int64_t{0x00FF00})), QColor(0, 255, 0));
    EXPECT_EQ(ColorDeValor(Value(int64_t{0xFF0000})), QColor(0, 0, 255));
    EXPECT_EQ(ColorDeValor(Value(kColorBlanc)), QColor(Qt::white));
    EXPECT_EQ(ColorDeValor(Value()), QColor(Qt::black));
    // Red 0x12 goes in the low byte, green 0x34 in the next and blue 0x56 on top.
    EXPECT_EQ(ValorDeColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(ValorDeColor(QColor(Qt::white)), kColorBlanc);
    EXPECT_EQ(ColorDeValor(Value(ValorDeColor(QColor(10, 20, 30)))), QColor(10, 20, 30));
}
