// Our archives against an independent reader and writer of the format
// (tests/peers/vkz_peer.py, Python's struct and zlib), in both directions.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "archive/archive_result.h"
#include "platform/error.h"
#include "archive/crypto_api_and_compression.h"
#include "archive_test_files.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Runs the peer to its end and returns its exit code, or -1 when it could not be run or crashed. A
// missing python3 also counts as a test failure, so these checks cannot drop out unnoticed.
int runPeer(const QStringList& arguments, QByteArray* output = nullptr) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed";
        return -1;
    }
    QProcess peer;
    // ORVALDA_SOURCE_DIR must be defined by the build as a string literal, since it is joined to
    // the path at compile time.
    peer.start(python, QStringList{QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/vkz_peer.py")} +
                           arguments);
    // The argument -1 turns off the time limit, because the largest sample may take longer than
    // the default wait.
    if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit) return -1;
    if (output) *output = peer.readAllStandardOutput();
    const QByteArray errors = peer.readAllStandardError();
    // Any text on the error stream fails the test, whatever the exit code. When the peer refuses
    // an archive it must therefore do so by exit code alone.
    if (!errors.isEmpty()) ADD_FAILURE() << errors.toStdString();
    return peer.exitCode();
}

struct Sample {
    QString name;
    qint64 size;
};

// Names must consist of Windows-1252 characters, because the tests expect them back unchanged;
// others would return as "?". The list has no empty file since our writer refuses one, and the
// last entry is 40 MiB, well beyond what a single small buffer would cover.
const Sample kSamples[] = {
    {"a.txt", 1},
    {QString::fromUtf8("Còpia de seguretat àéíòúç·l€ñ.mdb"), 4000},
    {"petit.txt", 300},
    {"gran.bin", 40 * 1024 * 1024},
};

}  // namespace

TEST(ArchivePeer, PeerArchivesRestoreByteExact) {
    std::vector<Sample> samples(std::begin(kSamples), std::end(kSamples));
    samples.push_back({QString::fromUtf8("buit.txt"), 0});  // an empty file the peer did archive
    for (const Sample& s : samples) {
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        const QByteArray content = sampleData(s.size, static_cast<uint32_t>(s.size));
        // Source and restored file bear the same name, so they need separate folders; otherwise
        // the source itself could pass for the result.
        QDir(dir.path()).mkdir("font");
        QDir(dir.path()).mkdir("desti");
        writeFile(dir.file("font/" + s.name), content);
        ASSERT_EQ(runPeer({"write", dir.file("p.vkz"), dir.file("font/" + s.name), "9"}), 0);

        QString target = dir.file("desti/");
        ASSERT_EQ(arxiu.DecompressFile(dir.file("p.vkz"), target), 0) << s.name.toStdString();
        EXPECT_EQ(target, dir.file("desti/" + s.name));
        // The comparison is made outside the macro so that a mismatch does not print 40 MiB of
        // bytes.
        EXPECT_TRUE(readFile(target) == content) << s.name.toStdString();
    }
}

TEST(ArchivePeer, EmptyNamedPeerArchiveRestoresToAPathOnly) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("x.txt"), "sense nom");
    // The last argument replaces the name the peer stores, here with nothing. Our own writer takes
    // the name from the source path, so such an archive has to come from outside.
    ASSERT_EQ(runPeer({"write", dir.file("p.vkz"), dir.file("x.txt"), "6", ""}), 0);
    QString target = dir.file("r.txt");
    ASSERT_EQ(arxiu.DecompressFile(dir.file("p.vkz"), target), 0);
    EXPECT_EQ(readFile(target), "sense nom");
    QString folder = dir.path() + "/";
    // With a folder as target the stored name would have to supply the file name. An empty one
    // cannot, so the call throws, although the same archive has just been restored to a full path.
    EXPECT_THROW(arxiu.DecompressFile(dir.file("p.vkz"), folder), Error);
}

TEST(ArchivePeer, OurArchivesReadByteExactInThePeer) {
    for (const Sample& s : kSamples) {
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        const QByteArray content = sampleData(s.size, static_cast<uint32_t>(s.size) + 7);
        QDir(dir.path()).mkdir("desti");
        writeFile(dir.file(s.name), content);
        ASSERT_EQ(arxiu.CompressFile(dir.file(s.name), dir.file("o.vkz"), 9), 0);
        ASSERT_EQ(runPeer({"read", dir.file("o.vkz"), dir.file("desti/")}), 0) << s.name.toStdString();
        // The listing proves that the peer decoded the stored name to the same characters, which
        // comparing the content alone would not show.
        EXPECT_EQ(entriesOf(dir.file("desti")), QStringList({s.name}));
        EXPECT_TRUE(readFile(dir.file("desti/" + s.name)) == content) << s.name.toStdString();
    }
    // An empty source is refused, so there is no archive for the peer to read.
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("buit.txt"), "");
    EXPECT_EQ(arxiu.CompressFile(dir.file("buit.txt"), dir.file("o.vkz"), 9), archive_result::EmptyFile);
    // The refusal must not leave an empty or half-made archive behind.
    EXPECT_FALSE(QFile::exists(dir.file("o.vkz")));
}

TEST(ArchivePeer, BothWritersMakeTheSameBytes) {
    // Levels 1 to 9 and the default: the same zlib gives the same stream, so
    // the two archives of one file are identical.
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file(QString::fromUtf8("Dades àç.mdb")), sampleData(2500000, 3));
    // The level is not stored as such in the header, but it shapes the stream, so a level passed
    // on wrongly by either writer shows up as different bytes. From the second round on, o.vkz
    // already exists and must be replaced completely.
    for (int level : {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        ASSERT_EQ(arxiu.CompressFile(dir.file(QString::fromUtf8("Dades àç.mdb")), dir.file("o.vkz"), level), 0);
        ASSERT_EQ(runPeer({"write", dir.file("p.vkz"), dir.file(QString::fromUtf8("Dades àç.mdb")),
                           QString::number(level)}),
                  0);
        // Whole files are compared, so header and stored name must agree as well as the stream.
        EXPECT_TRUE(readFile(dir.file("o.vkz")) == readFile(dir.file("p.vkz"))) << "level " << level;
    }
}

TEST(ArchivePeer, PeerRefusesWhatWeRefuse) {
    // The peer is independent, so it must agree on damaged archives too.
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("f.txt"), sampleData(10000));
    ASSERT_EQ(arxiu.CompressFile(dir.file("f.txt"), dir.file("o.vkz"), 9), 0);
    QByteArray archive = readFile(dir.file("o.vkz"));
    // The header still promises the full compressed size, so the file is now 20 bytes shorter than
    // it says, and the checksum at the end of the stream is gone.
    archive.chop(20);
    writeFile(dir.file("o.vkz"), archive);
    // Exit code 3 is the peer's answer to a damaged archive, which sets it apart from the -1 of a
    // peer that did not run.
    EXPECT_EQ(runPeer({"read", dir.file("o.vkz"), dir.file("r.txt")}), 3);
    QString target = dir.file("r.txt");
    EXPECT_EQ(arxiu.DecompressFile(dir.file("o.vkz"), target), archive_result::DataError);
    // Both readers were given the same target, so its absence shows that neither left a partial
    // file.
    EXPECT_FALSE(QFile::exists(target));
}
