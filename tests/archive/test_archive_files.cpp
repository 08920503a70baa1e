// Files in and out: round trips, folder targets, empty files, and that a target
// is only ever replaced by a complete new file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive_errors.h"
#include "archive/archive_result.h"
#include "archive/crypto_api_and_compression.h"
#include "platform/replacing_file.h"
#include "archive/zlib_streams.h"
#include "archive_test_files.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Turns a thrown Error into its number so a test can compare it. Zero means that nothing was
// thrown, so callers that expect a failure check for a number other than 0. Other exception types
// pass through and fail the test.
long errorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(ArchiveFiles, RoundTripsAndWritesWhatCompress2Writes) {
    // The archive's stream is the very one compress2 makes of the whole file,
    // at every level; sizes cross the reader's pieces (and fall on them exactly).
    const qint64 piece = zlib_streams::kDeflateInputPiece;
    const qint64 sizes[] = {1, 777, piece, 2 * piece, 2 * piece + 1, 3000000};
    for (qint64 size : sizes) {
        // The size doubles as the seed, so each size gets its own bytes while a failing case can
        // still be repeated exactly.
        const QByteArray content = sampleData(size, static_cast<uint32_t>(size));
        // In zlib's scale -1 is the default level, 0 stores without compressing, 1 is fastest and
        // 9 compresses hardest.
        for (qint16 level : {qint16(-1), qint16(0), qint16(1), qint16(6), qint16(9)}) {
            TempFolder dir;
            ScriptedDialogPort dialogs;
            clsCryptoAPIandCompression arxiu(dialogs);
            writeFile(dir.file("font.dat"), content);
            ASSERT_EQ(arxiu.CompressFile(dir.file("font.dat"), dir.file("font.vkz"), level), 0);
            const QByteArray archive = readFile(dir.file("font.vkz"));

            // CompressByteArray replaces its argument with the compressed stream, so it works on a
            // copy and content stays intact for the comparison after the restore.
            QByteArray expected = content;
            ASSERT_EQ(arxiu.CompressByteArray(expected, level), 0);
            // The stream is compared from byte 26 on. The 8 matches the length of "font.dat", the
            // name the archive carries, so a source name of another length would need another
            // offset here.
            EXPECT_EQ(archive.mid(18 + 8), expected) << "size " << size << " level " << level;

            // The closing slash marks a folder target. DecompressFile takes the string by
            // reference and replaces it with the full path it wrote, so it must be a variable and
            // not a temporary.
            QString target = dir.path() + "/";
            ASSERT_EQ(arxiu.DecompressFile(dir.file("font.vkz"), target), 0);
            EXPECT_EQ(target, dir.file("font.dat"));
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both arrays, up to 3 MB
            // each, when they differ.
            EXPECT_TRUE(readFile(target) == content) << "size " << size << " level " << level;
        }
    }
}

TEST(ArchiveFiles, RestoresAcrossTheWritePieces) {
    const qint64 piece = clsCryptoAPIandCompression::kRestorePiece;
    // The sizes give one full piece, a full piece with a single byte left over, and two full
    // pieces with nothing left over.
    for (qint64 size : {piece, piece + 1, 2 * piece}) {
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        QByteArray content(size, 'z');
        // Numbered marks break up the run of 'z': offset 4093 holds 1, offset 8186 holds 2, and
        // the numbers wrap after 256 marks. The spacing is not a power of two, so the marks do not
        // line up with power-of-two blocks, and a piece lost, repeated or swapped shows in the
        // comparison.
        for (qint64 i = 0; i < size; i += 4093) content[i] = static_cast<char>(i / 4093);
        // With piece + 1 bytes this mark is the whole of the second piece, so a leftover byte that
        // was wrongly written would be seen.
        content[size - 1] = '!';
        writeFile(dir.file("gran.bin"), content);
        ASSERT_EQ(arxiu.CompressFile(dir.file("gran.bin"), dir.file("gran.vkz"), 1), 0);
        QString target = dir.file("restaurat.bin");
        ASSERT_EQ(arxiu.DecompressFile(dir.file("gran.vkz"), target), 0);
        EXPECT_TRUE(readFile(target) == content) << size;
    }
}

TEST(ArchiveFiles, TargetsFoldersAndPlainPaths) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    QDir(dir.path()).mkdir("sortida");
    writeFile(dir.file("Dades.mdb"), "base de dades");
    // The source is given by a relative path with folders in it. The folder targets below then
    // show that only the bare name "Dades.mdb" is used when restoring.
    ASSERT_EQ(arxiu.CompressFile("./" + QDir::current().relativeFilePath(dir.file("Dades.mdb")),
                                 dir.file("c.vkz"), 9),
              0);

    struct Case {
        QString target;
        QString written;
    };
    const Case cases[] = {
        {dir.file("sortida/"), dir.file("sortida/Dades.mdb")},
        {dir.file("sortida") + "\\", dir.file("sortida/Dades.mdb")},  // the Windows folder mark
        {dir.file("sortida/altre.nom"), dir.file("sortida/altre.nom")},  // written exactly as given
    };
    for (const Case& c : cases) {
        QString target = c.target;
        // The first two cases write the same file. Without this removal the second could pass on
        // what the first left behind. For a file that is not there, remove just returns false.
        QFile::remove(c.written);
        ASSERT_EQ(arxiu.DecompressFile(dir.file("c.vkz"), target), 0) << c.target.toStdString();
        EXPECT_EQ(target, c.written);
        EXPECT_EQ(readFile(c.written), "base de dades");
    }
    // The listing is sorted by name with case counting, so the capital D comes before the small a.
    EXPECT_EQ(entriesOf(dir.file("sortida")), QStringList({"Dades.mdb", "altre.nom"}));
    EXPECT_TRUE(QFile::exists(dir.file("c.vkz")));  // the archive stays
}

