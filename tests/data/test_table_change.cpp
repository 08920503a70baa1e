// Jet's table changes on the engine, made by rebuilding the table: every
// command in both modes, checked against a table created directly (schema
// rowsets and the stored text), against the engines' own shells, and around
// a failure injected into the rebuild (the file stays byte for byte).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cstring>
#include <sqlite3.h>

#include "data/jet_tokenizer.h"
#include "data/schema_rowsets.h"
#include "data/table_change.h"
#include "data/table_schema.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Three related tables and one empty one, each with its statements.
struct FixtureTable {
    const char* name;
    // The first statement creates the table and the following ones create its indexes. A case that
    // replaces a table has to give its indexes as well, since the whole list is swapped.
    QStringList statements;
};

// The tables differ in what a rebuild has to carry. Socis has defaults, an index and a named key,
// Rebuts has the relation to Socis, and the key of Tarifes is not called PrimaryKey. Buida gets no
// rows, which is why a required or key column can be added to it.
const std::vector<FixtureTable> kFixture = {
    {"Socis",
     {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (30), Quota Currency Default 0, Edat Text (3), "
      "Alta DateTime, Actiu Logical Default True, Notes Memo, Constraint PrimaryKey Primary Key (CodiSoci))",
      "Create Index Nom On Socis (Nom)"}},
    {"Rebuts",
     {"Create Table Rebuts (NumRebut Long Not Null Primary Key, CodiSoci Text (5), Import Currency, "
      "Constraint SocisRebuts Foreign Key (CodiSoci) References Socis (CodiSoci))"}},
    {"Tarifes", {"Create Table Tarifes (Codi Long Not Null, Nom Text (20), Constraint PK_Tarifes Primary Key (Codi))"}},
    {"Buida", {"Create Table Buida (Codi Long)"}},
};

// The refusals below depend on these values. 'Anna Puig' is 9 characters long, C3 has no Nom, and
// 45.5 is not a whole number. Receipt 2 points at 'a1' for the member 'A1' and receipt 3 at
// nobody, while 'Diürna' and 'diürna' are equal without case. Each Edat reads as a number, so that
// column can become numeric.
const QStringList kRows = {
    "Insert Into Socis Values ('A1', 'Anna Puig', 45.5, '42', #1/2/2020#, True, 'Notes 0012')",
    "Insert Into Socis (CodiSoci, Nom, Edat) Values ('b2', 'Bernat', '7')",
    "Insert Into Socis (CodiSoci, Edat, Notes) Values ('C3', '19', '')",
    "Insert Into Rebuts Values (1, 'A1', 45.5)",
    "Insert Into Rebuts Values (2, 'a1', 10)",
    "Insert Into Rebuts Values (3, Null, 0)",
    "Insert Into Tarifes Values (1, 'Diürna')",
    "Insert Into Tarifes Values (2, 'Nocturna')",
    "Insert Into Tarifes Values (3, 'diürna')",
};

// The fixture, with some tables created by other statements.
QStringList schema(const std::map<QString, QStringList>& replaced = {}) {
    QStringList out;
    for (const FixtureTable& t : kFixture) {
        // The key must be spelled as in kFixture. Another spelling is not found, and the fixture's
        // own statements stay.
        const auto r = replaced.find(QString::fromLatin1(t.name));
        out << (r == replaced.end() ? t.statements : r->second);
    }
    return out;
}

// Immediate makes each change as its command is executed. Deferred collects the changes under a
// DeferredTableChanges and makes them when apply is called.
enum class Mode { Immediate, Deferred };

// Runs commands as one upgrade would: in deferred mode, inside one exclusive
// transaction, held and made at the end.
QStringList run(Connection& db, Mode mode, const QStringList& commands) {
    // The list returned here is empty whatever was rebuilt, so callers check it in deferred mode
    // alone.
    if (mode == Mode::Immediate) {
        for (const QString& c : commands) db.execute(c);
        return {};
    }
    db.execute("BEGIN EXCLUSIVE");
    QStringList rebuilt;
    {
        // The inner block ends the holder before the commit, so the commit below runs with no
        // changes held. The transaction is begun first, so the commands and the rebuilds made by
        // apply are committed together.
        DeferredTableChanges held(db);
        for (const QString& c : commands) db.execute(c);
        rebuilt = held.apply();
    }
    db.commit();
    return rebuilt;
}

QString row(const std::vector<Value>& values) {
    QStringList parts;
    // Null gets a mark of its own, otherwise it would look like empty text. The member C3 has
    // both: a Null Nom and an empty Notes.
    for (const Value& v : values) parts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return parts.join(QLatin1Char('|'));
}

// The schema rowsets' rows that describe one table.
QStringList rowsetsOf(Connection& db, const QString& table) {
    QStringList out;
    for (const int schema : {adSchemaColumns, adSchemaIndexes, adSchemaForeignKeys}) {
        const SchemaRowset r = schemaRowset(db, schema);
        // Relations name their table in FK_TABLE_NAME, the other two rowsets in TABLE_NAME. The
        // field must exist in each rowset asked for, because the index is used below without a
        // check. The comparison with the table's name is exact, case included.
        int tableField = -1;
        for (size_t i = 0; i < r.fields.size(); ++i)
            if (r.fields[i].name == (schema == adSchemaForeignKeys ? "FK_TABLE_NAME" : "TABLE_NAME")) tableField = int(i);
        for (const auto& values : r.rows)
            if (values[size_t(tableField)].toString() == table) out << QString::number(schema) + ": " + row(values);
    }
    return out;
}

QStringList storedText(Connection& db, const QString& table) {
    QStringList out;
    // Indexes the engine makes for itself have no SQL text and are left out. Ordering by name puts
    // the table first, since its indexes are stored as table, dot, name: "Socis" sorts before
    // "Socis.Nom". The first test relies on this when it edits element 0.
    Statement s = db.prepare("Select sql From sqlite_master Where tbl_name = ? And sql Is Not Null Order By name");
    s.bind(1, table);
    while (s.step()) out << s.column(0).toString();
    return out;
}

