// The receipt arithmetic on its own: amounts, the form of the run's total,
// the bank rotation, the months each receipts-a-year count bills, and how
// `CobrarExcesos` reads.
#include <gtest/gtest.h>

#include "billing/import_rebut.h"
#include "billing/rebut.h"
#include "billing/rotacio_bancs.h"
#include "billing/socis_a_facturar.h"

namespace orvalda {
namespace {

Money m(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

TEST(ImportRebut, FeeLessDiscountTimesVatPlusExcessKeptToFourDecimals) {
    struct Cas {
        const char* quota;
        std::optional<double> descompte;
        float iva;
        const char* exces;
        const char* esperat;
    } casos[] = {
        {"30", 10.0, 21, "0", "32,67"},            // 30 x 0,9 x 1,21
        {"30", 10.0, 21, "5", "37,67"},
        {"45,1", std::nullopt, 21, "0", "54,571"},  // not rounded to cents
        {"30", std::nullopt, 16, "0", "34,8"},
        {"30", 0.0, 21, "0", "36,3"},
        {"30", 100.0, 21, "2,5", "2,5"},
        {"1000", std::nullopt, 21, "0", "1210"},
        {"33,3333", 12.5, 21, "0", "35,2916"},      // 29,1666375 x 1,21000003815
    };
    for (const Cas& c : casos)
        EXPECT_EQ(ImportRebut(m(c.quota), c.descompte, FactorIVA(c.iva), m(c.exces)), m(c.esperat)) << c.quota;
}

TEST(ImportRebut, TheVatFactorIsHeldInSinglePrecision) {
    // 1,21 is not exact in single precision; the product shows it in the
    // fourth decimal once the fee is large enough.
    EXPECT_EQ(FactorIVA(21), 1.21f);
    EXPECT_EQ(ImportRebut(m("2000000"), std::nullopt, FactorIVA(21), Money()), m("2420000,0763"));
}

TEST(ImportRebut, TotalsArePlainDecimalsWithoutTrailingZeros) {
    struct Cas {
        Money import;
        const char* text;
    } casos[] = {
        {Money(), "0"},
        {m("32,67"), "32,67"},
        {m("100"), "100"},
        {m("54,571"), "54,571"},
        {m("12,5"), "12,5"},
        {m("0,0001"), "0,0001"},
        {m("1234567,8"), "1234567,8"},
        {m("-3"), "-3"},
        {m("-0,25"), "-0,25"},
        {Money::fromUnits(INT64_MIN), "-922337203685477,5808"},
    };
    for (const Cas& c : casos) EXPECT_EQ(ImportSenseZeros(c.import), QString::fromUtf8(c.text)) << c.text;
}

TEST(NumFactura, TenDigitsWithLeadingZeros) {
    EXPECT_EQ(NumFacturaText(1), "0000000001");
    EXPECT_EQ(NumFacturaText(2147483647), "2147483647");
}

TEST(RotacioBancs, ReceiptsFollowTheCapsInOrderAndWrapToTheFirst) {
    struct Cas {
        const char* nom;
        std::vector<BancFacturacio> bancs;
        std::vector<const char*> imports;
        QStringList esperats;
    } casos[] = {
        // A's total passes 100 with the second receipt, which starts B at 50;
        // B's passes 50 with the third, which wraps to A at 30; the fourth
        // brings A to 70.
        {"caps", {{"A", m("100")}, {"B", m("50")}}, {"60", "50", "30", "40"}, {"A", "B", "A", "A"}},
        {"first receipt over the first cap", {{"A", m("10")}, {"B", m("5")}}, {"20", "1"}, {"B", "A"}},
        {"exactly at the cap stays", {{"A", m("100")}, {"B", m("50")}}, {"60", "40", "1"}, {"A", "A", "B"}},
        {"no cap is never left", {{"A", std::nullopt}, {"B", m("1")}}, {"500", "500", "500"}, {"A", "A", "A"}},
        {"one bank", {{"A", m("10")}}, {"8", "8", "8"}, {"A", "A", "A"}},
    };
    for (Cas& c : casos) {
        RotacioBancs rotacio(c.bancs);
        QStringList bancs;
        for (const char* import : c.imports) bancs << rotacio.assigna(m(import));
        EXPECT_EQ(bancs, c.esperats) << c.nom;
    }
}

TEST(SocisAFacturar, MonthsBilledForEachReceiptsAYearCount) {
    const std::map<int, QList<int>> mesos = {
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {6, {1, 3, 5, 7, 9, 11}}, {4, {1, 4, 7, 10}},
        {3, {1, 5, 9}}, {2, {1, 7}}, {1, {1}},
    };
    for (const auto& [numRebuts, esperats] : mesos) {
        QList<int> facturats;
        for (int mes = 1; mes <= 12; ++mes)
            if (MesDeFacturacio(mes, numRebuts).value()) facturats << mes;
        EXPECT_EQ(facturats, esperats) << numRebuts;
    }
    for (int64_t erroni : {0, 5, 7, 24, -1}) EXPECT_FALSE(MesDeFacturacio(1, erroni).has_value()) << erroni;
}

TEST(SocisAFacturar, ExcessChargingReadsTheLeadingDigits) {
    for (const char* cert : {"1", "2", "3", "4", "1x"}) EXPECT_TRUE(CobraExcesos(QString::fromUtf8(cert))) << cert;
    for (const char* fals : {"", "0", "x", " ", "0a"}) EXPECT_FALSE(CobraExcesos(QString::fromUtf8(fals))) << fals;
}

}  // namespace
}  // namespace orvalda
