// Compressing and restoring a 200 MB file with the archive class, against the
// gzip command at the same levels on the same file; encrypting, decrypting and
// signing a 50 MB file with its encryption members, against the openssl tool
// doing the same work (RC4 under the same key, a SHA-1 of the file) in the
// same run, reported as ratio_to_openssl. Every operation runs in a process of
// its own, ours included (this program started again with --archive-op), so
// the wall time and the peak memory (maxrss) of each are measured the same way.
//
//   build/bench/archive/bench_archive [--benchmark_filter=...]
// ORVALDA_BENCH_MB sets the archive file's size (default 200),
// ORVALDA_BENCH_CRYPTO_MB the encrypted one's (default 50); TMPDIR where they are made.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "archive/crypto_api_and_compression.h"

// Times file operations by starting each one as a child process and collecting its wall time, peak
// memory and exit status. The parent makes a synthetic data file on first use, then each benchmark
// hands a command line to run() and its Outcome to report(), which feeds the benchmark library. A
// command line names either an outside tool or this same program, which then goes through main
// into archiveOp instead of the benchmarks. The two sides share only files in the temporary
// folder, command arguments and the exit status, so main must set self before a benchmark runs.
extern char** environ;

namespace {

// Answers at once, so a child with no user before it never waits: messages get OK, the other
// requests an empty or zero answer.
class NoDialogs : public orvalda::DialogPort {
public:
    int messageBox(const QString&, int, const QString&) override { return orvalda::msg::OK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }
};

// Path of this program, filled in by main; a child returns from main before that and has no use
// for it.
std::string self;

// The input file in a temporary folder of its own, which also takes the outputs and is removed
// with the object. For a given size the content is the same in every run.
struct Work {
    QTemporaryDir dir;
    QString source;
    qint64 size = 0;

