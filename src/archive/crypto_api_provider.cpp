/*
 * Does the cryptography behind the archive's encryption and signing members with OpenSSL: RC4,
 * SHA-1, random bytes and RSA with PKCS #1 v1.5 padding. Provider::open must come first, as it
 * sets up a private library context with the algorithms that the streams and RSA operations then
 * borrow; a stream must therefore not outlive its Provider. OpenSSL's failures leave as last-error
 * numbers through fail, except a legacy provider that cannot be loaded, which is a finished Error.
 * Signatures and wrapped secrets are byte-reversed on the way in and out, because OpenSSL puts the
 * most significant byte first and the Windows formats put it last.
 */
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

// Owns one OpenSSL key context. A null one fails in the constructor, so code holding a PkeyContext
// need not test it; copying is barred because two owners would free the same context twice.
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
// The non-const data() first detaches an array that shares its bytes, so OpenSSL writes into this
// array alone.
unsigned char* ucharsOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// Works on its own copy, so the caller's bytes keep their order: 01 02 03 comes back as 03 02 01.
// Reversing twice restores the input, so one function serves both directions.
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

// A context for one RSA operation with key, started by init and padded as
// PKCS #1 v1.5; kBadKey when the key cannot do that operation.
using KeyOperationStart = int (*)(EVP_PKEY_CTX*);
// The padding can only be set once init has told the context which operation it is for.
void startPkcs1(const PkeyContext& operation, KeyOperationStart init) {
    if (init(operation.ctx) != 1) fail(kBadKey);
    if (EVP_PKEY_CTX_set_rsa_padding(operation.ctx, RSA_PKCS1_PADDING) <= 0) fail(kFail);
}

// One of OpenSSL's one-shot key operations (sign, encrypt, decrypt), asked
// as the Windows providers are: first for the result's length, then into a
// buffer of that many bytes. A failure of either call is failure; what the
// buffer held past the result is wiped, as it may be a secret's.
using KeyOperation = int (*)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
// For a 2048-bit key the first call reports 256 bytes. If decryption then yields a 16-byte secret,
// the second call lowers size to 16, the other 240 bytes are wiped and the array is cut to 16. On
// failure kept is 0, so the whole buffer is wiped before fail leaves the function.
QByteArray runTwice(KeyOperation operation, const PkeyContext& context, const QByteArray& input, long failure) {
    size_t size = 0;
    const auto inputSize = static_cast<size_t>(input.size());
    if (operation(context.ctx, nullptr, &size, ucharsOf(input), inputSize) != 1) fail(failure);
    QByteArray result(static_cast<qsizetype>(size), '\0');
    const bool ok = operation(context.ctx, ucharsOf(result), &size, ucharsOf(input), inputSize) == 1 &&
                    size <= static_cast<size_t>(result.size());
    const qsizetype kept = ok ? static_cast<qsizetype>(size) : 0;
    OPENSSL_cleanse(result.data() + kept, static_cast<size_t>(result.size() - kept));
    if (!ok) fail(failure);
    result.truncate(kept);
    return result;
}

}  // namespace

// Errors recorded during the mark's life are dropped when it ends, so they do not linger in the
// thread's queue and get blamed on a later call.
ErrorQueueMark::ErrorQueueMark() { ERR_set_mark(); }
ErrorQueueMark::~ErrorQueueMark() { ERR_pop_to_mark(); }

// Not an exact inverse of kindOfAlgorithm: every kind but kSignatureKey, 0 included, counts as an
// exchange key, whereas an unknown algorithm there gives 0.
quint32 algorithmOfKind(qint32 kind) { return kind == kSignatureKey ? kAlgRsaSignature : kAlgRsaExchange; }

qint32 kindOfAlgorithm(quint32 algorithm) {
    if (algorithm == kAlgRsaExchange) return kExchangeKey;
    if (algorithm == kAlgRsaSignature) return kSignatureKey;
    return 0;
}

