// The Windows key-blob layouts that the archive class's key properties hold,
// so keys exported by these members elsewhere import here and the other way
// round. All of them open with the 8-byte BLOBHEADER (type, version 2, two
// reserved bytes, the key's algorithm number, little-endian):
//   PUBLICKEYBLOB  (6): "RSA1", bit length, exponent, modulus
//   PRIVATEKEYBLOB (7): "RSA2", bit length, exponent, modulus, the primes,
//                       the CRT exponents and coefficient, the private exponent
//   SIMPLEBLOB     (1): the wrapping key's algorithm, then a session key
//                       encrypted to an RSA public key (PKCS #1 v1.5)
// Numbers are least significant byte first. OpenSSL's own codecs ("MSBLOB")
// write and read the two RSA blobs; the header and every length are checked
// here first, so nothing is decoded or allocated from a length not checked
// against the blob's size.
//
// Every function throws ProviderFailure: kBadData for bytes that are not the
// blob asked for, kBadAlgorithm for a blob of another algorithm, kBadKey for
// a key that cannot do the work.
#pragma once

#include <QByteArray>

#include "archive/crypto_api_provider.h"

namespace orvalda::crypto_api::blobs {

constexpr quint8 kSimpleBlob = 1;
constexpr quint8 kPublicKeyBlob = 6;
constexpr quint8 kPrivateKeyBlob = 7;
constexpr int kHeaderBytes = 8;

QByteArray publicKeyBlob(const RsaKey& key);
QByteArray privateKeyBlob(const RsaKey& key);
RsaKey readPublicKeyBlob(const Provider& provider, const QByteArray& blob);
// A whole key pair, checked to be one (a blob opened with a wrong password fails here).
RsaKey readPrivateKeyBlob(const Provider& provider, const QByteArray& blob);

// A private blob exported under a password key keeps its header in clear and
// has every later byte in RC4 under that key; the same call undoes it.
QByteArray rc4AfterHeader(const Provider& provider, const QByteArray& rc4Key, QByteArray blob);

// A session key wrapped to the public half of wrapping, and back.
QByteArray simpleBlob(const Provider& provider, const QByteArray& rc4Key, const RsaKey& wrapping);
QByteArray readSimpleBlob(const Provider& provider, const QByteArray& blob, const RsaKey& unwrapping);

}  // namespace orvalda::crypto_api::blobs
