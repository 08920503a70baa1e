// The encryption members against independent peers: the openssl tool for
// RC4 under a password's SHA-1, the key blobs, the wrapped session key and the
// signatures; the RC4 test vectors of RFC 6229; a process whose OpenSSL lacks
// the legacy provider; and the rest of the process's OpenSSL, which must see
// no change.
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>

#include "archive/crypto_api_provider.h"
#include "crypto_api_fixture.h"
#include "openssl_tool.h"
#include "platform/password_storage.h"
#include "platform/settings_store.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// CryptoAPI stores RSA results with the least significant byte first, while the tool reads and
// writes them most significant first. Session key blobs and signatures are therefore turned around
// here, in either direction. The argument is a copy, so the caller's bytes keep their order.
QByteArray reversed(QByteArray bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// The helpers trade with the tool through files of fixed names in the test's own folder, so a
// later call overwrites what an earlier one left. Each helper returns its result before the next
// call can replace the file.
class CryptoApiPeer : public CryptoApiTest {
protected:
    // The RC4 key the tool derives from a password: the first 16 bytes of the
    // SHA-1 of its Windows-1252 bytes, in hex.
    QString passwordKey(const QString& password) {
        writeFile(dir.file("password.bin"), bytesOfText(password));
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. A failed run is recorded and the helper goes on to read whatever file is
        // there.
        EXPECT_EQ(runOpenssl({"dgst", "-sha1", "-binary", "-out", dir.file("password.sha1"), dir.file("password.bin")}),
                  0);
        // SHA-1 gives 20 bytes. The first 16 become 32 hex digits, a full 128-bit key for the
        // tool's -K option.
        return QString::fromLatin1(readFile(dir.file("password.sha1")).left(16).toHex());
    }
    // RC4 XORs the data with a key stream, so this one call serves both to encrypt and to decrypt.
    QByteArray rc4WithTool(const QString& hexKey, const QByteArray& data) {
        writeFile(dir.file("rc4.in"), data);
        // With -K the key is used as given, with no derivation from a passphrase, and -nosalt
        // keeps a salt header out of the output. The result thus has the length of the data.
        // OpenSSL 3 keeps RC4 in the legacy provider, which the tool must be told to load.
        EXPECT_EQ(runOpenssl(withLegacyProvider({"enc", "-rc4", "-K", hexKey, "-nosalt", "-in", dir.file("rc4.in"),
                                                 "-out", dir.file("rc4.out")})),
                  0);
        return readFile(dir.file("rc4.out"));
    }
    // An exported private blob opened with the tool: the header in clear, the
    // rest RC4 under the password key.
    QByteArray openPrivateBlobWithTool(const QByteArray& wrapped, const QString& password) {
        // The key stream begins at byte 8 of the blob, not at its first byte, so the header has to
        // be cut off before the RC4 call. Running the whole blob through it would shift the stream
        // and spoil the key.
        return wrapped.left(8) + rc4WithTool(passwordKey(password), wrapped.mid(8));
    }
    // A blob handed to the tool, which writes the key as PEM.
    QString pemOfBlob(const QByteArray& blob, bool publicOnly, const QString& name) {
        writeFile(dir.file(name + ".blob"), blob);
        QStringList arguments{"rsa", "-inform", "MSBLOB", "-in", dir.file(name + ".blob"), "-out", dir.file(name + ".pem")};
        // Without -pubin the tool expects a private key and refuses a public blob.
        if (publicOnly) arguments << "-pubin";
        EXPECT_EQ(runOpenssl(arguments), 0);
        return dir.file(name + ".pem");
    }
};

}  // namespace

TEST_F(CryptoApiPeer, PasswordEncryptionIsTheToolsRc4UnderTheSha1OfThePassword) {
    auto arxiu = started();
    // Over 300000 bytes a key stream that restarted or slipped part way would part from the tool's
    // single run.
    const QByteArray content = sampleData(300000, 11);
    writeFile(dir.file("dades.mdb"), content);
    arxiu->EncryptFile(dir.file("dades.mdb"), dir.file("dades.xif"), kPassword);
    const QByteArray ours = readFile(dir.file("dades.xif"));
    const QByteArray tools = rc4WithTool(passwordKey(kPassword), content);
    EXPECT_TRUE(ours.left(content.size()) == tools);
    // The length 2 is explicit because the first trailer byte is zero and would end a C string.
    // Taking everything after the content also proves that nothing else follows: 300002 bytes in
    // all.
    EXPECT_EQ(ours.mid(content.size()), QByteArray("\0\x01", 2));

    // What the tool encrypted decrypts here once it has its trailer.
    writeFile(dir.file("eina.xif"), tools + QByteArray("\0\x01", 2));
    arxiu->DecryptFile(dir.file("eina.xif"), dir.file("eina.mdb"), kPassword);
    EXPECT_TRUE(readFile(dir.file("eina.mdb")) == content);
}