QStringList allStoredText(Connection& db) {
    QStringList out;
    // Here the entries without SQL text are kept, so the disappearance of an automatic index would
    // show too. The name in front lets a caller leave out one table by its prefix.
    Statement s = db.prepare("Select name, sql From sqlite_master Order By name");
    while (s.step()) out << s.column(0).toString() + ": " + s.column(1).toString();
    return out;
}

// Every row of a table, in row-id order, over the columns it had before.
QStringList rowsOf(Connection& db, const QString& table, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns) quoted << "[" + c + "]";
    QStringList out;
    // Row-id order makes the comparison strict: a rebuild that kept the rows but changed their
    // order would be noticed. The caller passes the columns, so rows can still be compared after
    // one has been dropped.
    Statement s = db.prepare(QStringLiteral("Select %1 From [%2] Order By rowid").arg(quoted.join(", "), table));
    while (s.step()) {
        std::vector<Value> values;
        for (int i = 0; i < s.columnCount(); ++i) values.push_back(s.column(i));
        out << row(values);
    }
    return out;
}

QStringList columnsOf(Connection& db, const QString& table) {
    QStringList out;
    Statement s = db.prepare(QStringLiteral("Pragma table_info([%1])").arg(table));
    while (s.step()) out << s.column(1).toString();
    return out;
}

QStringList everyRow(Connection& db) {
    QStringList out;
    for (const FixtureTable& t : kFixture) {
        const QString name = QString::fromLatin1(t.name);
        // The columns are read again at each call, so a column that was added or lost changes the
        // result as well.
        for (const QString& r : rowsOf(db, name, columnsOf(db, name))) out << name + ": " + r;
    }
    return out;
}

std::string shell(const QString& path, const QString& script, const QString& password = QString()) {
    // A password selects the keyed engine's shell. A shell that fails gives a marker text instead
    // of an empty one, so it cannot pass for a check that found nothing to report.
    const auto lines = test::sortidaShell(password.isEmpty() ? "sqlite3" : "sqlcipher", path, password, script);
    return lines ? lines->join(QLatin1Char('\n')).toStdString() : "<shell failed>";
}

// The fixture with its rows, made once per test and copied for each case.
class Fixture {
public:
    explicit Fixture(TestContext& t) : t_(t), base_(t.makeDatabase(schema() + kRows, QString(), "base.mdb")) {}
    // A fresh copy, open.
    QString open(Connection& db) {
        // The counter gives each copy a name of its own, case1.mdb, case2.mdb and so on, so no
        // case sees the changes of the one before.
        const QString path = t_.temp.file(QStringLiteral("case%1.mdb").arg(++cases_));
        QFile::copy(base_, path);
        db.open(FormaCadenaConnexio(path, QString()));
        return path;
    }

private:
    TestContext& t_;
    QString base_;
    int cases_ = 0;
};