TEST(ArchiveFiles, EmptySourceWarnsAndWritesNothing) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("buit.txt"), "");
    writeFile(dir.file("vell.vkz"), "arxiu anterior");
    EXPECT_EQ(arxiu.CompressFile(dir.file("buit.txt"), dir.file("vell.vkz"), 9), archive_result::EmptyFile);
    // An ASSERT, since the lines below index the first call and must not run on an empty list.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, QString::fromUtf8("Atenció: arxiu de 0 bytes."));
    EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(readFile(dir.file("vell.vkz")), "arxiu anterior");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"buit.txt", "vell.vkz"}));
}

TEST(ArchiveFiles, EmptyArchiveWarnsIsDeletedAndRestoresNothing) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("buit.vkz"), "");
    writeFile(dir.file("Dades.mdb"), "dades bones");
    QString target = dir.file("Dades.mdb");
    // An empty archive is reported by a result code and a message, not by a thrown Error. The
    // target already exists here, so the test can show that its content survives.
    EXPECT_EQ(arxiu.DecompressFile(dir.file("buit.vkz"), target), archive_result::EmptyFile);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QString::fromUtf8("Atenció: arxiu de 0 bytes. Ha sigut esborrat per seguretat."));
    EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"Dades.mdb"}));
    EXPECT_EQ(readFile(target), "dades bones");
}

TEST(ArchiveFiles, SamePathForSourceAndTarget) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    const QByteArray content = sampleData(200000);
    writeFile(dir.file("x.dat"), content);
    // The target is also the only copy of the source, so it may be replaced only once the source
    // has been read in full.
    ASSERT_EQ(arxiu.CompressFile(dir.file("x.dat"), dir.file("x.dat"), 9), 0);
    // The length 4 is given explicitly because the bytes contain zeros, which would end a plain C
    // string after the first byte.
    EXPECT_EQ(readFile(dir.file("x.dat")).left(4), QByteArray("\x01\x00\x01\x00", 4));  // now an archive
    QString target = dir.file("x.dat");
    ASSERT_EQ(arxiu.DecompressFile(dir.file("x.dat"), target), 0);
    EXPECT_TRUE(readFile(dir.file("x.dat")) == content);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"x.dat"}));
}

