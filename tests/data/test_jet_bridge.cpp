// The Jet dialect bridge against a real data file made from Buida.mdb: the
// statements the system writes, and the constructs users type, go in as Jet
// text; the rows that come out are what Jet would give.
#include <gtest/gtest.h>

#include "car_park_fixture.h"
#include "data/jet_tokenizer.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// One statement and the rows it must give. It is filled by position in the tables below, so a new
// member belongs at the end with a default, or each entry has to change.
struct BridgeCase {
    const char* name;
    // Held as UTF-8, because some statements carry accented text such as 'àngel'.
    const char* sql;       // Jet text
    const char* then;      // a query to read afterwards when `sql` changes rows; nullptr for a query
    // A column that two joined tables share is asked for with its table, as in "Socis.TipusSoci";
    // other columns go by their plain name.
    QStringList fields;    // fields to show, in order
    // Values are written as test::rowsOf renders them: an empty field is the word Null, a time
    // without a date falls on 1899-12-30, a False reads back as 0, and money drops its trailing
    // zeros, so 4,10 is 4.1.
    QStringList rows;      // expected rows, "a|b|c"
    // While this is false the order of the rows is part of what is checked. A statement without
    // Order By that gives several rows needs true here, or the case would depend on the order in
    // which the engine happens to visit the table.
    bool sorted = false;   // the statement names no order: compare the rows sorted
};

// GoogleTest builds a new fixture object for each case, so each one fills its own copy of the
// data. An Update or Delete case therefore cannot change the rows another case reads, and the
// cases can run in any order or alone.
class BridgeTest : public ::testing::TestWithParam<BridgeCase> {
protected:
    // The copy has to be opened first, because fillCarPark writes its rows through the connection
    // that openModelCopy leaves in the context.
    void SetUp() override {
        test::openModelCopy(t);
        test::fillCarPark(db());
    }
    // Returns a reference into t, so it stays valid as long as the fixture does. Statements,
    // recordsets and translations in a case all go through this one connection.
    Connection& db() { return t.context.Connexio; }
    TestContext t;
};

// GoogleTest puts this name into the full name of the test, so a single case can be picked with a
// filter. Names must be unique within a suite and hold only ASCII letters, digits and underscores,
// which is why they are written as joined words.
std::string caseName(const ::testing::TestParamInfo<BridgeCase>& info) { return info.param.name; }

}  // namespace

TEST_P(BridgeTest, JetTextInRowsOut) {
    const BridgeCase& c = GetParam();
    QString query = QString::fromUtf8(c.sql);
    // A statement that changes rows returns none to compare, so it is run first and its effect is
    // read back with a second query. FillMembersBic, for example, runs the Update and then lists
    // CodiSoci and BIC for all members, which also shows the rows that had to stay as they were.
    if (c.then) {
        db().execute(query);
        // From here on query is the reading statement, so the "Engine:" text of a failure shows
        // the translation of that one, while "Jet:" still shows the statement that made the
        // change.
        query = QString::fromUtf8(c.then);
    }
    Recordset rs(db(), query);
    // Only the columns named in the case are read, in that order, so a "Select *" case does not
    // depend on the other columns of the table.
    QStringList rows = test::rowsOf(rs, c.fields);
    QStringList expected = c.rows;
    // Both sides are sorted the same way, so the expected rows may be written in any order.
    // Sorting is by the whole "a|b|c" text; it only has to be the same for both lists and says
    // nothing about how the engine orders text.
    if (c.sorted) {
        rows.sort();
        expected.sort();
    }
    // The streamed part is evaluated only when the comparison fails, so the extra translation
    // costs nothing in a passing run.
    EXPECT_EQ(rows, expected) << "Jet: " << c.sql << "\nEngine: "
                              << db().translate(query).statements.front().toStdString();
}

