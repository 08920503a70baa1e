// The invoicing run against a real keyed data file: who is billed, the
// amounts, the excess rules, numbering, banks, the checks made before
// anything is written, and failures that leave the file as it was.
#include <sqlite3.h>

#include "billing/facturacio.h"
#include "billing_fixture.h"

namespace orvalda::test {
namespace {

// Billing date of most runs here. January is a month in which all six fee types fall due, so on
// this date a member's fee type alone leaves nobody out.
const QDate kGener(2027, 1, 1);

// GoogleTest names the suite after this class and builds a new fixture object for each test, so
// each TEST_F starts from its own instance and only loops inside a test have to clear up after
// themselves.
class Facturacio : public BillingTest {};

// The expected lists follow from the receipts per year: with n a year, a type is due in January
// and then once each 12/n months. Q3 steps by four months, so it appears in 1 and 5; Q4 steps by
// three, so it appears in 4 and 7; Q1 appears in January alone.
TEST_F(Facturacio, FeeTypesAreBilledInTheirMonthsOnly) {
    int n = 0;
    // Pads the running number to five digits, so Q1 belongs to 00001 and so on up to Q12 with
    // 00006; the lists below name the types by these codes.
    for (const char* quota : {"Q1", "Q2", "Q3", "Q4", "Q6", "Q12"})
        afegeix(QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0')), QString::fromLatin1(quota));
    const std::vector<std::pair<int, QStringList>> mesos = {
        {1, {"00001", "00002", "00003", "00004", "00005", "00006"}}, {2, {"00006"}},
        {3, {"00005", "00006"}}, {4, {"00004", "00006"}}, {5, {"00003", "00005", "00006"}},
        {7, {"00002", "00004", "00005", "00006"}}, {12, {"00006"}},
    };
    // The runs pile up in one data file, so each check reads only the receipts of its own date.
    for (const auto& [mes, esperats] : mesos) {
        ASSERT_EQ(factura(QDate(2027, mes, 1)).fi, ResultatFacturacio::Fi::Fet);
        // The date literal puts the month first: #3/1/2027# is 1 March, the date billed in that
        // round.
        EXPECT_EQ(files(QStringLiteral("Select CodiSoci From Rebuts Where Data = #%1/1/2027# Order By CodiSoci")
                            .arg(mes)),
                  esperats)
            << mes;
    }
}

// A leaving date excludes a member when it is at or before midnight of the billing date. That is
// why 00001 is left out while 00005, who leaves at 18:00 the same day, is still billed.
// Leaving-date text that cannot be read as a date counts as no leaving date, as 00008 shows.
TEST_F(Facturacio, LeavingDatesZeroFeesAndMissingPaymentFormsDecideWhoIsBilled) {
    db().execute("Insert Into TipusSoci (TipusSoci) Values ('GRATIS')");
    db().execute("Insert Into DefImports Values ('GRATIS', 'Q12', 0)");
    afegeix("00001", "Q12", 1, "1", {}, QDate(2027, 1, 1));              // leaves on the billing date
    afegeix("00002", "Q12", 1, "1", {}, QDate(2027, 1, 2));              // leaves the day after
    afegeix("00003", "Q12", 1, "1", {}, {});                             // still a member
    afegeix("00004", "Q12", 1, "1", {}, QDate(2026, 12, 31));            // already gone
    afegeix("00005", "Q12", 1, "1", {}, QDateTime(QDate(2027, 1, 1), QTime(18, 0)));  // later that day
    afegeix("00006", "Q12", 1, "1", {}, {}, "GRATIS");                   // fee 0
    afegeix("00007", "Q12", 0, "1", {}, {});                             // no payment form
    db().execute("Insert Into Socis (CodiSoci, TipusSoci, TipusQuota, FormaPagament, DataBaixa) "
                 "Values ('00008', 'gen', 'q12', 2, 'no ho sé')");  // not a date; codes in other case
    const ResultatFacturacio r = factura(kGener);
    ASSERT_EQ(r.fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select CodiSoci From Rebuts Order By CodiSoci"),
              QStringList({"00002", "00003", "00005", "00008"}));
    EXPECT_EQ(r.rebuts, 4);
}

// Members are added out of order to show that numbers follow the member code. Amounts are the fee
// less the discount, plus 21% VAT, plus the excess, which carries no VAT here: 00020 gets 30 - 10%
// = 27, then 32.67 with VAT, then 37.67 with the excess of 5. 00010 gets 45.1 x 1.21 = 54.571.
TEST_F(Facturacio, ReceiptsAreNumberedInCodeOrderWithTheirAmountsAndTheCounterMovesOn) {
    db().execute("Insert Into Configuracio Values ('NumFactura', '41')");
    db().execute("Insert Into Configuracio Values ('SerieFacturacio', 'B')");
    db().execute("Update DefImports Set Import = 45.1 Where TipusQuota = 'Q4'");
    afegeix("00020", "Q12", 2, "1", 10.0);
    afegeix("00010", "Q4", 1, "0");
    afegeix("00015", "Q12", 1, "1");
    exces("00020", "5");
    const ResultatFacturacio r = factura(kGener);
    ASSERT_EQ(r.fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, CodiBancFact, Impres, Marca, "
                    "DataCobrament, DataImpagament From Rebuts Order By NumFactura"),
              QStringList({
                  "00010|B|0000000041|2027-01-01 00:00:00|54.571|1|B1|0|Null|Null|Null",
                  "00015|B|0000000042|2027-01-01 00:00:00|36.3|1|B1|0|Null|Null|Null",
                  "00020|B|0000000043|2027-01-01 00:00:00|37.67|2|Null|0|Null|Null|Null",
              }));
    // The counter holds the next number to give: it began at 41, three receipts took 41 to 43, and
    // 44 is left.
    EXPECT_EQ(valor("Select Valor From Configuracio Where Parametre = 'NumFactura'"), "44");
    EXPECT_EQ(r.rebuts, 3);
    EXPECT_EQ(r.total, *Money::parse("128,541"));
    EXPECT_EQ(TextFinalFacturacio(r), "S'han creat 3 rebuts per un import total de 128,541");
    // The stored amounts, read by the engine's own shell: four decimals.
    EXPECT_EQ(shell("SELECT group_concat(Import, ' ') FROM (SELECT Import FROM Rebuts ORDER BY NumFactura)"),
              "54.571 36.3 37.67");
}

TEST_F(Facturacio, WithoutSettingsTheSeriesIsAAndNumbersStartAtOne) {
    afegeix("00001");
    ASSERT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select Serie, NumFactura From Rebuts"), QStringList({"A|0000000001"}));
    // The test put no counter row in Configuracio, so the run has to create it and not merely
    // update it.
    EXPECT_EQ(valor("Select Valor From Configuracio Where Parametre = 'NumFactura'"), "2");
}

// Q1 is not due in February. A run that bills nobody still ends as Fet, so callers have to look at
// the receipt count to tell the two apart.
TEST_F(Facturacio, ARunWithNoReceiptSaysSoAndWritesTheUnchangedNumberBack) {
    db().execute("Insert Into Configuracio Values ('NumFactura', '7')");
    afegeix("00001", "Q1");
    const ResultatFacturacio r = factura(QDate(2027, 2, 1));
    ASSERT_EQ(r.fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(TextFinalFacturacio(r), "S'han creat 0 rebuts per un import total de 0");
    EXPECT_EQ(valor("Select Valor From Configuracio Where Parametre = 'NumFactura'"), "7");
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "0");
}

// The excess rows of one member and what the run makes of them.
TEST_F(Facturacio, ExcessRowsAreBilledTogetherOrCarriedForwardTogether) {
    // A member's open rows are summed and share one fate. 5 - 2 + 0 = 3 is positive, so the
    // receipt is 36.3 + 3 = 39.3 and all three rows, the zero one too, take its number. 5 - 8 =
    // -3, or a sum of zero, adds nothing and leaves the rows open for a later run. With both flags
    // set, billing wins and nothing is discarded.
    struct Cas {
        const char* nom;
        // The member's own excess setting: "1" and "2" let the excess be billed, "0" does not, and
        // nullptr is stored as Null and acts like "0".
        const char* cobrar;
        bool facturar, borrar;
        std::vector<const char*> excesos;
        const char* import;           // the receipt's amount (fee 30 plus VAT is 36,3)
        QStringList files;            // Exces|FacturatOBorrat|Serie|NumFactura, by Exces
    } casos[] = {
        {"a credit larger than the charge", "1", true, false, {"5", "-8"}, "36.3",
         {"-8|0|Null|Null", "5|0|Null|Null"}},
        {"charges and credits", "2", true, false, {"5", "-2", "0"}, "39.3",
         {"-2|-1|A|0000000001", "0|-1|A|0000000001", "5|-1|A|0000000001"}},
        {"sum exactly zero", "1", true, false, {"4", "-4"}, "36.3", {"-4|0|Null|Null", "4|0|Null|Null"}},
        {"member charged no excess", "0", true, false, {"5"}, "36.3", {"5|0|Null|Null"}},
        {"member with no excess setting", nullptr, true, false, {"5"}, "36.3", {"5|0|Null|Null"}},
        {"discarded, whatever the sign", "0", false, true, {"5", "-8"}, "36.3",
         {"-8|-1|Null|Null", "5|-1|Null|Null"}},
        {"neither billed nor discarded", "1", false, false, {"5", "-8"}, "36.3", {"-8|0|Null|Null", "5|0|Null|Null"}},
        {"discard only counts without billing", "1", true, true, {"5", "-8"}, "36.3",
         {"-8|0|Null|Null", "5|0|Null|Null"}},
    };
    // The cases share one data file, so each begins by emptying the tables it uses. Configuracio
    // is among them because the expected rows name receipt 0000000001, which needs the counter to
    // start again.
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        db().execute("Delete From Rebuts");
        db().execute("Delete From RegistreEntrades");
        db().execute("Delete From Socis");
        db().execute("Delete From Configuracio");
        afegeix("00001", "Q12", 1, c.cobrar ? Value(QString::fromLatin1(c.cobrar)) : Value());
        for (const char* e : c.excesos) exces("00001", QString::fromLatin1(e));
        exces("00001", "9", true);  // billed earlier: never counted again
        ASSERT_EQ(factura(kGener, c.facturar, c.borrar).fi, ResultatFacturacio::Fi::Fet);
        EXPECT_EQ(valor("Select Import From Rebuts"), QString::fromLatin1(c.import));
        // Leaves out the row of 9 that was billed beforehand. Its effect would show in the amount
        // above: in the first case 5 - 8 + 9 = 6 would turn 36.3 into 42.3.
        EXPECT_EQ(files("Select Exces, FacturatOBorrat, Serie, NumFactura From RegistreEntrades Where Exces <> 9 "
                        "Order By Exces"),
                  c.files);
    }
}

// Discarding goes by who gets a receipt in this run, not by all open rows: 00002 has no receipt in
// February, so its excess stays open for a run that does bill it.
TEST_F(Facturacio, DiscardingTouchesOnlyTheMembersBilled) {
    afegeix("00001", "Q12");
    afegeix("00002", "Q1");  // not due in February
    exces("00001", "3");
    exces("00002", "3");
    ASSERT_EQ(factura(QDate(2027, 2, 1), false, true).fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select CodiSoci, FacturatOBorrat From RegistreEntrades Order By CodiSoci"),
              QStringList({"00001|-1", "00002|0"}));
}

// Banks are taken by Ordre, not by the order of insertion. 60 goes to A; 50 more would make 110,
// over 100, so it goes to B, which may be filled exactly to its 50. 30 no longer fits B and
// returns to A, and 40 follows it. A then has 130 in all, so a cap does not limit a bank's total
// for the run.
TEST_F(Facturacio, DirectDebitsRotateOverTheBanksByTheirCaps) {
    db().execute("Delete From BancsFact");
    db().execute("Insert Into BancsFact (CodiBancFact, Ordre, FinsAImport) Values ('B', 2, 50)");
    db().execute("Insert Into BancsFact (CodiBancFact, Ordre, FinsAImport) Values ('A', 1, 100)");
    // Without VAT each receipt equals its fee, so the amounts can be set directly against the
    // caps; with VAT the 60 would already be 72.6.
    t.context.Parametres.PercentIVA = 0;
    int n = 0;
    for (const char* import : {"60", "25", "50", "30", "40"}) {
        // The fee depends on the member type, so each amount gets a type of its own, such as T60
        // with a Q12 fee of 60.
        const QString tipus = QStringLiteral("T%1").arg(import);
        db().execute(QStringLiteral("Insert Into TipusSoci (TipusSoci) Values ('%1')").arg(tipus));
        db().execute(QStringLiteral("Insert Into DefImports Values ('%1', 'Q12', %2)").arg(tipus, import));
        // The 25 is paid in cash: no bank, and no bank's total changes.
        ++n;
        afegeix(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')), "Q12", n == 2 ? 2 : 1, "1", {}, {}, tipus);
    }
    ASSERT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select Import, CodiBancFact From Rebuts Order By NumFactura"),
              QStringList({"60|A", "25|Null", "50|B", "30|A", "40|A"}));
    // Each run starts again at the first bank.
    ASSERT_EQ(factura(QDate(2027, 2, 1)).fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select CodiBancFact From Rebuts Where Data = #2/1/2027# Order By NumFactura"),
              QStringList({"A", "Null", "B", "A", "A"}));
}

// The checks do not stop at the first problem. Q5 is used by two members but reported once, and
// the bank message names only 00001, since the other direct debit member, 00008, has already left.
TEST_F(Facturacio, ProblemsAreListedTogetherAndNothingIsWritten) {
    db().execute("Delete From BancsFact");
    db().execute("Insert Into Configuracio Values ('NumFactura', '12a')");
    db().execute("Insert Into TipusQuota Values ('Q5', 'Cinc', 5)");
    db().execute("Insert Into TipusQuota Values ('Q0', 'Cap', 0)");
    db().execute("Insert Into TipusQuota (TipusQuota) Values ('QN')");
    // Gives the three faulty fee types a fee of 30, because a member whose fee is zero is not
    // billed and the number of receipts a year should be the only thing wrong with them.
    db().execute("Insert Into DefImports Select 'GEN', TipusQuota, 30 From TipusQuota Where NumRebuts Is Null "
                 "Or NumRebuts In (0, 5)");
    afegeix("00001", "Q12", 1);
    afegeix("00002", "Q5", 2);
    afegeix("00003", "Q5", 2);
    afegeix("00004", "Q0", 2);
    afegeix("00005", "QN", 2);
    afegeix("00006", "Q12", 2, "1", QStringLiteral("molt"));
    afegeix("00007", "Q12", 2, "1", QStringLiteral("12,5"));  // reads as a number
    afegeix("00008", "Q12", 1, "1", QStringLiteral("x"), QDate(2026, 1, 1));  // gone: not checked
    exces("00001", "5");
    const QStringList abans = estat();
    const ResultatFacturacio r = factura(kGener);
    ASSERT_EQ(r.fi, ResultatFacturacio::Fi::Problemes);
    EXPECT_EQ(r.problemes,
              QStringList({
                  "El comptador de rebuts (NumFactura de Configuracio) no és un número enter de 0 a 2147483647: '12a'.",
                  "El tipus de quota 'Q5' té 5 rebuts l'any (NumRebuts): han de ser 1, 2, 3, 4, 6 o 12.",
                  "El tipus de quota 'Q0' té 0 rebuts l'any (NumRebuts): han de ser 1, 2, 3, 4, 6 o 12.",
                  "El tipus de quota 'QN' no diu quants rebuts té l'any (NumRebuts): han de ser 1, 2, 3, 4, 6 o 12.",
                  "L'abonat 00006 té un descompte que no és un número: 'molt'.",
                  "No hi ha cap banc de facturació (BancsFact) per als rebuts domiciliats dels abonats 00001.",
              }));
    EXPECT_EQ(estat(), abans);
    EXPECT_EQ(TextProblemesFacturacio({"u", "dos"}), "No s'ha facturat res. Corregiu primer:\n- u\n- dos");
}

// The missing bank matters only when a direct debit is to be billed. The amount also shows that
// four decimals are kept: 30 less 12.5% is 26.25, and with 21% VAT 31.7625.
TEST_F(Facturacio, CashMembersNeedNoBillingBank) {
    db().execute("Delete From BancsFact");
    afegeix("00001", "Q12", 2, "1", 12.5);
    ASSERT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Fet);
    EXPECT_EQ(files("Select Import, CodiBancFact From Rebuts"), QStringList({"31.7625|Null"}));
}

