// Jet dialect bridge figures: the cost of translating the statements the
// system writes (each one fresh, and again from the connection's cache), and
// the turnstile console's join of 5,000 members with their types through the
// bridge against the same query on a plain engine connection.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/jet_translator.h"
#include "data/recordset.h"

using namespace orvalda;

namespace {

// Each entry is picked by index as the benchmark's argument. Adjacent literals with no comma
// between them form one statement, so the UPDATE and the long Tiquets query each fill two source
// lines but count as one entry; a comma added there would split them.
const char* const kStatements[] = {
    "SELECT * FROM  Socis INNER JOIN TipusSoci ON Socis.TipusSoci = TipusSoci.TipusSoci",
    "Select * From Rebuts Where Import<>0 And IsDate(DataImpagament)",
    "SELECT * From RegistreEntrades WHERE Correcte And DataRegistre=Date() Order By CodiSoci,HoraEntrada",
    "Select Max(NumTiquet) As MaxNum From Tiquets",
    "Select * From Tiquets Where DataSortida=CDate('17/12/2026') and NumTiquet=3",
    "Select * From Socis Where BIC<>'' And (Not BIC Is Null) And IBAN Is Null Or IBAN=''",
    "UPDATE Socis INNER JOIN LlistaBancs ON Socis.CodiBanc = LlistaBancs.CodiBanc SET Socis.BIC = LlistaBancs.CodiBic "
    "WHERE Socis.BIC Is Null Or Socis.BIC=''",
    "Select Nom, Cognom1 & ' ' & Cognom2 As Cognoms From Socis",
    "Select * From Tiquets Where DataEntrada=CDate('17/12/2026') And HoraEntrada=CDate('09:15:00') And "
    "NumIntern='0001234' And ValidacioSortida=0",
    "Create Table [T] ([A] Long NOT NULL , [B] Text (50) NULL )",
};
// Works only while kStatements is a true array; std::size does not accept a pointer. Ten entries
// give the argument range 0 to 9.
constexpr int kStatementCount = static_cast<int>(std::size(kStatements));

struct ModelCopy {
    QTemporaryDir dir;
    QString path;
    ModelCopy() {
        path = dir.filePath("bench.mdb");
        // The copy also takes over the source's permissions, so the next line grants the owner
        // write access in case the model is read-only.
        QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
};

void TranslateFresh(benchmark::State& state) {
    const QString sql = QString::fromLatin1(kStatements[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(jet::translate(sql));
    state.SetLabel(sql.left(40).toStdString());
}

void TranslateCached(benchmark::State& state) {
    // Static because the library calls this function again for every argument and while it settles
    // the iteration count; the guard below opens the shared connection just once.
    static ModelCopy model;
    static Connection connection;
    if (!connection.isOpen()) connection.open(FormaCadenaConnexio(model.path, QString()));
    const QString sql = QString::fromLatin1(kStatements[state.range(0)]);
    // One call before timing puts the translation in the cache, so the first timed iteration costs
    // the same as the rest.
    connection.translate(sql);
    for (auto _ : state) benchmark::DoNotOptimize(connection.translate(sql));
    state.SetLabel(sql.left(40).toStdString());
}

// A copy of the model with 5,000 members of three types.
struct Members {
    // Declared before the connection: members are destroyed in reverse order, so the connection
    // goes before the folder holding its file is removed.
    ModelCopy model;
    Connection c;
    Members() {
        c.open(FormaCadenaConnexio(model.path, QString()));
        Transaction tx(c);
        for (const char* type : {"DIA", "NIT", "TOT"})
            c.execute("Insert Into TipusSoci (TipusSoci, Descripcio, DiesAcces) Values (?, ?, 'LMXJV')",
                      {QString::fromLatin1(type), QStringLiteral("Tipus %1").arg(type)});
        // Row 12 becomes code 00012 with surname number 12 and type "dia". Two thirds of the rows
        // spell their type in another case than TipusSoci does, so the join's size depends on case
        // being ignored: an exact match would pair just the 1,667 "NIT" rows.
        for (int i = 0; i < 5000; ++i)
            c.execute("Insert Into Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, DataAlta) Values (?, ?, ?, ?, ?, ?)",
                      {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Soci %1").arg(i),
                       QStringLiteral("Cognom %1").arg(i % 97), QStringLiteral("T%1").arg(i),
                       QString::fromLatin1(i % 3 == 0 ? "dia" : (i % 3 == 1 ? "NIT" : "Tot")),
                       QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        tx.commit();
    }
};

const char* const kJoin = "SELECT * FROM  Socis INNER JOIN TipusSoci ON Socis.TipusSoci = TipusSoci.TipusSoci";

// Asking for the size of every column makes the engine produce each value, numbers being converted
// to text, so the join is really read and not just stepped. NULL adds 0. The caller keeps
// ownership of the statement.
int64_t readAll(sqlite3_stmt* stmt) {
    int64_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int i = 0; i < columns; ++i) bytes += sqlite3_column_bytes(stmt, i);
    return bytes;
}

void JoinThroughBridge(benchmark::State& state) {
    static Members members;
    for (auto _ : state) {
        // Prepared inside the loop, so each iteration pays for the bridge's preparation as well as
        // the reading.
        Statement s = members.c.prepare(kJoin);
        benchmark::DoNotOptimize(readAll(s.handle()));
    }
}

void JoinPlainEngine(benchmark::State& state) {
    static Members members;
    sqlite3* db = nullptr;
    // The handle is opened outside the loop, leaving prepare, read and finalize as the timed work,
    // which parallels the bridge version.
    sqlite3_open_v2(QFile::encodeName(members.model.path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kJoin, -1, &stmt, nullptr);
        benchmark::DoNotOptimize(readAll(stmt));
        // Every prepared statement must be finalized, or sqlite3_close below would refuse to close
        // the handle.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

void JoinRecordset(benchmark::State& state) {
    static Members members;
    for (auto _ : state) {
        // A new recordset each time, so opening it on the join is part of the figure.
        Recordset rs(members.c, kJoin);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

}  // namespace

// DenseRange includes both ends, hence the minus one.
BENCHMARK(TranslateFresh)->DenseRange(0, kStatementCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TranslateCached)->DenseRange(0, kStatementCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(JoinThroughBridge)->Unit(benchmark::kMillisecond);
BENCHMARK(JoinPlainEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(JoinRecordset)->Unit(benchmark::kMillisecond);
