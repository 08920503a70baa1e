// The mail encoders: their exact outputs, and what they write decoded by
// standard decoders (base64 -d, uudecode, Python's binascii) to the original
// bytes; what an independent encoder writes decoded by ours.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "child_process.h"

#include <QProcess>
#include <QRandomGenerator>

#include "platform/windows1252.h"
#include "net/mod_correu.h"
#include "support/temp_folder.h"

using namespace orvalda;
using namespace orvalda::modCorreu;
using orvalda::test::programOutput;

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

QString crlf(const char* text) { return QString::fromLatin1(text) + QStringLiteral("\r\n"); }

}  // namespace

TEST(Base64, EncodesWithLineBreaksAfterEvery76Characters) {
    EXPECT_EQ(EncodeBase64String("abc"), crlf("YWJj"));
    EXPECT_EQ(EncodeBase64String("a"), crlf("YQ=="));
    EXPECT_EQ(EncodeBase64String("ab"), crlf("YWI="));
    EXPECT_EQ(EncodeBase64String(""), "");
    EXPECT_EQ(EncodeBase64(QByteArray()), QByteArray());
    // Text goes through the 8-bit code page: "€" is byte 0x80.
    EXPECT_EQ(EncodeBase64String(QString::fromUtf8("€ç")), crlf("gOc="));

    const QByteArray line57(57, 'x');
    const QByteArray one = EncodeBase64(line57);
    EXPECT_EQ(one.size(), 78);
    EXPECT_TRUE(one.endsWith("\r\n"));
    EXPECT_EQ(one.indexOf('\r'), 76);

    const QByteArray two = EncodeBase64(line57 + 'y');
    EXPECT_EQ(two, one.left(76) + "\r\neQ==\r\n");
}

TEST(Base64, MailBlocksDecodeWithTheStandardTool) {
    // 100,000 bytes in the mail sender's blocks: every block but the last is
    // 200 whole lines, so the lines run on unbroken.
    const QByteArray original = randomBytes(100000, 7);
    QByteArray encoded;
    for (qsizetype at = 0; at < original.size(); at += 11400) encoded += EncodeBase64(original.mid(at, 11400));

    const QList<QByteArray> lines = encoded.split('\n');
    ASSERT_TRUE(lines.last().isEmpty());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r')) << "line " << i;
        if (i + 2 < lines.size()) {
            ASSERT_EQ(lines[i].size(), 77) << "line " << i;
        }
    }
    EXPECT_EQ(encoded.count('\r'), encoded.count('\n'));
    // A mail reader gets the lines with its own line ends.
    EXPECT_TRUE(programOutput("base64", {"-d"}, QByteArray(encoded).replace("\r\n", "\n")) == original);
    EXPECT_EQ(QByteArray(encoded).replace("\r\n", ""), original.toBase64());
}

TEST(Base64, DecodesAsTheSystemDoes) {
    struct Case {
        const char* input;
        QByteArray decoded;
    };
    const Case cases[] = {
        {"VXNlcm5hbWU6", "Username:"},
        {"YW\r\nJj\r\n", "abc"},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QQ", QByteArray("A\0\0", 3)},  // a short group reads "A" past the end
        {"QQ==QUI=", "AAB"},             // decoding goes on past a pad
        {"=AAA", ""},
        {"Q===", ""},
        {"YW Jj", ""},
        {"YW-Jj", ""},
        {"YW\rJj", ""},  // a lone CR is not a line end
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows1252::encode(DecodeBase64(QString::fromLatin1(c.input))), c.decoded) << c.input;
    EXPECT_EQ(DecodeBase64(QString::fromUtf8("YWJj€")), "");
}

TEST(Base64, DecodesWhatTheStandardToolWrites) {
    for (qsizetype size : {1, 2, 3, 57, 58, 1000}) {
        const QByteArray original = randomBytes(size, static_cast<quint32>(size));
        // base64 breaks its lines with LF: the mail form has CR LF.
        const QByteArray encoded = programOutput("base64", {}, original).replace("\n", "\r\n");
        EXPECT_EQ(windows1252::encode(DecodeBase64(QString::fromLatin1(encoded))), original) << size;
        EXPECT_EQ(windows1252::encode(DecodeBase64(EncodeBase64String(windows1252::decode(original)))), original);
    }
}

TEST(UUEncode, EncodesOneLineWithItsLengthCharacter) {
    EXPECT_EQ(UUEncodeLine("Cat"), "#0V%T");
    // A short last group is completed with encoded zero bits, as decoders expect.
    EXPECT_EQ(UUEncodeLine("A"), "!00``");
    EXPECT_EQ(UUEncodeLine("AB"), "\"04(`");
    EXPECT_EQ(UUEncodeLine(""), "`");
    EXPECT_EQ(UUEncodeLine(QString(45, 'x')).at(0), 'M');
    EXPECT_EQ(UUEncodeLine(QString(63, 'x')).at(0), '_');
    EXPECT_EQ(UUEncodeLine(QString(64, 'x')), "");
    EXPECT_FALSE(UUEncodeLine(QString(63, QChar(0))).contains(' '));
}

TEST(UUEncode, LinesDecodeWithUudecodeAndBinascii) {
    test::TempFolder dir;
    const QByteArray original = randomBytes(4000, 11);
    QByteArray file = "begin 644 adjunt.bin\n";
    for (qsizetype at = 0; at < original.size(); at += 45)
        file += windows1252::encode(UUEncodeLine(windows1252::decode(original.mid(at, 45)))) + '\n';
    file += "`\nend\n";
    EXPECT_TRUE(programOutput("uudecode", {"-o", "-"}, file, dir.path()) == original);

    // Every line length, one line each, through Python's decoder.
    QByteArray lines, expected;
    for (int n = 0; n <= 63; ++n) {
        const QByteArray bytes = randomBytes(n, static_cast<quint32>(100 + n));
        lines += windows1252::encode(UUEncodeLine(windows1252::decode(bytes))) + '\n';
        expected += bytes.toHex() + '\n';
    }
    const QByteArray decoded =
        programOutput(SYSTEM_PYTHON3,
            {"-c", "import binascii, sys\n"
                   "for line in sys.stdin.buffer.read().splitlines():\n"
                   "    print(binascii.a2b_uu(line).hex())\n"},
            lines);
    EXPECT_EQ(decoded, expected);
}
