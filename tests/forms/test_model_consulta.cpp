#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <functional>

#include "data/connection_string.h"
#include "forms/model_consulta.h"
#include "list_tables.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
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

// Numbers listed highest first, read by key, with the count given.
LlistaPerClau numeros(qint64 files, const QString& on = "N > 0") {
    LlistaPerClau llista;
    llista.seleccio = "SELECT N, Text FROM Numeros";
    llista.condicio = on;
    llista.ordre = {{"N", 0, true, false}};
    llista.files = files;
    return llista;
}

void obreSabuda(ModelConsulta& model, qint64 files, const QString& on = "N > 0") { model.obre(numeros(files, on)); }

using Trams = std::vector<std::pair<int, int>>;

// Reads a list by key row by row, as a grid scrolled one row at a time
// would, down from the first row or up from the last, and gives what each
// row held. `abans` runs before the read of each row (another station
// writes there). Rows the list inserts or removes above the row being read
// move it, as they move a grid's rows in sight; when the row itself goes
// (a gap found empty), the reading goes on from the rows next to it.
std::vector<Value> recorre(ModelConsulta& model, bool amunt, const std::function<void(int llegides)>& abans = {}) {
    std::vector<Value> llegits;
    int fila = amunt ? model.rowCount() - 1 : 0;
    bool treta = false;
    const auto insercio = QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int p, int d) {
        if (p <= fila) fila += d - p + 1;
    });
    const auto eliminacio = QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int p, int d) {
        if (d < fila) {
            fila -= d - p + 1;
        } else if (p <= fila) {
            fila = amunt ? p - 1 : p;
            treta = true;
        }
    });
    while (amunt ? fila >= 0 : fila < model.rowCount()) {
        if (abans) abans(static_cast<int>(llegits.size()));
        treta = false;
        model.llegeixFiles(fila, fila);
        if (treta) continue;
        EXPECT_FALSE(model.tramsLlegits(fila, fila).empty()) << "row " << fila << " read";
        llegits.push_back(model.valor(fila, 0));
        fila += amunt ? -1 : 1;
    }
    QObject::disconnect(insercio);
    QObject::disconnect(eliminacio);
    if (amunt) std::reverse(llegits.begin(), llegits.end());
    return llegits;
}

QList<qint64> enters(const std::vector<Value>& valors) {
    QList<qint64> n;
    for (const Value& v : valors) n << (v.isNull() ? -1 : v.toLong());
    return n;
}

QList<qint64> columna(Connection& db, const QString& sql) {
    QList<qint64> n;
    Statement s = db.prepare(sql);
    while (s.step()) n << s.column(0).toLong();
    s.reset();
    return n;
}

// What a list of numbers highest first shows once read through, after
// another station changed the file: the rows at hand now as they were read,
// and between them (and past them, where the list has rows not read at its
// start or end) the rows `tots` finds in the file.
QList<qint64> esperat(ModelConsulta& model, Connection& db, const QString& tots) {
    const auto trams = model.tramsLlegits(0, model.rowCount() - 1);
    QList<qint64> vistos;
    // The bounds of each gap: the numbers at hand on either side (-1 none).
    std::vector<std::pair<qint64, qint64>> buits;
    qint64 anterior = -1;
    int seguent = 0;
    for (const auto& [primera, darrera] : trams) {
        if (primera > seguent) buits.emplace_back(anterior, model.valor(primera, 0).toLong());
        for (int fila = primera; fila <= darrera; ++fila) vistos << model.valor(fila, 0).toLong();
        anterior = vistos.last();
        seguent = darrera + 1;
    }
    if (seguent < model.rowCount()) buits.emplace_back(anterior, -1);
    QList<qint64> resultat = vistos;
    for (qint64 n : columna(db, tots))
        for (const auto& [dalt, baix] : buits)
            if ((dalt < 0 || n < dalt) && (baix < 0 || n > baix)) resultat << n;
    std::sort(resultat.begin(), resultat.end(), std::greater<>());
    return resultat;
}

}  // namespace