// A file restored over another takes its place whole: the mode (and the
// group) that let other users of a shared data file write it stay.
TEST(ArchiveFiles, ARestoredFileKeepsTheModeAndGroupOfTheOneItReplaces) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("dades.mdb"), sampleData(5000));
    ASSERT_EQ(arxiu.CompressFile(dir.file("dades.mdb"), dir.file("dades.vkz"), 9), 0);
    const QByteArray target = QFile::encodeName(dir.file("dades.mdb"));
    // Root may hand a file to any group, so a group unlike its own is used to prove that it is
    // carried over. An ordinary user may be limited to its own groups, so there the effective
    // group has to do.
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    // An owner of -1 tells chown to leave the owner as it is and change only the group.
    ASSERT_EQ(::chown(target.constData(), static_cast<uid_t>(-1), group), 0);
    // Under the common umask 022 a newly made file would get 0644, so 0660 and 0600 can only come
    // from the replaced file.
    for (const mode_t mode : {0660, 0600, 0644}) {
        ASSERT_EQ(::chmod(target.constData(), mode), 0);
        QString restored = dir.file("dades.mdb");
        ASSERT_EQ(arxiu.DecompressFile(dir.file("dades.vkz"), restored), 0);
        struct stat after {};
        ASSERT_EQ(::stat(target.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 0777, mode);
        EXPECT_EQ(after.st_gid, group);
    }
    // A file made narrow on purpose (a secret) stays narrow over a wider one.
    ReplacingFile secret(dir.file("dades.mdb"), 0600);
    // The last round of the loop left the target at 0644, so the 0600 checked below has to come
    // from the mode given to the constructor.
    secret.write("x", 1);
    secret.commit();
    struct stat after {};
    ASSERT_EQ(::stat(target.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
}

TEST(ArchiveFiles, FileSystemFailuresAreRaisedAndTouchNothing) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("font.txt"), "hola");
    ASSERT_EQ(arxiu.CompressFile(dir.file("font.txt"), dir.file("a.vkz"), 9), 0);
    QDir(dir.path()).mkdir("carpeta");

    QString toFolder = dir.file("carpeta");  // a folder without the closing mark
    QString toMissing = dir.file("no/existeix.txt");
    struct Case {
        const char* what;
        std::function<void()> call;
        long number;
    };
    // The calls are only stored here and run in the loop below. They capture by reference, so the
    // two target strings must outlive the table.
    const Case cases[] = {
        {"missing source", [&] { arxiu.CompressFile(dir.file("cap.txt"), dir.file("b.vkz"), 9); },
         archive_errors::kFileNotFound},
        {"source is a folder", [&] { arxiu.CompressFile(dir.file("carpeta"), dir.file("b.vkz"), 9); },
         archive_errors::kPathFileAccess},
        {"archive into a missing folder", [&] { arxiu.CompressFile(dir.file("font.txt"), toMissing, 9); },
         archive_errors::kPathNotFound},
        {"archive over a folder", [&] { arxiu.CompressFile(dir.file("font.txt"), dir.file("carpeta"), 9); },
         archive_errors::kPathFileAccess},
        {"missing archive", [&] { QString t = dir.file("r.txt"); arxiu.DecompressFile(dir.file("cap.vkz"), t); },
         archive_errors::kFileNotFound},
        {"restore over a folder", [&] { arxiu.DecompressFile(dir.file("a.vkz"), toFolder); },
         archive_errors::kPathFileAccess},
        {"restore into a missing folder", [&] { arxiu.DecompressFile(dir.file("a.vkz"), toMissing); },
         archive_errors::kPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(errorNumberOf(c.call), c.number) << c.what;
    // No "b.vkz" or temporary file may remain after the seven failures, and the folder used as a
    // target must still be there and empty.
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.vkz", "carpeta", "font.txt"}));
    EXPECT_TRUE(entriesOf(dir.file("carpeta")).isEmpty());
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST(ArchiveFiles, SourceOfTwoGigabytesIsRefused) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    // A sparse file: the size is refused before a byte is read.
    QFile big(dir.file("gran.mdb"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 1 << 31 is 2147483648, one more than a signed 32-bit number can hold. The shift is done in
    // qint64 because it would not fit in a 32-bit int.
    ASSERT_TRUE(big.resize(qint64(1) << 31));
    big.close();
    writeFile(dir.file("gran.vkz"), "anterior");
    try {
        arxiu.CompressFile(dir.file("gran.mdb"), dir.file("gran.vkz"), 1);
        ADD_FAILURE() << "a 2 GiB source was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), archive_errors::kOverflow);
        EXPECT_TRUE(e.description().contains("2 GB")) << e.description().toStdString();
    }
    EXPECT_EQ(readFile(dir.file("gran.vkz")), "anterior");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"gran.mdb", "gran.vkz"}));
}

TEST(ArchiveFiles, AWriteThatFailsMidwayKeepsTheOldFile) {
    // A file-size limit makes every write past 64 KiB fail, as a full disk would.
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    const QByteArray content = sampleData(3000000);
    writeFile(dir.file("Dades.mdb"), content);
    ASSERT_EQ(arxiu.CompressFile(dir.file("Dades.mdb"), dir.file("copia.vkz"), 0), 0);  // stored: ~3 MB
    // Another seed makes these bytes differ from the archived ones, so even a partly restored file
    // could not pass for the old one. It is written before the limit is set, as its 100000 bytes
    // exceed 64 KiB.
    const QByteArray oldDatabase = sampleData(100000, 99);
    writeFile(dir.file("Dades.mdb"), oldDatabase);
    writeFile(dir.file("vell.vkz"), "arxiu vell");

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the code under test can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString target = dir.file("Dades.mdb");
    // The results are kept and checked only after the limit is lifted, because the limit holds for
    // the whole process, including a test log written to a file.
    const long restoreError = errorNumberOf([&] { arxiu.DecompressFile(dir.file("copia.vkz"), target); });
    // The source is the stored archive of about 3 MB, and level 0 does not shrink it, so the
    // output is sure to pass the limit.
    const long compressError =
        errorNumberOf([&] { arxiu.CompressFile(dir.file("copia.vkz"), dir.file("vell.vkz"), 0); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(restoreError, 0);
    EXPECT_NE(compressError, 0);
    EXPECT_TRUE(readFile(dir.file("Dades.mdb")) == oldDatabase);
    EXPECT_EQ(readFile(dir.file("vell.vkz")), "arxiu vell");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"Dades.mdb", "copia.vkz", "vell.vkz"}));
}

TEST(ArchiveFiles, NewFilesHaveTheUsualPermissions) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    // The umask belongs to the whole process and differs between machines. Fixing it at 022 makes
    // the expected mode certain: 0666 without the 022 bits is 0644.
    const mode_t oldMask = umask(022);
    writeFile(dir.file("f.txt"), "x");
    ASSERT_EQ(arxiu.CompressFile(dir.file("f.txt"), dir.file("f.vkz"), 9), 0);
    // "g.txt" does not exist yet, so there is no earlier file whose mode could be kept.
    QString target = dir.file("g.txt");
    ASSERT_EQ(arxiu.DecompressFile(dir.file("f.vkz"), target), 0);
    umask(oldMask);
    for (const char* name : {"f.vkz", "g.txt"}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(dir.file(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    }
}