// Every statement a connection runs, with its bound values, as the engine
// traces it: what a change did, to be done again by another engine.
class StatementTrace {
public:
    explicit StatementTrace(Connection& db) : db_(db.handle()) {
        // The engine keeps a pointer to this object. The trace must therefore stay where it is and
        // end before its connection does.
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    QStringList statements;

private:
    static int record(unsigned, void* self, void* statement, void* text) {
        // A trigger's own steps are traced as comments; the trigger runs them again.
        if (std::strncmp(static_cast<const char*>(text), "--", 2) == 0) return 0;
        // The expanded text has the bound values written in place of the parameters, so another
        // engine can run it as it stands. The engine allocates it, and sqlite3_free must release
        // it.
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementTrace*>(self)->statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        return 0;
    }
    sqlite3* db_;
};

bool sameBytes(const QString& a, const QString& b) {
    QProcess cmp;
    cmp.start("cmp", {"-s", a, b});
    cmp.waitForFinished(-1);
    return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

}  // namespace

// Each case reaches the same table by two roads: its commands on a filled copy of the fixture, and
// direct creation in an empty database. Rowsets and stored text must agree, and the rows that were
// there must be unchanged.
TEST(TableChange, EveryCommandGivesTheTableCreatedDirectly) {
    struct Case {
        const char* what;
        QStringList commands;
        const char* table;
        QStringList direct;  // the table and its indexes, as the commands leave them
        bool rebuilt = true;  // false when only indexes change
    };
    // A few cases check the net effect of several commands. The check Petit is added and dropped
    // again, so the direct table does not have it. When the keys of Rebuts are dropped and put
    // back, what remains different is On Update CASCADE, because NO ACTION is what a relation has
    // without being told. The unique constraint ends up as a unique index, so that table is not
    // rebuilt.
    const Case cases[] = {
        {"a longer text", {"Alter Table Socis Alter Column Nom Text (50)"}, "Socis",
         {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (50), Quota Currency Default 0, Edat Text (3), "
          "Alta DateTime, Actiu Logical Default True, Notes Memo, Constraint PrimaryKey Primary Key (CodiSoci))",
          "Create Index Nom On Socis (Nom)"}},
        {"text that reads as numbers, made required", {"Alter Table Socis Alter Column Edat SmallInt Not Null"}, "Socis",
         {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (30), Quota Currency Default 0, Edat SmallInt Not Null, "
          "Alta DateTime, Actiu Logical Default True, Notes Memo, Constraint PrimaryKey Primary Key (CodiSoci))",
          "Create Index Nom On Socis (Nom)"}},
        {"made required as the upgrade writes it, keeping the default",
         {"Alter Table [Socis] Alter Column [Quota] Currency NOT NULL "}, "Socis",
         {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (30), Quota Currency Not Null Default 0, Edat Text (3), "
          "Alta DateTime, Actiu Logical Default True, Notes Memo, Constraint PrimaryKey Primary Key (CodiSoci))",
          "Create Index Nom On Socis (Nom)"}},
        {"a dropped column", {"Alter Table Socis Drop Column Notes"}, "Socis",
         {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (30), Quota Currency Default 0, Edat Text (3), "
          "Alta DateTime, Actiu Logical Default True, Constraint PrimaryKey Primary Key (CodiSoci))",
          "Create Index Nom On Socis (Nom)"}},
        {"a unique constraint in place of an index",
         {"Alter Table Socis Add Constraint NomUnic Unique (Nom)", "Drop Index Nom On Socis"}, "Socis",
         {"Create Table Socis (CodiSoci Text (5) Not Null, Nom Text (30), Quota Currency Default 0, Edat Text (3), "
          "Alta DateTime, Actiu Logical Default True, Notes Memo, Constraint PrimaryKey Primary Key (CodiSoci))",
          "Create Unique Index NomUnic On Socis (Nom)"},
         false},
        {"a required column added to an empty table", {"Alter Table Buida Add Obligat Long Not Null"}, "Buida",
         {"Create Table Buida (Codi Long, Obligat Long Not Null)"}},
        {"a key column added to an empty table", {"Alter Table Buida Add Id Long Primary Key"}, "Buida",
         {"Create Table Buida (Codi Long, Id Long Primary Key)"}},
        {"a related column", {"Alter Table Tarifes Add Soci Text (5) References Socis (CodiSoci)"}, "Tarifes",
         {"Create Table Tarifes (Codi Long Not Null, Nom Text (20), Soci Text (5) References Socis (CodiSoci), "
          "Constraint PK_Tarifes Primary Key (Codi))"}},
        {"keys dropped and added again as the upgrade writes them",
         {"Alter Table [Rebuts] Drop Constraint [SocisRebuts]", "Alter Table [Rebuts] Drop Constraint [PrimaryKey] PrimaryKey",
          "Alter Table [Rebuts]Add Constraint [PrimaryKey] Primary Key ([NumRebut])",
          "Alter Table [Rebuts] Add Constraint [SocisRebuts] Foreign Key ([CodiSoci]) References [Socis] ([CodiSoci]) "
          "On Update CASCADE On Delete NO ACTION"},
         "Rebuts",
         {"Create Table Rebuts (NumRebut Long Not Null Primary Key, CodiSoci Text (5), Import Currency, "
          "Constraint SocisRebuts Foreign Key (CodiSoci) References Socis (CodiSoci) On Update Cascade)"}},
        {"a primary key dropped by its index name", {"Drop Index [PK_Tarifes] On [Tarifes]"}, "Tarifes",
         {"Create Table Tarifes (Codi Long Not Null, Nom Text (20))"}},
        {"checks added and dropped",
         {"Alter Table Rebuts Add Constraint Petit Check (Import < 1000)",
          "Alter Table Rebuts Add Constraint ImportPositiu Check (Import >= 0)", "Alter Table Rebuts Drop Constraint Petit"},
         "Rebuts",
         {"Create Table Rebuts (NumRebut Long Not Null Primary Key, CodiSoci Text (5), Import Currency, "
          "Constraint SocisRebuts Foreign Key (CodiSoci) References Socis (CodiSoci), "
          "Constraint ImportPositiu Check (Import >= 0))"}},
    };
    TestContext t;
    Fixture fixture(t);
    int n = 0;
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        Connection direct;
        // The other tables come from the fixture, since the table under test may refer to them. No
        // rows are inserted, as this database serves for its definitions alone.
        direct.open(FormaCadenaConnexio(t.makeDatabase(schema({{table, c.direct}}), {}, QStringLiteral("direct%1.mdb").arg(++n)), {}));
        const QStringList wantedRowsets = rowsetsOf(direct, table);
        QStringList wantedText = storedText(direct, table);
        // A rebuilt table is the new one given the table's name: the engine
        // writes that name in double quotes, the rest stays as created.
        if (c.rebuilt)
            wantedText[0].replace(QStringLiteral("CREATE TABLE [%1]").arg(table), QStringLiteral("CREATE TABLE \"%1\"").arg(table));

        for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
            SCOPED_TRACE(std::string(c.what) + (mode == Mode::Immediate ? " (immediate)" : " (deferred)"));
            Connection db;
            const QString path = fixture.open(db);
            const QStringList before = columnsOf(db, table);
            // Dropped columns are taken out here, and added ones were not in the list to begin
            // with. For the case without Notes, six of the seven columns of Socis are compared.
            QStringList kept = before;
            for (const QString& column : before)
                if (!columnsOf(direct, table).contains(column)) kept.removeAll(column);
            // The values are compared as text. When Edat becomes SmallInt, the text '42' turns
            // into the number 42 and still reads "42", so the lists stay equal.
            const QStringList rows = rowsOf(db, table, kept);

            const QStringList rebuilt = run(db, mode, c.commands);
            if (mode == Mode::Deferred) {
                // The four commands on the keys of Rebuts must give the list with Rebuts once, and
                // the case that changes indexes alone must give an empty list.
                EXPECT_EQ(rebuilt, c.rebuilt ? QStringList{table} : QStringList()) << "one rebuild for all the commands";
            }
            EXPECT_EQ(rowsetsOf(db, table), wantedRowsets);
            EXPECT_EQ(storedText(db, table), wantedText);
            EXPECT_EQ(rowsOf(db, table, kept), rows);
            // foreign_key_check prints a line for each row that breaks a relation, so a bare "ok"
            // from the integrity check means that neither found anything.
            EXPECT_EQ(shell(path, "PRAGMA integrity_check; PRAGMA foreign_key_check"), "ok");
        }
    }
}