// The statements the system itself writes, as its windows and helpers build them.
INSTANTIATE_TEST_SUITE_P(
    SystemStatements, BridgeTest,
    ::testing::Values(
        BridgeCase{"MembersWithTheirType",
                   "SELECT * FROM  Socis INNER JOIN TipusSoci ON Socis.TipusSoci = TipusSoci.TipusSoci", nullptr,
                   {"CodiSoci", "Socis.TipusSoci", "Descripcio"},
                   // 'dia' joins 'DIA': codes compare without regard to case.
                   {"00001|DIA|Diürn", "00002|NIT|Nocturn", "00003|dia|Diürn", "00004|TOT|Tot el dia"}, true},
        BridgeCase{"ReturnedReceipts", "Select * From Rebuts Where Import<>0 And IsDate(DataImpagament)", nullptr,
                   {"CodiSoci", "NumFactura"}, {"00001|0000000002"}, true},
        BridgeCase{"TodaysCorrectPassages",
                   "SELECT * From RegistreEntrades WHERE Correcte And DataRegistre=Date() Order By CodiSoci,HoraEntrada",
                   nullptr, {"CodiSoci", "HoraEntrada"},
                   {"00001|1899-12-30 08:05:00", "00001|1899-12-30 18:30:00", "00003|1899-12-30 12:00:00"}},
        BridgeCase{"HighestTicket", "Select Max(NumTiquet) As MaxNum From Tiquets", nullptr, {"MaxNum"}, {"5"}},
        BridgeCase{"OpenTickets", "Select * From Tiquets Where Tancat Is Null Order By NumTiquet", nullptr,
                   {"NumTiquet"}, {"2", "3"}},
        BridgeCase{"TicketReadBack",
                   "Select * From Tiquets Where DataSortida=CDate('17/12/2026') and NumTiquet=3", nullptr,
                   {"NumTiquet", "Import"}, {"3|4.1"}},
        BridgeCase{"DaysTickets",
                   "Select * From Tiquets Where DataSortida=CDate('17/12/2026') Order By HoraSortida, NumTiquet",
                   nullptr, {"NumTiquet"}, {"3", "2"}},
        BridgeCase{"SeriesCounter", "Select Max(Numero) As Valor From Tiquets Where DataSortida<CDate('17/12/2026')",
                   nullptr, {"Valor"}, {"2"}},
        BridgeCase{"SeriesPrintFilter",
                   "Select NumTiquet From Tiquets Where DataSortida=CDate('16/12/2026') And Serie='A' Order By NumTiquet",
                   nullptr, {"NumTiquet"}, {"1", "4"}},
        BridgeCase{"ExitCheckWithDateLiterals",
                   "Select * From Tiquets Where DataEntrada=CDate('17/12/2026') And HoraEntrada=CDate('09:15:00') "
                   "And NumIntern='0001234' And ValidacioSortida=0",
                   nullptr, {"NumTiquet"}, {"2"}},
        BridgeCase{"OfflineCards",
                   "Select Tarja From Socis Where DataBaixa Is Null And Not Tarja Is Null And OffLine<>0", nullptr,
                   {"Tarja"}, {"T1"}},
        BridgeCase{"MembersMissingIban",
                   // And before Or: a BIC and no IBAN, or an empty IBAN whatever the BIC.
                   "Select * From Socis Where BIC<>'' And (Not BIC Is Null) And IBAN Is Null Or IBAN=''", nullptr,
                   {"CodiSoci"}, {"00002", "00003"}, true},
        BridgeCase{"BanksMissingIban",
                   "Select * From BancsFact Where BIC<>'' And (Not BIC Is Null) And IBAN Is Null Or IBAN=''", nullptr,
                   {"CodiBancFact"}, {"B2"}, true},
        BridgeCase{"FillBanksBic",
                   "UPDATE BancsFact INNER JOIN LlistaBancs ON BancsFact.CodiBanc = LlistaBancs.CodiBanc SET "
                   "BancsFact.BIC = LlistaBancs.CodiBic WHERE BancsFact.BIC Is Null Or BancsFact.BIC=''",
                   "Select CodiBancFact, BIC From BancsFact Order By CodiBancFact", {"CodiBancFact", "BIC"},
                   {"B1|CAIXESBBXXX", "B2|BSCHESMMXXX"}},
        BridgeCase{"FillMembersBic",
                   "UPDATE Socis INNER JOIN LlistaBancs ON Socis.CodiBanc = LlistaBancs.CodiBanc SET Socis.BIC = "
                   "LlistaBancs.CodiBic WHERE Socis.BIC Is Null Or Socis.BIC=''",
                   // 00003's bank is not in the list: its empty BIC stays.
                   "Select CodiSoci, BIC From Socis Order By CodiSoci", {"CodiSoci", "BIC"},
                   {"00001|CAIXESBBXXX", "00002|BSCHESMMXXX", "00003|", "00004|CAIXESBBXXX"}},
        BridgeCase{"ParameterStore", "Select * from Configuracio Where Parametre='iva'", nullptr, {"Valor"}, {"21"}},
        BridgeCase{"Users", "select * from Usuaris Order by CodiUsuari", nullptr, {"CodiUsuari", "Perfil"},
                   {"ADMIN|ADMIN", "CAIXA|CAIXA", "JOAN|ADMIN"}},
        BridgeCase{"Profiles", "select * from Perfils Order by CodiPerfil", nullptr, {"CodiPerfil", "Accessos"},
                   {"ADMIN|EEEEEEEEEEE", "CAIXA|LLDDDDDDDDD"}},
        BridgeCase{"UsersOfAProfile", "Select * From Usuaris Where Perfil='CAIXA'", nullptr, {"CodiUsuari"},
                   {"CAIXA"}},
        BridgeCase{"DisplayName", "Select * From NomCamps Where NomCamp='Cognom1'", nullptr, {"Traduccio0"},
                   {"Primer cognom"}},
        BridgeCase{"ListDefinitions", "Select * From SeleccioLlistes Order By Llista", nullptr, {"Llista"},
                   {"Abonats", "O'Brien"}},
        BridgeCase{"ListColumns", "Select * From Llistes Order By Llista,NumCamp", nullptr, {"Llista", "NumCamp"},
                   {"Abonats|1", "Abonats|2", "Abonats|3", "Abonats|4", "Abonats|5", "Abonats|6", "Abonats|7",
                    "Abonats|8", "O'Brien|1", "O'Brien|2", "O'Brien|3"}},
        BridgeCase{"PossibleLists", "Select * From LlistesPossibles", nullptr, {"Llista"}, {"Abonats"}},
        BridgeCase{"OneList", "Select * From SeleccioLlistes Where Llista='Abonats'", nullptr, {"SQL"},
                   {"Select * From Socis"}},
        BridgeCase{"OneListsColumns", "Select * From Llistes Where Llista='Abonats'", nullptr, {"NomCamp"},
                   {"[CodiSoci]", "[Nom]", "[Cognom1]", "[Cognom2]", "[NIF]", "[Matricula]", "[Telefon]", "[Tarja]"},
                   true},
        BridgeCase{"ViewerQuery",
                   // Accented names sort with their letter, case aside.
                   "Select [CodiSoci],[Nom],[Cognom1] From Socis Order By [Nom]", nullptr, {"CodiSoci", "Nom"},
                   {"00002|ÀNGEL", "00003|Anna", "00001|Joan", "00004|Pere"}},
        BridgeCase{"DeleteListColumn", "Delete From Llistes Where Llista='O''Brien' And NumCamp=2",
                   "Select NumCamp From Llistes Where Llista='O''Brien' Order By NumCamp", {"NumCamp"}, {"1", "3"}},
        BridgeCase{"ComputedColumn", "Select Nom, Cognom1 & ' ' & Cognom2 As Cognoms From Socis Where CodiSoci='00003'",
                   nullptr, {"Cognoms"}, {"Ferrer "}},
        BridgeCase{"ReceiptsPerYear",
                   // (m - 1) Mod (12 / NumRebuts) = 0 for m = 8: 12 / 7 rounds to 2 before Mod.
                   "Select TipusQuota From TipusQuota Where (8 - 1) Mod (12 / NumRebuts) = 0", nullptr,
                   {"TipusQuota"}, {"MEN"}, true},
        BridgeCase{"FindAnywhere", "Select CodiSoci From Socis Where [Nom] like '*nn*'", nullptr, {"CodiSoci"},
                   {"00003"}, true},
        BridgeCase{"FindStart", "Select CodiSoci From Socis Where [Nom] like 'j*'", nullptr, {"CodiSoci"}, {"00001"},
                   true},
        BridgeCase{"FindWhole", "Select CodiSoci From Socis Where [CodiSoci]='00002'", nullptr, {"CodiSoci"},
                   {"00002"}},
        BridgeCase{"ReceiptsWithMemberBankAndForm",
                   "Select Rebuts.NumFactura, Socis.Nom, BancsFact.Descripcio, FormesPagament.Descripcio From "
                   "((Socis Inner Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci) Left Join BancsFact On "
                   "Rebuts.CodiBancFact = BancsFact.CodiBancFact) Left Join FormesPagament On Rebuts.FormaPagament = "
                   "FormesPagament.CodiFormaPagament Order By Rebuts.NumFactura",
                   nullptr, {"NumFactura", "Nom", "BancsFact.Descripcio", "FormesPagament.Descripcio"},
                   {"0000000001|Joan|Banc u|Domiciliat", "0000000002|Joan|Banc u|Domiciliat",
                    "0000000003|ÀNGEL|Null|Efectiu", "0000000004|Anna|Banc dos|Domiciliat"}},
        BridgeCase{"FeeAmountsWithBothDescriptions",
                   "Select DefImports.Import, TipusQuota.Descripcio, TipusSoci.Descripcio From (DefImports Inner Join "
                   "TipusQuota On DefImports.TipusQuota = TipusQuota.TipusQuota) Inner Join TipusSoci On "
                   "DefImports.TipusSoci = TipusSoci.TipusSoci Order By DefImports.TipusSoci, DefImports.TipusQuota",
                   nullptr, {"Import", "TipusQuota.Descripcio", "TipusSoci.Descripcio"},
                   {"450|Anual|Diürn", "45.1|Mensual|Diürn", "30|Mensual|Nocturn"}}),
    caseName);

