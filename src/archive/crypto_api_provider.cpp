#include "archive/crypto_api_provider.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <utility>

#include "archive/crypto_api_errors.h"

namespace orvalda::crypto_api {
namespace {

using namespace crypto_api_errors;

struct PkeyContext {
    EVP_PKEY_CTX* ctx;
    explicit PkeyContext(EVP_PKEY_CTX* c) : ctx(c) {
        if (!ctx) fail(kFail);
    }
    ~PkeyContext() { EVP_PKEY_CTX_free(ctx); }
    PkeyContext(const PkeyContext&) = delete;
    PkeyContext& operator=(const PkeyContext&) = delete;
};

const unsigned char* ucharsOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* ucharsOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

QByteArray leastSignificantFirst(QByteArray bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// The first failure OpenSSL recorded, with its detail (for a provider that
// does not load, the file it looked for and why it could not open it).
QString firstOpenSslError() {
    const char* data = nullptr;
    int flags = 0;
    const unsigned long error = ERR_peek_error_data(&data, &flags);
    if (data && (flags & ERR_TXT_STRING) && *data) return QString::fromLocal8Bit(data);
    char text[256] = {};
    ERR_error_string_n(error, text, sizeof text);
    return QString::fromLatin1(text);
}

// PKCS #1 v1.5 padding on a context made for one RSA operation.
void pkcs1(EVP_PKEY_CTX* ctx) {
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0) fail(kFail);
}

}  // namespace

ErrorQueueMark::ErrorQueueMark() { ERR_set_mark(); }
ErrorQueueMark::~ErrorQueueMark() { ERR_pop_to_mark(); }

quint32 algorithmOfKind(qint32 kind) { return kind == kSignatureKey ? kAlgRsaSignature : kAlgRsaExchange; }

qint32 kindOfAlgorithm(quint32 algorithm) {
    if (algorithm == kAlgRsaExchange) return kExchangeKey;
    if (algorithm == kAlgRsaSignature) return kSignatureKey;
    return 0;
}

RsaKey::RsaKey(EVP_PKEY* key, bool hasPrivate, quint32 algorithm)
    : key_(key), hasPrivate_(hasPrivate), algorithm_(algorithm) {}

RsaKey::~RsaKey() { EVP_PKEY_free(key_); }

RsaKey::RsaKey(RsaKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), hasPrivate_(other.hasPrivate_), algorithm_(other.algorithm_) {}

RsaKey& RsaKey::operator=(RsaKey&& other) noexcept {
    if (this != &other) {
        EVP_PKEY_free(key_);
        key_ = std::exchange(other.key_, nullptr);
        hasPrivate_ = other.hasPrivate_;
        algorithm_ = other.algorithm_;
    }
    return *this;
}

int RsaKey::modulusBytes() const { return EVP_PKEY_get_size(key_); }

std::unique_ptr<Provider> Provider::open() {
    ErrorQueueMark mark;
    std::unique_ptr<Provider> provider(new Provider);
    provider->context_ = OSSL_LIB_CTX_new();
    if (!provider->context_) fail(kFail);
    provider->legacy_ = OSSL_PROVIDER_load(provider->context_, "legacy");
    if (!provider->legacy_) {
        const QByteArray modules = qgetenv("OPENSSL_MODULES");
        const QString folder = modules.isEmpty() ? QString::fromLatin1(OpenSSL_version(OPENSSL_MODULES_DIR))
                                                 : QStringLiteral("OPENSSL_MODULES=\"%1\"")
                                                       .arg(QString::fromLocal8Bit(modules));
        throw legacyProviderMissing(folder + QStringLiteral(" (") + firstOpenSslError() + QLatin1Char(')'));
    }
    provider->default_ = OSSL_PROVIDER_load(provider->context_, "default");
    provider->rc4_ = EVP_CIPHER_fetch(provider->context_, "RC4", nullptr);
    provider->sha1_ = EVP_MD_fetch(provider->context_, "SHA1", nullptr);
    if (!provider->default_ || !provider->sha1_) fail(kFail);
    if (!provider->rc4_) throw legacyProviderMissing(firstOpenSslError());
    return provider;
}

Provider::~Provider() {
    EVP_CIPHER_free(rc4_);
    EVP_MD_free(sha1_);
    if (default_) OSSL_PROVIDER_unload(default_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(context_);
}

QString Provider::name() {
    return QStringLiteral("OpenSSL %1 (legacy + default)").arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)));
}

