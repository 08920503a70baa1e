// The model database the build makes from model/*.sql: a plain data file with
// every table of the shell and the lists, their declared types and the
// indexes the hot queries need, and the rows a new database starts with.
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "car_park_fixture.h"
#include "data/schema_rowsets.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Starts from the first row wherever the recordset stood, and leaves it at the end, so a caller
// that goes on reading must move it back.
QStringList column(Recordset& rs, const char* field) {
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.value(field).toString();
    return out;
}

}  // namespace

TEST(ModelDatabase, HoldsEveryTableAndPassesItsCheck) {
    TestContext t;
    test::openModelCopy(t);
    Connection& db = t.context.Connexio;
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    Recordset tables(db);
    tables.openSchema(adSchemaTables);
    // The schema rowset lists other kinds of object besides plain tables; the filter keeps those
    // out, so that one of them bearing an expected name cannot pass for the table.
    tables.setFilter({{{"TABLE_TYPE", Criterion::Op::Equal, "TABLE"}}});
    const QStringList names = column(tables, "TABLE_NAME");
    // Only presence is checked: a new table in the model needs no change here, but a renamed or
    // dropped one is reported by name.
    for (const char* table : {"Configuracio", "Usuaris", "Perfils", "Socis", "Rebuts", "RegistreEntrades", "Tiquets",
                              "TipusSoci", "TipusQuota", "DefImports", "FormesPagament", "BancsFact", "LlistaBancs",
                              "SeleccioLlistes", "Llistes", "LlistesPossibles", "NomCamps",
                              "TaulesAuxiliarsDefinicioPantalles", "TaulesAuxiliarsDefinicioCamps",
                              "TaulesAuxiliarsRelacionsExternes", "ExportacionsDefinicioGeneral",
                              "ExportacionsDefinicioCamps", "ExportacionsRelacions", "ExportacionsTipusCamps",
                              "HistoricTaules", "RemesesPendents", "RemesesPendentsRebuts"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(table))) << table;
}

TEST(ModelDatabase, ANewDatabaseHasTheAdministrator) {
    TestContext t;
    test::openModelCopy(t);
    Recordset profile(t.context.Connexio, "Select * From Perfils");
    // The whole list is compared, so a second profile or user in the model fails just as a missing
    // one does. In the user's row the text ends after the last bar because the password is empty.
    EXPECT_EQ(test::rowsOf(profile, {"CodiPerfil", "Accessos"}), QStringList{"ADMIN|EEEEEEEEEEE"});
    Recordset user(t.context.Connexio, "Select * From Usuaris");
    EXPECT_EQ(test::rowsOf(user, {"CodiUsuari", "Perfil", "PasswordUsuari"}), QStringList{"ADMIN|ADMIN|"})
        << "no password: an empty stored value";
    EXPECT_GE(user.field("PasswordUsuari").definedSize(), 80) << "room for the stored hash";
    // MODEL_VERSION must be defined by the build as a quoted string, since QStringLiteral takes
    // only a literal.
    EXPECT_EQ(t.context.Connexio.scalar("Select Valor From Configuracio Where Parametre = 'VersioOrvalda'").toString(),
              QStringLiteral(MODEL_VERSION))
        << "a file made from the model is already at this version";
    EXPECT_EQ(t.context.Connexio.scalar("Select Traduccio0 From NomCamps Where NomCamp = 'DataAlta'").toString(),
              "Data d'alta");
    Recordset list(t.context.Connexio, "Select * From Llistes Where Llista = 'Abonats' Order By NumCamp");
    EXPECT_EQ(list.recordCount(), 8);
    EXPECT_EQ(list.value("NomCamp").toString(), "[CodiSoci]");
}