// Each command must be refused with its reason, and the file must stay as it was. In deferred mode
// the refusal has to come when the command is given, before apply, and must not spoil the changes
// that follow.
TEST(TableChange, RefusalsNameTheReasonAndChangeNothing) {
    struct Case {
        QStringList before;  // run first, and kept
        const char* command;
        const char* reason;  // part of the description
        // Most refusals share this number. The malformed relation, with On Update followed by no
        // action, overrides it with the syntax error's number.
        long number = error_numbers::kUnspecified;
    };
    // The reasons come from the fixture's rows. Text (5) is too short for the 9 characters of
    // 'Anna Puig', and '007' would come back from a Byte as 7. A unique index on the CodiSoci of
    // Rebuts meets 'A1' and 'a1', which are equal without case. The check Import > 20 fails on the
    // receipts of 10 and 0.
    const Case cases[] = {
        {{}, "Alter Table Socis Alter Column Nom Text (30) Not Null", "El campo 'Nom' de la tabla 'Socis' tiene valores Null"},
        {{}, "Alter Table Socis Alter Column Nom Text (5)", "tiene textos de 9 caracteres: no caben en Text (5)"},
        {{}, "Alter Table Socis Alter Column Notes Long", "no se conservarían como Long (por ejemplo 'Notes 0012')"},
        {{}, "Alter Table Socis Alter Column Quota Long", "(por ejemplo '45.5')"},
        {{"Update Socis Set Edat = '007' Where CodiSoci = 'b2'"}, "Alter Table Socis Alter Column Edat Byte", "'007'"},
        {{}, "Alter Table Socis Alter Column Alta Double", "no se conservarían como Double"},
        {{}, "Alter Table Socis Add Obligat Long Not Null", "campo obligatorio 'Obligat' sin valor predeterminado"},
        {{}, "Alter Table Tarifes Add Id Long Primary Key", "clave principal 'PrimaryKey' de la tabla 'Tarifes'"},
        {{"Drop Index PK_Tarifes On Tarifes"}, "Alter Table Tarifes Add Constraint PrimaryKey Primary Key (Nom)",
         "hay valores repetidos ('"},
        {{}, "Alter Table Rebuts Add Constraint Clau Primary Key (CodiSoci)", "La tabla 'Rebuts' ya tiene una clave principal"},
        {{"Alter Table Rebuts Drop Constraint [PrimaryKey] PrimaryKey"},
         "Alter Table Rebuts Add Constraint Clau Primary Key (CodiSoci)", "el campo 'CodiSoci' tiene valores Null"},
        {{}, "Create Unique Index Soci On Rebuts (CodiSoci)", "índice único 'Soci' de la tabla 'Rebuts': hay valores repetidos ('"},
        {{}, "Alter Table Rebuts Add Constraint R Foreign Key (NoHi) References Socis (CodiSoci)", "no existe el campo 'NoHi'"},
        {{}, "Alter Table Rebuts Add Constraint R Foreign Key (CodiSoci) References Socis (Nom)",
         "los campos (Nom) de la tabla 'Socis' no son su clave principal ni un índice único"},
        {{}, "Alter Table Rebuts Add Constraint R Foreign Key (CodiSoci) References Altra (Codi)", "no existe la tabla 'Altra'"},
        {{}, "Alter Table Tarifes Add Constraint R Foreign Key (Nom) References Socis (CodiSoci)",
         "hay registros sin registro relacionado en la tabla 'Socis' ('Diürna')"},
        {{}, "Alter Table Rebuts Add Constraint R Foreign Key (CodiSoci) References Socis (CodiSoci) On Update On Delete No Action",
         "Error de sintaxis", jet::kSyntaxError},
        {{}, "Alter Table Rebuts Add Constraint Gran Check (Import > 20)",
         "restricción 'Gran' de la tabla 'Rebuts': hay registros que no la cumplen"},
        {{}, "Alter Table Socis Drop Constraint NoHi", "No existe la restricción 'NoHi' en la tabla 'Socis'"},
        {{}, "Drop Index NoHi On Socis", "No existe el índice 'NoHi' en la tabla 'Socis'"},
        {{}, "Create Index Nom On Socis (Edat)", "Ya existe el índice 'Nom' en la tabla 'Socis'"},
        {{}, "Alter Table Socis Drop Column CodiSoci", "lo usa la clave principal 'PrimaryKey'"},
        {{}, "Alter Table Socis Drop Column Nom", "lo usa el índice 'Nom'"},
        {{}, "Alter Table Rebuts Drop Column CodiSoci", "lo usa la relación 'SocisRebuts'"},
        {{}, "Alter Table Socis Drop Constraint [PrimaryKey] PrimaryKey", "la usa la relación 'SocisRebuts' de la tabla 'Rebuts'"},
        {{}, "Alter Table Rebuts Alter Column CodiSoci Text (10)", "forma parte de la relación 'SocisRebuts'"},
        {{}, "Alter Table Socis Alter Column NoHi Long", "No existe el campo 'NoHi' en la tabla 'Socis'"},
        {{}, "Alter Table NoHi Alter Column Codi Long", "No existe la tabla 'NoHi'"},
    };
    TestContext t;
    Fixture fixture(t);
    for (const Case& c : cases) {
        for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
            SCOPED_TRACE(std::string(c.command) + (mode == Mode::Immediate ? " (immediate)" : " (deferred)"));
            Connection db;
            fixture.open(db);
            for (const QString& b : c.before) db.execute(b);
            // Taken after the preparatory commands, so their effect belongs to the state that has
            // to survive.
            const QStringList text = allStoredText(db), rows = everyRow(db);
            if (mode == Mode::Deferred) db.execute("BEGIN EXCLUSIVE");
            // Optional, so the holder exists in deferred mode alone and can be ended by hand
            // before the commit.
            std::optional<DeferredTableChanges> held;
            if (mode == Mode::Deferred) held.emplace(db);
            try {
                db.execute(c.command);
                ADD_FAILURE() << "accepted";
            } catch (const Error& error) {
                EXPECT_EQ(error.number(), c.number);
                EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.reason))) << error.description().toStdString();
            }
            // A statement left half read would keep its lock on the file after the error.
            EXPECT_TRUE(test::NoActiveStatement(db));
            if (mode == Mode::Deferred) {
                // The run goes on: a later change is still made.
                db.execute("Alter Table Buida Alter Column Codi Text (10)");
                // Buida alone in the list shows that the refused command left nothing pending for
                // its own table.
                EXPECT_EQ(held->apply(), QStringList{"Buida"});
                held.reset();
                db.commit();
                EXPECT_EQ(columnsOf(db, "Buida"), QStringList{"Codi"});
                EXPECT_TRUE(storedText(db, "Buida").value(0).contains("Text (10)"));
                // Buida really changed, so its entry is taken out of both lists before they are
                // compared. The prefix includes the colon that allStoredText writes after the
                // name.
                QStringList unchanged = allStoredText(db);
                unchanged.removeIf([](const QString& s) { return s.startsWith("Buida:"); });
                QStringList expected = text;
                expected.removeIf([](const QString& s) { return s.startsWith("Buida:"); });
                EXPECT_EQ(unchanged, expected);
            } else {
                EXPECT_EQ(allStoredText(db), text);
            }
            // This holds in both modes, because Buida has no rows to contribute.
            EXPECT_EQ(everyRow(db), rows);
        }
    }
}

