/*
 * Exercises the data connection on real files: connection strings built and read back, files
 * opened or refused, SQL run or rejected, and the check that nobody else uses a file. Tests that
 * need a file make their own TestContext, which supplies the temporary folder, the shared
 * connection and the recorded dialogs. Refusals are tested by catching Error and comparing its
 * number and often its text, with ADD_FAILURE after the call for the case where nothing is thrown.
 * Where a second workstation is needed, a child process holds the file for as long as its
 * OtherStation object lives.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/engine_error.h"
#include "data/exclusive_use.h"
#include "data/jet_tokenizer.h"
#include "data/lock_file.h"
#include "support/station_process.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Reads the file as it lies on disk, past the engine, so that tests can look at its header or
// compare it before and after. A file that cannot be opened gives an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Turns the outcome of an open into a number to compare: the Error's number, or 0 when the file
// opened. The connection is local and does not outlive the call.
long openError(const QString& connectionString) {
    Connection connection;
    try {
        connection.open(connectionString);
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

// Another process holding the data file open, as another workstation would.
class OtherStation {
public:
    // Sends one "open" command to the child process and keeps its reply, which is "ok" on success
    // or begins with "error" and the number. A refusal does not throw here, so the test has to
    // look at said().
    explicit OtherStation(const QString& connectionString) {
        said_ = station_.command(QStringLiteral("open ") + connectionString);
    }
    const QString& said() const { return said_; }

private:
    // Built before the constructor's body runs, so the body can send its command at once. Its
    // lifetime is that of the object, which is why tests put an OtherStation in a block to end the
    // other station's hold.
    test::StationProcess station_{QStringLiteral(STATION_DRIVER_PATH)};
    QString said_;
};

}  // namespace

TEST(ConnectionString, FormAndParse) {
    // A password of blanks alone counts as none, and then both the password and the Persist
    // Security Info parts are left out. In a real password the outer blanks belong to it and come
    // back from parse, as " s3cret " shows.
    EXPECT_EQ(FormaCadenaConnexio("/d/Orvalda.mdb", "  "), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/Orvalda.mdb");
    const QString keyed = FormaCadenaConnexio("/d/Orvalda.mdb", " s3cret ");
    EXPECT_EQ(keyed, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/Orvalda.mdb;Persist Security Info=False;"
                     "JET OLEDB:DATABASE PASSWORD= s3cret ");
    const auto parts = ConnectionString::parse(keyed);
    EXPECT_EQ(parts.dataSource, "/d/Orvalda.mdb");
    EXPECT_EQ(parts.password, " s3cret ");
    // Attribute names are matched without regard to case, and a string with no Provider is still
    // read.
    EXPECT_EQ(ConnectionString::parse("data source=/x.mdb;Jet OLEDB:Database Password=a").password, "a");
}

TEST(Connection, OpensPlainAndKeyedFiles) {
    TestContext t;
    const QString plain = t.makeDatabase({"CREATE TABLE T (A Long)", "INSERT INTO T VALUES (7)"}, "", "plain.mdb");
    // The password holds the separator of connection strings, so opening this file also shows that
    // it survives being written into one and read back.
    const QString keyed = t.makeDatabase({"CREATE TABLE T (A Long)", "INSERT INTO T VALUES (8)"}, "pa;ss", "keyed.mdb");

    // A file without a password is a plain SQLite file; a keyed one shows nothing.
    EXPECT_TRUE(fileBytes(plain).startsWith("SQLite format 3"));
    // The header is encrypted along with the rest, so the file cannot even be recognised as SQLite
    // from its first bytes.
    EXPECT_FALSE(fileBytes(keyed).startsWith("SQLite format 3"));

    Connection c1, c2;
    c1.open(FormaCadenaConnexio(plain, ""));
    EXPECT_EQ(c1.scalar("SELECT A FROM T").toLong(), 7);
    c2.open(FormaCadenaConnexio(keyed, "pa;ss"));
    EXPECT_EQ(c2.scalar("SELECT A FROM T").toLong(), 8);
}

// Two numbers are told apart. A file that is there but cannot be read with the given password, be
// it wrong, left out or given for something that is no database, is kAccessRefused. A path with no
// file to open is kUnspecified.
TEST(Connection, RefusesWithTheNumbersTheSystemTests) {
    TestContext t;
    const QString keyed = t.makeDatabase({"CREATE TABLE T (A Long)"}, "right", "keyed.mdb");
    const QString junk = t.temp.file("junk.mdb");
    {
        // The block destroys the QFile, which writes out and closes the file before its bytes are
        // read below.
        QFile f(junk);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
    }
    // Taken before the attempts, to show afterwards that a refused open changed nothing in either
    // file.
    const QByteArray keyedBefore = fileBytes(keyed);
    const QByteArray junkBefore = fileBytes(junk);
    const QString missing = t.temp.file("missing.mdb");

    EXPECT_EQ(openError(FormaCadenaConnexio(keyed, "wrong")), error_numbers::kAccessRefused);
    EXPECT_EQ(openError(FormaCadenaConnexio(keyed, "")), error_numbers::kAccessRefused);
    EXPECT_EQ(openError(FormaCadenaConnexio(junk, "")), error_numbers::kAccessRefused);
    EXPECT_EQ(openError(FormaCadenaConnexio(missing, "")), error_numbers::kUnspecified);
    // The path of the temporary folder itself: it exists, but it is not a file.
    EXPECT_EQ(openError(FormaCadenaConnexio(t.temp.path(), "")), error_numbers::kUnspecified);

    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create the file";
    EXPECT_EQ(fileBytes(keyed), keyedBefore);
    EXPECT_EQ(fileBytes(junk), junkBefore);
}

// The engine's number stays; its text reaches the users, so it is said in
// their language, with the names of the tables and columns it carries.
TEST(Connection, EngineErrorsCarryTheEngineCodeAndACatalanText) {
    TestContext t;
    // The index spans two columns so that the message has to name both, and the trigger raises a
    // text of its own, which must reach the user unaltered.
    t.openNewDatabase({"CREATE TABLE T (A Long PRIMARY KEY, B Long, C Long, Nom Text (5))",
                       "CREATE UNIQUE INDEX BiC ON T (B, C)", "CREATE TABLE U (A Long NOT NULL)",
                       "INSERT INTO T VALUES (1, 1, 1, 'x')",
                       "CREATE TRIGGER Cap BEFORE INSERT ON U WHEN NEW.A < 0 BEGIN SELECT RAISE(ABORT, 'Import negatiu'); END"});
    // The numbers are SQLite's extended result codes, with the general code in the low byte: 1555
    // is 6 * 256 + 19 and 2067 is 8 * 256 + 19, both constraint failures. Plain 1 is the general
    // error, so there the text alone tells a syntax error from a missing table or column. 'massa
    // llarg' has 5 + 1 + 5 = 11 characters, the length its message gives.
    const struct {
        const char* sql;
        long number;
        const char* text;
    } cases[] = {
        {"INSERT INTO T (A) VALUES (1)", 1555, "Ja hi ha un registre amb aquest valor de A a la taula T"},
        {"INSERT INTO T VALUES (2, 1, 1, 'y')", 2067, "Ja hi ha un registre amb aquests valors de B i C a la taula T"},
        {"INSERT INTO U VALUES (NULL)", 1299, "La columna A de la taula U no pot quedar buida"},
        {"UPDATE T SET Nom = 'massa llarg'", 275,
         "El valor de la columna Nom de la taula T és massa llarg: té 11 caràcters i només n'hi caben 5"},
        {"INSERT INTO U VALUES (-1)", 1811, "Import negatiu"},
        {"SELEC nonsense", 1, "Error de sintaxi a prop de \"SELEC\""},
        {"SELECT * FROM Vehicles", 1, "No existeix la taula Vehicles"},
        {"SELECT Matricula FROM T", 1, "No existeix la columna Matricula"},
        {"INSERT INTO T (A, Matricula) VALUES (3, 'x')", 1, "La taula T no té cap columna Matricula"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // The table holds UTF-8 bytes, so the statement and the expected text are both decoded
            // as such; the accents would not compare equal otherwise.
            t.context.Connexio.execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_EQ(error.description(), QString::fromUtf8(c.text));
        }
    }

    // Another station writing: the wait given up is said as such.
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // Takes the write lock at once, before any statement, so the insert below meets it.
    altra.begin(true);
    // With no wait the insert is refused immediately, and the test does not sit through the usual
    // delay.
    t.context.Connexio.setBusyWait(0);
    try {
        t.context.Connexio.execute("INSERT INTO U VALUES (5)");
        ADD_FAILURE() << "written under another station's write";
    } catch (const Error& error) {
        EXPECT_TRUE(esFitxerOcupat(error)) << error.number();
        EXPECT_EQ(error.description(), "La base de dades està bloquejada per una altra estació");
    }
    altra.rollback();

    // "Busy", with or without its extended part, and nothing else.
    const struct {
        long number;
        bool busy;
    } busy[] = {{5, true}, {517, true}, {1555, false}, {error_numbers::kUnspecified, false},
                {error_numbers::kRowChangedElsewhere, false}};
    // 517 is 2 * 256 + 5, so its low byte is still the busy code 5, while 1555 leaves 19.
    for (const auto& c : busy) EXPECT_EQ(esFitxerOcupat(Error(c.number, "x")), c.busy) << c.number;
}

// A text column's size is kept by a check the file names after the column: a
// value too long for it says so, with the column's size and, where the
// statement gives the value, its length in characters. Other checks keep the
// engine's words.
TEST(Connection, AValueTooLongForItsColumnSaysSoWithTheLengths) {
    TestContext t;
    // Positiva and Codi are checks with names of their own. Codi is also the name of a sized
    // column, so the name alone must not turn its failure into a message about length.
    t.openNewDatabase({"CREATE TABLE Socis (CodiSoci Text (5) NOT NULL PRIMARY KEY, Nom Text (50), Sexe Text (1), "
                       "Quota Long CONSTRAINT Positiva CHECK (Quota >= 0))",
                       "CREATE TABLE Marques (Codi Text (3), CONSTRAINT Codi CHECK (Codi <> 'cap'))",
                       "INSERT INTO Socis (CodiSoci, Nom) VALUES ('00001', 'Anna')"});
    // %1 is the column and %2 the table, as the table declares them: the case that writes codisoci
    // and [socis] still expects CodiSoci and Socis.
    const QString massaLlarg = "El valor de la columna %1 de la taula %2 és massa llarg: ";
    // The length is given when one value of the statement can be matched to the column. In the
    // second case the column list is reversed, so the second parameter, of 7 characters, is the
    // one measured. "àèìò'ç" counts as 6 characters although it takes 11 bytes in UTF-8. An
    // expression, an unquoted number, several rows or a SELECT leave just the size, and a size of
    // 1 takes the singular wording.
    const struct {
        const char* sql;
        std::vector<Value> params;
        QString text;
    } cases[] = {
        {"INSERT INTO Socis (CodiSoci, Nom) VALUES ('000002', 'Berta')", {},
         massaLlarg.arg("CodiSoci", "Socis") + "té 6 caràcters i només n'hi caben 5"},
        {"insert into [socis] ([nom], codisoci) values (?, ?)", {"Carles", "0000003"},
         massaLlarg.arg("CodiSoci", "Socis") + "té 7 caràcters i només n'hi caben 5"},
        // Characters, not bytes; a quote inside is one character.
        {"UPDATE Socis SET Nom = 'x', CodiSoci = ? WHERE CodiSoci = '00001'", {"àèìò'ç"},
         massaLlarg.arg("CodiSoci", "Socis") + "té 6 caràcters i només n'hi caben 5"},
        {"UPDATE Socis SET Sexe = 'HD'", {}, massaLlarg.arg("Sexe", "Socis") + "té 2 caràcters i només n'hi cap 1"},
        // The value is not one text the statement holds: the size alone.
        {"UPDATE Socis SET CodiSoci = CodiSoci & 'X'", {}, massaLlarg.arg("CodiSoci", "Socis") + "només n'hi caben 5 caràcters"},
        {"UPDATE Socis SET Sexe = 10", {}, massaLlarg.arg("Sexe", "Socis") + "només n'hi cap 1 caràcter"},
        {"INSERT INTO Socis (CodiSoci) VALUES ('00004'), ('000005')", {},
         massaLlarg.arg("CodiSoci", "Socis") + "només n'hi caben 5 caràcters"},
        {"INSERT INTO Socis (CodiSoci) SELECT Nom & Nom FROM Socis", {},
         massaLlarg.arg("CodiSoci", "Socis") + "només n'hi caben 5 caràcters"},
        // Other checks, also one named after a sized column, as the engine names them.
        {"UPDATE Socis SET Quota = -1", {}, "Un valor no compleix la condició 'Positiva'"},
        {"INSERT INTO Marques VALUES ('cap')", {}, "Un valor no compleix la condició 'Codi'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            t.context.Connexio.execute(QString::fromUtf8(c.sql), c.params);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            // Length checks and other checks share the engine's number 275, so only the text
            // separates them.
            EXPECT_EQ(error.number(), 275);
            EXPECT_EQ(error.description(), c.text);
        }
    }

    // The first row is as it was inserted. The case that also set Nom to 'x' was undone whole, not
    // just in the column that failed.
    EXPECT_EQ(t.context.Connexio.scalar("SELECT CodiSoci || ' ' || Nom FROM Socis").toString(), "00001 Anna");
}

TEST(Connection, BoundParametersAreNeverSqlText) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE T (A Text (50))"});
    // Pasted into the statement, this text would close the literal and drop the table. Bound, it
    // is stored and found again as it stands, and the SELECT below needs the table to be there
    // still.
    const QString hostile = "x'); DROP TABLE T; --";
    t.context.Connexio.execute("INSERT INTO T VALUES (?)", {hostile});
    EXPECT_EQ(t.context.Connexio.scalar("SELECT A FROM T WHERE A = ?", {hostile}).toString(), hostile);
}

TEST(Connection, ImmediateTransactionRollsBackUnlessCommitted) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE T (A Long)"});
    {
        // Leaving the block without commit destroys the transaction and rolls it back. The count
        // comes after the block because the same connection would see its own row while the
        // transaction was open.
        Transaction tx(t.context.Connexio, true);
        t.context.Connexio.execute("INSERT INTO T VALUES (1)");
    }
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM T").toLong(), 0);
    {
        Transaction tx(t.context.Connexio, true);
        t.context.Connexio.execute("INSERT INTO T VALUES (1)");
        tx.commit();
    }
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM T").toLong(), 1);
}

// A statement kept over a close (a backup closes the shared connection)
// never runs on the file apart from the connection, also once it is open again.
TEST(Connection, AStatementPreparedBeforeACloseRefusesToRun) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE T (A Long)"});
    Connection& db = t.context.Connexio;
    // Both statements belong to the connection as first opened; one writes and one reads, since
    // neither may run later.
    Statement insert = db.prepare("INSERT INTO T VALUES (1)");
    Statement read = db.prepare("SELECT count(*) FROM T");
    EXPECT_TRUE(insert.current());
    // The first pass leaves the connection closed, the second reopens it on the same file. On the
    // second pass close is called on a connection already closed, and has to accept that.
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened);
        db.close();
        if (reopened) db.open(t.context.CadenaConnexio);
        for (Statement* statement : {&insert, &read}) {
            EXPECT_FALSE(statement->current());
            try {
                statement->step();
                ADD_FAILURE() << "ran after the close";
            } catch (const Error& error) {
                EXPECT_EQ(error.number(), error_numbers::kUnspecified);
                EXPECT_EQ(error.description(), "La conexión se ha cerrado después de preparar la instrucción.");
            }
        }
    }
    // The insert was stepped twice, and no row shows that neither attempt reached the file.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM T").toLong(), 0);
    // A statement prepared after the reopening is current: the refusal concerns the old
    // statements, not the connection.
    EXPECT_TRUE(db.prepare("SELECT count(*) FROM T").current());
}

TEST(ExclusiveUse, SeesAnotherProcessAndThisStation) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE T (A Long)"}, "k");
    const QString cs = FormaCadenaConnexio(path, "k");

    EXPECT_TRUE(ComprovaUsExclusiu(t.context, cs));
    EXPECT_TRUE(t.dialogs.messages().empty());

    {
        OtherStation other(cs);
        // Stops the test if the other process did not get the file, as the check below would then
        // prove nothing.
        ASSERT_EQ(other.said(), "ok");
        EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
    }
    // The block has ended the other process, so the file is free again and no trace of its hold
    // may remain.
    EXPECT_TRUE(ComprovaUsExclusiu(t.context, cs));

    // This program's own open connection counts as use too, so a caller has to close it before
    // asking.
    t.context.Connexio.open(cs);
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
    t.context.Connexio.close();

    // A string that cannot open the file also answers false, although nobody is using it.
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, FormaCadenaConnexio(path, "wrong")));

    // One dialog for each of the three refusals: the other process, the own connection and the
    // wrong password. The two successful checks add none.
    ASSERT_EQ(t.dialogs.calls().size(), 3u);
    for (const auto& call : t.dialogs.calls()) {
        EXPECT_EQ(call.text, "Si us plau, revisi l'estat de les connexions");
        EXPECT_EQ(call.icon(), msg::Critical);
        EXPECT_EQ(call.buttons(), msg::OKOnly);
    }
}

TEST(ExclusiveUse, AnExclusiveHolderKeepsOthersOut) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE T (A Long)"});
    LockFile alone;
    // Takes the lock directly, without any connection, so what keeps the others out is the lock
    // and not the engine.
    ASSERT_EQ(alone.acquire(path, LockFile::Mode::Exclusive), LockFile::Outcome::Held);
    OtherStation other(FormaCadenaConnexio(path, ""));
    // The blank after %1 makes the whole number match, not just its first digits.
    EXPECT_TRUE(other.said().startsWith(QString("error %1 ").arg(error_numbers::kUnspecified))) << other.said().toStdString();
    EXPECT_EQ(openError(FormaCadenaConnexio(path, "")), error_numbers::kUnspecified);
    alone.release();
    // Once the lock is released the same string opens, so the refusals came from the lock alone.
    EXPECT_EQ(openError(FormaCadenaConnexio(path, "")), 0);
}

TEST(ConnectionString, APasswordCannotAddAttributes) {
    // Unquoted, the first password would end at "a" and its rest would be read as a second Data
    // Source. The second one holds the quote character itself, which must come back as part of the
    // password.
    for (const QString password : {"a;Data Source=/etc/passwd", "\"q\";x", "pa;ss"}) {
        const auto parts = ConnectionString::parse(FormaCadenaConnexio("/d/O.mdb", password));
        EXPECT_EQ(parts.dataSource, "/d/O.mdb") << password.toStdString();
        EXPECT_EQ(parts.password, password);
    }
}

// A query a user typed is only ever prepared to read: writing, attaching,
// pragmas, transactions and second statements are refused before anything
// runs, and the rows stay as they were.
TEST(Connection, UserQueriesArePreparedToReadOnly) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE Socis (CodiSoci Long NOT NULL PRIMARY KEY, Nom Text (20))",
                       "INSERT INTO Socis VALUES (1, 'Anna'), (2, 'Pere')"});
    Connection& db = t.context.Connexio;
    // No file of this name exists yet; its absence is checked after the loop, for the ATTACH case.
    const QString other = t.temp.file(QStringLiteral("altre.mdb"));

    struct Case {
        QString sql;
        bool accepted;
    };
    const Case cases[] = {
        {"SELECT * FROM Socis", true},
        {"  Select Nom From Socis Where CodiSoci > 1 ;  -- fi", true},
        {"SELECT CodiSoci FROM Socis /* nota */ ;", true},
        {"WITH x AS (SELECT Nom FROM Socis) SELECT * FROM x", true},
        {"DELETE FROM Socis", false},
        {"UPDATE Socis SET Nom = 'X'", false},
        {"INSERT INTO Socis VALUES (3, 'Joan')", false},
        {"DROP TABLE Socis", false},
        {"CREATE TABLE T (A Long)", false},
        {"SELECT * FROM Socis; DELETE FROM Socis", false},
        {"SELECT * FROM Socis; SELECT 1", false},
        {"SELECT * FROM Socis; nonsense", false},
        {"ATTACH '" + other + "' AS x", false},
        {"PRAGMA writable_schema = 1", false},
        {"PRAGMA table_info(Socis)", false},
        {"BEGIN", false},
        {"SELECT sqlcipher_export('main')", false},
        {"", false},
        {"SELEC * FROM Socis", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            // The statement is prepared and never stepped, so a refusal has to come from the
            // preparation itself.
            Statement statement = db.prepareQuery(c.sql);
            EXPECT_TRUE(c.accepted);
            EXPECT_GT(statement.columnCount(), 0);
        } catch (const Error& error) {
            EXPECT_FALSE(c.accepted) << error.description().toStdString();
        }
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Socis").toLong(), 2);
    EXPECT_FALSE(QFile::exists(other));
    // The connection goes on unrestricted for the program's own statements.
    EXPECT_EQ(db.execute("UPDATE Socis SET Nom = 'Ana' WHERE CodiSoci = 1"), 1);

    // The engine's own text of an accepted query can be prepared again as it is.
    Statement first = db.prepareQuery("SELECT Nom FROM Socis ORDER BY Nom");
    // The text from sql() is already in the engine's form, and QueryText::Engine says so. The
    // LIMIT is appended to it, and the row is "Ana" because the update above renamed Anna and the
    // name sorts before Pere.
    Statement again = db.prepareQuery(first.sql() + " LIMIT 1", Connection::QueryText::Engine);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.column(0).toString(), "Ana");
}