// Takes ownership of the handle, which the destructor frees.
RsaKey::RsaKey(EVP_PKEY* key, bool hasPrivate, quint32 algorithm)
    : key_(key), hasPrivate_(hasPrivate), algorithm_(algorithm) {}

RsaKey::~RsaKey() { EVP_PKEY_free(key_); }

// The source is left with a null handle, which EVP_PKEY_free ignores, so the key is freed once.
RsaKey::RsaKey(RsaKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), hasPrivate_(other.hasPrivate_), algorithm_(other.algorithm_) {}

RsaKey& RsaKey::operator=(RsaKey&& other) noexcept {
    // Without this test, moving a key onto itself would free the handle and then keep it.
    if (this != &other) {
        EVP_PKEY_free(key_);
        key_ = std::exchange(other.key_, nullptr);
        hasPrivate_ = other.hasPrivate_;
        algorithm_ = other.algorithm_;
    }
    return *this;
}

// The length of a signature or wrapped secret made with this key, 256 for 2048 bits; verifySha1
// and decryptSecret compare their input with it.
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
        // The OpenSSL text must be fetched here, before mark ends and drops it.
        throw legacyProviderMissing(folder + QStringLiteral(" (") + firstOpenSslError() + QLatin1Char(')'));
    }
    // Loading any provider by name stops OpenSSL from adding the default one to this context by
    // itself, and SHA-1 and RSA come from there.
    provider->default_ = OSSL_PROVIDER_load(provider->context_, "default");
    provider->rc4_ = EVP_CIPHER_fetch(provider->context_, "RC4", nullptr);
    provider->sha1_ = EVP_MD_fetch(provider->context_, "SHA1", nullptr);
    if (!provider->default_ || !provider->sha1_) fail(kFail);
    if (!provider->rc4_) throw legacyProviderMissing(firstOpenSslError());
    return provider;
}

// The fetched algorithms go before the providers that implement them, and the context they all
// belong to goes last.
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
        // Asks the provider for its descriptive name; the short name it was loaded under stands in
        // when it gives none.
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
    // A count of 0 skips the generator and returns an empty array, as passwordCore needs for a key
    // without salt.
    if (count > 0 && RAND_bytes_ex(context_, ucharsOf(bytes), static_cast<size_t>(count), 0) != 1) fail(kFail);
    return bytes;
}

// Each call starts the key stream afresh. Data that arrives in pieces must go through one
// Rc4Stream instead.
void Provider::rc4(const QByteArray& key, char* data, qint64 size) const {
    Rc4Stream(*this, key).apply(data, size);
}