// RC4 over zero bytes yields the bare key stream, which is what the RFC tabulates by offset.
TEST(CryptoApiProvider, Rc4MatchesRfc6229) {
    const auto provider = crypto_api::Provider::open();
    struct Vector {
        QByteArray key;
        int offset;
        QByteArray stream;
    };
    const QByteArray key40 = QByteArray::fromHex("0102030405");
    const QByteArray key128 = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    const Vector vectors[] = {
        {key40, 0, QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8")},
        {key40, 16, QByteArray::fromHex("6982944f18fc82d589c403a47a0d0919")},
        {key40, 240, QByteArray::fromHex("28cb1132c96ce286421dcaadb8b69eae")},
        {key128, 0, QByteArray::fromHex("9ac7cc9a609d1ef7b2932899cde41b97")},
        {key128, 16, QByteArray::fromHex("5248c4959014126a6e8a84f11d1a9e1c")},
        {key128, 240, QByteArray::fromHex("065902e4b620f6cc36c8589f66432f2b")},
        {key128, 256, QByteArray::fromHex("d39d566bc6bce3010768151549f3873f")},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.key.toHex().toStdString() + " at " + std::to_string(v.offset));
        // The stream can only be read from its start, so the buffer runs up to the end of the
        // wanted block. For offset 240 that is 256 bytes, of which the last 16 are compared.
        QByteArray zeros(v.offset + 16, '\0');
        // The call works in place: the zeros become the key stream.
        provider->rc4(v.key, zeros.data(), zeros.size());
        EXPECT_EQ(zeros.mid(v.offset).toHex(), v.stream.toHex());
    }
}

TEST_F(CryptoApiPeer, ExportedBlobsReadInTheTool) {
    auto arxiu = started();
    // The flag picks the kind of pair: true gives the exchange pair and false the signature pair,
    // as the differing headers below show.
    const auto [publicBlob, wrapped] = makeAndExport(*arxiu, true);
    EXPECT_EQ(publicBlob.left(8).toHex(), "0602000000a40000");
    EXPECT_EQ(wrapped.left(8).toHex(), "0702000000a40000");

    QByteArray publicModulus, privateModulus;
    writeFile(dir.file("public.blob"), publicBlob);
    // -modulus prints one line that identifies the key, so comparing the two outputs shows whether
    // both blobs hold the same pair.
    ASSERT_EQ(runOpenssl({"rsa", "-pubin", "-inform", "MSBLOB", "-in", dir.file("public.blob"), "-noout", "-modulus"},
                         &publicModulus),
              0);
    writeFile(dir.file("private.blob"), openPrivateBlobWithTool(wrapped, kPassword));
    // -check makes the tool test that the private numbers fit together, and report "RSA key ok" if
    // they do.
    ASSERT_EQ(runOpenssl({"rsa", "-inform", "MSBLOB", "-in", dir.file("private.blob"), "-check", "-noout", "-modulus"},
                         &privateModulus),
              0);
    // This guards the next check, since an empty public modulus would be contained in anything.
    EXPECT_TRUE(publicModulus.startsWith("Modulus="));
    // Contained rather than equal, because -check adds its own line to the private output.
    EXPECT_TRUE(privateModulus.contains(publicModulus)) << privateModulus.toStdString();
    EXPECT_TRUE(privateModulus.contains("RSA key ok")) << privateModulus.toStdString();

    // A signature pair names its own algorithm in its blobs.
    EXPECT_EQ(makeAndExport(*arxiu, false).publicBlob.left(8).toHex(), "0602000000240000");
}

