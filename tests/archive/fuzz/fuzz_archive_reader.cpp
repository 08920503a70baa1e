// The archive reader under a fuzzer: any bytes as an archive, restored into a
// folder and onto a path. A failure must leave the target folder empty; a
// crash, a sanitizer report or an abort() below is a finding.
//
// Built with libFuzzer when configured with ORVALDA_FUZZ (see CMakeLists.txt);
// otherwise it replays its seeds and past findings as a test.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/crypto_api_and_compression.h"
#include "support/fuzz_replay.h"
#include "support/silent_dialogs.h"

namespace {

using orvalda::test::SilentDialogs;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "archive reader fault: %s\n", what);
        std::abort();
    }
}

bool emptyFolder(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

void restore(const QString& archive, QString target, const QString& outFolder) {
    SilentDialogs dialogs;
    orvalda::clsCryptoAPIandCompression arxiu(dialogs);
    int code = -1;
    try {
        code = arxiu.DecompressFile(archive, target);
    } catch (const orvalda::Error&) {
        code = -1;
    }
    if (code != 0) check(emptyFolder(outFolder), "a failed restore left a file behind");
    check(code == 0 || code == -1 || code == -3 || code == -5 || code == -100, "unexpected result code");
    QDir(outFolder).removeRecursively();
    QDir().mkpath(outFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir work;
    const QString archive = work.filePath("a.vkz");
    const QString out = work.filePath("out");
    QDir().mkpath(out);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (bool intoFolder : {true, false}) {
        QFile f(archive);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
        f.write(bytes);
        f.close();
        restore(archive, intoFolder ? out + "/" : out + "/r.bin", out);
    }

    // The in-memory reader with a size taken from the input itself.
    if (size > 4) {
        SilentDialogs dialogs;
        orvalda::clsCryptoAPIandCompression arxiu(dialogs);
        qint32 original = 0;
        std::memcpy(&original, data, 4);
        QByteArray rest = bytes.mid(4);
        arxiu.DecompressByteArray(rest, original);
    }
    return 0;
}

#ifndef ORVALDA_FUZZING
int main(int argc, char** argv) { return orvalda::test::replayFuzzInputs(argc, argv, "archives"); }
#endif
