/*
 * Checks two ways of keeping a password. ResumContrasenya makes a salted one-way value that
 * ComprovaContrasenya can only compare with; CodificaContrasenya protects the password under a key
 * file in the user's settings folder, and DescodificaContrasenya gives it back. Both ways trim the
 * blanks around the password and turn a blank one into an empty string. The key file appears with
 * the first non-blank encoding, so the order of calls matters in the tests that look for it. Each
 * user's settings lie in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "platform/error.h"
#include "platform/password_storage.h"
#include "platform/settings_store.h"
#include "platform/user_key.h"
#include "support/temp_folder.h"

using namespace orvalda;
using orvalda::test::TempFolder;

namespace {

// One user's settings in a folder of its own.
struct User {
    // Both folders carry the user's name, so two users in one TempFolder share neither settings
    // nor key.
    explicit User(const TempFolder& temp, const QString& name)
        : settings(temp.file(name + QStringLiteral("/config")), temp.file(name + QStringLiteral("/machine"))) {}
    QString keyFile() const { return UserKey::pathIn(settings.userFolder()); }
    SettingsStore settings;
};

// PBKDF2-HMAC-SHA-256 from Python's hashlib, hex, for the cross-check.
QString pythonPbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    QProcess python;
    // The values travel as separate arguments, with no shell to quote for, and the salt as hex
    // because raw bytes may not survive an argument.
    python.start(QStringLiteral(SYSTEM_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import hashlib,sys; print(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode('utf-8'),"
                                 " bytes.fromhex(sys.argv[2]), int(sys.argv[3]), 32).hex())"),
                  password, QString::fromLatin1(salt.toHex()), QString::number(iterations)});
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(python.waitForFinished(-1));
    return QString::fromLatin1(python.readAllStandardOutput().trimmed());
}

}  // namespace

// The stored form is count:salt:key, salt and key in Base64. Blanks around the typed password are
// ignored, letter case is not.
TEST(ComprovaContrasenya, MatchesTheKnownPbkdf2Vector) {
    // PBKDF2-HMAC-SHA-256 of "passwd" with salt "salt", one iteration.
    const QString stored = QStringLiteral("1:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");
    struct Case {
        const char* typed;
        bool matches;
    } cases[] = {{"passwd", true}, {"  passwd  ", true}, {"Passwd", false}, {"passwd2", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(ComprovaContrasenya(QString::fromUtf8(c.typed), stored), c.matches) << c.typed;
}

// Null and empty differ: Null refuses everyone, while empty or blank text admits an empty
// password. Most of the malformed rows take the known vector and spoil one part, such as a count
// of 0 or -1, an empty salt or a shortened key, so the right password must still be refused.
TEST(ComprovaContrasenya, EmptyNullAndMalformedStoredValues) {
    struct Case {
        std::optional<QString> stored;
        const char* typed;
        bool matches;
    } cases[] = {
        {std::nullopt, "", false},  // Null matches nothing, not even an empty password
        {std::nullopt, "x", false},
        {QString(), "", true},      // empty: only an empty password
        {QString(), "   ", true},
        {QString(), "x", false},
        {QStringLiteral("   "), "", true},
        {QStringLiteral("passwd"), "passwd", false},  // a password stored in the clear never matches
        {QStringLiteral("1:c2FsdA=="), "passwd", false},
        {QStringLiteral("1:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=:x"), "passwd", false},
        {QStringLiteral("0:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="), "passwd", false},
        {QStringLiteral("-1:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="), "passwd", false},
        {QStringLiteral("99999999:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="), "passwd", false},
        {QStringLiteral("1:c2Fs!A==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="), "passwd", false},
        {QStringLiteral("1::VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="), "passwd", false},
        {QStringLiteral("1:c2FsdA==:VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrL"), "passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComprovaContrasenya(QString::fromUtf8(c.typed), c.stored), c.matches)
            << (c.stored ? c.stored->toStdString() : "Null") << " / " << c.typed;
}

TEST(ResumContrasenya, StoresCountSaltAndKeyThatVerifyAndNeverRepeat) {
    const QString first = ResumContrasenya(QStringLiteral("  Secret  "));
    const QString second = ResumContrasenya(QStringLiteral("Secret"));

    // 22 characters and two pads are a 16-byte salt; 43 and one pad are a 32-byte key.
    static const QRegularExpression form(QStringLiteral("^(\\d+):([A-Za-z0-9+/]{22}==):([A-Za-z0-9+/]{43}=)$"));
    const auto match = form.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 100000);
    EXPECT_EQ(match.captured(1).toInt(), kIteracionsContrasenya);
    // With a six-digit count the value takes 6 + 1 + 24 + 1 + 44 = 76 characters; 80 leaves room
    // for a count of ten digits.
    EXPECT_LE(first.size(), 80);

    // Two users with the same password store different values; both verify,
    // and the blanks around a typed password do not count.
    EXPECT_NE(first, second);
    EXPECT_TRUE(ComprovaContrasenya(QStringLiteral("Secret"), first));
    EXPECT_TRUE(ComprovaContrasenya(QStringLiteral(" Secret "), second));
    EXPECT_FALSE(ComprovaContrasenya(QStringLiteral("secret"), first));

    EXPECT_EQ(ResumContrasenya(QStringLiteral("   ")), QString());
    EXPECT_EQ(ResumContrasenya(QString()), QString());
}

TEST(ResumContrasenya, DerivesTheKeyFromTheUtf8BytesAsPythonDoes) {
    // Text outside Latin-1 shows up any encoding but UTF-8. It has no blanks at its ends, which
    // Python would hash and ResumContrasenya would trim.
    const QString password = QString::fromUtf8("Contrasenya amb ñ, € i 日本");
    // The explicit count replaces the default and must be the one written in the first field.
    const QString stored = ResumContrasenya(password, 1000);
    const QStringList fields = stored.split(QLatin1Char(':'));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("1000"));
    const QByteArray salt = QByteArray::fromBase64(fields[1].toLatin1());
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(QString::fromLatin1(QByteArray::fromBase64(fields[2].toLatin1()).toHex()),
              pythonPbkdf2(password, salt, 1000));
    EXPECT_TRUE(ComprovaContrasenya(password, stored));
}

TEST(CodificaContrasenya, ProtectsUnderTheUsersKeyAndUnprotectsOnlyWithIt) {
    TempFolder temp;
    User ana(temp, QStringLiteral("ana")), pere(temp, QStringLiteral("pere"));

    // Blanks only: nothing stored, and no key is made for it.
    EXPECT_EQ(CodificaContrasenya(ana.settings, QStringLiteral("   ")), QString());
    EXPECT_FALSE(QFileInfo::exists(ana.keyFile()));

    const QString password = QString::fromUtf8("clau de l'aparcament ñ");
    const QString first = CodificaContrasenya(ana.settings, QStringLiteral("  ") + password + QStringLiteral(" "));
    const QString second = CodificaContrasenya(ana.settings, password);
    EXPECT_NE(first, second);
    for (const QString& stored : {first, second}) {
        EXPECT_FALSE(stored.contains(QStringLiteral("aparcament")));
        // Decoding skips foreign characters, so only encoding again and comparing proves that
        // there are none and that the padding is whole.
        EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).toBase64(), stored.toLatin1()) << "plain Base64";
        EXPECT_EQ(DescodificaContrasenya(ana.settings, stored), password);
    }

    // The key: 32 bytes that only the user may read or write.
    const QFileInfo key(ana.keyFile());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), UserKey::kSize);
    // Qt reports the owner's rights under both User and Owner; with those read and write bits
    // masked out, nothing may remain.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());

    // Another user's value comes back unchanged; the same holds when this
    // user has no key at all, and reading never makes one.
    EXPECT_EQ(DescodificaContrasenya(pere.settings, first), first);
    EXPECT_FALSE(QFileInfo::exists(pere.keyFile()));
    // Now pere has a key too, so the second try at ana's value below fails on a wrong key instead
    // of a missing one.
    const QString peres = CodificaContrasenya(pere.settings, password);
    EXPECT_EQ(DescodificaContrasenya(ana.settings, peres), peres);
    EXPECT_EQ(DescodificaContrasenya(pere.settings, first), first);
    EXPECT_EQ(DescodificaContrasenya(pere.settings, peres), password);
}

TEST(DescodificaContrasenya, TextThatDoesNotUnprotectIsThePasswordItself) {
    TempFolder temp;
    User ana(temp, QStringLiteral("ana"));
    const QString stored = CodificaContrasenya(ana.settings, QStringLiteral("secret"));

    QByteArray tampered = QByteArray::fromBase64(stored.toLatin1());
    // Flips the lowest bit of the middle byte: the length and the Base64 stay valid, so only a
    // check of the content can notice.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] ^ 1;
    // A failure to unprotect gives no error, only the same text back, so a caller cannot tell it
    // from a password typed by hand. Cutting four characters keeps the Base64 in whole groups, so
    // the loss shows only in the bytes.
    const QString cases[] = {
        QString(),
        QStringLiteral("secret"),                 // typed by hand
        QStringLiteral("my pass!"),               // not Base64
        QStringLiteral("YWJjZA=="),               // Base64, too short to be protected
        QStringLiteral("YWJjZA"),                 // unpadded
        QString::fromLatin1(tampered.toBase64()), // protected, then altered
        stored.left(stored.size() - 4),           // cut short
    };
    for (const QString& text : cases) EXPECT_EQ(DescodificaContrasenya(ana.settings, text), text) << text.toStdString();
}

TEST(CodificaContrasenya, AKeyFileThatIsNotAKeyIsReportedAndKept) {
    TempFolder temp;
    User ana(temp, QStringLiteral("ana"));
    // This first call makes the real key file, which is then overwritten with five bytes instead
    // of UserKey::kSize.
    const QString stored = CodificaContrasenya(ana.settings, QStringLiteral("secret"));

    QFile key(ana.keyFile());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();

    // Encoding must throw and not make a new key, because values protected under the old one could
    // then never be read, even if the file were restored.
    EXPECT_THROW(CodificaContrasenya(ana.settings, QStringLiteral("secret")), Error);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), QByteArray("short"));
    // Reading does not throw on the bad key; it returns the stored text as it is.
    EXPECT_EQ(DescodificaContrasenya(ana.settings, stored), stored);
}