TEST_F(CryptoApiPeer, KeysMadeByTheToolImport) {
    ASSERT_EQ(runOpenssl({"genrsa", "-out", dir.file("eina.pem"), "1024"}), 0);
    ASSERT_EQ(runOpenssl({"rsa", "-in", dir.file("eina.pem"), "-outform", "MSBLOB", "-out", dir.file("eina.blob")}), 0);
    // Wrapped under a password as the members expect it.
    const QByteArray clear = readFile(dir.file("eina.blob"));
    auto arxiu = started();
    // The header stays in clear and the rest is wrapped under the password key, the reverse of
    // what openPrivateBlobWithTool does.
    arxiu->setValuePublicPrivateKey(textOfBytes(clear.left(8) + rc4WithTool(passwordKey(kPassword), clear.mid(8))));
    arxiu->Import_KeyPair(kPassword, true);
    arxiu->Export_KeyPair(QStringLiteral("nova"));
    // Exported under a different password, the blob must open to exactly the tool's original
    // bytes, so no part of the key was lost or altered on the way through.
    EXPECT_EQ(openPrivateBlobWithTool(bytesOfText(arxiu->ValuePublicPrivateKey()), QStringLiteral("nova")), clear);
}

TEST_F(CryptoApiPeer, SessionKeyUnwrapsInTheToolAndDecryptsTheFile) {
    auto arxiu = started();
    const QString key = pemOfBlob(openPrivateBlobWithTool(makeAndExport(*arxiu, true).privateBlob, kPassword),
                                  false, "privada");
    const QByteArray content = sampleData(20000, 12);
    writeFile(dir.file("dades.mdb"), content);
    arxiu->EncryptFile_KeyPair(dir.file("dades.mdb"), dir.file("dades.xif"));
    const QByteArray file = readFile(dir.file("dades.xif"));
    // The encrypted content comes first, at its original length. The 140 bytes after it are a
    // 12-byte header and the 128 bytes of a 1024-bit RSA result.
    const QByteArray blob = file.mid(content.size(), 140);
    EXPECT_EQ(blob.left(12).toHex(), "010200000168000000a40000");

    writeFile(dir.file("sessio.bin"), reversed(blob.mid(12)));
    ASSERT_EQ(runOpenssl({"pkeyutl", "-decrypt", "-inkey", key, "-in", dir.file("sessio.bin"), "-out",
                          dir.file("sessio.key"), "-pkeyopt", "rsa_padding_mode:pkcs1"}),
              0);
    const QByteArray sessionKey = readFile(dir.file("sessio.key"));
    // Fatal, as a key of another length would make the RC4 comparison below meaningless.
    ASSERT_EQ(sessionKey.size(), 16);
    // The unwrapped bytes serve as the RC4 key directly, without the hashing a password goes
    // through.
    EXPECT_TRUE(rc4WithTool(QString::fromLatin1(sessionKey.toHex()), file.left(content.size())) == content);
}

TEST_F(CryptoApiPeer, SignaturesAgreeWithTheToolBothWays) {
    auto arxiu = started();
    const QString publicKey = pemOfBlob(makeAndExport(*arxiu, false).publicBlob, true, "publica");
    const QByteArray content = sampleData(40000, 13);
    writeFile(dir.file("dades.txt"), content);
    arxiu->SignFile_KeyPair(dir.file("dades.txt"), dir.file("dades.sig"));
    // The signature follows the 40000 bytes of content and takes 128 bytes, the size of the
    // 1024-bit key.
    const QByteArray signature = readFile(dir.file("dades.sig")).mid(content.size(), 128);

    // pkeyutl works on a digest, not on the file. The same digest serves both directions, since
    // both sign the same content.
    ASSERT_EQ(runOpenssl({"dgst", "-sha1", "-binary", "-out", dir.file("dades.sha1"), dir.file("dades.txt")}), 0);
    writeFile(dir.file("signatura.bin"), reversed(signature));
    EXPECT_EQ(runOpenssl({"pkeyutl", "-verify", "-pubin", "-inkey", publicKey, "-in", dir.file("dades.sha1"),
                          "-sigfile", dir.file("signatura.bin"), "-pkeyopt", "digest:sha1"}),
              0);

    // The tool signs with a key of its own; its public blob checks it here.
    ASSERT_EQ(runOpenssl({"genrsa", "-out", dir.file("eina.pem"), "1024"}), 0);
    ASSERT_EQ(runOpenssl({"pkeyutl", "-sign", "-inkey", dir.file("eina.pem"), "-in", dir.file("dades.sha1"), "-out",
                          dir.file("eina.sig"), "-pkeyopt", "digest:sha1"}),
              0);
    ASSERT_EQ(runOpenssl({"rsa", "-in", dir.file("eina.pem"), "-pubout", "-outform", "MSBLOB", "-out",
                          dir.file("eina.blob")}),
              0);
    arxiu->setValuePublicKey(textOfBytes(readFile(dir.file("eina.blob"))));
    arxiu->Import_KeyPair(QString(), false);
    // The signed layout built by hand: content, signature with its bytes turned around, then one
    // byte holding the signature's length, 128. That makes 40129 bytes.
    writeFile(dir.file("eina.signat"), content + reversed(readFile(dir.file("eina.sig"))) + QByteArray(1, char(128)));
    arxiu->ValidateFile_KeyPair(dir.file("eina.signat"), dir.file("validat.txt"));
    EXPECT_TRUE(readFile(dir.file("validat.txt")) == content);
}

