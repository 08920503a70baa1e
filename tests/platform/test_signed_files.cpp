// Signed files checked against keys, signatures and manifests made by the
// openssl program at test time, as the maker makes them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/signed_files.h"
#include "support/maker_signing.h"
#include "support/temp_folder.h"

namespace orvalda::test {
namespace {

using namespace signed_files;

long failureNumber(const std::function<void()>& work) {
    try {
        work();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

class SignedFilesTest : public ::testing::Test {
protected:
    TempFolder temp;
    MakerSigner maker{temp.file("maker")};
    MakerKey key = MakerKey::load(maker.publicPath());
};

TEST_F(SignedFilesTest, AManifestOpensAndFindsItsFilesInAnyCaseWithTheExactCaseFirst) {
    const QByteArray signedText = maker.sign(manifestText({{"Orvalda", "programa"},
                                                           {"Buida.mdb", "model", "3.4.0"},
                                                           {"Manual.pdf", "manual v1"},
                                                           {"MANUAL.PDF", "manual v2"},
                                                           {"Ús de l'euro.doc", "doc"}}));
    const SignedManifest manifest = SignedManifest::open(signedText, key);
    ASSERT_EQ(manifest.entries().size(), 5);
    EXPECT_EQ(manifest.entries()[1].version, "3.4.0");
    EXPECT_EQ(manifest.entries()[1].sha256, QCryptographicHash::hash("model", QCryptographicHash::Sha256));

    struct Cas {
        QString name;
        SignedManifest::Lookup lookup;
        QByteArray bytes;  // the bytes of the entry found
    };
    const std::vector<Cas> casos{
        {"Orvalda", SignedManifest::Lookup::Found, "programa"},
        {"ORVALDA", SignedManifest::Lookup::Found, "programa"},
        {"buida.MDB", SignedManifest::Lookup::Found, "model"},
        {"Manual.pdf", SignedManifest::Lookup::Found, "manual v1"},
        {"MANUAL.PDF", SignedManifest::Lookup::Found, "manual v2"},
        {"manual.pdf", SignedManifest::Lookup::Ambiguous, {}},
        {"ús de l'EURO.doc", SignedManifest::Lookup::Found, "doc"},
        {"Plomvik", SignedManifest::Lookup::Missing, {}},
    };
    for (const Cas& c : casos) {
        SignedManifest::Lookup lookup{};
        const ManifestEntry* entry = manifest.entryFor(c.name, &lookup);
        EXPECT_EQ(lookup, c.lookup) << c.name.toStdString();
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(entry, nullptr) << c.name.toStdString();
            EXPECT_FALSE(manifest.lists(c.name, Sha256::of("manual v1")));
        } else {
            ASSERT_NE(entry, nullptr) << c.name.toStdString();
            EXPECT_TRUE(manifest.lists(c.name, Sha256::of(c.bytes))) << c.name.toStdString();
            EXPECT_FALSE(manifest.lists(c.name, Sha256::of(c.bytes + "x"))) << c.name.toStdString();
        }
    }
}

TEST_F(SignedFilesTest, TamperedOrForeignSignaturesFail) {
    const QByteArray program = QByteArray("#!/bin/sh\nexit 0\n");
    const QByteArray good = maker.sign(program);
    EXPECT_EQ(OpenSigned(good, key), program);

    MakerSigner other(temp.file("other"));
    QByteArray flippedData = good, flippedSignature = good;
    flippedData[3] = char(flippedData[3] ^ 0x01);
    flippedSignature[good.size() - 10] = char(flippedSignature[good.size() - 10] ^ 0x80);
    QByteArray wrongLength = good;
    wrongLength.back() = 0x41;
    const std::vector<std::pair<const char*, QByteArray>> casos{
        {"a flipped byte of the program", flippedData},
        {"a flipped byte of the signature", flippedSignature},
        {"the length byte changed", wrongLength},
        {"no trailer", program},
        {"a signature only", good.right(kTrailerSize)},
        {"the trailer cut short", good.chopped(1)},
        {"bytes added after the trailer", good + "x"},
        {"signed by another key", other.sign(program)},
        {"nothing", QByteArray()},
    };
    for (const auto& [what, bytes] : casos)
        EXPECT_EQ(failureNumber([&] { OpenSigned(bytes, key); }), kBadSignature) << what;

    // A manifest is checked the same way before its text is read.
    QByteArray manifest = maker.sign(manifestText({{"Orvalda", "programa"}}));
    manifest[20] = char(manifest[20] ^ 0x01);
    EXPECT_EQ(failureNumber([&] { SignedManifest::open(manifest, key); }), kBadSignature);
}

TEST_F(SignedFilesTest, SignedTextThatIsNoManifestIsRefused) {
    const QByteArray hash(64, 'a');
    const std::vector<std::pair<const char*, QByteArray>> casos{
        {"another first line", "ORVALDA-MANIFEST 2\n" + hash + " 1.0.0 Orvalda\n"},
        {"CR LF line ends", "ORVALDA-MANIFEST 1\r\n" + hash + " 1.0.0 Orvalda\r\n"},
        {"no final line end", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 Orvalda"},
        {"upper-case hex", "ORVALDA-MANIFEST 1\n" + QByteArray(64, 'A') + " 1.0.0 Orvalda\n"},
        {"a short hash", "ORVALDA-MANIFEST 1\n" + QByteArray(63, 'a') + " 1.0.0 Orvalda\n"},
        {"a version of two parts", "ORVALDA-MANIFEST 1\n" + hash + " 1.0 Orvalda\n"},
        {"a version with a letter", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0a Orvalda\n"},
        {"no name", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 \n"},
        {"a name with a folder", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 ../Orvalda\n"},
        {"a name that is ..", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 ..\n"},
        {"a name listed twice", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 Orvalda\n" + hash + " 1.0.1 Orvalda\n"},
        {"an empty line", "ORVALDA-MANIFEST 1\n\n" + hash + " 1.0.0 Orvalda\n"},
        {"a name that is not UTF-8", "ORVALDA-MANIFEST 1\n" + hash + " 1.0.0 Manual\xe9.pdf\n"},
        {"a lone line end", "\n"},
    };
    for (const auto& [what, text] : casos)
        EXPECT_EQ(failureNumber([&] { SignedManifest::open(maker.sign(text), key); }), kBadManifest) << what;
    // A header alone lists nothing, and is a manifest.
    EXPECT_TRUE(SignedManifest::open(maker.sign("ORVALDA-MANIFEST 1\n"), key).entries().isEmpty());
}

TEST_F(SignedFilesTest, TheKeyIsTheEd25519OneNamedInTheSystemFolderOnly) {
    const QString system = temp.file("system");
    QDir().mkpath(system);
    // Nothing set: the default name in the system folder, which is missing.
    EXPECT_EQ(MakerKey::installedPath(system), system + "/ClauPublica.pem");
    EXPECT_EQ(failureNumber([&] { MakerKey::installed(system); }), kNoKey);
    // A value in a user's own settings is never read.
    SettingsStore user(temp.file("user"), temp.file("user/machine"));
    user.setRegistryValue(SettingsStore::Root::LocalMachine, kKeySettingPath, kKeySettingName, maker.publicPath());
    user.setRegistryValue(SettingsStore::Root::CurrentUser, kKeySettingPath, kKeySettingName, maker.publicPath());
    EXPECT_EQ(MakerKey::installedPath(system), system + "/ClauPublica.pem");

    maker.install(system);
    EXPECT_EQ(MakerKey::installedPath(system), maker.publicPath());
    EXPECT_NO_THROW(OpenSigned(maker.sign("x"), MakerKey::installed(system)));

    // Files that are no Ed25519 public key.
    const QString rsa = temp.file("rsa.pem"), rsaPublic = temp.file("rsa-public.pem");
    QProcess openssl;
    openssl.start("openssl", {"genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out", rsa});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    openssl.start("openssl", {"pkey", "-in", rsa, "-pubout", "-out", rsaPublic});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    MakerSigner::write(temp.file("text.pem"), "not a key\n");
    for (const QString& path :
         {rsaPublic, maker.privatePath(), temp.file("text.pem"), temp.file("missing.pem"), system})
        EXPECT_EQ(failureNumber([&] { MakerKey::load(path); }), kNoKey) << path.toStdString();
}

TEST_F(SignedFilesTest, AFileHashesAsSha256sumHashesIt) {
    QByteArray bytes;
    for (int i = 0; i < 3 * 1048576 + 17; ++i) bytes += char(i * 7);
    MakerSigner::write(temp.file("big.bin"), bytes);
    QProcess sha256sum;
    sha256sum.start("sha256sum", {temp.file("big.bin")});
    ASSERT_TRUE(sha256sum.waitForFinished(30000));
    EXPECT_EQ(Sha256::ofFile(temp.file("big.bin")).toHex(), sha256sum.readAllStandardOutput().left(64));
    EXPECT_EQ(Sha256::of(bytes), Sha256::ofFile(temp.file("big.bin")));
    EXPECT_EQ(failureNumber([&] { Sha256::ofFile(temp.file("missing.bin")); }), kUnreadable);
}

}  // namespace
}  // namespace orvalda::test
