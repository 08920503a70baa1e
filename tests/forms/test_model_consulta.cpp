#include <gtest/gtest.h>

#include <sqlite3.h>

#include "data/connection_string.h"
#include "forms/model_consulta.h"
#include "list_tables.h"
#include "support/idle_statements.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::NoActiveStatement;
using orvalda::test::TestContext;

namespace {

class ModelConsultaTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStringList setup = test::memberTables();
        setup << "CREATE TABLE Numeros (N Long NOT NULL PRIMARY KEY, Text Text (10))"
              << "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
                 "INSERT INTO Numeros SELECT n, 'n' || n FROM s";
        t.openNewDatabase(setup);
    }
    TestContext t;
};

}  // namespace

TEST_F(ModelConsultaTest, ReadsPagesAsTheGridAsksForThem) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT N, Text FROM Numeros ORDER BY N DESC");
    EXPECT_EQ(model.rowCount(), ModelConsulta::kFilesPerPagina) << "only the first page is read on opening";
    EXPECT_TRUE(model.canFetchMore());
    EXPECT_EQ(model.text(0, 1), "n1000");
    while (model.canFetchMore()) model.fetchMore();
    ASSERT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.valor(999, 0).toLong(), 1);
    EXPECT_EQ(model.text(500, 1), "n500");
    EXPECT_TRUE(model.darrerError().isEmpty());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Text");
    model.setTitol(1, "Títol");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Títol");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// Other stations write while a list is open: between pages the model holds
// no lock on the data file.
TEST_F(ModelConsultaTest, HoldsNoLockBetweenPages) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT * FROM Numeros ORDER BY N");
    ASSERT_TRUE(model.canFetchMore());

    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.setBusyWait(0);  // a held lock would fail at once
    EXPECT_NO_THROW({
        Transaction tx(altra, true);
        altra.execute("INSERT INTO Numeros VALUES (1001, 'nou')");
        tx.commit();
    });
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 2 * ModelConsulta::kFilesPerPagina);
}