// While changes are held, each new command must be judged against the table as the earlier ones
// will leave it, although the file still has the old definition. The steps below depend on one
// another and their order matters.
TEST(TableChange, DeferredChangesSeeEachOtherAndRebuildEachTableOnce) {
    TestContext t;
    t.openNewDatabase(schema() + kRows);
    Connection& db = t.context.Connexio;
    db.execute("BEGIN EXCLUSIVE");
    DeferredTableChanges held(db);
    db.execute("Alter Table Socis Alter Column Edat Text (3) Not Null");
    // The pending nullability is what a caller reads; the file has not changed.
    EXPECT_EQ(held.columnNullable("socis", "EDAT"), false);
    // Columns without a pending change answer from their present definition, and an unknown one
    // gives no value. The line above also shows that table and column names are matched without
    // case.
    EXPECT_EQ(held.columnNullable("Socis", "Nom"), true);
    EXPECT_EQ(held.columnNullable("Socis", "NoHi"), std::nullopt);
    Statement info = db.prepare("Pragma table_info(Socis)");
    // Column 3 of table_info is the not-null mark, still 0 for Edat. The loop reads to the end, so
    // the statement is finished before the next change is given.
    while (info.step())
        if (info.column(1).toString() == "Edat") {
            EXPECT_EQ(info.column(3).toLong(), 0) << "the file is as it was";
        }

    // A key dropped and added again over other columns; a second key is refused.
    db.execute("Alter Table Tarifes Drop Constraint PK_Tarifes");
    // Possible because the drop of PK_Tarifes is already counted. From here on the held key blocks
    // the next one, although neither change has reached the file.
    db.execute("Alter Table Tarifes Add Constraint PrimaryKey Primary Key (Codi, Nom)");
    EXPECT_THROW(db.execute("Alter Table Tarifes Add Constraint Altra Primary Key (Codi)"), Error);
    // An index dropped and created again unchanged is no change.
    db.execute("Drop Index Nom On Socis");
    // The index is back among the held definitions, so dropping its column Nom is refused next,
    // while making that column longer is allowed.
    db.execute("Create Index Nom On Socis (Nom)");
    EXPECT_THROW(db.execute("Alter Table Socis Drop Column Nom"), Error) << "the held index uses it";
    db.execute("Alter Table Socis Alter Column Nom Text (40)");
    // The rebuilt table's statements are ordinary ones afterwards.
    EXPECT_EQ(held.apply(), QStringList({"Socis", "Tarifes"}));
    db.commit();
    EXPECT_EQ(Recordset(db, "Select * From Socis").field("Nom").definedSize(), 40);
    EXPECT_EQ(db.scalar("Select count(*) From Tarifes").toLong(), 3);
    // The old key on Codi alone would refuse this row, since code 1 is taken. The key is now Codi
    // with Nom, so it goes in, and the same pair in capitals is refused.
    db.execute("Insert Into Tarifes Values (1, 'Altra')");
    EXPECT_THROW(db.execute("Insert Into Tarifes Values (1, 'ALTRA')"), Error) << "the new key holds, without case";
}