TEST_F(ModelConsultaTest, AListReadByKeyHoldsEveryRowAndReadsOnlyTheRowsAskedFor) {
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 1000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.tramsLlegits(0, 999), (Trams{{0, 199}}));
    EXPECT_EQ(model.data(model.index(500, 1)).toString(), "") << "drawing reads nothing";
    // The last row: one page, read up from the end.
    EXPECT_EQ(model.text(999, 1), "n1");
    EXPECT_EQ(model.valor(800, 0).toLong(), 200);
    EXPECT_EQ(model.tramsLlegits(0, 999), (Trams{{0, 199}, {800, 999}}));
    EXPECT_FALSE(model.lecturaLlarga(999, 999));
    // A row nearer the first page than the last is read from the first page
    // on, and with the rest of the gap once that is short.
    EXPECT_EQ(model.valor(450, 0).toLong(), 550);
    EXPECT_EQ(model.valor(650, 0).toLong(), 350);
    EXPECT_EQ(model.tramsLlegits(300, 999), (Trams{{450, 999}}));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_TRUE(NoActiveStatement(t.context.Connexio));

    // Many rows over rows not read come in one read and are not kept.
    const auto valors = model.valors(150, 420, {0});
    ASSERT_EQ(valors.size(), 271u);
    for (size_t i = 0; i < valors.size(); ++i) ASSERT_EQ(valors[i][0].toLong(), 850 - static_cast<long>(i)) << i;
    EXPECT_EQ(model.tramsLlegits(200, 449), Trams{});
    EXPECT_TRUE(NoActiveStatement(t.context.Connexio));

    // A search looks only at the rows read.
    EXPECT_EQ(model.match(model.index(0, 1), Qt::DisplayRole, "n700", -1, Qt::MatchExactly).size(), 0);
    EXPECT_EQ(model.match(model.index(0, 1), Qt::DisplayRole, "n350", -1, Qt::MatchExactly).size(), 1);

    // A short list is read whole at once, whatever it was counted.
    obreSabuda(model, 7, "N > 995");
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.tramsLlegits(0, 4), (Trams{{0, 4}}));
    obreSabuda(model, 3, "N < 0");
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelConsultaTest, AListReadByKeyKeepsABoundedNumberOfRows) {
    t.context.Connexio.execute("WITH RECURSIVE s(n) AS (SELECT 1001 UNION ALL SELECT n + 1 FROM s WHERE n < 30000) "
                               "INSERT INTO Numeros SELECT n, 'n' || n FROM s");
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 30000);
    for (int row = 0; row < 30000; row += ModelConsulta::kFilesPerPagina) ASSERT_EQ(model.valor(row, 0).toLong(), 30000 - row);
    int llegides = 0;
    for (const auto& [primera, darrera] : model.tramsLlegits(0, 29999)) llegides += darrera - primera + 1;
    EXPECT_EQ(llegides, ModelConsulta::kPaginesGuardades * ModelConsulta::kFilesPerPagina);
    EXPECT_EQ(model.tramsLlegits(29999, 29999), (Trams{{29999, 29999}})) << "the rows read last stay";
    EXPECT_EQ(model.valor(0, 0).toLong(), 30000) << "rows let go are read again";
    EXPECT_EQ(model.valor(15000, 0).toLong(), 15000) << "and between the rows at hand";
    EXPECT_EQ(model.rowCount(), 30000);
    // A jump far from every row at hand is a long read; next to them, or
    // to either end, it is not.
    obreSabuda(model, 30000);
    EXPECT_TRUE(model.lecturaLlarga(15000, 15040));
    EXPECT_FALSE(model.lecturaLlarga(200, 240));
    EXPECT_FALSE(model.lecturaLlarga(29960, 29999));
    EXPECT_FALSE(model.lecturaLlarga(100, 140));
}

