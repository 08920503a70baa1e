// The in-memory members: byte arrays and texts, their counters and codes.
#include <gtest/gtest.h>
#include <zlib.h>

#include "archive/archive_errors.h"
#include "archive/crypto_api_and_compression.h"
#include "platform/windows1252.h"
#include "archive/zlib_streams.h"
#include "archive_test_files.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using namespace orvalda::test;

// Empty text is valid input and yields a real stream: two header bytes, an empty final block (03
// 00) and the checksum of no data (00 00 00 01). An empty byte array is an error instead.
TEST(ArchiveInMemory, EmptyTextCompressesToTheEightByteStream) {
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    QString text;
    EXPECT_EQ(arxiu.CompressString(text, 9), 0);
    EXPECT_EQ(text.size(), 8);
    // Compressed text holds one character per byte, so encoding it gives back the stream itself.
    // Saving it in another encoding would change those bytes.
    EXPECT_EQ(windows1252::encode(text).toHex(), "78da030000000001");
    EXPECT_EQ(arxiu.ValueDecompressedSize(), 0);
    EXPECT_EQ(arxiu.ValueCompressedSize(), 8);
}

TEST(ArchiveInMemory, TextRoundTripKeepsCharactersOfTheCodePage) {
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    // The euro sign and the long dash take one byte each in Windows-1252, so the character count
    // can serve as the original size: 31 characters times 40 is 1240. In UTF-8 the count would be
    // too low.
    const QString original = QString::fromUtf8("Rebut núm. 7: 12,50 € — pagat; ");
    QString text = original.repeated(40);
    ASSERT_EQ(arxiu.CompressString(text, 6), 0);
    EXPECT_LT(text.size(), original.size() * 40);
    const int compressed = text.size();
    ASSERT_EQ(arxiu.DecompressString(text, original.size() * 40), 0);
    EXPECT_EQ(text, original.repeated(40));
    // The counters describe the pair of sizes, not input and output, so after decompression the
    // compressed size is that of the input.
    EXPECT_EQ(arxiu.ValueCompressedSize(), compressed);
    EXPECT_EQ(arxiu.ValueDecompressedSize(), original.size() * 40);
}

TEST(ArchiveInMemory, ByteArrayCodesAndCounters) {
    const QByteArray data = sampleData(100000);
    QByteArray packed = data;
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    // The array is replaced in place, so packed holds the stream from here on and data remains the
    // reference.
    ASSERT_EQ(arxiu.CompressByteArray(packed, 9), 0);
    EXPECT_EQ(arxiu.ValueDecompressedSize(), data.size());
    EXPECT_EQ(arxiu.ValueCompressedSize(), packed.size());

    // OriginalSize sizes a buffer of OriginalSize + 1 % + 12 bytes; the counter
    // keeps the argument, not what was produced.
    struct Case {
        qint32 originalSize;
        int code;
        qsizetype produced;
    };
    const qint32 n = data.size();
    // With n = 100000, a claim of 99000 gives a buffer of 99000 + 990 + 12 = 100002 bytes, which
    // still holds everything. A claim of 50000 gives 50512 bytes, and the array comes back at that
    // size along with the buffer error. A caller must therefore look at the code before using the
    // array.
    const Case cases[] = {
        {n, Z_OK, n},
        {n - 1000, Z_OK, n},                      // still inside the buffer's margin
        {n / 2, Z_BUF_ERROR, zlib_streams::bufferSize(n / 2)},
        {std::numeric_limits<qint32>::max(), Z_OK, n},  // a huge size costs nothing up front
        {-1, Z_STREAM_ERROR, packed.size()},      // data left as it was
    };
    for (const Case& c : cases) {
        // Each call overwrites its argument, even on a buffer error, so each case needs a new copy
        // of the stream.
        QByteArray work = packed;
        EXPECT_EQ(arxiu.DecompressByteArray(work, c.originalSize), c.code) << c.originalSize;
        EXPECT_EQ(work.size(), c.produced) << c.originalSize;
        if (c.code == Z_OK) {
            EXPECT_EQ(work, data);
        }
        // This holds for failed calls too: after the last case the counter reads -1.
        EXPECT_EQ(arxiu.ValueDecompressedSize(), c.originalSize);
        EXPECT_EQ(arxiu.ValueCompressedSize(), packed.size());
    }
}

TEST(ArchiveInMemory, BadLevelsDamagedAndShortData) {
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    // zlib takes -1 for its default and 0 to 9. The values lie just outside that range on both
    // sides, plus one far away, and must come back as a code, not as an exception.
    for (qint16 level : {qint16(10), qint16(-2), qint16(100)}) {
        QByteArray data("abc");
        EXPECT_EQ(arxiu.CompressByteArray(data, level), Z_STREAM_ERROR) << level;
    }
    QByteArray packed = sampleData(20000);
    ASSERT_EQ(arxiu.CompressByteArray(packed, 6), 0);
    QByteArray damaged = packed;
    // XOR with a nonzero value always changes the byte.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    EXPECT_EQ(arxiu.DecompressByteArray(damaged, 20000), Z_DATA_ERROR);
    // The last 10 bytes include the 4-byte checksum. Input that ends early counts as damaged data,
    // whereas the buffer error means too little room for the output.
    QByteArray truncated = packed.left(packed.size() - 10);
    EXPECT_EQ(arxiu.DecompressByteArray(truncated, 20000), Z_DATA_ERROR);
    // The low four bits of the first byte must be 8 for a zlib stream; "t" is 0x74 and has 4
    // there, so the header is already refused.
    QByteArray notZlib("this is no zlib stream");
    EXPECT_EQ(arxiu.DecompressByteArray(notZlib, 100), Z_DATA_ERROR);
}

TEST(ArchiveInMemory, EmptyByteArraysAreOutOfRange) {
    ScriptedDialogPort dialogs;
    clsCryptoAPIandCompression arxiu(dialogs);
    QByteArray empty;
    // The first pass compresses and the second decompresses; both must throw before any size is
    // counted, as the zero counter after the loop shows.
    for (int decompress = 0; decompress < 2; ++decompress) {
        try {
            if (decompress)
                arxiu.DecompressByteArray(empty, 10);
            else
                arxiu.CompressByteArray(empty, 9);
            ADD_FAILURE() << "no error for an empty array";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), archive_errors::kOutOfRange);
        }
    }
    EXPECT_EQ(arxiu.ValueCompressedSize(), 0);
}