    Work(const char* sizeVariable, int defaultMb) {
        const char* mb = std::getenv(sizeVariable);
        // Megabytes are decimal here, as in report(): 200 gives 200,000,000 bytes. Widening to
        // qint64 before multiplying keeps sizes such as 3000 from overflowing an int.
        size = qint64(mb ? std::atoi(mb) : defaultMb) * 1000 * 1000;
        source = dir.filePath("Dades.mdb");
        // Database-like pages: records of numbers, names and dates, and some
        // binary page bytes between them.
        static const char* names[] = {"Garcia", "Puig", "Ferrer", "Vidal", "Soler", "Serra", "Roca", "Pons",
                                      "Font", "Mas", "Vila", "Sala", "Riera", "Camps", "Bosch", "Costa"};
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        QByteArray block;
        // A fixed start makes the data repeatable. It must not be zero, because the shifts and
        // xors below would then yield zero for ever.
        uint32_t x = 2463534242u;
        const auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        qint64 written = 0, record = 0;
        while (written < size) {
            block.clear();
            while (block.size() < (1 << 20)) {
                const uint32_t r = next();
                // One draw r supplies all the text fields. With r = 0x12345678, record 1 reads
                // "00000001Font Pons19896,46 2024-5-12", followed by 2 drawn bytes.
                block.append(QByteArray::number(++record).rightJustified(8, '0'));
                block.append(names[r & 15]).append(' ').append(names[(r >> 4) & 15]);
                block.append(QByteArray::number(r % 100000)).append(',');
                block.append(QByteArray::number((r >> 8) % 100)).append(" 2024-");
                block.append(QByteArray::number(1 + (r >> 16) % 12)).append('-');
                block.append(QByteArray::number(1 + (r >> 20) % 28));
                // Takes 0 to 15 fresh draws, one byte from each; these hardly compress, unlike the
                // repeated names and digits.
                for (uint32_t i = 0, n = (r >> 24) & 15; i < n; ++i) block.append(static_cast<char>(next()));
            }
            // A block ends on a whole record, a little over 1 MiB, so the last one is cut to make
            // the file exactly `size` bytes: for 200 MB, 190 whole blocks and part of another.
            const qint64 n = std::min<qint64>(block.size(), size - written);
            f.write(block.constData(), n);
            written += n;
        }
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
};

// Made at the first call, so a filtered run that skips these benchmarks doesn't write the file,
// and later callers reuse it.
Work& work() {
    static Work w("ORVALDA_BENCH_MB", 200);
    return w;
}

Work& cryptoWork() {
    static Work w("ORVALDA_BENCH_CRYPTO_MB", 50);
    return w;
}

// A status of -1 means the process did not start or did not exit normally, for example when a
// signal ended it.
struct Outcome {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs argv with stdout to outPath ("" keeps it); wall time and peak memory.
Outcome run(const std::vector<std::string>& argv, const std::string& outPath = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers refer to the strings in argv, which outlive the call; the list must end with a
    // null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // A name without a slash, such as gzip, is looked up in PATH, while self is a path and is
    // started directly. The time measured therefore includes process start and exit.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return o;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; RUSAGE_CHILDREN would give the highest peak among
    // all children so far.
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return o;
}

// Called once per iteration. The library adds up the iteration times, but the counters are
// overwritten and show the last iteration. `bytes` is the size of the plain file in both
// directions, so compressing and restoring rates compare directly.
void report(benchmark::State& state, const Outcome& o, qint64 bytes) {
    if (o.status != 0) state.SkipWithError("the operation failed");
    state.SetIterationTime(o.seconds);
    state.counters["MB/s"] = double(bytes) / 1e6 / o.seconds;
    state.counters["peak_MB"] = double(o.peakKb) / 1024.0;
}

std::string level(benchmark::State& state) { return std::to_string(state.range(0)); }

void BM_CompressFile(benchmark::State& state) {
    const Work& w = work();
    for (auto _ : state)
        report(state, run({self, "--archive-op", "compress", w.source.toStdString(), w.path("o.vkz"), level(state)}),
               w.size);
}

void BM_GzipCompress(benchmark::State& state) {
    const Work& w = work();
    for (auto _ : state)
        report(state, run({"gzip", "-c", "-" + level(state), w.source.toStdString()}, w.path("o.gz")), w.size);
}

void BM_DecompressFile(benchmark::State& state) {
    const Work& w = work();
    // Prepared before the loop and so left out of the reported time; only the restoring child is
    // reported.
    run({self, "--archive-op", "compress", w.source.toStdString(), w.path("r.vkz"), level(state)});
    for (auto _ : state)
        report(state, run({self, "--archive-op", "restore", w.path("r.vkz"), w.path("restored.mdb")}), w.size);
}

void BM_GzipDecompress(benchmark::State& state) {
    const Work& w = work();
    run({"gzip", "-c", "-" + level(state), w.source.toStdString()}, w.path("r.gz"));
    for (auto _ : state) report(state, run({"gzip", "-d", "-c", w.path("r.gz")}, w.path("restored.gz.mdb")), w.size);
}

// Manual time makes the child's seconds from report() the reported figure. The arguments 6 and 9
// are the compression levels that level() reads.
#define ARCHIVE_BENCH(fn) BENCHMARK(fn)->Arg(6)->Arg(9)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond)
ARCHIVE_BENCH(BM_CompressFile);
ARCHIVE_BENCH(BM_GzipCompress);
ARCHIVE_BENCH(BM_DecompressFile);
ARCHIVE_BENCH(BM_GzipDecompress);

// The encryption members against the openssl tool on the same file, each in
// a process of its own, one after the other in every iteration.
const char kPassword[] = "Tarifa de nit";

// The first 16 of the 20 SHA-1 bytes, written as 32 hex digits, the form in which openssl takes
// -K.
std::string toolKey() {
    return QCryptographicHash::hash(kPassword, QCryptographicHash::Sha1).left(16).toHex().toStdString();
}

// Each iteration runs ours and then the tool, so both meet similar machine conditions. Time and
// counters describe ours alone; the tool enters only through the ratio of the summed times: 0.9 s
// against 0.6 s gives 1.5, ours being slower.
void reportAgainstTool(benchmark::State& state, const std::vector<std::string>& ours,
                       const std::vector<std::string>& tool, const std::string& toolOut = "") {
    const Work& w = cryptoWork();
    double oursSeconds = 0, toolSeconds = 0;
    for (auto _ : state) {
        const Outcome o = run(ours);
        const Outcome t = run(tool, toolOut);
        if (t.status != 0) state.SkipWithError("the openssl tool failed");
        report(state, o, w.size);
        oursSeconds += o.seconds;
        toolSeconds += t.seconds;
    }
    state.counters["ratio_to_openssl"] = oursSeconds / toolSeconds;
}

// RC4 xors the data with a key stream, so this same command also decrypts. RC4 belongs to the
// legacy provider, and since naming a provider stops the default one from loading by itself, both
// are named.
std::vector<std::string> toolRc4(const std::string& in, const std::string& out) {
    return {"openssl", "enc", "-rc4", "-K", toolKey(), "-nosalt", "-provider", "legacy", "-provider", "default",
            "-in", in, "-out", out};
}

void BM_EncryptFile(benchmark::State& state) {
    const Work& w = cryptoWork();
    reportAgainstTool(state, {self, "--archive-op", "encrypt", w.source.toStdString(), w.path("e.xif"), w.path("keys")},
                      toolRc4(w.source.toStdString(), w.path("e.rc4")));
}

void BM_DecryptFile(benchmark::State& state) {
    const Work& w = cryptoWork();
    // Each side decrypts a file that it encrypted itself, both made before the timing starts.
    run({self, "--archive-op", "encrypt", w.source.toStdString(), w.path("d.xif"), w.path("keys")});
    run(toolRc4(w.source.toStdString(), w.path("d.rc4")));
    reportAgainstTool(state, {self, "--archive-op", "decrypt", w.path("d.xif"), w.path("d.mdb"), w.path("keys")},
                      toolRc4(w.path("d.rc4"), w.path("d.rc4.mdb")));
}

void BM_SignFile_KeyPair(benchmark::State& state) {
    const Work& w = cryptoWork();
    // The signing children are separate processes, so the key pair is generated first under the
    // same keys argument. The tool's side computes a digest only.
    run({self, "--archive-op", "genkey", w.path("keys")});
    reportAgainstTool(state, {self, "--archive-op", "sign", w.source.toStdString(), w.path("s.sig"), w.path("keys")},
                      {"openssl", "dgst", "-sha1", w.source.toStdString()}, w.path("s.sha1"));
}

#define CRYPTO_BENCH(fn) BENCHMARK(fn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)
CRYPTO_BENCH(BM_EncryptFile);
CRYPTO_BENCH(BM_DecryptFile);
CRYPTO_BENCH(BM_SignFile_KeyPair);

// The child side: one archive operation, exit status 0 on success.
int archiveOp(int argc, char** argv) {
    NoDialogs dialogs;
    const std::string op = argv[2];
    if (op == "encrypt" || op == "decrypt" || op == "sign" || op == "genkey") {
        // The keys argument comes last in all four operations: argv[3] for genkey, argv[5] for the
        // others.
        orvalda::clsCryptoAPIandCompression arxiu(dialogs, QString::fromLocal8Bit(argv[argc - 1]));
        try {
            arxiu.SessionStart();
            if (op == "genkey") {
                arxiu.Generate_KeyPair(false);
                return argc == 4 ? 0 : 2;
            }
            // Exit status 2 marks a wrong argument count or an unknown operation, 1 an operation
            // that failed; the parent treats both as failure.
            if (argc != 6) return 2;
            const QString in = QString::fromLocal8Bit(argv[3]), out = QString::fromLocal8Bit(argv[4]);
            if (op == "encrypt") arxiu.EncryptFile(in, out, QString::fromLatin1(kPassword));
            if (op == "decrypt") arxiu.DecryptFile(in, out, QString::fromLatin1(kPassword));
            if (op == "sign") arxiu.SignFile_KeyPair(in, out);
            return 0;
        } catch (const orvalda::Error& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.numberAndDescription()));
            return 1;
        }
    }
    // Compressing and restoring report failure through a nonzero return value, turned here into
    // exit status 1.
    orvalda::clsCryptoAPIandCompression arxiu(dialogs);
    if (op == "compress" && argc == 6)
        return arxiu.CompressFile(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                                  static_cast<qint16>(std::atoi(argv[5]))) == 0 ? 0 : 1;
    if (op == "restore" && argc == 5) {
        QString target = QString::fromLocal8Bit(argv[4]);
        return arxiu.DecompressFile(QString::fromLocal8Bit(argv[3]), target) == 0 ? 0 : 1;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the library's start, so that a child runs its one operation and no
    // benchmarks.
    if (argc > 2 && std::string(argv[1]) == "--archive-op") return archiveOp(argc, argv);
    self = "/proc/self/exe";
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating null, hence the explicit length. If it fails, self keeps the
    // link itself.
    if (n > 0) self.assign(buffer, size_t(n));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