// Each order term one way and the other, over Nulls, ties that only the key
// breaks, text that ties in any letter case, amounts stored whole and with
// decimals and Yes/No flags stored as -1 and as 1: read down row by row, up
// from the end and from a jump into the middle, the rows come exactly in the
// engine's own order.
TEST_F(ModelConsultaTest, AListReadByKeyKeepsTheEnginesOrderOverNullsAndTies) {
    Connection& db = t.context.Connexio;
    db.execute("CREATE TABLE Valors (Id Long NOT NULL PRIMARY KEY, V Text (10), M Currency, B Logical)");
    db.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1200) "
               "INSERT INTO Valors SELECT n, CASE WHEN n % 7 = 0 THEN NULL WHEN n % 3 = 0 THEN 'V' || (n % 13) "
               "ELSE 'v' || (n % 13) END, CASE n % 5 WHEN 0 THEN NULL WHEN 1 THEN n % 4 ELSE (n % 4) + 0.0 END, "
               "CASE n % 4 WHEN 0 THEN NULL WHEN 1 THEN 1 WHEN 2 THEN -1 ELSE 0 END FROM s");
    for (const char* camp : {"V", "M", "B", "Id"}) {
        for (const bool desc : {false, true}) {
            SCOPED_TRACE(std::string(camp) + (desc ? " Desc" : ""));
            const QString sentit = desc ? " Desc" : "";
            const QList<qint64> esperat =
                columna(db, QString("SELECT Id FROM Valors ORDER BY %1%2, Id%2").arg(camp, sentit));
            LlistaPerClau llista;
            llista.seleccio = "SELECT Id, V, M, B FROM Valors";
            llista.ordre = {{camp, QStringList{"Id", "V", "M", "B"}.indexOf(camp), desc, QString(camp) != "Id"}};
            if (QString(camp) != "Id") llista.ordre.push_back({"Id", 0, desc, false});
            llista.files = esperat.size();
            ModelConsulta model(db);
            model.obre(llista);
            EXPECT_EQ(enters(recorre(model, false)), esperat) << "read down";
            model.obre(llista);
            EXPECT_EQ(enters(recorre(model, true)), esperat) << "read up from the end";
            model.obre(llista);
            model.llegeixFiles(600, 640);
            EXPECT_EQ(model.valor(600, 0).toLong(), esperat[600]) << "a jump";
            EXPECT_EQ(enters(recorre(model, false)), esperat) << "read down after a jump";
            EXPECT_EQ(model.rowCount(), esperat.size());
        }
    }
    EXPECT_TRUE(NoActiveStatement(db));
}

// Another station adds and removes rows while the list is read. Rows it adds
// or removes in rows already read show when the list is read again; anywhere
// else the list shows what the file holds when it gets there: no row twice,
// none missing, none empty, read down or up from the end, and its length is
// the rows it shows.
TEST_F(ModelConsultaTest, AListChangedElsewhereWhileReadShowsEveryRowOnce) {
    Connection& db = t.context.Connexio;
    db.execute("DELETE FROM Numeros");
    // Even numbers only, so rows can be added between any two.
    db.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
               "INSERT INTO Numeros SELECT 2 * n, 'n' || (2 * n) FROM s");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    const auto escriu = [&](const QString& sql) {
        Transaction tx(altra, true);
        altra.execute(sql);
        tx.commit();
    };
    const QString tots = "SELECT N FROM Numeros ORDER BY N DESC";
    struct Cas {
        const char* nom;
        bool amunt;
        // After 300 rows read: what changes where the reading has been and
        // where it has not.
        const char* llegit;
        const char* perLlegir;
    } casos[] = {
        // Reading down, the first 300 rows are 2000..1402.
        {"down: 4 added and 9 removed ahead", false, "",
         "INSERT INTO Numeros VALUES (1001, 'a'), (801, 'a'), (601, 'a'), (3, 'a'); "
         "DELETE FROM Numeros WHERE N BETWEEN 1000 AND 1016"},
        {"down: 9 removed ahead", false, "", "DELETE FROM Numeros WHERE N BETWEEN 1000 AND 1016"},
        {"down: added at the top, removed behind and ahead", false,
         "INSERT INTO Numeros VALUES (2001, 'a'), (2003, 'a'); DELETE FROM Numeros WHERE N IN (1990, 1500)",
         "DELETE FROM Numeros WHERE N < 40"},
        // Reading up, the rows read are the first page (from opening) and 2..800.
        {"up: 4 added ahead", true, "", "INSERT INTO Numeros VALUES (2001, 'a'), (1201, 'a'), (1203, 'a'), (999, 'a')"},
        {"up: 9 removed ahead", true, "", "DELETE FROM Numeros WHERE N BETWEEN 1582 AND 1600"},
        {"up: added behind and ahead, removed across", true, "INSERT INTO Numeros VALUES (1, 'a'), (301, 'a')",
         "INSERT INTO Numeros VALUES (2005, 'a'), (1599, 'a'); DELETE FROM Numeros WHERE N BETWEEN 700 AND 1610"},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        db.execute("DELETE FROM Numeros WHERE N % 2 = 1 OR N > 2000");
        db.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
                   "INSERT OR IGNORE INTO Numeros SELECT 2 * n, 'n' || (2 * n) FROM s");
        ModelConsulta model(db);
        obreSabuda(model, 1000);
        QList<qint64> previst;
        const std::vector<Value> llegits = recorre(model, c.amunt, [&](int llegides) {
            if (llegides != 300) return;
            for (const QString& sql : QString(c.llegit).split(';', Qt::SkipEmptyParts)) escriu(sql);
            for (const QString& sql : QString(c.perLlegir).split(';', Qt::SkipEmptyParts)) escriu(sql);
            previst = esperat(model, db, tots);
        });
        EXPECT_EQ(enters(llegits), previst);
        EXPECT_EQ(model.rowCount(), previst.size()) << "as long as what it shows";
        EXPECT_TRUE(model.darrerError().isEmpty()) << model.darrerError().toStdString();
    }
    EXPECT_TRUE(NoActiveStatement(db));
}

