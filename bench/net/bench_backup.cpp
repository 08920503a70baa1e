// Backup and restore of a keyed data file, as the backup window runs them
// (the file held alone, opened and closed once before a backup; a restore
// written beside the data file, checked and renamed over it), each against the
// archive class alone on the same file in the same run: "ratio_to_class" is
// our time over CompressFile's or DecompressFile's. A keyed file's pages are
// encrypted, so it hardly compresses. Every operation runs in a process of
// its own (this program started again with --backup-op), so the wall time and
// peak memory (maxrss) of each are measured alike.
//
//   build/bench/net/bench_backup [--benchmark_filter=...]
// The sizes are 50 MB and 1,000 MB; ORVALDA_BENCH_BACKUP_MB replaces the
// second. TMPDIR sets where the files are made.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "archive/crypto_api_and_compression.h"
#include "data/lock_file.h"
#include "net/copia_seguretat.h"
#include "support/silent_dialogs.h"

extern char** environ;

namespace {

constexpr char kPassword[] = "Clau de la base";
constexpr int kLevel = 9;  // the window's default
std::string self;


// A keyed data file of about `mb` megabytes: the parameter table and rows of
// one-megabyte values.
struct DataFile {
    QTemporaryDir dir;
    QString path;

    explicit DataFile(int mb) {
        path = dir.filePath(QStringLiteral("Orvalda.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_key(db, kPassword, int(sizeof kPassword - 1));
        const std::string sql =
            "CREATE TABLE Configuracio (Parametre Text (50) PRIMARY KEY, Valor Text (255));"
            "INSERT INTO Configuracio VALUES ('Marca', 'x');"
            "CREATE TABLE Dades (Bloc image);"
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
            std::to_string(mb) + ") INSERT INTO Dades SELECT randomblob(1000000) FROM n;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    std::string file(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

DataFile& dataFile(int mb) {
    static std::map<int, std::unique_ptr<DataFile>> files;
    auto& file = files[mb];
    if (!file) file = std::make_unique<DataFile>(mb);
    return *file;
}

struct Outcome {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

Outcome run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return o;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// Ours, then the class alone, in every iteration.
void againstClass(benchmark::State& state, const std::vector<std::string>& ours,
                  const std::vector<std::string>& alone) {
    double oursSeconds = 0, aloneSeconds = 0;
    long oursPeak = 0, alonePeak = 0;
    for (auto _ : state) {
        const Outcome o = run(ours);
        const Outcome a = run(alone);
        if (o.status != 0 || a.status != 0) state.SkipWithError("an operation failed");
        state.SetIterationTime(o.seconds);
        oursSeconds += o.seconds;
        aloneSeconds += a.seconds;
        oursPeak = std::max(oursPeak, o.peakKb);
        alonePeak = std::max(alonePeak, a.peakKb);
    }
    const int mb = int(state.range(0));
    state.counters["MB/s"] = double(mb) * double(state.iterations()) / oursSeconds;
    state.counters["ratio_to_class"] = oursSeconds / aloneSeconds;
    state.counters["peak_MB"] = double(oursPeak) / 1024.0;
    state.counters["class_peak_MB"] = double(alonePeak) / 1024.0;
}

void BM_Backup(benchmark::State& state) {
    const DataFile& d = dataFile(int(state.range(0)));
    const std::string level = std::to_string(kLevel);
    againstClass(state, {self, "--backup-op", "backup", d.path.toStdString(), d.file("b.vkz"), level},
                 {self, "--backup-op", "compress", d.path.toStdString(), d.file("c.vkz"), level});
}

void BM_Restore(benchmark::State& state) {
    const DataFile& d = dataFile(int(state.range(0)));
    run({self, "--backup-op", "compress", d.path.toStdString(), d.file("r.vkz"), std::to_string(kLevel)});
    againstClass(state, {self, "--backup-op", "restore", d.file("r.vkz"), d.path.toStdString()},
                 {self, "--backup-op", "decompress", d.file("r.vkz"), d.file("alone.mdb")});
}

int largeMb() {
    const char* mb = std::getenv("ORVALDA_BENCH_BACKUP_MB");
    return mb ? std::atoi(mb) : 1000;
}

#define BACKUP_BENCH(fn) \
    BENCHMARK(fn)->Arg(50)->Arg(largeMb())->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond)
BACKUP_BENCH(BM_Backup);
BACKUP_BENCH(BM_Restore);

// The child side: one operation, exit status 0 on success.
int backupOp(int argc, char** argv) {
    orvalda::test::SilentDialogs dialogs;
    orvalda::clsCryptoAPIandCompression arxiu(dialogs);
    const std::string op = argv[2];
    const QString a = QString::fromLocal8Bit(argv[3]);
    QString b = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    try {
        if (op == "compress" && argc == 6) return arxiu.CompressFile(a, b, qint16(std::atoi(argv[5]))) == 0 ? 0 : 1;
        if (op == "decompress" && argc == 5) return arxiu.DecompressFile(a, b) == 0 ? 0 : 1;
        // As the window does: the file held alone for the whole operation.
        orvalda::LockFile sole;
        if (op == "backup" && argc == 6) {
            if (sole.acquire(a, orvalda::LockFile::Mode::Exclusive) != orvalda::LockFile::Outcome::Held) return 3;
            return orvalda::FesCopiaSeguretat(arxiu, a, QString::fromLatin1(kPassword), b, std::atoi(argv[5])) == 0 ? 0
                                                                                                               : 1;
        }
        if (op == "restore" && argc == 5) {
            if (sole.acquire(b, orvalda::LockFile::Mode::Exclusive) != orvalda::LockFile::Outcome::Held) return 3;
            return orvalda::RecuperaCopiaSeguretat(arxiu, a, b, QString::fromLatin1(kPassword)) == 0 ? 0 : 1;
        }
    } catch (const orvalda::Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.numberAndDescription()));
        return 1;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--backup-op") return backupOp(argc, argv);
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    self = n > 0 ? std::string(buffer, size_t(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
