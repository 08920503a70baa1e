// Table-change figures on the passages table of the model database, filled
// with 200,000 and 2,000,000 rows:
//  - one Alter Column (a longer text) made by a table rebuild, against a plain
//    INSERT INTO ... SELECT copy of the same rows into the same definition,
//    timed in the same run: alone, then with the two indexes built after it,
//    and into a table that has the two indexes from the start;
//  - the peak memory of the process that makes the change, at both sizes
//    (all it held, and its own memory without the mapped sorting files);
//  - the extra disk the rebuild leaves, as a ratio of the file before;
//  - deferred mode on the file already at its target: every relation, key
//    and index dropped and added again as the upgrade does, then applied.
// Each operation runs in a process of its own (this program started again
// with --op), so its peak memory (maxrss) is its own.
//
//   build/bench/data/bench_table_change [rows ...]
// TMPDIR says where the files are made (about 0.5 GB per million rows).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <sys/resource.h>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema_rowsets.h"
#include "data/table_change.h"
#include "data/table_definition.h"

using namespace orvalda;

namespace {

const char* const kAlter = "Alter Table [RegistreEntrades] Alter Column [Perque] Text (80) NULL ";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's own memory now, without the pages of files it maps: the
// engine maps its sorting files, and those pages count in the peak above
// though the system takes them back at will.
long anonymousKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
    return 0;
}

void open(Connection& c, const QString& path) { c.open(FormaCadenaConnexio(path, QString())); }

// A copy of the model database whose passages table holds `rows` passages of
// 5,000 members over two years.
void make(const QString& path, int rows) {
    QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection c;
    open(c, path);
    Transaction tx(c);
    Statement insert = c.prepare(
        "Insert Into RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque, Exces, "
        "FacturatOBorrat, Serie, NumFactura) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate first(2025, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const QDate day = first.addDays(i % 730);
        const QDateTime when(day, QTime(7 + i % 14, i % 60, (i * 7) % 60));
        const bool correct = i % 11 != 0;
        insert.reset();
        insert.bindAll({QStringLiteral("S%1").arg(i % 5000, 4, 10, QLatin1Char('0')), Value(day), Value(when),
                        1 + i % 3, correct, correct ? QString() : QStringLiteral("Fora de l'horari del seu tipus"),
                        Money::fromUnits(correct ? 0 : 25000), false, QStringLiteral("A"),
                        QStringLiteral("%1").arg(i / 40)});
        insert.step();
    }
    tx.commit();
}

// The plain copy: the same definition under another name, filled with one
// INSERT INTO ... SELECT; then the same indexes.
void copy(const QString& path) {
    Connection c;
    open(c, path);
    jet::TableDefinition t = jet::parseCreateTable(
        c.scalar("Select sql From sqlite_master Where name = 'RegistreEntrades'").toString());
    t.name = QStringLiteral("Copia");
    Statement indexes = c.prepare("Select sql From sqlite_master Where type = 'index' And tbl_name = 'RegistreEntrades'");
    QStringList indexSql;
    while (indexes.step()) indexSql << indexes.column(0).toString();
    const auto start = std::chrono::steady_clock::now();
    c.execute("BEGIN");
    c.execute(t.createText());
    c.execute("INSERT INTO [Copia] SELECT * FROM [RegistreEntrades]");
    c.commit();
    const double copySeconds = seconds(start);
    c.execute("BEGIN");
    for (const QString& sql : indexSql) c.execute(QString(sql).replace("RegistreEntrades", "Copia"));
    c.commit();
    const double withIndexes = seconds(start);
    // The same copy into a table that has its indexes from the start.
    t.name = QStringLiteral("Copia2");
    const auto again = std::chrono::steady_clock::now();
    c.execute("BEGIN");
    c.execute(t.createText());
    for (const QString& sql : indexSql) c.execute(QString(sql).replace("RegistreEntrades", "Copia2"));
    c.execute("INSERT INTO [Copia2] SELECT * FROM [RegistreEntrades]");
    c.commit();
    std::printf("copy_s=%.3f copy_then_indexes_s=%.3f copy_into_indexed_s=%.3f\n", copySeconds, withIndexes, seconds(again));
}

