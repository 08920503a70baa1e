// Damaged and hostile archives: every one fails cleanly, sizes nothing from an
// unchecked header, and leaves the target and its folder as they were.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "archive/archive_errors.h"
#include "archive/crypto_api_and_compression.h"
#include "archive_test_files.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The cast to quint32 makes the shifts work on the plain bit pattern, so negative values can be
// written too: -1 becomes FF FF FF FF and 1000 becomes E8 03 00 00.
QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}
// In little-endian order the low half comes first, so the first two bytes of the 32-bit form are
// the 16-bit form, also for negative values.
QByteArray le16(qint16 v) { return le32(v).left(2); }

// An archive as a foreign writer may make it.
QByteArray archiveOf(const QByteArray& name, const QByteArray& content, int level = 6) {
    // compressBound gives the worst-case length, so the stream fits even when the content does not
    // shrink. compress2 reads size as the room available and overwrites it with the length used,
    // which the truncate below relies on.
    QByteArray packed(compressBound(content.size()), '\0');
    uLongf size = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(content.constData()),
              content.size(), level);
    packed.truncate(size);
    // The name goes in exactly as given, which lets the tests store folders, zero bytes or no name
    // at all. The two sizes land at offsets 8 and 12 and the name length at 16, the offsets that
    // withField is called with.
    return le16(1) + le32(1) + le16(name.size() + 8) + le32(packed.size()) + le32(content.size()) +
           le16(name.size()) + name + packed;
}

// Works on its own copy and replaces as many bytes as it puts in, so the good archive stays
// reusable and all later offsets keep their place.
QByteArray withField(QByteArray archive, int offset, const QByteArray& value) {
    archive.replace(offset, value.size(), value);
    return archive;
}

}  // namespace

TEST(ArchiveHostile, DamagedArchivesFailAndWriteNothing) {
    const QByteArray content = sampleData(50000);
    const QByteArray good = archiveOf("dades.txt", content);
    struct Case {
        const char* what;
        QByteArray archive;
        int code;
    };
    QByteArray flipped = good;
    // XOR with FF inverts all eight bits, so the byte is sure to differ from the one it replaces.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0xFF);
    // The header takes 18 bytes and the name 9, so a cut at 17 loses the last header byte, a cut
    // at 22 leaves 4 name bytes, and size - 18 - 9 - 5 claims a stream 5 bytes too short. In the
    // foreign file, offset 8 holds the letters "s is", which read as a compressed size of about
    // 1.9 thousand million. The buffer error is kept for an original size that is too small for
    // the real data.
    const Case cases[] = {
        {"shorter than a header", good.left(17), Z_DATA_ERROR},
        {"cut inside the name", good.left(22), Z_DATA_ERROR},
        {"cut inside the data", good.left(good.size() - 100), Z_DATA_ERROR},
        {"negative compressed size", withField(good, 8, le32(-1)), Z_DATA_ERROR},
        {"huge compressed size", withField(good, 8, le32(0x7FFFFFFF)), Z_DATA_ERROR},
        {"no compressed data", withField(good, 8, le32(0)), Z_DATA_ERROR},
        {"negative original size", withField(good, 12, le32(-50000)), Z_DATA_ERROR},
        {"negative name length", withField(good, 16, le16(-1)), Z_DATA_ERROR},
        {"huge name length", withField(good, 16, le16(0x7FFF)), Z_DATA_ERROR},
        {"damaged stream", flipped, Z_DATA_ERROR},
        {"stream shorter than its size", withField(good, 8, le32(good.size() - 18 - 9 - 5)), Z_DATA_ERROR},
        {"not an archive", QByteArray("PK\x03\x04 this is some other kind of file entirely"), Z_DATA_ERROR},
        {"original size too small", withField(good, 12, le32(1000)), Z_BUF_ERROR},
        {"original size 0 for data", withField(good, 12, le32(0)), Z_BUF_ERROR},
    };
    for (const Case& c : cases) {
        // Both target forms lead to the same existing file: one names dades.txt directly, the
        // other gives the folder and lets the stored name choose it.
        for (bool intoFolder : {false, true}) {
            TempFolder dir;
            ScriptedDialogPort dialogs;
            clsCryptoAPIandCompression arxiu(dialogs);
            writeFile(dir.file("a.vkz"), c.archive);
            writeFile(dir.file("dades.txt"), "fitxer que ha de quedar");
            QString target = intoFolder ? dir.path() + "/" : dir.file("dades.txt");
            EXPECT_EQ(arxiu.DecompressFile(dir.file("a.vkz"), target), c.code) << c.what;
            EXPECT_EQ(readFile(dir.file("dades.txt")), "fitxer que ha de quedar") << c.what;
            // The listing also catches a temporary or half-written file left beside the target,
            // which the content check above would miss.
            EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.vkz", "dades.txt"})) << c.what;
            EXPECT_TRUE(dialogs.calls().empty());
        }
    }
}

