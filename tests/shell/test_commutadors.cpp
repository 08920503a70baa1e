/*
 * Gives LlegeixCommutadors a table of argument lists and checks which of its three flags come back
 * set.
 */
#include <gtest/gtest.h>

#include "shell/commutadors.h"

using namespace orvalda;

TEST(Commutadors, WholeArgumentsOnlyAndCaseSensitive) {
    // The flags are independent and their order does not matter: "/r", "/cs", "/t" sets all three.
    // Blanks around an argument are ignored, so " /t " counts, while "/tx" does not.
    struct Case {
        QStringList arguments;
        bool cs, r, t;
    } cases[] = {
        {{}, false, false, false},
        {{"/cs"}, true, false, false},
        {{"/r"}, false, true, false},
        {{"/t"}, false, false, true},
        {{"/cs", "/r"}, true, true, false},
        {{"/r", "/cs", "/t"}, true, true, true},
        {{" /t "}, false, false, true},
        // Paths hold the switches' letters: none of them counts.
        {{"/root/dades/Orvalda.mdb"}, false, false, false},
        {{"/tmp/x", "/srv/cs"}, false, false, false},
        {{"/tx"}, false, false, false},
        // Capitals are not recognised.
        {{"/CS", "/R", "/T"}, false, false, false},
    };
    for (const auto& c : cases) {
        const Commutadors found = LlegeixCommutadors(c.arguments);
        EXPECT_EQ(found.copiaSeguretat, c.cs) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(found.reparar, c.r) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(found.torns, c.t) << c.arguments.join(' ').toStdString();
    }
}
