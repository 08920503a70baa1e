/*
 * Checks that a master card's code is stored salted, behind its iteration count, and that only the
 * exact code opens against it, or against a code kept in clear.
 */
#include <gtest/gtest.h>

#include "access/tarja_directe.h"

using namespace orvalda;

TEST(TarjaDirecte, TheStoredFormOpensOnlyForItsCode) {
    const QString desada = ResumTarjaDirecte("A0123456789");
    EXPECT_TRUE(TarjaDirecteResumida(desada));
    EXPECT_FALSE(desada.contains("A0123456789"));
    EXPECT_TRUE(desada.startsWith(QString::number(kIteracionsTarjaDirecte) + ":"));
    // The same code gives a different value each time, so a reading can't be checked by storing it
    // again and comparing the texts.
    EXPECT_NE(ResumTarjaDirecte("A0123456789"), desada) << "each stored value has a salt of its own";

    struct Case {
        QString lectura, desada;
        bool obre;
    } cases[] = {
        {"A0123456789", desada, true},
        {"A0123456780", desada, false},
        {"a0123456789", desada, false},
        {"", desada, false},
        // A code still stored in clear, from before: exact, as it always was.
        {"A0123456789", "A0123456789", true},
        {"A012345678", "A0123456789", false},
        // No master card: nothing opens, an empty reading least of all.
        {"", "", false},
        {"", " ", false},
        {" ", " ", false},
        {"X", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComprovaTarjaDirecte(c.lectura, c.desada), c.obre) << c.lectura.toStdString() << " / " << c.desada.toStdString();
    // Three spaces count as no card: they give the empty value, which opens for nothing in the
    // cases above.
    EXPECT_EQ(ResumTarjaDirecte("   "), "");
    EXPECT_FALSE(TarjaDirecteResumida("A0123456789"));
    // Colons alone are not enough: no field here is a number.
    EXPECT_FALSE(TarjaDirecteResumida("x:y:z"));
}