QStringList Provider::loadedProviders() const {
    QStringList names;
    for (OSSL_PROVIDER* provider : {legacy_, default_}) {
        const char* name = nullptr;
        OSSL_PARAM request[] = {OSSL_PARAM_construct_utf8_ptr(OSSL_PROV_PARAM_NAME, const_cast<char**>(&name), 0),
                                OSSL_PARAM_construct_end()};
        ErrorQueueMark mark;
        names << (OSSL_PROVIDER_get_params(provider, request) == 1 && name
                      ? QString::fromUtf8(name)
                      : QString::fromLatin1(OSSL_PROVIDER_get0_name(provider)));
    }
    return names;
}

QByteArray Provider::sha1(const QByteArray& data) const {
    Sha1Stream hash(*this);
    hash.add(data.constData(), data.size());
    return hash.digest();
}

QByteArray Provider::random(int count) const {
    ErrorQueueMark mark;
    QByteArray bytes(count, '\0');
    if (count > 0 && RAND_bytes_ex(context_, ucharsOf(bytes), static_cast<size_t>(count), 0) != 1) fail(kFail);
    return bytes;
}

void Provider::rc4(const QByteArray& key, char* data, qint64 size) const {
    Rc4Stream(*this, key).apply(data, size);
}

RsaKey Provider::generateRsa(int bits, quint32 algorithm) const {
    ErrorQueueMark mark;
    PkeyContext gen(EVP_PKEY_CTX_new_from_name(context_, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_keygen_init(gen.ctx) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(gen.ctx, bits) != 1 ||
        EVP_PKEY_generate(gen.ctx, &key) != 1)
        fail(kFail);
    return RsaKey(key, true, algorithm);
}

QByteArray Provider::signSha1(const RsaKey& key, const QByteArray& digest) const {
    ErrorQueueMark mark;
    if (!key.hasPrivate()) fail(kBadKey);
    PkeyContext sign(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    size_t size = 0;
    if (EVP_PKEY_sign_init(sign.ctx) != 1) fail(kBadKey);
    pkcs1(sign.ctx);
    if (EVP_PKEY_CTX_set_signature_md(sign.ctx, sha1_) != 1 ||
        EVP_PKEY_sign(sign.ctx, nullptr, &size, ucharsOf(digest), static_cast<size_t>(digest.size())) != 1)
        fail(kFail);
    QByteArray signature(static_cast<qsizetype>(size), '\0');
    if (EVP_PKEY_sign(sign.ctx, ucharsOf(signature), &size, ucharsOf(digest), static_cast<size_t>(digest.size())) != 1)
        fail(kFail);
    signature.truncate(static_cast<qsizetype>(size));
    return leastSignificantFirst(signature);
}

void Provider::verifySha1(const RsaKey& key, const QByteArray& digest, const QByteArray& signature) const {
    ErrorQueueMark mark;
    PkeyContext verify(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    if (EVP_PKEY_verify_init(verify.ctx) != 1) fail(kBadKey);
    pkcs1(verify.ctx);
    if (EVP_PKEY_CTX_set_signature_md(verify.ctx, sha1_) != 1) fail(kFail);
    // A signature of another length than the key's is simply wrong.
    if (signature.size() != key.modulusBytes()) fail(kBadSignature);
    const QByteArray bigEndian = leastSignificantFirst(signature);
    if (EVP_PKEY_verify(verify.ctx, ucharsOf(bigEndian), static_cast<size_t>(bigEndian.size()), ucharsOf(digest),
                        static_cast<size_t>(digest.size())) != 1)
        fail(kBadSignature);
}

QByteArray Provider::encryptSecret(const RsaKey& key, const QByteArray& secret) const {
    ErrorQueueMark mark;
    PkeyContext encrypt(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    if (EVP_PKEY_encrypt_init(encrypt.ctx) != 1) fail(kBadKey);
    pkcs1(encrypt.ctx);
    size_t size = 0;
    if (EVP_PKEY_encrypt(encrypt.ctx, nullptr, &size, ucharsOf(secret), static_cast<size_t>(secret.size())) != 1)
        fail(kBadKey);
    QByteArray wrapped(static_cast<qsizetype>(size), '\0');
    if (EVP_PKEY_encrypt(encrypt.ctx, ucharsOf(wrapped), &size, ucharsOf(secret), static_cast<size_t>(secret.size())) != 1)
        fail(kBadKey);
    wrapped.truncate(static_cast<qsizetype>(size));
    return leastSignificantFirst(wrapped);
}

QByteArray Provider::decryptSecret(const RsaKey& key, const QByteArray& wrapped) const {
    ErrorQueueMark mark;
    if (!key.hasPrivate()) fail(kBadKey);
    if (wrapped.size() != key.modulusBytes()) fail(kBadData);
    PkeyContext decrypt(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    if (EVP_PKEY_decrypt_init(decrypt.ctx) != 1) fail(kBadKey);
    pkcs1(decrypt.ctx);
    const QByteArray bigEndian = leastSignificantFirst(wrapped);
    QByteArray secret(bigEndian.size(), '\0');
    size_t size = static_cast<size_t>(secret.size());
    if (EVP_PKEY_decrypt(decrypt.ctx, ucharsOf(secret), &size, ucharsOf(bigEndian),
                         static_cast<size_t>(bigEndian.size())) != 1)
        fail(kBadData);
    secret.truncate(static_cast<qsizetype>(size));
    return secret;
}

Rc4Stream::Rc4Stream(const Provider& provider, const QByteArray& key) : ctx_(EVP_CIPHER_CTX_new()) {
    ErrorQueueMark mark;
    if (!ctx_ || EVP_CipherInit_ex2(ctx_, provider.rc4_, nullptr, nullptr, 1, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(ctx_, static_cast<int>(key.size())) != 1 ||
        EVP_CipherInit_ex2(ctx_, nullptr, ucharsOf(key), nullptr, 1, nullptr) != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        fail(kBadKey);
    }
}

Rc4Stream::~Rc4Stream() { EVP_CIPHER_CTX_free(ctx_); }

void Rc4Stream::apply(char* data, qint64 size) {
    ErrorQueueMark mark;
    // In pieces that an int can count.
    constexpr qint64 kPiece = 1 << 30;
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    for (qint64 done = 0; done < size;) {
        const int piece = static_cast<int>(std::min(kPiece, size - done));
        int written = 0;
        if (EVP_CipherUpdate(ctx_, bytes + done, &written, bytes + done, piece) != 1 || written != piece)
            fail(kFail);
        done += piece;
    }
}

Sha1Stream::Sha1Stream(const Provider& provider) : ctx_(EVP_MD_CTX_new()) {
    ErrorQueueMark mark;
    if (!ctx_ || EVP_DigestInit_ex2(ctx_, provider.sha1_, nullptr) != 1) {
        EVP_MD_CTX_free(ctx_);
        fail(kFail);
    }
}

Sha1Stream::~Sha1Stream() { EVP_MD_CTX_free(ctx_); }

void Sha1Stream::add(const char* data, qint64 size) {
    ErrorQueueMark mark;
    if (EVP_DigestUpdate(ctx_, data, static_cast<size_t>(size)) != 1) fail(kFail);
}

QByteArray Sha1Stream::digest() {
    ErrorQueueMark mark;
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx_, ucharsOf(digest), &size) != 1) fail(kFail);
    digest.truncate(size);
    return digest;
}

}  // namespace orvalda::crypto_api