TEST(ArchiveHostile, StoredNamesAreRestoredOnlyAsTheirLastComponent) {
    struct Case {
        QByteArray stored;
        QString restoredAs;  // "" when the name must be refused
    };
    // Either slash ends a folder, and what follows the last one must be a usable file name. Three
    // dots are an ordinary name, while one or two dots, an empty rest and a name with a zero byte
    // are refused. The last row gives its length of 3 because a plain literal would stop at the
    // zero byte and store "a".
    const Case cases[] = {
        {"..\\..\\evil.txt", "evil.txt"},
        {"../../etc/evil.txt", "evil.txt"},
        {"/abs/path/evil.txt", "evil.txt"},
        {"C:\\Dades\\Orvalda.mdb", "Orvalda.mdb"},
        {"\xC0nec.txt", QString::fromUtf8("Ànec.txt")},
        {"...", "..."},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"dir\\..", ""},
        {"dir/", ""},
        {QByteArray("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        // The restore goes one level down, so that a name which climbs out by one step shows up in
        // the listing of the outer folder.
        QDir(dir.path()).mkdir("desti");
        writeFile(dir.file("a.vkz"), archiveOf(c.stored, "contingut"));
        QString target = dir.file("desti/");
        if (c.restoredAs.isEmpty()) {
            // A refused name is an exception, not a return code, so reaching the line after the
            // call is itself the failure.
            try {
                arxiu.DecompressFile(dir.file("a.vkz"), target);
                ADD_FAILURE() << "accepted " << c.stored.toHex().toStdString();
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), archive_errors::kBadFileName);
            }
            EXPECT_TRUE(entriesOf(dir.file("desti")).isEmpty());
        } else {
            ASSERT_EQ(arxiu.DecompressFile(dir.file("a.vkz"), target), 0) << c.stored.toStdString();
            // DecompressFile writes the full path it chose back into target, so a caller who
            // passes a folder must expect the variable to change.
            EXPECT_EQ(target, dir.file("desti/") + c.restoredAs);
            EXPECT_EQ(entriesOf(dir.file("desti")), QStringList({c.restoredAs}));
        }
        EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.vkz", "desti"}));
        // A plain target path takes any stored name, even a refused one.
        QString plain = dir.file("desti/fix.txt");
        EXPECT_EQ(arxiu.DecompressFile(dir.file("a.vkz"), plain), 0);
        EXPECT_EQ(readFile(plain), "contingut");
    }
}

TEST(ArchiveHostile, MutatedArchivesNeverWriteOnFailure) {
    // A repeatable mutation run over header and data: the outcome is always a
    // code or a refused name, and a failure leaves the folder as it was.
    const QByteArray good = archiveOf("m.txt", sampleData(3000), 9);
    // mt19937 yields a fixed number sequence for a given seed, so a failing round can be run
    // again.
    std::mt19937 random(20240517);
    for (int round = 0; round < 400; ++round) {
        QByteArray archive = good;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // About one edit in three is aimed at the first 20 bytes, which are the 18 header
            // bytes and the start of the name. Spread evenly over the whole archive, few edits
            // would reach the size fields.
            const int at = int(random() % (random() % 3 == 0 ? 20u : unsigned(archive.size())));
            // The random byte can equal the old one, and some header bytes are ignored by the
            // reader, so a round may well end in success.
            archive[at] = static_cast<char>(random());
        }
        // The added 1 keeps the length between 1 and the full size, so the file is never empty and
        // sometimes stays uncut.
        if (random() % 5 == 0) archive.truncate(int(random() % archive.size()) + 1);
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        writeFile(dir.file("a.vkz"), archive);
        QString target = dir.path() + "/";
        int code = 0;
        bool refused = false;
        try {
            code = arxiu.DecompressFile(dir.file("a.vkz"), target);
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), archive_errors::kBadFileName) << e.description().toStdString();
            refused = true;
        }
        if (refused || code != 0) {
            EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.vkz"})) << "round " << round;
            EXPECT_TRUE(code == Z_DATA_ERROR || code == Z_BUF_ERROR || refused) << code;
        } else {
            // Success normally adds one file to the archive. The stored name has five letters, as
            // a.vkz has, so edits could turn one into the other; the restore then replaces the
            // archive and a single entry remains.
            EXPECT_EQ(entriesOf(dir.path()).size(), target.endsWith("/a.vkz") ? 1 : 2);
        }
    }
}