// Three members from counter 5 need numbers 5, 6 and 7. Series 'a' counts as 'A', so its 6
// collides; number 5 is taken only in series B and does no harm. The unpadded '6' adds no second
// entry to the message.
TEST_F(Facturacio, NumbersAlreadyTakenInTheSeriesStopTheRun) {
    db().execute("Insert Into Configuracio Values ('NumFactura', '5')");
    db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura) Values ('00009', 'a', '0000000006')");
    db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura) Values ('00009', 'B', '0000000005')");
    db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura) Values ('00009', 'A', '6')");
    for (const char* codi : {"00001", "00002", "00003"}) afegeix(QString::fromLatin1(codi));
    const QStringList abans = estat();
    const ResultatFacturacio r = factura(kGener);
    ASSERT_EQ(r.fi, ResultatFacturacio::Fi::Problemes);
    EXPECT_EQ(r.problemes, QStringList({"La sèrie A ja té rebuts amb els números 0000000006: revisi el comptador de "
                                        "rebuts (NumFactura de Configuracio)."}));
    EXPECT_EQ(estat(), abans);
}

// One receipt numbered 2147483647 would leave 2147483648 as the next number, above the highest the
// counter may hold. With no members the number is written back unchanged, so the same counter is
// accepted.
TEST_F(Facturacio, ACounterThatWouldPassTheLimitStopsTheRun) {
    db().execute("Insert Into Configuracio Values ('NumFactura', '2147483647')");
    afegeix("00001");
    EXPECT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Problemes);
    db().execute("Delete From Socis");
    EXPECT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Fet);
}