// The constructs the bridge carries over, as users type them in lists and scripts.
INSTANTIATE_TEST_SUITE_P(
    JetConstructs, BridgeTest,
    ::testing::Values(
        BridgeCase{"CDateForms",
                   "Select CDate('17/12/2026') As a, CDate('1/2/2026 10:30') As b, CDate('10:30') As c, "
                   "CDate('2026-12-17 10:30:05') As d",
                   nullptr, {"a", "b", "c", "d"},
                   {"2026-12-17 00:00:00|2026-02-01 10:30:00|1899-12-30 10:30:00|2026-12-17 10:30:05"}},
        BridgeCase{"IIfWithTwoAndThreeParts",
                   "Select CodiSoci, IIf(Dins, 'dins', 'fora') As d, IIf(OffLine, 'off') As o From Socis Order By "
                   "CodiSoci",
                   nullptr, {"CodiSoci", "d", "o"},
                   {"00001|dins|off", "00002|fora|off", "00003|fora|off", "00004|fora|Null"}},
        BridgeCase{"ArithmeticAsJet",
                   "Select 5.5 Mod 2 As a, -7 Mod 3 As b, 7 \\ 2 As c, 7.5 \\ 2 As d, 7 / 2 As e, 2 ^ 3 As f, "
                   "1 + 2 * 3 As g",
                   nullptr, {"a", "b", "c", "d", "e", "f", "g"}, {"0|-1|3|4|3.5|8|7"}},
        BridgeCase{"TextJoining",
                   "Select 'a' & Null & 1 As a, Nom + '-' + Cognom1 As b, Null & Null As c From Socis Where "
                   "CodiSoci = '00001'",
                   nullptr, {"a", "b", "c"}, {"a1|Joan-Garcia|Null"}},
        BridgeCase{"Top", "Select Top 2 CodiSoci From Socis Order By CodiSoci Desc", nullptr, {"CodiSoci"},
                   {"00004", "00003"}},
        BridgeCase{"TrueAndFalse", "Select CodiSoci From Socis Where Dins = True Or OffLine = False", nullptr,
                   {"CodiSoci"}, {"00001", "00004"}, true},
        BridgeCase{"DateLiterals",
                   "Select NumTiquet From Tiquets Where DataSortida = #12/16/2026# And HoraSortida > #11:30 AM#", nullptr,
                   {"NumTiquet"}, {"4", "5"}, true},
        BridgeCase{"DateArithmetic",
                   "Select NumTiquet From Tiquets Where DataSortida >= Date() - 1 And DataSortida < Date()", nullptr,
                   {"NumTiquet"}, {"1", "4", "5"}, true},
        BridgeCase{"OneCharacterAndDigitWildcards",
                   "Select CodiSoci From Socis Where Nom Like 'J?an' Or CP Like '08##0'", nullptr, {"CodiSoci"},
                   {"00001", "00002"}, true},
        BridgeCase{"CharacterLists", "Select CodiSoci From Socis Where Nom Like '[AP]*' And Nom Like '[!J]*'",
                   nullptr, {"CodiSoci"}, {"00003", "00004"}, true},
        BridgeCase{"NestedInnerJoins",
                   "Select Socis.CodiSoci, TipusSoci.Descripcio, Rebuts.NumFactura From (Socis Inner Join TipusSoci "
                   "On Socis.TipusSoci = TipusSoci.TipusSoci) Inner Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci "
                   "Order By Rebuts.NumFactura",
                   nullptr, {"CodiSoci", "Descripcio", "NumFactura"},
                   {"00001|Diürn|0000000001", "00001|Diürn|0000000002", "00002|Nocturn|0000000003",
                    "00003|Diürn|0000000004"}},
        BridgeCase{"RightJoin",
                   "Select Socis.CodiSoci, Rebuts.NumFactura From Rebuts Right Join Socis On Rebuts.CodiSoci = "
                   "Socis.CodiSoci Where Rebuts.NumFactura Is Null",
                   nullptr, {"CodiSoci", "NumFactura"}, {"00004|Null"}},
        BridgeCase{"CaseInsensitiveText",
                   "Select CodiSoci From Socis Where Nom = 'joan' Or Nom = 'àngel' Or UCase(Cognom1) = 'soler'",
                   nullptr, {"CodiSoci"}, {"00001", "00002", "00004"}, true},
        BridgeCase{"QualifiedSetColumn", "Update Socis Set Socis.Dins = False Where Socis.CodiSoci = '00001'",
                   "Select Dins From Socis Where CodiSoci = '00001'", {"Dins"}, {"0"}},
        BridgeCase{"UpdateJoinWithAliases",
                   "Update Socis As s Inner Join TipusSoci As t On s.TipusSoci = t.TipusSoci Set s.Observacions = "
                   "t.Descripcio & '!' Where t.TipusSoci = 'NIT'",
                   "Select CodiSoci, Observacions From Socis Where Not Observacions Is Null", {"CodiSoci", "Observacions"},
                   {"00002|Nocturn!"}},
        BridgeCase{"UpdateWhereNoRowJoins",
                   "Update Socis Left Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci Set Socis.PrimerRebut = True "
                   "Where Rebuts.CodiSoci Is Null",
                   "Select CodiSoci From Socis Where PrimerRebut", {"CodiSoci"}, {"00004"}},
        BridgeCase{"UpdateTheJoinedTable",
                   // The changed table on the side of an outer join that may be missing.
                   "Update Socis Left Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci Set Rebuts.Marca = "
                   "Socis.Nom Where Socis.CodiSoci = '00001'",
                   "Select NumFactura, Marca From Rebuts Order By NumFactura", {"NumFactura", "Marca"},
                   {"0000000001|Joan", "0000000002|Joan", "0000000003|Null", "0000000004|Null"}},
        BridgeCase{"DeleteOverAJoin",
                   "Delete Rebuts.* From Rebuts Inner Join Socis On Rebuts.CodiSoci = Socis.CodiSoci Where Socis.Nom "
                   "= 'anna'",
                   "Select NumFactura From Rebuts Order By NumFactura", {"NumFactura"},
                   {"0000000001", "0000000002", "0000000003"}},
        BridgeCase{"DeleteStar", "Delete * From Tiquets Where Serie = 'N'", "Select Count(*) As n From Tiquets",
                   {"n"}, {"4"}},
        BridgeCase{"GroupedMoney",
                   "Select DataSortida, Sum(Import) As Total, Count(*) As n From Tiquets Group By DataSortida Order By "
                   "DataSortida",
                   nullptr, {"DataSortida", "Total", "n"}, {"2026-12-16 00:00:00|3.8|3", "2026-12-17 00:00:00|6.35|2"}}),
    caseName);