// A jump far into the list reads at an offset from the rows at hand; rows
// added or removed meanwhile make it land elsewhere than the count said, but
// the rows it reads lie between the rows at hand on either side, and reading
// on from it meets them exactly.
TEST_F(ModelConsultaTest, AJumpAfterChangesElsewhereNeitherRepeatsNorLosesRows) {
    Connection& db = t.context.Connexio;
    db.execute("WITH RECURSIVE s(n) AS (SELECT 1001 UNION ALL SELECT n + 1 FROM s WHERE n < 20000) "
               "INSERT INTO Numeros SELECT n, 'n' || n FROM s");
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    const struct {
        const char* nom;
        const char* sql;
    } casos[] = {
        {"many added at the top", "INSERT INTO Numeros SELECT N + 20000, 'a' FROM Numeros WHERE N <= 6000"},
        {"many removed below the first page", "DELETE FROM Numeros WHERE N BETWEEN 9000 AND 19700"},
        {"all but the first page removed", "DELETE FROM Numeros WHERE N <= 19800"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        db.execute("DELETE FROM Numeros WHERE N > 20000");
        db.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 20000) "
                   "INSERT OR IGNORE INTO Numeros SELECT n, 'n' || n FROM s");
        ModelConsulta model(db);
        obreSabuda(model, 20000);
        EXPECT_EQ(model.text(19999, 1), "n1");
        altra.execute(c.sql);
        const QList<qint64> previst = esperat(model, db, "SELECT N FROM Numeros ORDER BY N DESC");
        model.llegeixFiles(10000, 10040);
        EXPECT_EQ(enters(recorre(model, false)), previst);
        EXPECT_EQ(model.rowCount(), previst.size());
    }
}

TEST_F(ModelConsultaTest, AnOrderOnAColumnNotListedIsRefusedAndTheGridStaysAsItWas) {
    ModelConsulta model(t.context.Connexio);
    obreSabuda(model, 1000);
    LlistaPerClau llista = numeros(1000);
    llista.ordre = {{"N", 2, true, false}};
    EXPECT_THROW(model.obre(llista), Error);
    llista.ordre.clear();
    EXPECT_THROW(model.obre(llista), Error);
    EXPECT_EQ(model.text(0, 1), "n1000");
    EXPECT_EQ(model.text(999, 1), "n1");
}

