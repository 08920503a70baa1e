#include "platform/password_storage.h"

#include <QByteArray>
#include <QList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/error.h"
#include "platform/settings_store.h"
#include "platform/user_key.h"

namespace orvalda {
namespace {

// The protected form of `C2`: a version byte, the GCM nonce, the ciphertext
// and the tag, all in Base64. The version byte and a label are authenticated
// too, so a value cut from another context does not unprotect here.
constexpr char kFormVersion = 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kLabel[] = "Orvalda C2";

constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
// A stored count has at most seven digits (the column's size allows for it);
// larger counts are not ours and would only stall the login.
constexpr int kMaxIterations = 9999999;

// The original's Trim: blanks only, not tabs or line ends.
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

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray aad() { return QByteArray(1, kFormVersion) + QByteArray(kLabel); }

std::optional<QByteArray> protect(const QByteArray& key, const QByteArray& clear) {
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray sealed(clear.size() + kTagSize, '\0');
    int length = 0, finalLength = 0;
    const QByteArray extra = aad();
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(extra.constData()),
                          static_cast<int>(extra.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(clear.constData()),
                          static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + clear.size()) != 1)
        return std::nullopt;
    return QByteArray(1, kFormVersion) + nonce + sealed;
}

std::optional<QByteArray> unprotect(const QByteArray& key, const QByteArray& form) {
    if (form.size() < 1 + kNonceSize + kTagSize || form[0] != kFormVersion) return std::nullopt;
    const QByteArray nonce = form.mid(1, kNonceSize);
    const QByteArray sealed = form.mid(1 + kNonceSize, form.size() - 1 - kNonceSize - kTagSize);
    QByteArray tag = form.right(kTagSize);
    Wiped clear{QByteArray(sealed.size(), '\0')};
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0, finalLength = 0;
    const QByteArray extra = aad();
    auto* out = reinterpret_cast<unsigned char*>(clear.bytes.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(extra.constData()),
                          static_cast<int>(extra.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(sealed.constData()),
                          static_cast<int>(sealed.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) != 1)
        return std::nullopt;
    return clear.bytes;  // a copy; the wiped original goes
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
    const auto form = protect(key.bytes(), clear.bytes);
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
    const auto clear = unprotect(key->bytes(), *form);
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