// This uses the model copy without fillCarPark, because the sums run over the whole of Rebuts and
// Tiquets: one more receipt in either table would change the totals expected here.
TEST(JetBridge, MoneySumsAreExact) {
    TestContext t;
    test::openModelCopy(t);
    Connection& db = t.context.Connexio;
    // Ten receipts of 0,10 and the tickets of 0,10 and 0,20: in double they
    // would come to 0.9999999999999999 and 0.30000000000000004.
    for (int i = 1; i <= 10; ++i)
        db.execute("Insert Into Rebuts (Serie, NumFactura, Import) Values ('Z', ?, 0.1)", {QString::number(i)});
    // EXPECT_EQ compares doubles bit for bit in value, with no tolerance, and that is the point:
    // EXPECT_DOUBLE_EQ or EXPECT_NEAR would accept 0.9999999999999999 and hide a sum made in
    // binary.
    EXPECT_EQ(db.scalar("Select Sum(Import) From Rebuts").toDouble(), 1.0);
    // The same sum read as Money: ten times 0,10 is 100 cents.
    EXPECT_EQ(db.scalar("Select Sum(Import) From Rebuts").toMoney(), Money::fromCents(100));
    db.execute("Insert Into Tiquets (NumTiquet, Import) Values (1, 0.1)");
    db.execute("Insert Into Tiquets (NumTiquet, Import) Values (2, 0.2)");
    // The literal 0.3 is the double nearest to 0.3, which differs from 0.1 + 0.2 added as doubles.
    // The test passes only if the sum is made in decimal or whole units and converted once at the
    // end.
    EXPECT_EQ(db.scalar("Select Sum(Import) From Tiquets").toDouble(), 0.3);
    // No ticket is numbered above 5 here. The sum of no rows is Null and not 0, so code that reads
    // a total has to allow for an empty selection.
    EXPECT_TRUE(db.scalar("Select Sum(Import) From Tiquets Where NumTiquet > 5").isNull()) << "no rows sum to Null";
}