// The file and its journal are watched while the table is rebuilt: the
// extra disk is the most the two held beyond the file before.
void alter(const QString& path) {
    Connection c;
    open(c, path);
    const qint64 before = QFileInfo(path).size();
    std::atomic<bool> done{false};
    std::atomic<qint64> most{before}, mostFile{before}, mostJournal{0};
    std::atomic<long> mostAnonymous{anonymousKb()};
    std::thread watch([&] {
        while (!done) {
            mostAnonymous = std::max(mostAnonymous.load(), anonymousKb());
            const qint64 file = QFileInfo(path).size(), journal = QFileInfo(path + QStringLiteral("-journal")).size();
            most = std::max<qint64>(most, file + journal);
            mostFile = std::max<qint64>(mostFile, file);
            mostJournal = std::max<qint64>(mostJournal, journal);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    c.execute(kAlter);
    const double s = seconds(start);
    done = true;
    watch.join();
    std::printf("alter_s=%.3f bytes_before=%lld bytes_after=%lld peak_file_and_journal=%lld (file %lld, journal %lld) "
                "peak_anon_kb=%ld\n",
                s, before, QFileInfo(path).size(), static_cast<long long>(most), static_cast<long long>(mostFile),
                static_cast<long long>(mostJournal), mostAnonymous.load());
}

// What the upgrade sends on a file already at its target.
QStringList dropAndAddEverything(Connection& c) {
    const SchemaRowset indexes = schemaRowset(c, adSchemaIndexes);
    const SchemaRowset keys = schemaRowset(c, adSchemaForeignKeys);
    auto field = [](const SchemaRowset& r, const std::vector<Value>& row, const char* name) {
        for (size_t i = 0; i < r.fields.size(); ++i)
            if (r.fields[i].name == QLatin1String(name)) return row[i];
        return Value();
    };
    QStringList drops, keysAdded, uniques, others, relations;
    QMap<QString, QStringList> columns;
    QMap<QString, std::pair<bool, bool>> kinds;
    for (const auto& row : indexes.rows) {
        const QString key = field(indexes, row, "TABLE_NAME").toString() + '\n' + field(indexes, row, "INDEX_NAME").toString();
        columns[key] << '[' + field(indexes, row, "COLUMN_NAME").toString() + ']';
        kinds[key] = {field(indexes, row, "PRIMARY_KEY").toBool(), field(indexes, row, "UNIQUE").toBool()};
    }
    QMap<QString, QStringList> fkColumns, pkColumns;
    QMap<QString, QString> fkHead, fkParent;
    for (const auto& row : keys.rows) {
        const QString table = field(keys, row, "FK_TABLE_NAME").toString(), name = field(keys, row, "FK_NAME").toString();
        const QString key = table + '\n' + name;
        if (!fkHead.contains(key)) {
            drops << QStringLiteral("Alter Table [%1] Drop Constraint [%2]").arg(table, name);
            fkHead[key] = QStringLiteral("Alter Table [%1] Add Constraint [%2] Foreign Key (").arg(table, name);
            fkParent[key] = field(keys, row, "PK_TABLE_NAME").toString();
        }
        fkColumns[key] << '[' + field(keys, row, "FK_COLUMN_NAME").toString() + ']';
        pkColumns[key] << '[' + field(keys, row, "PK_COLUMN_NAME").toString() + ']';
    }
    for (auto i = columns.begin(); i != columns.end(); ++i) {
        const QString table = i.key().section('\n', 0, 0), name = i.key().section('\n', 1);
        const auto [primary, unique] = kinds[i.key()];
        if (primary) {
            drops << QStringLiteral("Alter Table [%1] Drop Constraint [PrimaryKey] PrimaryKey").arg(table);
            keysAdded << QStringLiteral("Alter Table [%1]Add Constraint [PrimaryKey] Primary Key (%2)").arg(table, i.value().join(','));
        } else {
            drops << QStringLiteral("Drop Index [%1] On [%2]").arg(name, table);
            (unique ? uniques : others)
                << QStringLiteral("Create %1 Index [%2] On [%3] (%4)").arg(unique ? "Unique " : "", name, table, i.value().join(','));
        }
    }
    for (auto i = fkHead.begin(); i != fkHead.end(); ++i)
        relations << i.value() + fkColumns[i.key()].join(',') + ") References [" + fkParent[i.key()] + "] (" + pkColumns[i.key()].join(',') + ')';
    return drops + keysAdded + uniques + relations + others;
}

void deferred(const QString& path) {
    Connection c;
    open(c, path);
    const auto start = std::chrono::steady_clock::now();
    c.execute("BEGIN EXCLUSIVE");
    const QStringList commands = dropAndAddEverything(c);
    QStringList rebuilt;
    {
        DeferredTableChanges held(c);
        for (const QString& command : commands) c.execute(command);
        rebuilt = held.apply();
    }
    c.commit();
    std::printf("deferred_s=%.3f commands=%lld rebuilds=%lld\n", seconds(start), static_cast<long long>(commands.size()),
                static_cast<long long>(rebuilt.size()));
}

// Runs this program on one operation; its printed figures and peak memory.
QString child(const QString& op, const QString& path, int rows = 0) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {"--op", op, path, QString::number(rows)});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) return QStringLiteral("FAILED (%1)").arg(op);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--op") {
        const QString op = args.value(2), path = args.value(3);
        if (op == "make") make(path, args.value(4).toInt());
        else if (op == "copy") copy(path);
        else if (op == "alter") alter(path);
        else if (op == "deferred") deferred(path);
        std::printf("peak_kb=%ld\n", peakKb());
        return 0;
    }
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i) sizes << args[i].toInt();
    if (sizes.isEmpty()) sizes = {200000, 2000000};
    for (const int rows : sizes) {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.mdb"), work = dir.filePath("work.mdb");
        std::printf("== %d rows\n", rows);
        std::printf("make: %s\n", qPrintable(child("make", base, rows).replace('\n', ' ')));
        for (const char* op : {"copy", "alter", "deferred"}) {
            QFile::remove(work);
            QFile::copy(base, work);
            std::printf("%s: %s\n", op, qPrintable(child(op, work).replace('\n', ' ')));
            std::fflush(stdout);
        }
    }
    return 0;
}
