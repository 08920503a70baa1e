// Data layer figures: bulk inserts through the recordset and through bound
// execute against the raw engine, a keyed lookup on a large table, a find over
// a recordset, and opening a keyed file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

using namespace orvalda;

namespace {

// Also feeds the rows-per-second figure, so the loops and the reported count change together.
constexpr int kInsertRows = 100000;
// Column order matters: the inserts bind by position and the recordset sets fields 0, 1 and 2.
const char* kCreate = "CREATE TABLE T (Id Long NOT NULL PRIMARY KEY, Nom Text (40), Import Currency)";

// A database file in its own temporary folder, removed with the object. An empty password is the
// default.
struct Scratch {
    QTemporaryDir dir;
    QString path;
    explicit Scratch(const QString& password = QString()) {
        path = dir.filePath("bench.mdb");
        Connection::createFile(path, password);
    }
};

// Creating the file and table falls inside the timed loop here and in the two insert benchmarks
// below, so all three carry that setup and stay comparable.
void InsertRaw(benchmark::State& state) {
    for (auto _ : state) {
        Scratch s;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(s.path).constData(), &db);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        // One transaction around all rows; otherwise each insert would commit by itself and the
        // commits would dominate the time.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?)", -1, &stmt, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_int64(stmt, 1, i);
            const QByteArray name = QStringLiteral("Soci %1").arg(i).toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, because the binding outlives name,
            // which is gone at the end of each pass.
            sqlite3_bind_text(stmt, 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 3, i * 0.25);
            sqlite3_step(stmt);
            // A stepped statement must be reset before it can be bound again.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void InsertExecute(benchmark::State& state) {
    for (auto _ : state) {
        Scratch s;
        Connection c;
        c.open(FormaCadenaConnexio(s.path, ""));
        c.execute(kCreate);
        Transaction tx(c);
        // Declared after the connection and the transaction, so it is destroyed before either of
        // them.
        Statement insert = c.prepare("INSERT INTO T VALUES (?, ?, ?)");
        for (int i = 0; i < kInsertRows; ++i) {
            insert.reset();
            // The largest product is 99,999 * 2500 = 249,997,500, which fits an int; past roughly
            // 858,000 rows it would overflow.
            insert.bindAll({i, QStringLiteral("Soci %1").arg(i), Money::fromUnits(i * 2500)});
            insert.step();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void InsertRecordset(benchmark::State& state) {
    for (auto _ : state) {
        Scratch s;
        Connection c;
        c.open(FormaCadenaConnexio(s.path, ""));
        c.execute(kCreate);
        Transaction tx(c);
        // The condition is never true, so the recordset starts empty but still has the table's
        // three columns to fill.
        Recordset rs(c, "SELECT * FROM T WHERE 0 = 1");
        for (int i = 0; i < kInsertRows; ++i) {
            rs.addNew();
            rs.setValue(0, i);
            rs.setValue(1, QStringLiteral("Soci %1").arg(i));
            rs.setValue(2, Money::fromUnits(i * 2500));
            rs.update();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

// A million rows with keys 0 to 999,999, built once and kept by the static in LookupByKey, since
// filling it takes far longer than a lookup.
struct BigTable {
    Scratch s;
    Connection c;
    BigTable() {
        c.open(FormaCadenaConnexio(s.path, ""));
        c.execute(kCreate);
        Transaction tx(c);
        Statement insert = c.prepare("INSERT INTO T VALUES (?, ?, ?)");
        for (int i = 0; i < 1000000; ++i) {
            insert.reset();
            insert.bindAll({i, QStringLiteral("Soci %1").arg(i), 1.5});
            insert.step();
        }
        tx.commit();
    }
};

void LookupByKey(benchmark::State& state) {
    static BigTable table;
    Statement lookup = table.c.prepare("SELECT Nom FROM T WHERE Id = ?");
    int64_t key = 0;
    for (auto _ : state) {
        lookup.reset();
        lookup.bind(1, key);
        lookup.step();
        benchmark::DoNotOptimize(lookup.column(0));
        // 7919 shares no factor with 1,000,000, so every key is visited before one repeats, in
        // scattered order: 0, 7919, 15838, and after 997,794 it wraps to 5,713. The key always
        // exists.
        key = (key + 7919) % 1000000;
    }
}

void RecordsetFind(benchmark::State& state) {
    Scratch s;
    Connection c;
    c.open(FormaCadenaConnexio(s.path, ""));
    c.execute(kCreate);
    {
        // The block ends the transaction before the recordset is opened on the rows.
        Transaction tx(c);
        for (int i = 0; i < 5000; ++i) c.execute("INSERT INTO T VALUES (?, ?, 0)", {i, QStringLiteral("Soci %1").arg(i)});
        tx.commit();
    }
    Recordset rs(c, "SELECT * FROM T ORDER BY Id");
    int target = 0;
    for (auto _ : state) {
        // Back to the first row, so each search starts from the same place and not from the
        // previous match.
        rs.moveFirst();
        // The stored names begin with "Soci" and the searched ones with "soci", so a match relies
        // on the comparison ignoring case.
        benchmark::DoNotOptimize(rs.find({"Nom", Criterion::Op::Equal, QStringLiteral("soci %1").arg(target)}));
        // 997 and 5000 share no factor, so the targets cover all rows, near and far: 0, 997, up to
        // 4985, then 982.
        target = (target + 997) % 5000;
    }
}

void OpenKeyedFile(benchmark::State& state) {
    Scratch s("a long enough password");
    {
        // This connection closes with the block, so the timed opens start with no other one on the
        // file.
        Connection c;
        c.open(FormaCadenaConnexio(s.path, "a long enough password"));
        c.execute(kCreate);
    }
    for (auto _ : state) {
        // Destroyed at the end of each pass, so the figure includes closing as well as opening
        // with the password.
        Connection c;
        c.open(FormaCadenaConnexio(s.path, "a long enough password"));
    }
}

}  // namespace

BENCHMARK(InsertRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(LookupByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordsetFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenKeyedFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Created before the benchmarks run and alive until they finish. Initialize then takes its own
    // flags out of argv.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