// Types are compared as ADO numbers, the form in which a recordset's fields report them. In this
// table the 202 columns carry their limit in characters, such as 5 for CodiSoci, and the others
// report a size of 0. A change to a column's declaration in the model must be matched here.
TEST(ModelDatabase, ColumnsHaveTheTypesTheSystemUses) {
    TestContext t;
    test::openModelCopy(t);
    struct Column {
        const char* table;
        const char* column;
        int adoType;
        int size;
    };
    const Column columns[] = {
        {"Socis", "CodiSoci", 202, 5},         {"Socis", "Tarja", 202, 20},        {"Socis", "IBAN", 202, 34},
        {"Socis", "RefMandat", 202, 35},       {"Socis", "Observacions", 203, 0},  {"Socis", "Dins", 11, 0},
        {"Socis", "DataAlta", 7, 0},           {"Socis", "FormaPagament", 3, 0},   {"Rebuts", "NumFactura", 202, 10},
        {"Rebuts", "Import", 6, 0},            {"RegistreEntrades", "Exces", 6, 0}, {"RegistreEntrades", "Torn", 2, 0},
        {"RegistreEntrades", "HoraEntrada", 7, 0}, {"Tiquets", "NumTiquet", 3, 0}, {"Tiquets", "NumIntern", 202, 7},
        {"Tiquets", "Tarifa", 17, 0},          {"Tiquets", "Serie", 202, 1},       {"Configuracio", "Valor", 202, 255},
        {"Perfils", "Accessos", 202, 20},      {"SeleccioLlistes", "SQL", 203, 0}, {"Llistes", "OrdreInicial", 11, 0},
        {"NomCamps", "Traduccio0", 202, 100},
    };
    for (const Column& c : columns) {
        // Each column is selected alone, so field 0 is the one under test, and its type is asked
        // without moving to any row. The brackets keep names such as SQL from being read as
        // keywords.
        Recordset rs(t.context.Connexio, QStringLiteral("Select [%1] From [%2]").arg(c.column, c.table));
        EXPECT_EQ(rs.field(0).adoType(), c.adoType) << c.table << "." << c.column;
        EXPECT_EQ(rs.field(0).definedSize(), c.size) << c.table << "." << c.column;
    }
}

TEST(ModelDatabase, KeysAndTheIndexesOfTheHotQueries) {
    TestContext t;
    test::openModelCopy(t);
    Recordset rs(t.context.Connexio);
    rs.openSchema(adSchemaIndexes);
    QStringList indexes;
    // The rowset has a row for each column of an index, so a key over two columns gives two
    // entries, such as Rebuts.PrimaryKey.Serie and Rebuts.PrimaryKey.NumFactura. The entries do
    // not show the order of columns inside an index; the query plans below depend on it.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        indexes << QStringLiteral("%1.%2.%3").arg(rs.value("TABLE_NAME").toString(), rs.value("INDEX_NAME").toString(),
                                                  rs.value("COLUMN_NAME").toString());
    for (const char* index : {"Socis.PrimaryKey.CodiSoci", "Socis.Tarja.Tarja", "Rebuts.PrimaryKey.Serie",
                              "Rebuts.PrimaryKey.NumFactura", "Rebuts.Data.Data", "Rebuts.CodiSoci.CodiSoci", "Rebuts.CodiSoci.Serie",
                              "Rebuts.NumFactura.NumFactura", "Rebuts.NumFactura.Serie",
                              "RegistreEntrades.CodiSoci.CodiSoci", "RegistreEntrades.CodiSoci.DataRegistre",
                              "RegistreEntrades.Facturacio.CodiSoci", "RegistreEntrades.Facturacio.FacturatOBorrat",
                              "Tiquets.PrimaryKey.NumTiquet", "Tiquets.DataSortida.DataSortida",
                              "Tiquets.NumIntern.NumIntern", "DefImports.PrimaryKey.TipusSoci",
                              "DefImports.PrimaryKey.TipusQuota", "Llistes.PrimaryKey.NumCamp",
                              "NomCamps.PrimaryKey.NomCamp", "Configuracio.PrimaryKey.Parametre"})
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(index))) << index;

    // The passage lookup by member and day, and the day's tickets, use them.
    auto plan = [&](const char* sql) {
        // SQLite answers with one row for each step of the plan, its description in the fourth
        // column. Joined together they can be searched for an index name or for a sort, and the
        // query itself is never run.
        Statement s = t.context.Connexio.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
        QString detail;
        while (s.step()) detail += s.column(3).toString();
        return detail;
    };
    EXPECT_TRUE(plan("Select * From RegistreEntrades Where CodiSoci = '00001' And DataRegistre = #12/17/2026#")
                    .contains("RegistreEntrades.CodiSoci"));
    // The day is given through CDate, so this also requires that a function call on the other side
    // of the comparison does not keep the index from being used.
    EXPECT_TRUE(plan("Select * From Tiquets Where DataSortida = CDate('17/12/2026')").contains("Tiquets.DataSortida"));
    EXPECT_TRUE(plan("Select * From Tiquets Where NumIntern = '0001234'").contains("Tiquets.NumIntern"));
    // The collections list reads receipts in number order without sorting them.
    const QString numeros = plan("Select * From Rebuts Order By NumFactura Desc, Serie Desc");
    EXPECT_TRUE(numeros.contains("Rebuts.NumFactura")) << numeros.toStdString();
    // SQLite names a temporary B-tree in the plan when it has to sort. Both columns run in the
    // same direction, so one index over them can be walked from end to end; an index that was used
    // only to find rows would still leave the sort in the plan.
    EXPECT_FALSE(numeros.contains("TEMP B-TREE")) << numeros.toStdString();
    // A member's receipts latest first, then highest series, without sorting them.
    const QString socis = plan("Select Serie, NumFactura From Rebuts Where CodiSoci = '00001' Order By Data Desc, Serie Desc");
    EXPECT_TRUE(socis.contains("Rebuts.CodiSoci")) << socis.toStdString();
    // The equality fixes CodiSoci, so the entries left are already ordered by the index's next
    // columns. That holds only while Data and then Serie follow CodiSoci in it.
    EXPECT_FALSE(socis.contains("TEMP B-TREE")) << socis.toStdString();
}

