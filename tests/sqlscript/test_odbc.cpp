// ODBC data sources through the real driver manager and drivers, configured
// hermetically: the listing, opening, tables, commands, queries, the drivers'
// diagnostics, and the SQLite ODBC driver living beside our SQLCipher.
#include <gtest/gtest.h>

#include <set>
#include <sqlite3.h>

#include "data/connection.h"
#include "sqlscript/file_source.h"
#include "sqlscript/odbc_api.h"
#include "sqlscript/odbc_data_sources.h"
#include "sqlscript/odbc_fixture.h"
#include "sqlscript/odbc_source.h"
#include "sqlscript/cursor_rows.h"
#include "sqlscript/engine_sql.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::allRows;
using orvalda::test::OdbcFixture;
using orvalda::test::TestContext;

namespace {

QString openError(const QString& dataSource) {
    try {
        OdbcSource source(dataSource);
    } catch (const Error& error) {
        return error.description();
    }
    return {};
}

}  // namespace

TEST(OdbcDataSources, ListsUserAndSystemSourcesLongNamesIncluded) {
    OdbcFixture::instance();
    // The 60- and 300-character names neither end the list nor come out cut,
    // and nothing from outside the test's own files appears.
    EXPECT_EQ(listDataSources(), OdbcFixture::listedSources());
}

TEST(OdbcSource, TablesCommandsAndQueriesOverTheSqliteDriver) {
    auto& fixture = OdbcFixture::instance();
    fixture.resetDatabase({"CREATE TABLE Socis (Codi Long, Nom Text (30), Quota Double)",
                           "CREATE TABLE Abonaments (Codi Long)", "CREATE TABLE MSysModules (a Long)"});
    {
        FileSource file(fixture.databasePath(), QString());
        test::engineExec(file.connection().handle(), "CREATE VIEW VistaSocis AS SELECT * FROM Socis");
    }
    OdbcSource source(OdbcFixture::kSource);
    EXPECT_EQ(source.displayName(), "DSN=Orvalda Proves");
    const auto tables = source.tables();
    EXPECT_EQ(std::set<QString>(tables.begin(), tables.end()), (std::set<QString>{"Socis", "Abonaments"}));

    source.execute("INSERT INTO Socis VALUES (1, 'Núria Puigcercós €', 45.5)");
    source.execute("INSERT INTO Socis VALUES (2, NULL, NULL)");
    source.execute("DELETE FROM Socis WHERE Codi = 99");  // meets no row: still a success
    EXPECT_THROW(source.execute("INSERT INTO Ningu VALUES (1)"), Error);

    auto cursor = source.query("SELECT Codi, Nom, Quota FROM Socis ORDER BY Codi");
    ASSERT_EQ(cursor->columns().size(), 3u);
    EXPECT_EQ(cursor->columns()[1].name, "Nom");
    EXPECT_FALSE(cursor->columns()[1].numeric);
    EXPECT_TRUE(cursor->columns()[2].numeric);  // the driver describes Double as a number
    const auto rows = allRows(*cursor);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), "1");
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Núria Puigcercós €"));
    EXPECT_FALSE(rows[1][1].isValid());
    EXPECT_FALSE(rows[1][2].isValid());
}

TEST(OdbcSource, LongTextComesWhole) {
    auto& fixture = OdbcFixture::instance();
    fixture.resetDatabase({"CREATE TABLE Notes (Nota LongText)"});
    const QString text = QStringLiteral("àèò€").repeated(5000);  // many pieces of the read buffer
    OdbcSource source(OdbcFixture::kSource);
    source.execute("INSERT INTO Notes VALUES ('" + text + "')");
    auto cursor = source.query("SELECT Nota FROM Notes");
    const auto rows = allRows(*cursor);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), text);
}

