#include <gtest/gtest.h>

#include "forms/arrodonir.h"
#include "platform/error.h"

using namespace orvalda;

TEST(Arrodonir, MoneyRoundsToCentsWithHalvesUpward) {
    struct Case {
        int64_t units;    // ten-thousandths
        int64_t cents;
    } cases[] = {
        {23450, 235},      // 2.345
        {23550, 236},      // 2.355
        {-23450, -234},    // -2.345: the half goes toward +infinity
        {-23451, -235},
        {1250, 13},        // 12.5 cents
        {1350, 14},
        {-1250, -12},
        {-1350, -13},
        {23449, 234},
        {0, 0},
        {-1, 0},
        // Past 21,474,836.47, where 32-bit rounding would overflow.
        {214748364750, 2147483648},
        {-214748364750, -2147483647},
        {9000000000000000000, 90000000000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Arrodonir(Money::fromUnits(c.units)), Money::fromCents(c.cents)) << c.units;
}

TEST(Arrodonir, DoubleRoundsItsHundredfoldAsHeld) {
    struct Case {
        double amount;
        int64_t cents;
    } cases[] = {
        {2.5 / 100, 3},           // an exact half
        {-2.5 / 100, -2},
        {1.005, 100},             // held as 1.00499...: rounds down
        {0.125, 13},
        {-0.125, -12},
        {12.344999, 1234},
        {21474836.475, 2147483648},
        {-21474836.47, -2147483647},
        {123456789012.34, 12345678901234},
    };
    for (const auto& c : cases) EXPECT_EQ(Arrodonir(c.amount), Money::fromCents(c.cents)) << c.amount;
}

TEST(Arrodonir, AmountsNoMoneyCanHoldRaiseOverflow) {
    for (double amount : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
        try {
            Arrodonir(amount);
            ADD_FAILURE() << amount;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), error_numbers::kOverflow);
        }
    }
    // Every money amount has a rounded neighbour that money holds.
    EXPECT_EQ(Arrodonir(Money::fromUnits(INT64_MAX)).units(), INT64_MAX - 7);
    EXPECT_EQ(Arrodonir(Money::fromUnits(INT64_MIN)).units(), INT64_MIN + 8);
}
