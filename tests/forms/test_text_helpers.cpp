#include <gtest/gtest.h>

#include "forms/text_helpers.h"

using namespace orvalda;

TEST(TextHelpers, NomesAlfanumericsKeepsOnlyDigitsAndCapitals) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ab-12 CÑ", "12C"},          // lower case, blank, accented capital go
        {"12.345.678-Z", "12345678Z"},
        {"ÀÉ0ß9z", "09"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NomesAlfanumerics(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextHelpers, DoblaCometesDoublesEverySingleQuote) {
    EXPECT_EQ(DoblaCometes(QStringLiteral("l'Hospitalet")), QStringLiteral("l''Hospitalet"));
    EXPECT_EQ(DoblaCometes(QStringLiteral("''")), QStringLiteral("''''"));
    // Typographic quotes are other characters and stay.
    EXPECT_EQ(DoblaCometes(QStringLiteral("l’Hospitalet")), QStringLiteral("l’Hospitalet"));
}

TEST(TextHelpers, TreuBlancsAndMajusculesAsciiFollowTheOriginal) {
    EXPECT_EQ(TreuBlancs(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TreuBlancs(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(TreuBlancs(QStringLiteral("   ")), QString());
    // ß would become "SS" under Unicode rules, and ı an I; only a-z are raised.
    EXPECT_EQ(MajusculesAscii(QString::fromUtf8("aßıñz")), QString::fromUtf8("AßıñZ"));
}