// Run on its own with OPENSSL_MODULES pointing at an empty folder (see below).
TEST_F(CryptoApiTest, WithoutTheLegacyProviderChild) {
    // In an ordinary run of the whole suite the legacy provider may well be found, so the test
    // only counts in the child process its parent starts.
    if (qEnvironmentVariable("ORVALDA_CRYPTO_CHILD") != QLatin1String("1")) GTEST_SKIP() << "run by the test below";
    clsCryptoAPIandCompression arxiu(dialogs, keyFolder());
    try {
        arxiu.SessionStart();
        ADD_FAILURE() << "the session started without the legacy provider";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), errors::kProviderFailed);
        EXPECT_TRUE(error.description().startsWith(
            QStringLiteral("No s'ha pogut carregar el proveïdor \"legacy\" d'OpenSSL, l'únic que fa RC4")))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(qEnvironmentVariable("OPENSSL_MODULES")));
    }
    // With no session open, encrypting must fail with an ordinary error at its first step, the
    // hash.
    expectStepError([&] { arxiu.EncryptString(QStringLiteral("x"), QStringLiteral("y")); }, Step::CreateHash,
                    errors::kInvalidParameter);
    EXPECT_EQ(arxiu.ListAvailableProviders(),
              QStringLiteral("Function supposedly only supported in Windows 98 and Windows 2000."));
    // The program's own secrets do not need it.
    SettingsStore settings(dir.file("config"), dir.file("machine"));
    EXPECT_EQ(DescodificaContrasenya(settings, CodificaContrasenya(settings, QStringLiteral("secret"))), "secret");
}

TEST_F(CryptoApiTest, WithoutTheLegacyProvider) {
    QDir(dir.path()).mkdir("moduls-buits");
    QProcess child;
    // Setting an environment replaces the child's whole environment, so it starts from a copy of
    // this one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OPENSSL_MODULES", dir.file("moduls-buits"));
    environment.insert("ORVALDA_CRYPTO_CHILD", "1");
    child.setProcessEnvironment(environment);
    // The program starts itself again, filtered to the one child test, so that OpenSSL first looks
    // for its modules with the changed variable in place.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CryptoApiTest.WithoutTheLegacyProviderChild")});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a skipped test, or a filter that matches none, also ends
    // with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(CryptoApiTest, TheRestOfTheProcessSeesNoChange) {
    ERR_clear_error();
    auto arxiu = started();
    arxiu->EncryptString(QStringLiteral("x"), QStringLiteral("y"));
    arxiu->setValuePublicPrivateKey(QStringLiteral("no és una clau"));
    EXPECT_THROW(arxiu->Import_KeyPair(QStringLiteral("y"), true), Error);
    // OpenSSL's own context still has no RC4, and no failure of ours is left
    // in the queue for the next caller to find.
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    // The null context in the fetch is the process's default one. Had the legacy provider been
    // loaded there, the fetch would have found RC4.
    EXPECT_EQ(rc4, nullptr);
    EVP_CIPHER_free(rc4);
    // The failed fetch leaves its own error in the queue. It is cleared and the failing import
    // repeated, so that the check below sees only what the import leaves.
    ERR_clear_error();
    arxiu->setValuePublicPrivateKey(QStringLiteral("no és una clau"));
    EXPECT_THROW(arxiu->Import_KeyPair(QStringLiteral("y"), true), Error);
    EXPECT_EQ(ERR_peek_error(), 0ul);
    SettingsStore settings(dir.file("config"), dir.file("machine"));
    EXPECT_EQ(DescodificaContrasenya(settings, CodificaContrasenya(settings, QStringLiteral("secret"))), "secret");
}