TEST(ModelDatabase, TheFileItselfKeepsMemoTextAndRefusesOverlongText) {
    TestContext t;
    test::openModelCopy(t);
    Connection& db = t.context.Connexio;
    // Under a numeric column type SQLite would store '0012' as 12; the leading zeros show that the
    // memo column keeps text. The row also serves the Update below, which would refuse nothing if
    // it matched no row.
    db.execute("Insert Into Socis (CodiSoci, Observacions) Values ('00001', '0012')");
    EXPECT_EQ(db.scalar("Select Observacions From Socis").toString(), "0012");
    // Six characters where five are allowed. The code differs from the stored '00001', so it is
    // the length that is refused and not a duplicate key.
    EXPECT_THROW(db.execute("Insert Into Socis (CodiSoci) Values ('000001')"), Error);
    EXPECT_THROW(db.execute("Update Socis Set Telefon = '9312345678' Where CodiSoci = '00001'"), Error);
    // SQLite lets Null into a primary key that is not an integer one unless the column is also
    // declared Not Null, so this needs its own check.
    EXPECT_THROW(db.execute("Insert Into Socis (Nom) Values ('sense codi')"), Error) << "the key is required";
}

TEST(ModelDatabase, IsAPlainFileAnyToolOpens) {
    const QString tool = QStandardPaths::findExecutable("sqlcipher");
    if (tool.isEmpty()) GTEST_SKIP() << "no sqlcipher shell";
    TestContext t;
    // The shell works on a copy, so the model that the other tests start from is not opened by an
    // outside program.
    const QString copy = t.temp.file("copia.mdb");
    ASSERT_TRUE(QFile::copy(test::builtModelPath(), copy));
    QProcess shell;
    // The statements are run in the order given, and no key is passed: an encrypted file would
    // give an error in place of these rows.
    shell.start(tool, {copy, "PRAGMA integrity_check;", "SELECT CodiUsuari FROM Usuaris;"});
    // Also false when the program could not be started, so the output is read only after a run
    // that ended within 30 seconds.
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"ok", "ADMIN"}));
}