// A backup or repair closes the shared connection and opens it again while a
// list is open: the rows it reads later come from the file as it is open now,
// from either end of a list read by key and as an open-ended list grows.
TEST_F(ModelConsultaTest, PagesReadAfterTheConnectionIsOpenedAgainComeFromTheFileOpenNow) {
    ModelConsulta sabuda(t.context.Connexio);
    obreSabuda(sabuda, 1000);
    ModelConsulta creixent(t.context.Connexio);
    creixent.obre("SELECT N, Text FROM Numeros ORDER BY N");
    Connection& db = t.context.Connexio;
    db.close();
    db.open(t.context.CadenaConnexio);
    db.execute("UPDATE Numeros SET Text = 'nou' || N");

    EXPECT_EQ(sabuda.text(500, 1), "nou500") << "a middle page, read from the first";
    EXPECT_EQ(sabuda.text(998, 1), "nou2") << "the end, read backwards";
    sabuda.requery();
    EXPECT_EQ(sabuda.rowCount(), 1000);
    creixent.fetchMore();
    EXPECT_EQ(creixent.text(ModelConsulta::kFilesPerPagina, 1), QStringLiteral("nou%1").arg(ModelConsulta::kFilesPerPagina + 1));
    EXPECT_TRUE(sabuda.darrerError().isEmpty()) << sabuda.darrerError().toStdString();
    EXPECT_TRUE(creixent.darrerError().isEmpty()) << creixent.darrerError().toStdString();
    EXPECT_TRUE(NoActiveStatement(db));
}

// Another station keeps the data file to itself (the engine's shell in
// exclusive locking mode after a write) past the connection's wait: the rows
// asked for stay unread, the window is told once, and asking again while the
// file is held neither waits on it again nor tells it again. Once the file is
// free the rows are read where they were asked for, and the list read through
// holds every row once. A failure after that is told again.
TEST_F(ModelConsultaTest, RowsAFileHeldElsewhereKeepsFromTheListAreReadOnceItIsFree) {
    Connection& db = t.context.Connexio;
    ModelConsulta model(db);
    obreSabuda(model, 1000);
    QSignalSpy avisos(&model, &ModelConsulta::lecturaFallida);
    db.setBusyWait(3000);
    auto altra = std::make_unique<test::ShellExclusiveHolder>(db.dataFile(), QString(),
                                                               "UPDATE Numeros SET Text = Text WHERE N = 1");
    model.llegeixFiles(500, 520);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0][0].toLongLong() & 0xFF, SQLITE_BUSY);
    EXPECT_EQ(model.tramsLlegits(0, 999), (Trams{{0, 199}})) << "nothing kept of the rows not read";
    EXPECT_TRUE(model.lecturaEnFallida());
    EXPECT_EQ(model.rowCount(), 1000);

    // Asked for again as a grid scrolls over them: tried at once, not told again.
    QElapsedTimer rellotge;
    rellotge.start();
    for (int fila : {500, 510, 999, 300}) {
        model.llegeixFiles(fila, fila + 20);
        EXPECT_TRUE(model.valor(fila, 0).isNull());
    }
    EXPECT_THROW(model.valors(300, 310, {0}), Error);
    EXPECT_LT(rellotge.elapsed(), 3000) << "no try waited on the file";
    EXPECT_EQ(avisos.size(), 1);
    EXPECT_EQ(db.busyWait(), 3000) << "the connection's wait is back";

    altra->release();
    model.llegeixFiles(500, 520);
    EXPECT_FALSE(model.lecturaEnFallida());
    EXPECT_TRUE(model.darrerError().isEmpty());
    ASSERT_FALSE(model.tramsLlegits(500, 520).empty());
    EXPECT_EQ(model.valor(510, 0).toLong(), 490);
    QList<qint64> tots;
    for (qint64 n = 1000; n >= 1; --n) tots << n;
    EXPECT_EQ(enters(recorre(model, false)), tots) << "every row once, in order";
    EXPECT_EQ(avisos.size(), 1);
    EXPECT_TRUE(NoActiveStatement(db));

    // The file held again: a new failure is told.
    db.setBusyWait(200);
    obreSabuda(model, 1000);
    altra = std::make_unique<test::ShellExclusiveHolder>(db.dataFile(), QString(),
                                                          "UPDATE Numeros SET Text = Text WHERE N = 1");
    model.llegeixFiles(700, 710);
    EXPECT_EQ(avisos.size(), 2);
    altra.reset();
    EXPECT_EQ(model.valor(700, 0).toLong(), 300);
    EXPECT_TRUE(NoActiveStatement(db));
}