TEST(TableChange, ADatabaseAtItsTargetIsNotTouched) {
    // The upgrade drops every relation, key and index and adds them again as
    // the model has them: nothing is rebuilt, and not one byte changes.
    TestContext t;
    const QString path = t.openNewDatabase(schema() + kRows +
                                           QStringList{"Create Unique Index Soci On Tarifes (Nom, Codi) With Ignore Null"});
    Connection& db = t.context.Connexio;
    // The connection is closed before the file is copied, so the copy is taken while this test has
    // no connection open on it.
    db.close();
    QFile::copy(path, t.temp.file("abans.mdb"));
    db.open(t.context.CadenaConnexio);
    // The relation goes before the keys it rests on, and comes back after them. Dropping the
    // primary key of Socis while SocisRebuts still used it would be refused. Restating Nom as Text
    // (30) NULL is no change either, as the column already is that.
    const QStringList commands = {
        "Alter Table [Rebuts] Drop Constraint [SocisRebuts]",
        "Alter Table [Rebuts] Drop Constraint [PrimaryKey] PrimaryKey",
        "Drop Index [Nom] On [Socis]",
        "Alter Table [Socis] Drop Constraint [PrimaryKey] PrimaryKey",
        "Drop Index [PK_Tarifes] On [Tarifes]",
        "Drop Index [Soci] On [Tarifes]",
        "Alter Table [Socis] Alter Column [Nom] Text (30) NULL ",
        "Alter Table [Socis]Add Constraint [PrimaryKey] Primary Key ([CodiSoci])",
        "Alter Table [Rebuts]Add Constraint [PrimaryKey] Primary Key ([NumRebut])",
        "Alter Table [Tarifes]Add Constraint [PK_Tarifes] Primary Key ([Codi])",
        "Create Unique  Index [Soci] On [Tarifes] ([Nom],[Codi]) With Ignore Null",
        "Alter Table [Rebuts] Add Constraint [SocisRebuts] Foreign Key ([CodiSoci]) References [Socis] ([CodiSoci]) "
        "On Update NO ACTION On Delete NO ACTION",
        "Create  Index [Nom] On [Socis] ([Nom])",
    };
    // An empty list means that the held definitions, once complete, equalled those in the file.
    // Had each drop been made when it was given, the bytes compared below would differ.
    EXPECT_EQ(run(db, Mode::Deferred, commands), QStringList());
    db.close();
    EXPECT_TRUE(sameBytes(path, t.temp.file("abans.mdb")));
}

TEST(TableChange, AFailureInTheRebuildLeavesTheFileByteForByte) {
    // A full disk while the table is copied: the engine's error comes up with
    // its number and text, and the file is as it was.
    for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
        SCOPED_TRACE(mode == Mode::Immediate ? "immediate" : "deferred");
        TestContext t;
        const QString path = t.openNewDatabase(schema() + kRows);
        Connection& db = t.context.Connexio;
        {
            Transaction tx(db);
            // With 500 characters of notes in each of 300 rows, the copy of Socis needs some
            // 150,000 characters more, so it cannot fit in a file that is not allowed to grow.
            for (int i = 0; i < 300; ++i)
                db.execute("Insert Into Socis (CodiSoci, Notes) Values (?, ?)", {QStringLiteral("X%1").arg(i), QString(500, 'n')});
            tx.commit();
        }
        db.close();
        QFile::copy(path, t.temp.file("abans.mdb"));
        db.open(t.context.CadenaConnexio);
        // Remembered because the rebuild may change this setting, and a failure must not leave the
        // connection with another value.
        const int64_t secureDelete = db.scalar("PRAGMA secure_delete").toLong();
        const QStringList commands = {"Alter Table Socis Alter Column Nom Text (50)", "Alter Table Rebuts Drop Column Import"};
        try {
            if (mode == Mode::Immediate) {
                // Limiting the file to the pages it has makes the next page it needs fail as a
                // full disk would. The first command already fails here, so the second is not
                // reached.
                db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(db.scalar("PRAGMA page_count").toLong()));
                for (const QString& c : commands) db.execute(c);
            } else {
                db.execute("BEGIN EXCLUSIVE");
                DeferredTableChanges held(db);
                for (const QString& c : commands) db.execute(c);
                // The limit is set once the commands are held, so the failure falls in apply,
                // where the tables are copied, and not while the changes are being collected.
                db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(db.scalar("PRAGMA page_count").toLong()));
                held.apply();
            }
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), 13);  // SQLITE_FULL
            EXPECT_EQ(error.description(), "La base de dades o el disc són plens");
        }
        // In deferred mode the test itself began the transaction, so the test has to end it before
        // it reads the setting and compares the files.
        db.rollback();
        EXPECT_EQ(db.scalar("PRAGMA secure_delete").toLong(), secureDelete) << "the rebuild's settings are put back";
        db.close();
        EXPECT_TRUE(sameBytes(path, t.temp.file("abans.mdb")));
    }
}

// The engines' own shells must find ordinary tables after a rebuild, in a plain file and in a
// keyed one. Besides the definitions, the values must have been converted and the new rules must
// be in force.
TEST(TableChange, TheShellsReadTheRebuiltTables) {
    for (const QString& password : {QString(), QStringLiteral("clau secreta")}) {
        SCOPED_TRACE(password.isEmpty() ? "sqlite3, plain file" : "sqlcipher, keyed file");
        TestContext t;
        const QString path = t.openNewDatabase(schema() + kRows, password);
        Connection& db = t.context.Connexio;
        run(db, Mode::Immediate,
            {"Alter Table Socis Alter Column Edat Long Not Null", "Alter Table Socis Drop Column Notes",
             "Alter Table Rebuts Add Constraint ImportPositiu Check (Import >= 0)",
             "Alter Table Rebuts Drop Constraint SocisRebuts",
             "Alter Table Rebuts Add Constraint SocisRebuts Foreign Key (CodiSoci) References Socis On Delete Cascade"});
        // Notes is gone and the columns after Edat keep their order. Edat is now Long and
        // required, which is the 1 after its type, and the default True of Actiu is stored as -1.
        EXPECT_EQ(shell(path, "PRAGMA table_info(Socis)", password),
                  "0|CodiSoci|Text (5)|1||1\n1|Nom|Text (30)|0||0\n2|Quota|Currency|0|0|0\n3|Edat|Long|1||0\n"
                  "4|Alta|DateTime|0||0\n5|Actiu|Logical|0|-1|0");
        // The index Nom is stored under the table's name and a dot. The other entry is the one the
        // engine makes for the text primary key.
        EXPECT_EQ(shell(path, "PRAGMA index_list(Socis)", password), "0|Socis.Nom|0|c|0\n1|sqlite_autoindex_Socis_1|1|pk|0");
        // The relation was added without naming a column of Socis, so the field after CodiSoci is
        // empty. CASCADE is its delete action, and the update action stays at NO ACTION.
        EXPECT_EQ(shell(path, "PRAGMA foreign_key_list(Rebuts)", password), "0|0|Socis|CodiSoci||NO ACTION|CASCADE|NONE");
        EXPECT_EQ(shell(path, "PRAGMA foreign_key_check", password), "");
        // typeof shows that the old texts '42', '7' and '19' were converted to integers and not
        // merely copied under a new column type.
        EXPECT_EQ(shell(path, "SELECT CodiSoci, Edat, typeof(Edat) FROM Socis ORDER BY rowid", password),
                  "A1|42|integer\nb2|7|integer\nC3|19|integer");
        // The file refuses what the new definition refuses.
        EXPECT_THROW(db.execute("Insert Into Rebuts Values (9, 'A1', -1)"), Error);
        // Edat is left out and has no default, so Not Null refuses the row. The receipt above is
        // refused by ImportPositiu, as -1 is below 0.
        EXPECT_THROW(db.execute("Insert Into Socis (CodiSoci) Values ('D4')"), Error);
    }
}