// Only the computed columns without an alias get a made-up name, counted up from Expr1000:
// Count(*) takes Expr1000 and Max(CodiUsuari) takes Expr1001, while the plain column keeps its own
// name. Callers that look fields up by name rely on this.
TEST(JetBridge, UnnamedComputedColumnsAreNamedAsJetNamesThem) {
    TestContext t;
    test::openModelCopy(t);
    // Only the field list is looked at, so it does not matter which users the table holds.
    Recordset rs(t.context.Connexio, "Select Count(*), Max(CodiUsuari), CodiUsuari From Usuaris Group By CodiUsuari");
    // Fatal on purpose: the lines below ask for fields 0 to 2.
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.field(0).name, "Expr1000");
    EXPECT_EQ(rs.field(1).name, "Expr1001");
    EXPECT_EQ(rs.field(2).name, "CodiUsuari");
}

// A construct the bridge does not translate must stop with an error that names it, so that whoever
// typed the statement can find the part to change. The last two entries are malformed rather than
// unsupported: #31/12/2026# has 31 in the month's place, and Left is given one argument where it
// takes two.
TEST(JetBridge, ConstructsItCannotCarryOverAreNamed) {
    TestContext t;
    test::openModelCopy(t);
    struct Refusal {
        const char* sql;
        // Text that has to appear in the error's description: the construct itself, or the
        // offending piece of the statement.
        const char* named;
    };
    const Refusal refusals[] = {
        {"TRANSFORM Sum(Import) Select CodiSoci From Rebuts Group By CodiSoci PIVOT Serie", "TRANSFORM"},
        {"Select Top 10 Percent * From Socis", "TOP n PERCENT"},
        {"Select * Into Copia From Socis", "SELECT ... INTO"},
        {"Select * From Socis In 'c:\\altra.mdb'", "IN '<otra base de datos>'"},
        {"Select * From Socis Full Join Rebuts On Socis.CodiSoci = Rebuts.CodiSoci", "FULL JOIN"},
        {"Create Table Nova (Id Counter)", "COUNTER"},
        {"Select * From Socis Where DataAlta = #31/12/2026#", "#31/12/2026#"},
        {"Select Left(Nom) From Socis", "Left"},
    };
    for (const Refusal& r : refusals) {
        // The exception is caught by hand, because EXPECT_THROW would check only its type, and
        // here the number and the description count as well.
        try {
            t.context.Connexio.execute(r.sql);
            // Reached only when execute did not throw. ADD_FAILURE does not leave the loop, so the
            // remaining statements are still tried.
            ADD_FAILURE() << "accepted: " << r.sql;
        } catch (const Error& error) {
            // All refusals share the one syntax error number, so a caller tells them apart by the
            // description.
            EXPECT_EQ(error.number(), jet::kSyntaxError) << r.sql;
            // Looks for the piece within the description, so the wording around it can change
            // without touching this test.
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(r.named)))
                << r.sql << " -> " << error.description().toStdString();
        }
    }
}