TEST(OdbcSource, LongNamedSourcesOpenThroughTheirEntry) {
    auto& fixture = OdbcFixture::instance();
    fixture.resetDatabase({"CREATE TABLE Tiquets (Numero Long)"});
    for (const QString& name : {OdbcFixture::longSource(), OdbcFixture::veryLongSource(), OdbcFixture::kAfterLong,
                                OdbcFixture::kSource}) {
        SCOPED_TRACE(name.toStdString());
        OdbcSource source(name);
        EXPECT_EQ(source.tables(), std::vector<QString>{"Tiquets"});
    }
    OdbcSource user(OdbcFixture::kUserSource);
    EXPECT_EQ(user.tables(), std::vector<QString>{"Usuaris"});
}

TEST(OdbcSource, SourcesThatCannotOpenGiveTheDriversDiagnostic) {
    OdbcFixture::instance();
    // Unknown name: the driver manager's own words, with the SQLSTATE.
    EXPECT_TRUE(openError("No existeix").startsWith("IM002 ")) << openError("No existeix").toStdString();
    // The MDBTools driver, on an entry that names its file with a key it does
    // not read, says so itself.
    EXPECT_TRUE(openError(OdbcFixture::kMisconfiguredAccess).contains("Could not find Database parameter"))
        << openError(OdbcFixture::kMisconfiguredAccess).toStdString();
    // A long name with no entry: no driver to reach.
    EXPECT_TRUE(openError(QString(40, QLatin1Char('Q'))).startsWith("IM002 "));
}

TEST(OdbcApi, AttributeValuesAreBraceQuotedWhenTheyCouldSeparate) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/dades/Orvalda.db", "/dades/Orvalda.db"},
        {"a;PWD=x", "{a;PWD=x}"},
        {"a}b", "{a}}b}"},
        {"{x}", "{{x}}}"},
        {" blank", "{ blank}"},
        {"k=v", "{k=v}"},
    };
    for (const auto& [value, written] : cases) EXPECT_EQ(odbcAttributeValue(value), written) << value.toStdString();
}

TEST(OdbcApi, LongNameEntryBecomesADriverString) {
    OdbcFixture::instance();
    const QString text = dataSourceConnectionString(OdbcFixture::longSource());
    EXPECT_EQ(text, "DRIVER=SQLite3;Database=" + OdbcFixture::instance().databasePath());
}

TEST(OdbcSource, SqliteDriverKeepsItsOwnSqliteBesideOurSqlcipher) {
    // Our SQLCipher is linked in statically with its symbols hidden: the
    // driver, loaded into the same process, must bind to the system SQLite
    // and both must work side by side, a keyed file included.
    auto& fixture = OdbcFixture::instance();
    fixture.resetDatabase({"CREATE TABLE Torns (Numero Long)", "INSERT INTO Torns VALUES (1)"});
    TestContext t;
    const QString keyed = t.makeDatabase({"CREATE TABLE Socis (Codi Long)", "INSERT INTO Socis VALUES (7)"},
                                         QStringLiteral("clau;secreta"), "keyed.mdb");

    FileSource file(keyed, QStringLiteral("clau;secreta"));
    {
        OdbcSource odbc(OdbcFixture::kSource);
        const QString ours = test::engineText(file.connection().handle(), "SELECT sqlite_version()");
        auto cursor = odbc.query("SELECT sqlite_version()");
        const QString theirs = allRows(*cursor).at(0).at(0).toString();
        EXPECT_EQ(ours, QString::fromLatin1(sqlite3_libversion()));
        EXPECT_NE(ours, theirs) << "the driver bound to our SQLCipher";
        EXPECT_FALSE(test::engineText(file.connection().handle(), "PRAGMA cipher_version").isEmpty());

        odbc.execute("INSERT INTO Torns VALUES (2)");
        file.execute("INSERT INTO Socis VALUES (8)");
        EXPECT_EQ(file.connection().scalar("SELECT sum(Codi) FROM Socis").toLong(), 15);
        auto torns = odbc.query("SELECT count(*) FROM Torns");
        EXPECT_EQ(allRows(*torns).at(0).at(0).toString(), "2");
    }
    // What the driver wrote, our engine reads from the plain file (one engine
    // at a time on a file: two copies of SQLite in a process must not share one).
    FileSource plain(fixture.databasePath(), QString());
    EXPECT_EQ(plain.connection().scalar("SELECT count(*) FROM Torns").toLong(), 2);
}
