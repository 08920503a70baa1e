/*
 * Converts RSA keys and RC4 session keys to and from the Windows key-blob layout. RSA blobs are
 * read in stages: header, exact size, OpenSSL's decoder and, for private keys, a check that both
 * halves belong together. Writing goes the other way, with OpenSSL encoding the key and the
 * header's algorithm number patched afterwards. Session keys bypass the codecs: their prefix is
 * handled here and the provider does the RSA step. Nothing is kept between calls, and every
 * refusal goes through fail, which throws.
 */
#include "archive/crypto_api_blobs.h"

#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>

#include "archive/crypto_api_errors.h"

namespace orvalda::crypto_api::blobs {
namespace {

using namespace crypto_api_errors;

constexpr quint8 kBlobVersion = 2;
// The magics are compared as little-endian words: the stored bytes 52 53 41 31 read as 0x31415352.
constexpr quint32 kPublicMagic = 0x31415352;   // "RSA1"
constexpr quint32 kPrivateMagic = 0x32415352;  // "RSA2"
// BLOBHEADER, then the magic and the bit length.
constexpr int kRsaHeaderBytes = kHeaderBytes + 8;
// 8 header bytes and the 4-byte number of the wrapping key's algorithm, so the encrypted key
// starts at offset 12.
constexpr int kSimpleBlobPrefix = kHeaderBytes + 4;
// The bit lengths a blob may claim; anything else is not a key of ours.
constexpr quint32 kMinBlobBits = 384;
constexpr quint32 kMaxBlobBits = kRsaMaxBits;

// Does no bounds check: callers must first make sure that offset + 4 bytes exist.
quint32 word(const QByteArray& blob, int offset) {
    return qFromLittleEndian<quint32>(blob.constData() + offset);
}

void putWord(QByteArray& blob, int offset, quint32 value) { qToLittleEndian(value, blob.data() + offset); }

QByteArray header(quint8 type, quint32 algorithm) {
    QByteArray h(kHeaderBytes, '\0');
    h[0] = static_cast<char>(type);
    h[1] = static_cast<char>(kBlobVersion);
    putWord(h, 4, algorithm);
    return h;
}

// The RSA algorithm a blob's header names; refuses any other type or version.
quint32 checkedRsaHeader(const QByteArray& blob, quint8 type, quint32 magic) {
    // The length test has to stay first. It guarantees 16 bytes, which covers the reads in this
    // function and the bit length that checkSize takes from offset 12.
    if (blob.size() < kRsaHeaderBytes || static_cast<quint8>(blob[0]) != type ||
        static_cast<quint8>(blob[1]) != kBlobVersion || word(blob, kHeaderBytes) != magic)
        fail(kBadData);
    const quint32 algorithm = word(blob, 4);
    if (kindOfAlgorithm(algorithm) == 0) fail(kBadAlgorithm);
    return algorithm;
}

// The size a blob of this bit length has, as the codecs lay it out.
qsizetype expectedSize(quint32 bits, bool withPrivate) {
    // For 1024 bits whole is 128 and half is 64: a public blob has 16 + 4 + 128 = 148 bytes, a
    // private one 148 + 128 + 5 * 64 = 596. The five halves are the two primes, the two CRT
    // exponents and the coefficient; the second whole is the private exponent.
    const qsizetype whole = (bits + 7) / 8, half = (bits + 15) / 16;
    return kRsaHeaderBytes + 4 + whole + (withPrivate ? whole + 5 * half : 0);
}

// Run only after checkedRsaHeader. The size must match exactly, so both a cut blob and one with
// extra bytes are refused.
void checkSize(const QByteArray& blob, bool withPrivate) {
    const quint32 bits = word(blob, kHeaderBytes + 4);
    if (bits < kMinBlobBits || bits > kMaxBlobBits || blob.size() != expectedSize(bits, withPrivate))
        fail(kBadData);
}

QByteArray encode(const RsaKey& key, int selection) {
    OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key.get(), selection, "MSBLOB", nullptr, nullptr);
    unsigned char* data = nullptr;
    size_t size = 0;
    // OpenSSL can return a context that found no fitting encoder, hence the count as well as the
    // null test.
    const bool ok = ctx && OSSL_ENCODER_CTX_get_num_encoders(ctx) > 0 && OSSL_ENCODER_to_data(ctx, &data, &size) == 1;
    OSSL_ENCODER_CTX_free(ctx);
    if (!ok) fail(kBadKey);
    QByteArray blob(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The buffer may hold a private key, so it is wiped as it is freed, once blob has its copy.
    OPENSSL_clear_free(data, size);
    // The codec always writes an exchange key; the key's own kind goes in.
    if (blob.size() < kHeaderBytes) fail(kFail);
    putWord(blob, 4, key.algorithm());
    return blob;
}

EVP_PKEY* decode(const Provider& provider, const QByteArray& blob, int selection) {
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* ctx =
        OSSL_DECODER_CTX_new_for_pkey(&key, "MSBLOB", nullptr, "RSA", selection, provider.context(), nullptr);
    auto* data = reinterpret_cast<const unsigned char*>(blob.constData());
    size_t left = static_cast<size_t>(blob.size());
    // The decoder moves data forward and lowers left; anything left over means the blob was not
    // one whole key.
    const bool ok = ctx && OSSL_DECODER_from_data(ctx, &data, &left) == 1 && key && left == 0;
    OSSL_DECODER_CTX_free(ctx);
    if (!ok) {
        // A key may exist although bytes were left over, so it is freed before throwing;
        // EVP_PKEY_free accepts null.
        EVP_PKEY_free(key);
        fail(kBadData);
    }
    return key;
}

}  // namespace

QByteArray publicKeyBlob(const RsaKey& key) {
    ErrorQueueMark mark;
    return encode(key, OSSL_KEYMGMT_SELECT_PUBLIC_KEY);
}

QByteArray privateKeyBlob(const RsaKey& key) {
    if (!key.hasPrivate()) fail(kBadKey);
    ErrorQueueMark mark;
    return encode(key, OSSL_KEYMGMT_SELECT_KEYPAIR);
}

RsaKey readPublicKeyBlob(const Provider& provider, const QByteArray& blob) {
    const quint32 algorithm = checkedRsaHeader(blob, kPublicKeyBlob, kPublicMagic);
    checkSize(blob, false);
    ErrorQueueMark mark;
    return RsaKey(decode(provider, blob, OSSL_KEYMGMT_SELECT_PUBLIC_KEY), false, algorithm);
}

RsaKey readPrivateKeyBlob(const Provider& provider, const QByteArray& blob) {
    const quint32 algorithm = checkedRsaHeader(blob, kPrivateKeyBlob, kPrivateMagic);
    checkSize(blob, true);
    ErrorQueueMark mark;
    RsaKey key(decode(provider, blob, OSSL_KEYMGMT_SELECT_KEYPAIR), true, algorithm);
    EVP_PKEY_CTX* check = EVP_PKEY_CTX_new_from_pkey(provider.context(), key.get(), nullptr);
    // Decoding shows only that the layout fits. This check finds numbers that do not form one
    // working pair.
    const bool whole = check && EVP_PKEY_pairwise_check(check) == 1;
    EVP_PKEY_CTX_free(check);
    if (!whole) fail(kBadData);
    return key;
}

// Works on its own copy of the blob. Of a 596-byte private blob, bytes 8 to 595 pass through RC4,
// the magic among them, so a wrong key normally fails at the magic when the blob is read.
QByteArray rc4AfterHeader(const Provider& provider, const QByteArray& rc4Key, QByteArray blob) {
    if (blob.size() <= kHeaderBytes) fail(kBadData);
    provider.rc4(rc4Key, blob.data() + kHeaderBytes, blob.size() - kHeaderBytes);
    return blob;
}

// The header names the wrapped key's algorithm, RC4, and the next word the wrapping key's. Under a
// 1024-bit key the blob has 12 + 128 = 140 bytes.
QByteArray simpleBlob(const Provider& provider, const QByteArray& rc4Key, const RsaKey& wrapping) {
    QByteArray blob = header(kSimpleBlob, kAlgRc4);
    QByteArray algorithm(4, '\0');
    putWord(algorithm, 0, wrapping.algorithm());
    return blob + algorithm + provider.encryptSecret(wrapping, rc4Key);
}

QByteArray readSimpleBlob(const Provider& provider, const QByteArray& blob, const RsaKey& unwrapping) {
    if (blob.size() < kSimpleBlobPrefix || static_cast<quint8>(blob[0]) != kSimpleBlob ||
        static_cast<quint8>(blob[1]) != kBlobVersion)
        fail(kBadData);
    if (word(blob, 4) != kAlgRc4 || kindOfAlgorithm(word(blob, kHeaderBytes)) == 0) fail(kBadAlgorithm);
    QByteArray key = provider.decryptSecret(unwrapping, blob.mid(kSimpleBlobPrefix));
    // RC4 keys of 40 to 128 bits.
    if (key.size() < 5 || key.size() > kRc4KeyBytes) {
        // fail throws, so the decrypted bytes must be wiped before it. On success the key is
        // handed back in clear.
        OPENSSL_cleanse(key.data(), key.size());
        fail(kBadData);
    }
    return key;
}

}  // namespace orvalda::crypto_api::blobs