TEST(TableChange, WhatNamesARebuiltTableStillNamesItOnEveryEngine) {
    // Socis is related from Rebuts, read by a view and named in a trigger of
    // Rebuts. Changing a column of Socis rebuilds it; afterwards everything
    // but Socis itself is stored as before, and the same statements run by
    // the sqlite3 shell (a newer engine, which carries a rename into every
    // relation, view and trigger naming the table, and checks them all) give
    // the same file.
    const QStringList viewAndTrigger = {
        "CREATE VIEW SocisActius AS SELECT CodiSoci, Nom FROM Socis WHERE Actiu",
        "CREATE TRIGGER RebutNou AFTER INSERT ON Rebuts BEGIN UPDATE Socis SET Quota = Quota + new.Import WHERE "
        "CodiSoci = new.CodiSoci; END"};
    const QString everything = "SELECT type, name, sql FROM sqlite_master ORDER BY name";
    for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
        SCOPED_TRACE(mode == Mode::Immediate ? "immediate" : "deferred");
        TestContext t;
        const QString path = t.openNewDatabase(schema() + kRows);
        Connection& db = t.context.Connexio;
        for (const QString& sql : viewAndTrigger) engineExecute(db, sql);
        const QString copy = t.temp.file("abans.mdb");
        // Copied after the view and the trigger are in place, so the replay further down starts
        // from the same file as the change.
        ASSERT_TRUE(QFile::copy(path, copy));
        const auto butSocis = [](const std::string& text) {
            QStringList lines = QString::fromStdString(text).split('\n');
            // Only the definition of the table Socis is left out. Its indexes, the relation in
            // Rebuts, the view and the trigger are still compared.
            lines.removeIf([](const QString& line) { return line.startsWith("table|Socis|"); });
            return lines;
        };
        const QStringList before = butSocis(shell(path, everything));

        // Recording starts after the setup, so the list holds what the change ran and nothing of
        // how the database was built.
        StatementTrace trace(db);
        run(db, mode, {"Alter Table Socis Alter Column Nom Text (50)"});
        // Memory settings that the newer engine refuses inside a transaction
        // (the rebuild goes on without them there) are left out.
        QStringList statements = trace.statements;
        statements.removeIf([](const QString& sql) { return sql.startsWith("PRAGMA temp_store"); });

        const std::string after = shell(path, everything);
        EXPECT_EQ(butSocis(after), before);
        EXPECT_TRUE(QString::fromStdString(after).contains("table|Socis|CREATE TABLE \"Socis\" ([CodiSoci] Text (5)"))
            << after;
        EXPECT_EQ(shell(path, "PRAGMA foreign_key_list(Rebuts)"), "0|0|Socis|CodiSoci|CodiSoci|NO ACTION|NO ACTION|NONE");
        EXPECT_EQ(shell(path, "PRAGMA integrity_check; PRAGMA foreign_key_check"), "ok");
        // The recorded statements were copied into a list of their own above, so this insert is
        // not replayed on the copy.
        db.execute("Insert Into Rebuts Values (9, 'b2', 5)");
        // The Quota of b2 came from its default 0, and the trigger adds the 5 of the new receipt.
        EXPECT_EQ(db.scalar("Select Quota From Socis Where CodiSoci = 'b2'").toString(), "5") << "the trigger fires";
        EXPECT_EQ(db.scalar("Select count(*) From SocisActius").toLong(), 3) << "the view reads the table";

        // The newer engine, on the file as it was.
        const std::string replayed = shell(copy, statements.join(";\n") + ";\n" + everything);
        EXPECT_TRUE(QString::fromStdString(replayed).endsWith(QString::fromStdString(after))) << replayed;
        EXPECT_EQ(shell(copy, "PRAGMA foreign_key_list(Rebuts)"), "0|0|Socis|CodiSoci|CodiSoci|NO ACTION|NO ACTION|NONE");
        EXPECT_EQ(shell(copy, "PRAGMA integrity_check; PRAGMA foreign_key_check"), "ok");
        EXPECT_EQ(shell(copy, "SELECT count(*) FROM SocisActius"), "3");
    }
}