// CDate reads text day first and a # literal reads month first, so '05/06/2026' and #06/05/2026#
// are both 5 June. A date that fails in its own order must raise an error; trying the other order
// would turn a typing mistake into a different, believable date.
TEST(JetBridge, StrictDatesAreNeverSwapped) {
    TestContext t;
    test::openModelCopy(t);
    Connection& db = t.context.Connexio;
    // Day first, as the workstation writes dates; a month above 12 is an error,
    // never read the other way round.
    EXPECT_EQ(db.scalar("Select CDate('05/06/2026')").toString(), "2026-06-05 00:00:00");
    // Each text breaks one rule: month 31, a day February does not have, a year alone, a year of
    // two digits, and hour 25.
    for (const char* bad : {"Select CDate('12/31/2026')", "Select CDate('31/02/2026')", "Select CDate('2026')",
                            "Select CDate('17/12/26')", "Select CDate('25:00')"}) {
        // The error comes out when the value is read with scalar; a Null or a guessed date would
        // fail here.
        EXPECT_THROW(db.scalar(bad), Error) << bad;
    }
    // #literals# are month first, as Jet writes them.
    EXPECT_EQ(db.scalar("Select #06/05/2026#").toString(), "2026-06-05 00:00:00");
}

TEST(JetBridge, StatementsThatNeedNoChangePassUnchanged) {
    TestContext t;
    test::openModelCopy(t);
    for (const char* sql : {"SELECT * FROM Socis WHERE Nom = ? AND CodiSoci > ?",
                            "INSERT INTO \"Socis\" (\"CodiSoci\",\"Nom\") VALUES (?,?)",
                            "UPDATE \"Socis\" SET \"Nom\" = ? WHERE \"CodiSoci\" = ?",
                            "PRAGMA table_info(\"Socis\")", "BEGIN IMMEDIATE"}) {
        // The statements are only translated, not run, so the placeholders need no values and
        // BEGIN IMMEDIATE opens no transaction.
        const jet::Translation tr = t.context.Connexio.translate(sql);
        // A translation can hold a list of statements. Here it must be exactly one, and the check
        // is fatal because front() needs an element.
        ASSERT_EQ(tr.statements.size(), 1u);
        // Compares the whole text, so even a change of spacing, letter case or quoting counts as a
        // change.
        EXPECT_EQ(tr.statements.front(), QString::fromUtf8(sql));
    }
}

// splitStatements works on text alone, so no database is opened.
TEST(JetBridge, SplitsScriptsAtSemicolonsOutsideQuotes) {
    // The semicolons inside 'a;b', the -- comment, [x;y] and "q;" must not split. The others end a
    // statement, and the lone one after the blank line ends an empty statement, which is dropped.
    const auto statements = jet::splitStatements(
        "Insert Into T Values ('a;b'); -- a note; with a semicolon\nDelete From [x;y];\n\n;Select \"q;\"");
    ASSERT_EQ(statements.size(), 3u);
    // The closing semicolon and the blanks around a statement are not part of it.
    EXPECT_EQ(statements[0], "Insert Into T Values ('a;b')");
    // A comment is kept with the statement that follows it; the newline must stay too, since
    // without it the Delete would become part of the comment.
    EXPECT_EQ(statements[1], "-- a note; with a semicolon\nDelete From [x;y]");
    // The last statement counts although no semicolon closes it.
    EXPECT_EQ(statements[2], "Select \"q;\"");
}
