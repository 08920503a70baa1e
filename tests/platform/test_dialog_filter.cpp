// File dialog filters in the system's form become Qt's, captions as written
// and patterns matching any letter case; Qt's own form passes unchanged.
#include <gtest/gtest.h>

#include "platform/dialog_port.h"

using namespace orvalda;

TEST(DialogFilter, TheSystemsFormBecomesQtsWithPatternsInAnyCase) {
    EXPECT_EQ(FiltreQt("Pictures|*.bmp;*.Ico|Bitmaps (*.bmp)|*.bmp"),
              "Pictures (*.[bB][mM][pP] *.[iI][cC][oO]);;Bitmaps (*.bmp) (*.[bB][mM][pP])");
    EXPECT_EQ(FiltreQt("Tots|*.*"), "Tots (*.*)");
    EXPECT_EQ(FiltreQt("Arxius XML (*.xml);;Tots (*)"), "Arxius XML (*.xml);;Tots (*)");
    EXPECT_EQ(FiltreQt(""), "");
    EXPECT_TRUE(EsFiltreSistema("A|*.a"));
    EXPECT_FALSE(EsFiltreSistema("A (*.a)"));
}