// A command is one statement, run whole or not at all: a text holding a
// second one is refused before anything of it runs, whether the bridge
// rewrites the first or passes it as it is. What may follow the statement is
// only ";", blanks and comments; a trigger's body keeps its own ";".
TEST(Connection, ATextHoldingTwoStatementsIsRefusedWhole) {
    TestContext t;
    t.openNewDatabase({"CREATE TABLE K (N Long)", "INSERT INTO K VALUES (0)"});
    Connection& db = t.context.Connexio;
    struct Case {
        QString sql;
        QString rows;  // K afterwards; empty when refused (K unchanged)
    };
    // The trigger case has to stay last. Once the trigger exists, the insert that resets K before
    // a case would fire it and put more rows into K2, and the final check expects just two there.
    const Case cases[] = {
        {"INSERT INTO K VALUES (1); INSERT INTO K VALUES (2)", ""},
        {"INSERT INTO K VALUES (3);DELETE FROM K", ""},
        {"DELETE FROM K WHERE N = 0; COMMIT", ""},
        {"UPDATE K SET N = IIf(N = 0, 5, N); DELETE FROM K", ""},  // rewritten by the bridge
        {"INSERT INTO K VALUES (1); nonsense", ""},
        // The engine reads no further than a NUL character (a file saved with
        // one): what follows it would be left unread.
        {QStringLiteral("INSERT INTO K VALUES (1);") + QChar(0) + " DELETE FROM K", ""},
        {QStringLiteral("WITH n AS (SELECT 1) INSERT INTO K SELECT * FROM n") + QChar(0) + "DELETE FROM K", ""},
        {QStringLiteral("INSERT INTO K VALUES (5);") + QChar(0), "0,5"},
        {"INSERT INTO K VALUES (6);", "0,6"},
        {"INSERT INTO K VALUES (7);   -- fet", "0,7"},
        {"INSERT INTO K VALUES (8) /* u */ ; /* dos */ ;\r\n", "0,8"},
        {"CREATE TRIGGER Dos AFTER INSERT ON K BEGIN INSERT INTO K2 VALUES (new.N); INSERT INTO K2 VALUES (-new.N); END",
         "0"},
    };
    // The trigger writes into K2, so the table is there before the cases run.
    db.execute("CREATE TABLE K2 (N Long)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // K goes back to the single row 0 before each case, so an accepted insert of 5 reads "0,5"
        // and a refused text leaves "0".
        db.execute("DELETE FROM K");
        db.execute("INSERT INTO K VALUES (0)");
        if (c.rows.isEmpty()) {
            try {
                db.execute(c.sql);
                ADD_FAILURE() << "ran";
            } catch (const Error& error) {
                EXPECT_EQ(error.number(), jet::kSyntaxError);
                EXPECT_EQ(error.description().toStdString(),
                          "Error de sintaxis en la instrucción SQL: hay más de una instrucción; no se ha ejecutado "
                          "ninguna.");
            }
            EXPECT_EQ(db.scalar("SELECT group_concat(N) FROM K").toString(), "0") << "nothing of it ran";
        } else {
            db.execute(c.sql);
            EXPECT_EQ(db.scalar("SELECT group_concat(N) FROM (SELECT N FROM K ORDER BY N)").toString(), c.rows);
        }
        // Checked after accepted and refused texts alike: no case may leave a transaction open for
        // the next one.
        EXPECT_FALSE(db.inTransaction());
    }
    // This insert fires the trigger once, and its two statements put 9 and -9 into K2.
    db.execute("INSERT INTO K VALUES (9)");
    EXPECT_EQ(db.scalar("SELECT group_concat(N) FROM (SELECT N FROM K2 ORDER BY N)").toString(), "-9,9")
        << "the trigger's two statements both run";
}
