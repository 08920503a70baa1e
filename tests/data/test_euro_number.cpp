// The euro-form readers: the only way typed or stored number text becomes a
// number (settings, bound fields).
#include <gtest/gtest.h>

#include "data/euro_number.h"

using namespace orvalda;

// A point is accepted only between groups of three digits and a comma marks the decimals, so
// "1.234.567,25" reads as 1234567.25 while "2.5" and "12.34" give no value. Blanks are dropped at
// the ends, but one inside, as in "1 000", is refused.
TEST(LlegeixNombre, EuroFormOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"16", 16},           {" 21,5 ", 21.5},    {"-7", -7},           {"+3", 3},       {"1.234.567,25", 1234567.25},
        {",5", 0.5},          {"5,", 5},           {"0", 0},             {"", std::nullopt}, {" ", std::nullopt},
        {"abc", std::nullopt}, {"2.5", std::nullopt}, {"1,2,3", std::nullopt}, {"1e5", std::nullopt},
        {"12.34", std::nullopt}, {".123", std::nullopt}, {"-", std::nullopt}, {"1 000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LlegeixNombre(c.text), c.value) << c.text;
}

// A half goes to the even neighbour: 2,5 gives 2 and 3,5 gives 4, while 2,51 is past the half and
// gives 3. 32767,6 is refused, since its nearest whole number, 32768, does not fit.
TEST(LlegeixEnter16, RoundsHalvesToEvenAndRefusesOverflow) {
    struct Case {
        const char* text;
        std::optional<int16_t> value;
    } cases[] = {
        {"2,5", 2}, {"3,5", 4}, {"-2,5", -2}, {"2,51", 3}, {"0,49", 0}, {"32767", 32767}, {"-32768", -32768},
        {"32768", std::nullopt}, {"32767,6", std::nullopt}, {"x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LlegeixEnter16(c.text), c.value) << c.text;
}

// Amounts count ten-thousandths: "1,5" is 15000 units and "0,0001" is 1. A fifth decimal is
// refused, not rounded.
TEST(LlegeixImport, ThousandsPointsAndExactDecimals) {
    struct Case {
        const char* text;
        std::optional<int64_t> units;
    } cases[] = {
        {"1.500", 15000000},    {"1.500,00", 15000000}, {"1,5", 15000},        {"12,5 €", 125000},
        {"-1.234,56", -12345600}, {"+3", 30000},        {"0,0001", 1},         {" 7 ", 70000},
        {"1.5", std::nullopt},  {"1.50", std::nullopt}, {"1,23456", std::nullopt}, {"1e3", std::nullopt},
        {"", std::nullopt},     {"€", std::nullopt},    {"1.500.00", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto amount = LlegeixImport(QString::fromUtf8(c.text));
        // Stopping here on a mismatch keeps the later *c.units from reading an empty optional.
        ASSERT_EQ(amount.has_value(), c.units.has_value()) << c.text;
        if (amount) {
            EXPECT_EQ(amount->units(), *c.units) << c.text;
        }
    }
}
