/*
 * Runs CarregaParametres on a data file that holds just the Configuracio table and checks the
 * Parametres it leaves in the context. The fixture makes the file before each test, posa adds key
 * and value rows, and the load reads them through the shared connection. The tests cover a table
 * without rows, a missing table, and a mix of usable and unusable values. Rows have to be stored
 * before the load, because the checks look at what it left in the context.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "shell/carrega_parametres.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

const char* kConfiguracio =
    "CREATE TABLE Configuracio (Parametre Text (50) NOT NULL PRIMARY KEY COLLATE NOCASE, Valor Text (255))";

class CarregaTest : public ::testing::Test {
protected:
    void SetUp() override { t.openNewDatabase({kConfiguracio}); }
    // The values are bound, so blanks and commas reach the table exactly as given. Parametre is a
    // primary key that ignores case, so storing a key twice in one test fails.
    void posa(const QString& key, const QString& value) {
        t.context.Connexio.execute("INSERT INTO Configuracio VALUES (?, ?)", {key, value});
    }
    TestContext t;
};

}  // namespace

TEST_F(CarregaTest, AnEmptyTableGivesEveryDefault) {
    // Values left over from another run must all be replaced.
    t.context.Parametres.TornsTipus.fill(7);
    t.context.Parametres.MinutsFacturacio = 9;
    CarregaParametres(t.context);
    const DadesParametres& p = t.context.Parametres;
    EXPECT_FLOAT_EQ(p.PercentIVA, 16.0f);
    EXPECT_EQ(p.OrdinadorTorns, "CAP");
    EXPECT_EQ(p.TipusTorns, "Quimbra");
    EXPECT_EQ(p.PortComunicacions, 1);
    EXPECT_EQ(p.PortTarges, 2);
    EXPECT_EQ(p.NumTarifes, 2);
    EXPECT_EQ(p.NumTrams, 3);
    for (int b = 0; b < kNumTrams; ++b) {
        EXPECT_EQ(p.MinutsTram[b], 0);
        // Named t2 because t is the fixture's context.
        for (int t2 = 0; t2 < kNumTarifes; ++t2) EXPECT_EQ(p.Tarifes[b][t2], Money()) << b << "," << t2;
    }
    EXPECT_EQ(p.MinutsGracia, 0);
    EXPECT_EQ(p.MinutsFacturacioMinima, 0);
    EXPECT_EQ(p.MinutsFacturacio, 1);
    for (const QString* doc : {&p.DocRebut, &p.DocTiquet, &p.DocTancament, &p.DocTancamentEspecial}) EXPECT_EQ(*doc, "doc");
    EXPECT_EQ(p.IdParking, kIdParkingInstallacio);
    EXPECT_EQ(p.TarjaDirecte, kTarjaDirecteInstallacio);
    for (int k = 0; k < kNumTorns; ++k) {
        EXPECT_FALSE(p.UtilitzarTorns[k]);
        EXPECT_EQ(p.TornsTipus[k], 0);
        EXPECT_FALSE(p.TornsTarges[k]);
        EXPECT_FALSE(p.TornsProximitat[k]);
    }
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(CarregaTest, AMissingTableGivesTheDefaultsToo) {
    // The connection itself stays open, so the load meets a table that is gone, not a closed file.
    t.context.Connexio.execute("DROP TABLE Configuracio");
    CarregaParametres(t.context);
    EXPECT_EQ(t.context.Parametres.TipusTorns, "Quimbra");
    EXPECT_EQ(t.context.Parametres.NumTrams, 3);
}

TEST_F(CarregaTest, StoredValuesAreConvertedInTheEuroForm) {
    // Whatever the process's locale: the stored form is the euro one.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // In the "C" locale the decimal sign is a point, so a conversion that followed the locale
    // would misread "21,5". The old name was copied into a string first, because a later setlocale
    // call may overwrite the text it returned.
    std::setlocale(LC_NUMERIC, "C");
    posa("PercentIVA", "21,5");
    posa("OrdinadorTorns", " caixa1 ");
    posa("TipusTorns", "Mabyc");
    posa("PortComunicacions", "3");
    posa("NumTarifes", "2,5");  // a half goes to the even neighbour
    // With "2,5" above, this pins the rounding: half to even gives 2 and 4, half up would give 3
    // and 4, truncation 2 and 3.
    posa("NumTrams", "3,5");
    posa("MinutsTram1", "1.440");  // thousands point
    posa("MinutsTram2", "-2");
    posa("Tarifa3_2", "1,2345");
    // Loaded although NumTarifes is 2: that count does not limit which prices are read.
    posa("Tarifa1_4", "0,05");
    posa("MinutsGracia", "abc");  // not a number: the default
    posa("MinutsFacturacioMinima", "70000");  // beyond a 16-bit whole number: the default
    posa("PortTarges", "2.5");  // a point where no thousands go: not the euro form
    posa("MinutsFacturacio", "15");  // never read: the unit is always one minute
    posa("IdParking", "12345");
    posa("TarjaDirecte", "A0123456789");
    posa("UtilitzarTorns", "1");
    // One character per shift: "12x3" gives 1, 2, 0, 3, the letter counting as 0.
    posa("TornsTipus", "12x3");
    posa("TornsTarges", "0000000000000000000 ");
    posa("TornsProximitat", "00100000000000000000");
    CarregaParametres(t.context);
    std::setlocale(LC_NUMERIC, before.c_str());

    const DadesParametres& p = t.context.Parametres;
    EXPECT_FLOAT_EQ(p.PercentIVA, 21.5f);
    EXPECT_EQ(p.OrdinadorTorns, " caixa1 ") << "text fields are taken as stored";
    EXPECT_EQ(p.TipusTorns, "Mabyc");
    EXPECT_EQ(p.PortComunicacions, 3);
    EXPECT_EQ(p.NumTarifes, 2);
    EXPECT_EQ(p.NumTrams, 4);
    EXPECT_EQ(p.MinutsTram[0], 1440);
    EXPECT_EQ(p.MinutsTram[1], -2);
    EXPECT_EQ(p.Tarifes[2][1], Money::fromUnits(12345)) << "Tarifa3_2 is band 3 of tariff 2";
    // The mirrored cell: 1,2345 would land here if band and tariff were swapped.
    EXPECT_EQ(p.Tarifes[1][2], Money());
    EXPECT_EQ(p.Tarifes[0][3], Money::fromCents(5));
    EXPECT_EQ(p.MinutsGracia, 0);
    EXPECT_EQ(p.MinutsFacturacioMinima, 0);
    EXPECT_EQ(p.PortTarges, 2);
    EXPECT_EQ(p.MinutsFacturacio, 1);
    EXPECT_EQ(p.IdParking, "12345");
    EXPECT_EQ(p.TarjaDirecte, "A0123456789");
    EXPECT_TRUE(p.UtilitzarTorns[0]);
    for (int k = 1; k < kNumTorns; ++k) EXPECT_TRUE(p.UtilitzarTorns[k]) << "a missing position is in use: " << k;
    // The elements not listed are zero, so the shifts beyond the text's end are expected to be 0.
    const int16_t tipus[kNumTorns] = {1, 2, 0, 3};
    for (int k = 0; k < kNumTorns; ++k) EXPECT_EQ(p.TornsTipus[k], tipus[k]) << k;
    for (int k = 0; k < 19; ++k) EXPECT_FALSE(p.TornsTarges[k]) << k;
    EXPECT_TRUE(p.TornsTarges[19]) << "a blank is not \"0\"";
    for (int k = 0; k < kNumTorns; ++k) EXPECT_EQ(p.TornsProximitat[k], k == 2) << k;
}
