// The archive file's bytes: header layout, stored names, what a reader ignores.
#include <gtest/gtest.h>

#include "archive/archive_result.h"
#include "archive/crypto_api_and_compression.h"
#include "platform/windows1252.h"
#include "archive/zlib_streams.h"
#include "archive_test_files.h"
#include "support/scripted_dialog_port.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::test;

// Every byte is pinned: an 18-byte little-endian header, the stored name and the zlib stream make
// 18 + 5 + 9 = 32 bytes. The field at offset 6 is the name length plus 8, so 5 + 8 = 13 (0d). A
// change in field width, order or byte order breaks this comparison.
TEST(ArchiveFormat, OneByteFileAtLevel9IsThirtyTwoKnownBytes) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    writeFile(dir.file("a.txt"), "a");
    ASSERT_EQ(arxiu.CompressFile(dir.file("a.txt"), dir.file("a.vkz"), 9), 0);
    EXPECT_EQ(readFile(dir.file("a.vkz")).toHex(' '),
              QByteArray("01 00 01 00 00 00 0d 00 09 00 00 00 01 00 00 00 05 00 "  // header, C = 9, U = 1, N = 5
                         "61 2e 74 78 74 "                                          // a.txt
                         "78 da 4b 04 00 00 62 00 62"));                            // compress2 of "a"
    EXPECT_EQ(arxiu.ValueDecompressedSize(), 1);
    EXPECT_EQ(arxiu.ValueCompressedSize(), 9);
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST(ArchiveFormat, StoresTheFileNameInWindows1252) {
    struct Case {
        QString fileName;
        QByteArray stored;
    };
    const Case cases[] = {
        {QString::fromUtf8("Còpia àéíòúç·l€.mdb"),
         QByteArray("C\xF2pia \xE0\xE9\xED\xF2\xFA\xE7\xB7l\x80.mdb")},
        {QString::fromUtf8("Œuvre—ß™.txt"), QByteArray("\x8Cuvre\x97\xDF\x99.txt")},
        {QString::fromUtf8("日本😀.txt"), QByteArray("???.txt")},  // no byte for these: one "?" each
        {QStringLiteral("x\\y.txt"), QByteArray("y.txt")},           // a backslash ends a folder too
    };
    // A new folder for each case lets the same out.vkz be used again without leftovers from the
    // case before.
    for (const Case& c : cases) {
        TempFolder dir;
        ScriptedDialogPort dialogs;
        clsCryptoAPIandCompression arxiu(dialogs);
        writeFile(dir.file(c.fileName), "contingut");
        ASSERT_EQ(arxiu.CompressFile(dir.file(c.fileName), dir.file("out.vkz"), 6), 0);
        const QByteArray archive = readFile(dir.file("out.vkz"));
        const int n = c.stored.size();
        EXPECT_EQ(archive.mid(16, 2), QByteArray(1, char(n)) + QByteArray(1, '\0')) << c.fileName.toStdString();
        EXPECT_EQ(archive.mid(6, 2), QByteArray(1, char(n + 8)) + QByteArray(1, '\0'));
        EXPECT_EQ(archive.mid(18, n), c.stored) << c.fileName.toStdString();
        // Header, name and stream must account for the whole file, with no padding or terminator
        // after the name.
        EXPECT_EQ(archive.size(), 18 + n + arxiu.ValueCompressedSize());
    }
}

TEST(ArchiveFormat, ReaderIgnoresTheFixedFieldsAndTrailingBytes) {
    TempFolder dir;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    const QByteArray content = sampleData(5000);
    writeFile(dir.file("dades.txt"), content);
    ASSERT_EQ(arxiu.CompressFile(dir.file("dades.txt"), dir.file("a.vkz"), 9), 0);
    QByteArray archive = readFile(dir.file("a.vkz"));
    // The new bytes read as 32767, the lowest 32-bit value and -1, where the writer puts 1, 1 and
    // name length + 8. The explicit length of 8 is needed because the literal contains zero bytes.
    // Sizes and name length start at offset 8 and stay intact.
    archive.replace(0, 8, QByteArray("\xFF\x7F\x00\x00\x00\x80\xFF\xFF", 8));
    archive.append("bytes after the compressed data");
    writeFile(dir.file("b.vkz"), archive);
    QString target = dir.file("restaurat.txt");
    ASSERT_EQ(arxiu.DecompressFile(dir.file("b.vkz"), target), 0);
    EXPECT_EQ(readFile(target), content);
}

TEST(ArchiveFormat, Windows1252KeepsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    // Windows-1252 leaves five byte values without a character (81, 8D, 8F, 90 and 9D), so decode
    // must still give them something that encode can turn back. Compressed data carried as text
    // depends on this.
    EXPECT_EQ(windows1252::encode(windows1252::decode(all)), all);
    EXPECT_EQ(windows1252::decode("\x80\x92\x9F"), QString::fromUtf8("€’Ÿ"));
}

TEST(ArchiveFormat, BufferSizeRoundsHalfToEven) {
    // The size is n plus 1 % plus 12. For 50 the half goes down to 0, giving 62; for 150, 1.5 goes
    // up to 2, giving 164; for 250, 2.5 goes down to 2, giving 264. Rounding halves up would give
    // 63 and 265 instead.
    const std::pair<qint64, qint64> cases[] = {{0, 12}, {1, 13}, {50, 62}, {150, 164}, {250, 264}, {1000, 1022}};
    for (auto [n, size] : cases) EXPECT_EQ(zlib_streams::bufferSize(n), size) << n;
}
