// Data files of the system, plain and keyed, through the data layer.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "data/connection_string.h"
#include "sqlscript/file_source.h"
#include "sqlscript/cursor_rows.h"
#include "sqlscript/engine_sql.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::allRows;
using orvalda::test::TestContext;

namespace {

long openError(const QString& path, const QString& password) {
    try {
        FileSource source(path, password);
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

}  // namespace

TEST(FileSource, PasswordsReachTheKeyWhateverTheyHold) {
    // A password that the old string splicing turned into attributes of its
    // own: a second data source, a closing quote, blanks at its ends.
    TestContext t;
    const QString decoy = t.makeDatabase({"CREATE TABLE Esquer (a Long)"}, QString(), "decoy.mdb");
    const std::vector<QString> passwords = {
        QStringLiteral("x;Data Source=") + decoy, QStringLiteral("\"quoted\";Provider=x"), QStringLiteral("  blank ends  "),
        QStringLiteral("plain"), QStringLiteral("àç€=;"),
    };
    int n = 0;
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const QString name = QStringLiteral("keyed%1.mdb").arg(n++);
        const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"}, password, name);
        FileSource source(path, password);
        EXPECT_EQ(source.tables(), std::vector<QString>{"Socis"});
        EXPECT_EQ(ConnectionString::parse(FileSource::connectionString(path, password)).password, password);
        EXPECT_EQ(openError(path, QString()), error_numbers::kAccessRefused);
        EXPECT_EQ(openError(path, password + QLatin1Char('x')), error_numbers::kAccessRefused);
    }
}

TEST(FileSource, PathWithSeparatorsStaysOnePath) {
    TestContext t;
    const QString path = t.temp.file("a;Provider=b \"c\".mdb");
    Connection::createFile(path);
    FileSource source(path, "   ");  // a blank password opens without one
    source.execute("CREATE TABLE Tiquets (Numero Long)");
    EXPECT_EQ(source.tables(), std::vector<QString>{"Tiquets"});
    EXPECT_EQ(source.displayName(), path);
}

TEST(FileSource, TablesAreRealTablesByName) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE socis (Codi Long PRIMARY KEY)", "CREATE TABLE Rebuts (Codi Long)",
                                         "CREATE TABLE MSysModules (a Long)", "CREATE TABLE MSysModules2 (a Long)",
                                         "CREATE TABLE Albarans (a Long)", "CREATE INDEX ix ON Rebuts (Codi)"});
    FileSource source(path, QString());
    test::engineExec(source.connection().handle(), "CREATE VIEW Vista AS SELECT * FROM Rebuts");
    test::engineExec(source.connection().handle(), "ANALYZE");  // the engine's own sqlite_stat1
    EXPECT_EQ(source.tables(), (std::vector<QString>{"Albarans", "Rebuts", "socis"}));
}

TEST(FileSource, QueryCellsKeepTheirKinds) {
    TestContext t;
    const QString path = t.makeDatabase(
        {"CREATE TABLE Rebuts (Codi Long, Import Currency, Data DateTime, Cobrat Logical, Nom Text (20), Preu Double, Foto image)",
         "INSERT INTO Rebuts VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    FileSource source(path, QString());
    source.connection().execute("INSERT INTO Rebuts VALUES (7, 1234.5678, '2026-03-01 00:00:00', -1, 'Plaça', 2.5, ?)",
                                {QByteArray("\x01\x02", 2)});
    auto cursor = source.query("Select * From [Rebuts] ORDER BY Codi DESC");
    ASSERT_EQ(cursor->columns().size(), 7u);
    EXPECT_EQ(cursor->columns()[0].name, "Codi");
    EXPECT_TRUE(cursor->columns()[1].numeric);
    EXPECT_FALSE(cursor->columns()[4].numeric);
    const auto rows = allRows(*cursor);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QVariant::fromValue<qlonglong>(7));
    EXPECT_EQ(rows[0][1], QVariant(QStringLiteral("1234,5678")));
    EXPECT_EQ(rows[0][2], QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0))));
    EXPECT_EQ(rows[0][3], QVariant(true));
    EXPECT_EQ(rows[0][4], QVariant(QStringLiteral("Plaça")));
    EXPECT_EQ(rows[0][5], QVariant(2.5));
    EXPECT_EQ(rows[0][6], QVariant(QByteArray("\x01\x02", 2)));
    for (const QVariant& cell : rows[1]) EXPECT_FALSE(cell.isValid());
}

TEST(FileSource, RefusedCommandIsAnErrorAndTheConnectionGoesOn) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE t (a Long)"});
    FileSource source(path, QString());
    EXPECT_THROW(source.execute("INSERT INTO nowhere VALUES (1)"), Error);
    EXPECT_THROW(source.query("SELECT * FROM nowhere"), Error);
    // A command is one statement: one holding a second is refused whole.
    EXPECT_THROW(source.execute("INSERT INTO t VALUES (2); INSERT INTO t VALUES (3)"), Error);
    source.execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(source.connection().scalar("SELECT count(*) FROM t").toLong(), 1);
}

