#include "platform/password_storage.h"

#include <QByteArray>
#include <QList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>


#include "platform/error.h"
#include "platform/settings_store.h"
#include "platform/user_key.h"
#include "platform/user_secret.h"

namespace orvalda {
namespace {

// The protected form of `C2` is the user's sealed form (user_secret.h) in
// Base64; the label keeps a value sealed for another use from opening here.
constexpr char kLabel[] = "Orvalda C2";

constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
// A stored count has at most seven digits (the column's size allows for it);
// larger counts are not ours and would only stall the login.
constexpr int kMaxIterations = 9999999;

// Trimmed of blanks only, not tabs or line ends: a tab typed into a password
// is part of it.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

// Wipes a secret held in a QByteArray when it goes out of scope.
struct Wiped {
    QByteArray bytes;
    ~Wiped() {
        if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// Strict Base64: the standard alphabet, whole padded groups, nothing else.
std::optional<QByteArray> fromBase64(const QString& text) {
    const QByteArray ascii = text.toLatin1();
    if (text.isEmpty() || ascii.size() % 4 != 0 || QString::fromLatin1(ascii) != text) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding |
                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != ascii) return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<QByteArray> pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int size) {
    QByteArray key(size, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), size, reinterpret_cast<unsigned char*>(key.data())) != 1)
        return std::nullopt;
    return key;
}

}  // namespace

QString CodificaContrasenya(const SettingsStore& settings, const QString& contrasenya) {
    Wiped clear{trimBlanks(contrasenya).toUtf8()};
    if (clear.bytes.isEmpty()) return QString();
    const UserKey key = UserKey::loadOrCreate(settings.userFolder());
    const auto form = SealWithUserKey(key, clear.bytes, kLabel);
    if (!form)
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede proteger la contraseña"));
    return QString::fromLatin1(form->toBase64());
}

QString DescodificaContrasenya(const SettingsStore& settings, const QString& desada) {
    if (desada.isEmpty()) return QString();
    const auto form = fromBase64(desada);
    if (!form) return desada;
    const auto key = UserKey::load(settings.userFolder());
    if (!key) return desada;
    const auto clear = OpenWithUserKey(*key, *form, kLabel);
    if (!clear) return desada;
    Wiped wiped{*clear};
    return QString::fromUtf8(wiped.bytes);
}

QString ResumContrasenya(const QString& contrasenya, int iteracions) {
    Wiped clear{trimBlanks(contrasenya).toUtf8()};
    if (clear.bytes.isEmpty()) return QString();
    if (iteracions < 1 || iteracions > kMaxIterations)
        throw Error(error_numbers::kUnspecified, QStringLiteral("Número de iteraciones no válido"));
    QByteArray salt(kSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        throw Error(error_numbers::kUnspecified, QStringLiteral("No hay números aleatorios para la contraseña"));
    const auto key = pbkdf2(clear.bytes, salt, iteracions, kHashSize);
    if (!key) throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede calcular la contraseña"));
    return QString::number(iteracions) + QLatin1Char(':') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char(':') + QString::fromLatin1(key->toBase64());
}

bool ComprovaContrasenya(const QString& teclejada, const std::optional<QString>& desada) {
    if (!desada) return false;
    Wiped typed{trimBlanks(teclejada).toUtf8()};
    const QString stored = trimBlanks(*desada);
    if (stored.isEmpty()) return typed.bytes.isEmpty();

    const QStringList fields = stored.split(QLatin1Char(':'));
    if (fields.size() != 3) return false;
    const QString& count = fields[0];
    if (count.isEmpty() || count.size() > 7) return false;
    for (QChar c : count)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int iterations = count.toInt();
    const auto salt = fromBase64(fields[1]);
    const auto expected = fromBase64(fields[2]);
    if (iterations < 1 || !salt || !expected || expected->size() != kHashSize) return false;

    const auto derived = pbkdf2(typed.bytes, *salt, iterations, kHashSize);
    if (!derived) return false;
    return CRYPTO_memcmp(derived->constData(), expected->constData(), kHashSize) == 0;
}

}  // namespace orvalda
