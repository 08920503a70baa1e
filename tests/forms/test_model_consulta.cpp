#include <gtest/gtest.h>

#include <sqlite3.h>

#include "data/connection_string.h"
#include "forms/model_consulta.h"
#include "list_tables.h"
#include "support/test_context.h"

using namespace orvalda;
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