TEST_F(Facturacio, AFailureMidwayLeavesTheFileAsItWas) {
    for (const char* codi : {"00001", "00002", "00003"}) {
        afegeix(QString::fromLatin1(codi));
        exces(QString::fromLatin1(codi), "2");
    }
    // The third receipt cannot be written.
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER refusa BEFORE INSERT ON Rebuts WHEN NEW.CodiSoci = '00003' "
                           "BEGIN SELECT RAISE(ABORT, 'rebut refusat'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QStringList abans = estat();
    // Caught by hand rather than with EXPECT_THROW so that the text can be checked too: the
    // engine's message has to arrive unaltered.
    try {
        factura(kGener);
        FAIL() << "the run went through";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "rebut refusat");
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(estat(), abans);
}

// The other connection's open transaction holds the file, and the run reports this as a result
// instead of throwing. The last call uses the same connection again, so the busy attempt must not
// leave a transaction open on it.
TEST_F(Facturacio, ADataFileLockedByAnotherStationIsReportedAfterTheWait) {
    afegeix("00001");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.begin(true);
    t.shortBusyWait();
    EXPECT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Ocupat);
    altra.rollback();
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "0");
    EXPECT_EQ(factura(kGener).fi, ResultatFacturacio::Fi::Fet);
}

// The fourth argument is the number of receipts of that date the user has agreed to bill beside.
// When the file holds more than that, the run stops and returns the real count, so the question
// can be put again with the right figure.
TEST_F(Facturacio, ADateIsBilledAgainOnlyBesideTheReceiptsTheUserAgreedTo) {
    afegeix("00001");
    afegeix("00002");
    EXPECT_EQ(RebutsDeLaData(db(), kGener), 0);
    EXPECT_EQ(factura(kGener).rebuts, 2);
    EXPECT_EQ(RebutsDeLaData(db(), kGener), 2);
    EXPECT_EQ(RebutsDeLaData(db(), kGener.addDays(1)), 0);
    // Agreed to none, or to fewer than there are: nothing is written.
    const QStringList abans = estat();
    for (const int64_t acceptats : {0, 1}) {
        const ResultatFacturacio r = factura(kGener, true, false, acceptats);
        EXPECT_EQ(r.fi, ResultatFacturacio::Fi::JaFacturada);
        EXPECT_EQ(r.rebutsDeLaData, 2);
        EXPECT_EQ(estat(), abans);
    }
    // Agreed to the two there are: billed beside them, as asked.
    EXPECT_EQ(factura(kGener, true, false, 2).rebuts, 2);
    EXPECT_EQ(RebutsDeLaData(db(), kGener), 4);
    // No receipts exist for 2 January, so the run needs no agreed number although the day before
    // has four.
    EXPECT_EQ(factura(kGener.addDays(1)).rebuts, 2) << "another date is another question";
}

}  // namespace
}  // namespace orvalda::test
