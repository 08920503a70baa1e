// The shared report routines: the one-row form of a query, typed numbers, the
// printer list and item font that start-up sets, and the page a printer gives
// the layout view.
#include <gtest/gtest.h>

#include "reports/rutines_impressions.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Printers are numbered from 1, so the entry at index i of the list is expected to be "Impressora
// i+1". With no second argument there is no default printer.
std::shared_ptr<FixedPrinters> impressores(int quantes, const QString& perDefecte = QString()) {
    std::vector<FixedPrinters::Printer> llista;
    for (int i = 1; i <= quantes; ++i) llista.push_back({QStringLiteral("Impressora %1").arg(i)});
    return std::make_shared<FixedPrinters>(llista, perDefecte);
}

}  // namespace

TEST(SQLPrimerRegistre, RewritesToOneRowUnlessTheTextLimitsItsRows) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT Nom FROM Socis", "Select Top 1 Nom FROM Socis"},
        {"select * from Rebuts order by Data", "Select Top 1 * from Rebuts order by Data"},
        {"SELECT DISTINCT Nom FROM Socis", "SELECT DISTINCT Nom FROM Socis"},
        {"SELECT TOP 5 * FROM Tiquets", "SELECT TOP 5 * FROM Tiquets"},
        {"Select NumDistinct From Taula", "Select NumDistinct From Taula"},      // "DISTINCT" inside a name
        {"Select * From Rebuts limit 3", "Select * From Rebuts limit 3"},
        {"SELECT\nTOP 5 * FROM Tiquets", "Select Top 1 TOP 5 * FROM Tiquets"},  // no blank before TOP
        {"Select", "Select Top 1 "},
        {"", "Select Top 1 "},
        // Blanks and comments before the query stay in front of it.
        {"  \n Select Nom From Socis", "  \n Select Top 1 Nom From Socis"},
        {"-- Fitxa\nSELECT Nom FROM Socis", "-- Fitxa\nSelect Top 1 Nom FROM Socis"},
        {"/* a\n b */ -- c\n\tselect * from Rebuts", "/* a\n b */ -- c\n\tSelect Top 1 * from Rebuts"},
        {"/* never closed Select * From Rebuts", "Select Top 1 r closed Select * From Rebuts"},
        {"   ", "Select Top 1 "},
    };
    for (const auto& c : cases) EXPECT_EQ(SQLPrimerRegistre(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

// In text the point groups thousands and the comma marks decimals, so "1.234,5" is 1234.5. The
// whole text must be a number: "12abc" gives 0 and not 12. Values that are already numbers pass
// through unchanged.
TEST(ValorNumeric, ReadsTheEuroFormAndGivesZeroForAnythingElse) {
    const struct {
        Value valor;
        double expected;
    } cases[] = {
        {Value(""), 0},          {Value("   "), 0},     {Value(), 0},       {Value("abc"), 0},
        {Value(" 12 "), 12},     {Value("1,5"), 1.5},   {Value("1.234,5"), 1234.5},
        {Value("-3"), -3},       {Value("12abc"), 0},   {Value(2.25), 2.25}, {Value(7), 7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ValorNumeric(c.valor), c.expected) << c.valor.toString().toStdString();
}

TEST(InicialitzaImpressores, ListsTheFirstThirtyPrintersAndResetsTheItemFont) {
    // No printers, a part of the list, exactly full, and one too many.
    for (const int quantes : {0, 3, 30, 31}) {
        TestContext t;
        t.context.printers = impressores(quantes);
        DefImpressions& estat = t.context.Impressions;
        // Every field starts with something other than its expected value, so a field the routine
        // forgot to set would show.
        estat.ParametreMotor2 = "x";
        estat.NomsImpressores.fill("vella");
        estat.NomFontDefecte = "Courier";
        estat.MidaFontDefecte = 14;
        estat.NegretaDefecte = 1;
        estat.ItalicaDefecte = 1;

        InicialitzaImpressores(t.context);

        EXPECT_EQ(estat.ParametreMotor2, "");
        const int llistades = std::min(quantes, 30);
        // All entries are checked, not just the filled ones: those past the last printer must be
        // emptied, or "vella" would still be offered. With 31 printers the last is dropped.
        for (int i = 0; i < DefImpressions::kMaxImpressores; ++i)
            EXPECT_EQ(estat.NomsImpressores[i], i < llistades ? QStringLiteral("Impressora %1").arg(i + 1) : QString())
                << quantes << " printers, entry " << i + 1;
        EXPECT_EQ(estat.ImpressoresOferides().size(), llistades);
        EXPECT_EQ(estat.NomFontDefecte, "Arial");
        EXPECT_EQ(estat.MidaFontDefecte, 8);
        EXPECT_EQ(estat.NegretaDefecte, 0);
        EXPECT_EQ(estat.ItalicaDefecte, 0);
        EXPECT_FALSE(estat.UsarTipusImpressora);
        // Having no printers, or too many, is not reported to the user at start-up.
        EXPECT_TRUE(t.dialogs.calls().empty());
    }
}

TEST(PaginaImpressora, TakesTheNamedPrinterTheDefaultOrAnA4Sheet) {
    TestContext t;
    FixedPrinters::Printer tiquets{"Tiquets", QSizeF(72, 200)};
    FixedPrinters::Printer oficina{"Oficina", QSizeF(200, 287)};
    t.context.printers = std::make_shared<FixedPrinters>(std::vector{tiquets, oficina}, "Oficina");
    EXPECT_EQ(PaginaImpressora(t.context, "Tiquets"), QSizeF(72, 200));
    // Another case of letters is another name, so the default printer's page is given instead, 200
    // by 287 mm.
    EXPECT_EQ(PaginaImpressora(t.context, "tiquets"), QSizeF(200, 287)) << "names are exact";
    // With no printers there is no default to fall back on either, which leaves the A4 sheet.
    t.context.printers = std::make_shared<FixedPrinters>();
    EXPECT_EQ(PaginaImpressora(t.context, "Tiquets"), QSizeF(210, 297));
}
