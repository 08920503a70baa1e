// The data file's version mark against the program's: numbers, not text.
#include <gtest/gtest.h>

#include "data/versio_dades.h"

using namespace orvalda;

TEST(VersioDades, ComparedAsNumbers) {
    struct Case {
        const char* dades;
        const char* programa;
        EstatVersio estat;
    } cases[] = {
        {"3.3", "3.3", EstatVersio::AlDia},      {" 3.3 ", "3.3", EstatVersio::AlDia},
        {"3.03", "3.3", EstatVersio::AlDia},     {"3.2", "3.3", EstatVersio::MesAntiga},
        {"3.9", "3.10", EstatVersio::MesAntiga}, {"2.99", "3.0", EstatVersio::MesAntiga},
        {"3.30", "3.3", EstatVersio::MesNova},   {"4.0", "3.3", EstatVersio::MesNova},
        {"3.10", "3.9", EstatVersio::MesNova},   {"", "3.3", EstatVersio::MesAntiga},
        {"3", "3.3", EstatVersio::MesAntiga},    {"3.3.1", "3.3", EstatVersio::MesAntiga},
        {"3,3", "3.3", EstatVersio::MesAntiga},  {"v3.3", "3.3", EstatVersio::MesAntiga},
        {"-1.0", "3.3", EstatVersio::MesAntiga}, {"99999999999.0", "3.3", EstatVersio::MesAntiga},
    };
    for (const Case& c : cases) EXPECT_EQ(ComparaVersio(c.dades, c.programa), c.estat) << c.dades;
    EXPECT_EQ(MissatgeBaseMesNova("4.0", "3.3"),
              "La base de dades és de la versió 4.0, més nova que aquest programa (3.3): cal actualitzar el programa.");
}
