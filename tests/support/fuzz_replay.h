// A fuzz target built without libFuzzer replays the files it is given (and
// the files of the folders it is given) through its LLVMFuzzerTestOneInput,
// so the seeds and any past findings run as an ordinary test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace orvalda::test {

// main() of a replaying build; `what` names the inputs in the closing line.
inline int replayFuzzInputs(int argc, char** argv, const char* what) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir())
            for (const QString& name : QDir(arg).entryList(QDir::Files, QDir::Name)) files << QDir(arg).filePath(name);
        else
            files << arg;
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) return 2;
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++count;
        }
    }
    std::printf("replayed %d %s\n", count, what);
    return count > 0 ? 0 : 1;
}

}  // namespace orvalda::test
