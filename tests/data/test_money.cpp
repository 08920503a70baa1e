/*
 * Checks a fixed-point amount counted in ten-thousandths of a euro: its display, the reading of
 * typed text, and exact addition.
 */
#include <gtest/gtest.h>

#include "data/money.h"

using orvalda::Money;

TEST(Money, FormatsInTheEuroForm) {
    // 12345600 units are 1.234,56 €. The last row drops the 5807 odd units of INT64_MAX, leaving
    // the largest whole-euro amount.
    struct Case {
        int64_t units;
        const char* shown;
    } cases[] = {
        {0, "0,00 €"},
        {12345600, "1.234,56 €"},
        {-12345600, "-1.234,56 €"},
        {1234567890000, "123.456.789,00 €"},
        {50, "0,01 €"},       // half a cent rounds away from zero
        {-50, "-0,01 €"},
        {49, "0,00 €"},
        {INT64_MAX / 10000 * 10000, "922.337.203.685.477,00 €"},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::fromUnits(c.units).format(), QString::fromUtf8(c.shown)) << c.units;
}

TEST(Money, ParsesTypedAmounts) {
    struct Case {
        const char* typed;
        std::optional<int64_t> units;
    } cases[] = {
        {"1.234,56", 12345600}, {"1234,56", 12345600}, {"-3", -30000},   {"12,5 €", 125000},
        {"0,0001", 1},          {"abc", std::nullopt}, {"", std::nullopt}, {"1,23456", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = Money::parse(QString::fromUtf8(c.typed));
        // Both sides must agree on holding a value before either is dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.units.has_value()) << c.typed;
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.units) << c.typed;
        }
    }
}

TEST(Money, SumsStayExactWhereDoublesDrift) {
    Money total;
    // 0.1 becomes exactly 1000 units, so a thousand additions give 1,000,000; the same sum in
    // doubles misses 100.
    for (int i = 0; i < 1000; ++i) total += Money::fromDouble(0.1);
    EXPECT_EQ(total.units(), 100 * Money::kScale);
}