TEST_F(ModelConsultaTest, ShowsValuesAsTheListsDo) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT CodiSoci, Quota, Alta, Dins, Nom FROM Socis ORDER BY CodiSoci");
    EXPECT_EQ(model.text(0, 1), "1.234,50 ");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, 0);
    EXPECT_EQ(model.text(0, 2), "02/01/2026");
    EXPECT_EQ(model.text(1, 2), "");
    EXPECT_EQ(model.text(0, 3), "Sí");
    EXPECT_EQ(model.text(1, 3), "No");
    EXPECT_EQ(model.text(2, 4), "O'Neil Roca");
    model.setFormat(3, [](const Value& v) { return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No"); });
    EXPECT_EQ(model.text(2, 3), "No") << "a Null Yes/No field can be shown as No";

    const struct {
        Value value;
        QString text;
    } cases[] = {
        {Value(), ""},
        {Value(Money::fromCents(-123456789)), "-1.234.567,89 "},
        {Value(QDateTime(QDate(2026, 12, 17), QTime(8, 5, 3))), "17/12/2026 08:05:03"},
        {Value(QDateTime(Value::zeroDate(), QTime(8, 5))), "08:05:00"},
        {Value(2.5), "2,5"},
        {Value(42), "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelConsulta::textValor(c.value), c.text);
}

TEST_F(ModelConsultaTest, AFailingOrWritingQueryLeavesTheGridAndTheRowsAsTheyWere) {
    ModelConsulta model(t.context.Connexio);
    model.obre("SELECT Nom FROM Socis ORDER BY CodiSoci");
    for (const QString& sql : {QStringLiteral("DELETE FROM Socis"), QStringLiteral("SELECT NoHiEs FROM Socis"),
                               QStringLiteral("SELECT Nom FROM Socis; DELETE FROM Socis"),
                               QStringLiteral("SELECT Nom FROM Socis ORDER BY Nom ORDER BY Nom")}) {
        EXPECT_THROW(model.obre(sql), Error) << sql.toStdString();
        EXPECT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.text(0, 0), "Anna Puig");
    }
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Socis").toLong(), 4);
    model.obre("SELECT Nom FROM Socis WHERE CodiSoci > 20;");
    EXPECT_EQ(model.rowCount(), 2) << "a closing semicolon is no second statement";
}

namespace {

// The same numbers opened with their count and their reverse order.
void obreSabuda(ModelConsulta& model, qint64 files, const QString& on = "N > 0") {
    model.obre("SELECT N, Text FROM Numeros WHERE " + on + " ORDER BY N DESC", {},
               {"SELECT N, Text FROM Numeros WHERE " + on + " ORDER BY N", files});
}

using Trams = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(ModelConsultaTest, AListOfKnownLengthHoldsEveryRowAndReadsOnlyThePagesAskedFor) {
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 1000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.tramsLlegits(0, 999), (Trams{{0, 199}}));
    // The last row: one page, read from the end.
    EXPECT_EQ(model.text(999, 1), "n1");
    EXPECT_EQ(model.valor(800, 0).toLong(), 200);
    EXPECT_EQ(model.tramsLlegits(0, 999), (Trams{{0, 199}, {800, 999}}));
    // A page in the first half comes from the start, one past the middle from the end.
    EXPECT_EQ(model.valor(450, 0).toLong(), 550);
    EXPECT_EQ(model.valor(650, 0).toLong(), 350);
    EXPECT_EQ(model.tramsLlegits(300, 999), (Trams{{400, 999}}));
    EXPECT_TRUE(NoActiveStatement(t.context.Connexio));

    // Many rows over unread pages come in one read and keep no page.
    const auto valors = model.valors(150, 420, {0});
    ASSERT_EQ(valors.size(), 271u);
    for (size_t i = 0; i < valors.size(); ++i) ASSERT_EQ(valors[i][0].toLong(), 850 - static_cast<long>(i)) << i;
    EXPECT_EQ(model.tramsLlegits(200, 399), Trams{});
    EXPECT_TRUE(NoActiveStatement(t.context.Connexio));

    // A search looks only at the rows read.
    EXPECT_EQ(model.match(model.index(0, 1), Qt::DisplayRole, "n700", -1, Qt::MatchExactly).size(), 0);
    EXPECT_EQ(model.match(model.index(0, 1), Qt::DisplayRole, "n350", -1, Qt::MatchExactly).size(), 1);
}

TEST_F(ModelConsultaTest, AListOfKnownLengthKeepsABoundedNumberOfPages) {
    t.context.Connexio.execute("WITH RECURSIVE s(n) AS (SELECT 1001 UNION ALL SELECT n + 1 FROM s WHERE n < 30000) "
                               "INSERT INTO Numeros SELECT n, 'n' || n FROM s");
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 30000);
    for (int row = 0; row < 30000; row += ModelConsulta::kFilesPerPagina) ASSERT_EQ(model.valor(row, 0).toLong(), 30000 - row);
    int llegides = 0;
    for (const auto& [primera, darrera] : model.tramsLlegits(0, 29999)) llegides += darrera - primera + 1;
    EXPECT_EQ(llegides, ModelConsulta::kPaginesGuardades * ModelConsulta::kFilesPerPagina);
    EXPECT_EQ(model.tramsLlegits(29999, 29999), (Trams{{29999, 29999}})) << "the page read last stays";
    EXPECT_EQ(model.valor(0, 0).toLong(), 30000) << "a page let go is read again";
}

// The count was taken before another station deleted rows: the grid keeps
// its length, each end shows what the file holds at that end now, rows that
// are not there show empty, and nothing fails.
TEST_F(ModelConsultaTest, AListThatChangedSinceItWasCountedKeepsItsLengthUntilReadAgain) {
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 1000);
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.execute("DELETE FROM Numeros WHERE N <= 300");
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.text(999, 1), "n301") << "the end is the end the file holds now";
    EXPECT_EQ(model.valor(300, 0).toLong(), 700);
    EXPECT_EQ(model.valor(700, 0).toLong(), 600) << "counted from the end";
    EXPECT_EQ(model.valors(690, 710, {0}).size(), 21u);
    EXPECT_TRUE(model.darrerError().isEmpty());

    model.requery();
    EXPECT_EQ(model.rowCount(), 700) << "read again, it counts again";
    EXPECT_EQ(model.text(699, 1), "n301");

    // Fewer rows than counted, and none at all.
    obreSabuda(model, 10, "N > 995");
    EXPECT_EQ(model.text(4, 1), "n996");
    EXPECT_TRUE(model.valor(9, 0).isNull()) << "no row to show there";
    obreSabuda(model, 0, "N < 0");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.valor(0, 0).isNull());
    EXPECT_TRUE(NoActiveStatement(t.context.Connexio));
}

TEST_F(ModelConsultaTest, AReversedQueryOfOtherColumnsIsRefusedAndTheGridStaysAsItWas) {
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 1000);
    EXPECT_THROW(model.obre("SELECT N, Text FROM Numeros ORDER BY N", {}, {"SELECT N FROM Numeros ORDER BY N DESC", 1000}),
                 Error);
    EXPECT_EQ(model.text(0, 1), "n1000");
    EXPECT_EQ(model.text(999, 1), "n1");
}

// A backup or repair closes the shared connection and opens it again while a
// list is open: the pages it reads later come from the file as it is open now,
// from either end of a list of known length and as an open-ended list grows.
TEST_F(ModelConsultaTest, PagesReadAfterTheConnectionIsOpenedAgainComeFromTheFileOpenNow) {
    ModelConsulta sabuda(t.context.Connexio);
    obreSabuda(sabuda, 1000);
    ModelConsulta creixent(t.context.Connexio);
    creixent.obre("SELECT N, Text FROM Numeros ORDER BY N");
    Connection& db = t.context.Connexio;
    db.close();
    db.open(t.context.CadenaConnexio);
    db.execute("UPDATE Numeros SET Text = 'nou' || N");

    EXPECT_EQ(sabuda.text(500, 1), "nou500") << "a middle page, read from the start";
    EXPECT_EQ(sabuda.text(998, 1), "nou2") << "the end, read backwards";
    creixent.fetchMore();
    EXPECT_EQ(creixent.text(ModelConsulta::kFilesPerPagina, 1), QStringLiteral("nou%1").arg(ModelConsulta::kFilesPerPagina + 1));
    EXPECT_TRUE(sabuda.darrerError().isEmpty()) << sabuda.darrerError().toStdString();
    EXPECT_TRUE(creixent.darrerError().isEmpty()) << creixent.darrerError().toStdString();
    EXPECT_TRUE(NoActiveStatement(db));
}
