// The guard over users' queries: runaway queries stopped by the user or by
// the memory bound, each reported as such, with the connection and whatever
// else it held left as they were.
#include <gtest/gtest.h>

#include <QThread>
#include <optional>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/user_query_guard.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// A query with no end that needs no memory: the recursion's queue holds one row.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
// One with no end whose sort keeps every row, a kilobyte each.
const QString kEndlessSorted = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT randomblob(1000) FROM c ORDER BY 1");

// A window that asks to stop after `asks` questions and records the calls.
struct Watch : QueryStopWatch {
    int asks = -1;  // never
    int starts = 0, asked = 0, ends = 0;
    void started() override { ++starts; }
    bool stopAsked() override { return ++asked == asks; }
    void finished() override { ++ends; }
};

// Runs the query (the engine's own SQL: the dialect has no WITH) to its end
// under a guard; the error it ends with, if any.
std::optional<Error> runGuarded(Connection& connection, const QString& sql, QueryStopWatch* watch,
                                std::int64_t maxBytes = UserQueryGuard::kMaxQueryBytes) {
    try {
        UserQueryGuard guard(&connection, watch, maxBytes);
        guard.run([&] {
            Statement statement = connection.prepareQuery(sql, Connection::QueryText::Engine);
            while (statement.step()) {
            }
        });
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

}  // namespace

TEST(UserQueryGuard, RunawayQueriesAreStoppedAndSaySo) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE Socis (CodiSoci Text (5))", "INSERT INTO Socis VALUES ('00001')"});
    Connection& db = t.context.Connexio;
    struct Case {
        QString sql;
        int asks;
        std::int64_t maxBytes;
        long number;
        QString description;
    };
    const std::int64_t bound = UserQueryGuard::kMaxQueryBytes;
    const std::vector<Case> cases = {
        {kEndless, 3, bound, UserQueryGuard::kStoppedByUser, "Consulta detenida por el usuario."},
        {"SELECT length(zeroblob(400000000))", -1, bound, UserQueryGuard::kValueTooBig,
         "Consulta detenida: un valor pasa de 32 MB."},
        // A smaller bound than the program's, to be reached in a moment.
        {kEndlessSorted, -1, 16 << 20, UserQueryGuard::kTooMuchMemory,
         "Consulta detenida: necesita más de 16 MB de memoria."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Something of the caller's own is under way on the connection: it stays.
        db.begin();
        db.execute("INSERT INTO Socis VALUES ('00002')");
        Watch watch;
        watch.asks = c.asks;
        const std::optional<Error> error = runGuarded(db, c.sql, &watch, c.maxBytes);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), c.number);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_TRUE(UserQueryGuard::isStop(*error));
        EXPECT_EQ(watch.starts, 1);
        EXPECT_EQ(watch.ends, 1);
        if (c.asks > 0) EXPECT_EQ(watch.asked, c.asks);
        EXPECT_TRUE(db.inTransaction());
        db.rollback();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Socis").toLong(), 1);
    }
    // Past the guard the connection is as it was: no length limit of the
    // guard's, no handler stopping long work, nothing left running.
    EXPECT_EQ(sqlite3_next_stmt(db.handle(), nullptr), nullptr);
    Statement big = db.prepareQuery("SELECT length(zeroblob(40000000))", Connection::QueryText::Engine);
    ASSERT_TRUE(big.step());
    EXPECT_EQ(big.column(0).toLong(), 40000000);
    Statement long_ = db.prepareQuery(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) SELECT count(*) FROM c",
        Connection::QueryText::Engine);
    ASSERT_TRUE(long_.step());
    EXPECT_EQ(long_.column(0).toLong(), 1000000);
}

TEST(UserQueryGuard, QueriesThatEndAreLeftAlone) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE Socis (CodiSoci Text (5))", "INSERT INTO Socis VALUES ('00001')"});
    Watch watch;
    // Long enough for the window to be asked a few times.
    EXPECT_FALSE(runGuarded(t.context.Connexio,
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
                            "SELECT count(*) FROM c",
                            &watch)
                     .has_value());
    EXPECT_GT(watch.asked, 0);
    EXPECT_EQ(watch.ends, 1);
    // A query's own error passes as it is.
    const std::optional<Error> error = runGuarded(t.context.Connexio, "SELECT * FROM Ningu", nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(UserQueryGuard::isStop(*error));
}

TEST(UserQueryGuard, RowsKeptCountAgainstTheBound) {
    // A source outside the engine (an ODBC driver) has only the rows it hands
    // over: they are counted, and the window is asked between them.
    Watch watch;
    UserQueryGuard guard(nullptr, &watch);
    guard.keep(UserQueryGuard::kMaxQueryBytes / 2);
    try {
        guard.keep(UserQueryGuard::kMaxQueryBytes / 2 + 1);
        FAIL() << "not stopped";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), UserQueryGuard::kTooMuchMemory);
    }
    Watch stopping;
    stopping.asks = 1;
    UserQueryGuard asked(nullptr, &stopping);
    QThread::msleep(UserQueryGuard::kAskEveryMs + 10);
    EXPECT_THROW(asked.keep(10), Error);
}
