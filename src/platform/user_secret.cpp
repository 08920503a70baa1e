#include "platform/user_secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/user_key.h"

namespace orvalda {
namespace {

constexpr char kFormVersion = 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The version byte is authenticated with the label, so a later form cannot be
// passed off as this one.
QByteArray aad(const QByteArray& label) { return QByteArray(1, kFormVersion) + label; }

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

std::optional<QByteArray> SealWithUserKey(const UserKey& key, const QByteArray& clear, const QByteArray& label) {
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray sealed(clear.size() + kTagSize, '\0');
    int length = 0, finalLength = 0;
    const QByteArray extra = aad(label);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key.bytes()), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(extra), static_cast<int>(extra.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, bytes(clear), static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + clear.size()) != 1)
        return std::nullopt;
    return QByteArray(1, kFormVersion) + nonce + sealed;
}

std::optional<QByteArray> OpenWithUserKey(const UserKey& key, const QByteArray& form, const QByteArray& label) {
    if (form.size() < 1 + kNonceSize + kTagSize || form[0] != kFormVersion) return std::nullopt;
    const QByteArray nonce = form.mid(1, kNonceSize);
    const QByteArray sealed = form.mid(1 + kNonceSize, form.size() - 1 - kNonceSize - kTagSize);
    QByteArray tag = form.right(kTagSize);
    QByteArray clear(sealed.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0, finalLength = 0;
    const QByteArray extra = aad(label);
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    const bool opened =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key.bytes()), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(extra), static_cast<int>(extra.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, bytes(sealed), static_cast<int>(sealed.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) == 1;
    if (opened) return clear;
    OPENSSL_cleanse(clear.data(), clear.size());
    return std::nullopt;
}

}  // namespace orvalda