// The size is not checked against the kRsa limits here; Generate_KeyPair does that before it
// calls.
RsaKey Provider::generateRsa(int bits, quint32 algorithm) const {
    ErrorQueueMark mark;
    PkeyContext gen(EVP_PKEY_CTX_new_from_name(context_, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_keygen_init(gen.ctx) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(gen.ctx, bits) != 1 ||
        EVP_PKEY_generate(gen.ctx, &key) != 1)
        fail(kFail);
    return RsaKey(key, true, algorithm);
}

// Expects a finished SHA-1 digest, not the data. Naming the hash makes OpenSSL put its identifier
// in front of the digest inside the padding, and verifySha1 must name the same one.
QByteArray Provider::signSha1(const RsaKey& key, const QByteArray& digest) const {
    ErrorQueueMark mark;
    if (!key.hasPrivate()) fail(kBadKey);
    PkeyContext sign(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    startPkcs1(sign, EVP_PKEY_sign_init);
    if (EVP_PKEY_CTX_set_signature_md(sign.ctx, sha1_) != 1) fail(kFail);
    return leastSignificantFirst(runTwice(EVP_PKEY_sign, sign, digest, kFail));
}

void Provider::verifySha1(const RsaKey& key, const QByteArray& digest, const QByteArray& signature) const {
    ErrorQueueMark mark;
    PkeyContext verify(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    startPkcs1(verify, EVP_PKEY_verify_init);
    if (EVP_PKEY_CTX_set_signature_md(verify.ctx, sha1_) != 1) fail(kFail);
    // A signature of another length than the key's is simply wrong.
    if (signature.size() != key.modulusBytes()) fail(kBadSignature);
    const QByteArray bigEndian = leastSignificantFirst(signature);
    // A result of 0 or below counts as a bad signature, so signingCore reports BadSignature for
    // it.
    if (EVP_PKEY_verify(verify.ctx, ucharsOf(bigEndian), static_cast<size_t>(bigEndian.size()), ucharsOf(digest),
                        static_cast<size_t>(digest.size())) != 1)
        fail(kBadSignature);
}

// The padding takes at least 11 bytes, so a 2048-bit key wraps at most 245; a longer secret ends
// in kBadKey.
QByteArray Provider::encryptSecret(const RsaKey& key, const QByteArray& secret) const {
    ErrorQueueMark mark;
    PkeyContext encrypt(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    startPkcs1(encrypt, EVP_PKEY_encrypt_init);
    return leastSignificantFirst(runTwice(EVP_PKEY_encrypt, encrypt, secret, kBadKey));
}

QByteArray Provider::decryptSecret(const RsaKey& key, const QByteArray& wrapped) const {
    ErrorQueueMark mark;
    if (!key.hasPrivate()) fail(kBadKey);
    if (wrapped.size() != key.modulusBytes()) fail(kBadData);
    PkeyContext decrypt(EVP_PKEY_CTX_new_from_pkey(context_, key.get(), nullptr));
    startPkcs1(decrypt, EVP_PKEY_decrypt_init);
    // Only the wrapped form is reversed; the secret returns in the byte order encryptSecret was
    // given.
    return runTwice(EVP_PKEY_decrypt, decrypt, leastSignificantFirst(wrapped), kBadData);
}

// The order matters: RC4 keys vary in length, so the cipher is chosen first, then the length set,
// and only then the key read. Otherwise OpenSSL would read its default of 16 bytes whatever the
// array holds.
Rc4Stream::Rc4Stream(const Provider& provider, const QByteArray& key) : ctx_(EVP_CIPHER_CTX_new()) {
    ErrorQueueMark mark;
    if (!ctx_ || EVP_CipherInit_ex2(ctx_, provider.rc4_, nullptr, nullptr, 1, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(ctx_, static_cast<int>(key.size())) != 1 ||
        EVP_CipherInit_ex2(ctx_, nullptr, ucharsOf(key), nullptr, 1, nullptr) != 1) {
        // A constructor that throws gets no destructor call, so the context is freed here.
        EVP_CIPHER_CTX_free(ctx_);
        fail(kBadKey);
    }
}

Rc4Stream::~Rc4Stream() { EVP_CIPHER_CTX_free(ctx_); }

// Transforms in place, and encrypts or decrypts alike, since RC4 only XORs its key stream in. The
// position carries over between calls, so a file fed piece by piece gives the same bytes as one
// call. A failure part way leaves the earlier pieces already transformed.
void Rc4Stream::apply(char* data, qint64 size) {
    ErrorQueueMark mark;
    // In pieces that an int can count.
    constexpr qint64 kPiece = 1 << 30;
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    for (qint64 done = 0; done < size;) {
        // A size of 2.5 GiB goes as 1, 1 and 0.5 GiB.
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

// Ends the hash, so call it once, after the last add. The buffer has room for OpenSSL's longest
// digest and is cut to the 20 bytes of SHA-1.
QByteArray Sha1Stream::digest() {
    ErrorQueueMark mark;
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx_, ucharsOf(digest), &size) != 1) fail(kFail);
    digest.truncate(size);
    return digest;
}

}  // namespace orvalda::crypto_api