namespace {

struct ScriptRun {
    int failures = 0;
    std::vector<QString> failed;
    std::vector<std::pair<int, int>> progress;
};

ScriptRun runOn(SqlSource& source, const std::vector<QString>& commands) {
    ScriptRun run;
    ScriptObserver observer;
    observer.progress = [&](int done, int total) { run.progress.emplace_back(done, total); };
    observer.failed = [&](const QString& command, const Error&) { run.failed.push_back(command); };
    run.failures = source.runCommands(commands, observer);
    return run;
}

}  // namespace

TEST(FileSourceScript, GroupedCommandsStillFailOneByOne) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long PRIMARY KEY, Nom Text (20))",
                                         "CREATE TABLE Nous (Codi Long, Nom Text (20))",
                                         "INSERT INTO Socis VALUES (5, 'existent')",
                                         "INSERT INTO Nous VALUES (4, 'quatre')", "INSERT INTO Nous VALUES (5, 'xoca')"});
    FileSource source(path, QString());
    // The third command adds one row and then meets a taken key: all of it
    // is undone, and only it.
    const ScriptRun run = runOn(source, {"INSERT INTO Socis VALUES (1, 'u')", "UPDATE Socis SET Nom = 'cinc' WHERE Codi = 5",
                                   "INSERT INTO Socis SELECT * FROM Nous ORDER BY Codi", "INSERT INTO Ningu VALUES (1)",
                                   "INSERT INTO Socis VALUES (2, 'dos')"});
    EXPECT_EQ(run.failures, 2);
    EXPECT_EQ(run.failed, (std::vector<QString>{"INSERT INTO Socis SELECT * FROM Nous ORDER BY Codi",
                                                "INSERT INTO Ningu VALUES (1)"}));
    EXPECT_EQ(run.progress.front(), std::make_pair(0, 5));
    EXPECT_EQ(run.progress.back(), std::make_pair(5, 5));
    EXPECT_FALSE(source.connection().inTransaction());
    FileSource check(path, QString());
    EXPECT_EQ(test::engineText(check.connection().handle(),
                               "SELECT group_concat(Codi || Nom, ',') FROM (SELECT * FROM Socis ORDER BY Codi)"),
              "1u,2dos,5cinc");
}

TEST(FileSourceScript, TableChangesKeepTheRows) {
    // A script that widens, retypes and drops columns of a data file with
    // rows: the table is rebuilt, the rows stay; a change that would lose a
    // value fails alone and the script goes on.
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long PRIMARY KEY, Nom Text (5), Edat Text (3), Vell Memo)",
                                         "CREATE INDEX Nom ON Socis (Nom)", "INSERT INTO Socis VALUES (1, 'Anna', '42', 'x')",
                                         "INSERT INTO Socis VALUES (2, 'Pere', '007', NULL)"});
    FileSource source(path, QString());
    const ScriptRun run = runOn(source, {"ALTER TABLE Socis ALTER COLUMN Nom Text (40) NOT NULL",
                                         "ALTER TABLE Socis ALTER COLUMN Edat Long", "ALTER TABLE Socis DROP COLUMN Vell",
                                         "INSERT INTO Socis VALUES (3, 'Joana Soler i Puig', '9')"});
    EXPECT_EQ(run.failed, std::vector<QString>{"ALTER TABLE Socis ALTER COLUMN Edat Long"});  // '007' is no number
    FileSource check(path, QString());
    EXPECT_EQ(test::engineText(check.connection().handle(),
                               "SELECT group_concat(Codi || Nom || Edat, ',') FROM (SELECT * FROM Socis ORDER BY Codi)"),
              "1Anna42,2Pere007,3Joana Soler i Puig9");
    EXPECT_EQ(test::engineText(check.connection().handle(),
                               "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Socis'"),
              "2");  // the key's and Nom's
}

TEST(FileSourceScript, ScriptThatSteersItsOwnTransactionRunsAsWritten) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"});
    FileSource source(path, QString());
    const ScriptRun run = runOn(source, {"BEGIN TRANSACTION", "INSERT INTO Socis VALUES (1)", "ROLLBACK TRANSACTION",
                                   "INSERT INTO Socis VALUES (2)"});
    EXPECT_EQ(run.failures, 0);
    EXPECT_EQ(test::engineText(source.connection().handle(), "SELECT group_concat(Codi) FROM Socis"), "2");
}

TEST(FileSourceScript, RefusedCommitIsNeverReportedAsDone) {
    // Another station reads the file all along, so no commit can happen: every
    // command is reported as failed and none is left half-applied.
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)", "INSERT INTO Socis VALUES (0)"});
    FileSource source(path, QString());
    source.connection().setBusyWait(0);
    const std::vector<QString> commands = {"INSERT INTO Socis VALUES (1)", "INSERT INTO Socis VALUES (2)"};
    {
        FileSource reader(path, QString());
        Statement reading = reader.connection().prepare("SELECT * FROM Socis");
        ASSERT_TRUE(reading.step());
        const ScriptRun run = runOn(source, commands);
        EXPECT_EQ(run.failures, 2);
        EXPECT_EQ(run.failed, commands);
        EXPECT_FALSE(source.connection().inTransaction());
    }
    EXPECT_EQ(source.connection().scalar("SELECT count(*) FROM Socis").toLong(), 1);
    EXPECT_EQ(runOn(source, commands).failures, 0);
    EXPECT_EQ(source.connection().scalar("SELECT count(*) FROM Socis").toLong(), 3);
}