TEST(TableChange, RowsWithoutARelatedRowStayUnderTheRelationTheyHad) {
    // The engine never enforced the relations, so a file may hold rows whose
    // related row is gone. Changing another column of their table, or
    // dropping and adding their relation again unchanged, keeps them; a new or
    // changed relation over them is refused.
    for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
        SCOPED_TRACE(mode == Mode::Immediate ? "immediate" : "deferred");
        TestContext t;
        // Receipt 4 points at 'ZZ', which no member has. It goes in because the relation is not
        // enforced when rows are written.
        t.openNewDatabase(schema() + kRows + QStringList{"Insert Into Rebuts Values (4, 'ZZ', 1)"});
        Connection& db = t.context.Connexio;
        const QStringList rows = rowsOf(db, "Rebuts", columnsOf(db, "Rebuts"));
        QStringList commands = {"Alter Table Rebuts Alter Column Import Double"};
        // Dropping and adding the relation counts as unchanged only while both are held together.
        // In immediate mode the drop would take effect first, and the relation added next would be
        // a new one, refused because of 'ZZ' as in the second half of this test.
        if (mode == Mode::Deferred)
            commands << "Alter Table [Rebuts] Drop Constraint [SocisRebuts]"
                     << "Alter Table [Rebuts] Add Constraint [SocisRebuts] Foreign Key ([CodiSoci]) References [Socis] "
                        "([CodiSoci]) On Update NO ACTION On Delete NO ACTION";
        const QStringList rebuilt = run(db, mode, commands);
        if (mode == Mode::Deferred) {
            EXPECT_EQ(rebuilt, QStringList{"Rebuts"});
        }
        // Import is now Double, but 45.5, 10, 0 and 1 read the same as text, so the receipt
        // without a member must be there with the rest.
        EXPECT_EQ(rowsOf(db, "Rebuts", columnsOf(db, "Rebuts")), rows);
        EXPECT_TRUE(storedText(db, "Rebuts").value(0).contains("[Import] Double"));

        // Outside a deferred run this drop is made at once, so the file no longer remembers the
        // relation and the next command has to check each row.
        db.execute("Alter Table Rebuts Drop Constraint SocisRebuts");
        try {
            db.execute("Alter Table Rebuts Add Constraint SocisRebuts Foreign Key (CodiSoci) References Socis (CodiSoci)");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), error_numbers::kUnspecified);
            EXPECT_TRUE(error.description().contains("sin registro relacionado en la tabla 'Socis' ('ZZ')"))
                << error.description().toStdString();
        }
        // The refused relation must leave the orphan row where it was.
        EXPECT_EQ(rowsOf(db, "Rebuts", columnsOf(db, "Rebuts")), rows);
    }
}

TEST(TableChange, AnotherStationReadingTheFileIsWaitedFor) {
    // A second station, the sqlcipher shell on the same keyed file and waiting
    // on it as every station does, reads inside a transaction for a moment. The change waits for it instead of
    // failing as locked, in both modes; the station reads its rows unchanged
    // until it ends its transaction, and then the new table.
    const QString password = QStringLiteral("clau secreta");
    TestContext t;
    const QString path = t.openNewDatabase(schema() + kRows, password);
    Connection& db = t.context.Connexio;
    // Nom starts at 30 characters and goes to 40 in the first round and 50 in the second, so both
    // rounds have a real change to make.
    int width = 40;
    for (const Mode mode : {Mode::Immediate, Mode::Deferred}) {
        SCOPED_TRACE(mode == Mode::Immediate ? "immediate" : "deferred");
        // The station counts the rows inside a transaction and keeps its read for a second. It
        // then reads a name in the same transaction, commits, and asks whether the stored
        // definition has the new width. The text %1 is replaced by that width, while the doubled
        // percent signs stay and work as one wildcard. The path arrives as $0.
        const QString script = QStringLiteral(
            "(echo .timeout 10000; echo \"PRAGMA key = 'clau secreta'; BEGIN; SELECT count(*) FROM Socis;\"; sleep 1; "
            "echo \"SELECT Nom FROM Socis WHERE CodiSoci = 'A1'; COMMIT; "
            "SELECT sql LIKE '%%[Nom] Text (%1)%%' FROM sqlite_master WHERE name = 'Socis';\") | sqlcipher -batch \"$0\"")
                                   .arg(width);
        QProcess station;
        station.start("bash", {"-c", script, path});
        // The count is printed once the station has its read lock. Waiting for it ensures that the
        // change starts while the lock is held and not before.
        ASSERT_TRUE(station.waitForReadyRead(10000));
        ASSERT_EQ(station.readLine().trimmed(), "3") << "the station holds its read";

        run(db, mode, {QStringLiteral("Alter Table Socis Alter Column Nom Text (%1)").arg(width)});
        ASSERT_TRUE(station.waitForFinished(10000));
        EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
        // The name was read in the station's old transaction. The 1 comes from the query after its
        // commit and means that it found the new width.
        EXPECT_EQ(QString::fromUtf8(station.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  QStringList({"Anna Puig", "1"}));
        EXPECT_EQ(Recordset(db, "Select * From Socis").field("Nom").definedSize(), width);
        width += 10;
    }
}

// A temporary table's indexes are created and dropped while it is in use, also with If Not Exists
// and If Exists, and must be kept with the temporary objects.
TEST(TableChange, ATemporaryTableTakesItsIndexesAsWritten) {
    TestContext t;
    t.openNewDatabase(schema());
    Connection& db = t.context.Connexio;
    db.execute("Create Temp Table Feina (Codi Long, Nom Text (10))");
    db.execute("Create Unique Index Codi On Feina (Codi)");
    db.execute("Create Index If Not Exists Codi On Feina (Codi)");
    // The repeated creation with If Not Exists is accepted and adds nothing, so the count stays 1.
    // Temporary objects are listed in sqlite_temp_master, not in the main schema table.
    EXPECT_EQ(db.scalar("Select count(*) From sqlite_temp_master Where name = 'Feina.Codi'").toLong(), 1);
    db.execute("Insert Into Feina Values (1, 'u')");
    EXPECT_THROW(db.execute("Insert Into Feina Values (1, 'dos')"), Error);
    db.execute("Drop Index Codi On Feina");
    db.execute("Drop Index If Exists Codi On Feina");
    // The same code 1 was refused while the unique index existed, so its acceptance shows that the
    // index is really gone. The second drop, with If Exists, must pass without an error.
    db.execute("Insert Into Feina Values (1, 'dos')");
}
