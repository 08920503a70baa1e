// What stands in for the Windows key provider under the archive class's
// encryption and signing members: a private OpenSSL library context that
// loads the "legacy" provider (the only one that still does RC4) and the
// "default" one (SHA-1, RSA, random numbers, the Windows key-blob codecs).
// Nothing else uses this context: TLS, SQLCipher and the password storage
// keep OpenSSL's own default context, where RC4 stays unavailable.
//
// RC4 keyed by an unsalted SHA-1 of a password gives every file of one
// password the same keystream and checks nothing: it is here only so files
// written by these members elsewhere still decrypt. It must not protect real
// data; the program's own secrets use AES-GCM (platform/user_secret.h) and
// update files are checked with Ed25519.
//
// Every call either does its work or throws ProviderFailure with the
// provider's last-error code (crypto_api_errors.h); OpenSSL's error queue is
// left as it was found, so the rest of the process never sees our failures.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <openssl/types.h>

#include <memory>

namespace orvalda::crypto_api {

struct ProviderFailure {
    long lastError;
};

[[noreturn]] inline void fail(long lastError) { throw ProviderFailure{lastError}; }

// Keeps OpenSSL's error queue as a call found it: the failures of our context
// are ours to report, not for the next TLS or SQLCipher call to find.
class ErrorQueueMark {
public:
    ErrorQueueMark();
    ~ErrorQueueMark();
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

// Key kinds of a container (the Windows AT_KEYEXCHANGE and AT_SIGNATURE) and
// the algorithm numbers their blobs carry.
constexpr qint32 kExchangeKey = 1;
constexpr qint32 kSignatureKey = 2;
constexpr quint32 kAlgRsaExchange = 0xA400;  // CALG_RSA_KEYX
constexpr quint32 kAlgRsaSignature = 0x2400;  // CALG_RSA_SIGN
constexpr quint32 kAlgRc4 = 0x6801;  // CALG_RC4
quint32 algorithmOfKind(qint32 kind);
// The kind of an RSA algorithm number; 0 for any other number.
qint32 kindOfAlgorithm(quint32 algorithm);

// RC4 keys are 128 bits and carry no salt, as the enhanced Windows provider
// makes them: a password key is the first 16 bytes of the password's SHA-1.
constexpr int kRc4KeyBytes = 16;
constexpr int kRc4SaltBytes = 0;
// RSA lengths the provider makes, in bits (a multiple of 8); 0 asks for 1024.
constexpr int kRsaDefaultBits = 1024;
constexpr int kRsaMinBits = 512;
constexpr int kRsaMaxBits = 16384;

class Provider;

// An RSA key: a whole key pair, or a public key alone.
class RsaKey {
public:
    RsaKey(EVP_PKEY* key, bool hasPrivate, quint32 algorithm);
    ~RsaKey();
    RsaKey(RsaKey&& other) noexcept;
    RsaKey& operator=(RsaKey&& other) noexcept;
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    EVP_PKEY* get() const { return key_; }
    bool hasPrivate() const { return hasPrivate_; }
    quint32 algorithm() const { return algorithm_; }
    int modulusBytes() const;

private:
    EVP_PKEY* key_ = nullptr;
    bool hasPrivate_ = false;
    quint32 algorithm_ = kAlgRsaExchange;
};

class Provider {
public:
    // Throws orvalda::Error naming the legacy provider when it cannot load
    // (OPENSSL_MODULES pointing elsewhere, a system without it), and
    // ProviderFailure when OpenSSL fails otherwise.
    static std::unique_ptr<Provider> open();
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    // The name the members show for their provider.
    static QString name();
    // The names of the OpenSSL providers loaded, in the order loaded.
    QStringList loadedProviders() const;

    QByteArray sha1(const QByteArray& data) const;
    QByteArray random(int count) const;
    // Encrypts or decrypts (the same for a stream cipher) size bytes in place,
    // from the start of the key stream.
    void rc4(const QByteArray& key, char* data, qint64 size) const;

    RsaKey generateRsa(int bits, quint32 algorithm) const;
    // PKCS #1 v1.5 over a SHA-1 digest, the bytes least significant first as
    // the Windows providers write signatures.
    QByteArray signSha1(const RsaKey& key, const QByteArray& digest) const;
    // Throws ProviderFailure kBadSignature when the signature does not match.
    void verifySha1(const RsaKey& key, const QByteArray& digest, const QByteArray& signature) const;
    // PKCS #1 v1.5 encryption of a short secret, least significant byte first.
    QByteArray encryptSecret(const RsaKey& key, const QByteArray& secret) const;
    QByteArray decryptSecret(const RsaKey& key, const QByteArray& wrapped) const;

    OSSL_LIB_CTX* context() const { return context_; }

private:
    friend class Rc4Stream;
    friend class Sha1Stream;
    Provider() = default;
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* rc4_ = nullptr;
    EVP_MD* sha1_ = nullptr;
};

// RC4 over data that comes in pieces, in place, from the start of the key
// stream; the pieces continue one stream.
class Rc4Stream {
public:
    Rc4Stream(const Provider& provider, const QByteArray& key);
    ~Rc4Stream();
    Rc4Stream(const Rc4Stream&) = delete;
    Rc4Stream& operator=(const Rc4Stream&) = delete;
    void apply(char* data, qint64 size);

private:
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

// SHA-1 of data that comes in pieces.
class Sha1Stream {
public:
    explicit Sha1Stream(const Provider& provider);
    ~Sha1Stream();
    Sha1Stream(const Sha1Stream&) = delete;
    Sha1Stream& operator=(const Sha1Stream&) = delete;
    void add(const char* data, qint64 size);
    QByteArray digest();

private:
    EVP_MD_CTX* ctx_ = nullptr;
};

}  // namespace orvalda::crypto_api
