// The encryption and signing members of the archive class: password
// encryption of files, texts and byte arrays, key-pair encryption, signing
// and checking, and the provider list. Nothing in the program calls them;
// they are kept so that files they wrote elsewhere still decrypt, and they
// share no state with the compression members.
//
// The steps follow the Windows key provider's calls one by one, each with
// its own failure text: a provider handle (SessionStart), a session key (a
// password key or a random one, destroyed after each operation), a key pair
// (made, imported or taken from the key container). What Linux lacks is
// imitated in crypto_api_provider.h (the provider), crypto_api_blobs.h (the
// key blobs) and crypto_api_container.h (the key store).
//
// The file members put a trailer after the data: the salt, session-key or
// signature bytes and one byte holding their length. A target is replaced
// only by a complete new file, and only after the trailer is known to fit and
// the signature to match; on any failure it stays as it was.
#include "archive/crypto_api_and_compression.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "archive/archive_errors.h"
#include "archive/crypto_api_blobs.h"
#include "archive/crypto_api_container.h"
#include "archive/crypto_api_errors.h"
#include "archive/crypto_api_provider.h"
#include "archive/input_file.h"
#include "platform/replacing_file.h"
#include "platform/windows1252.h"
#include "platform/settings_store.h"

namespace orvalda {
namespace {

using namespace crypto_api;
using crypto_api_errors::Step;

constexpr qint64 kMaxSource = std::numeric_limits<qint32>::max();
constexpr qsizetype kMaxTrailer = 255;
// The type number ListAvailableProviders gives: one full RSA provider.
constexpr int kProviderType = 1;

QByteArray bytesOf(const QString& text) { return windows1252::encode(text); }
QString textOf(const QByteArray& bytes) { return windows1252::decode(bytes); }

// Runs one provider step; its failure becomes the step's error.
template <typename Work>
decltype(auto) step(Step which, Work&& work) {
    try {
        return work();
    } catch (const ProviderFailure& failure) {
        throw crypto_api_errors::failure(which, failure.lastError);
    }
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

// The data of one operation reaches a core in pieces, which the core
// transforms in place (or only reads): an array in one piece, a file in
// pieces of kFilePiece streamed into its replacement, so a large file is
// never held whole in memory.
using Piece = std::function<void(char* data, qint64 size)>;
using DataPass = std::function<void(const Piece& piece)>;
// A core run over one operation's data.
using Core = std::function<void(const DataPass& data)>;
constexpr qint64 kFilePiece = 1 << 20;

DataPass wholeArray(QByteArray& bytes) {
    return [&bytes](const Piece& piece) { piece(bytes.data(), bytes.size()); };
}

// A text member: the text's bytes through a core, the result back as text.
QString throughBytes(const QString& text, const Core& core) {
    QByteArray bytes = bytesOf(text);
    core(wholeArray(bytes));
    return textOf(bytes);
}

// For the signing core, which only reads: the bytes are not copied.
DataPass readOnlyArray(const QByteArray& bytes) {
    return [&bytes](const Piece& piece) { piece(const_cast<char*>(bytes.constData()), bytes.size()); };
}

// A source of the file members, checked before anything else happens: an
// empty file is an index out of range, as an array of its bytes would be.
class Source {
public:
    explicit Source(const QString& path) : path_(path), file_(path) {
        if (file_.size() == 0) throw archive_errors::emptyArray();
        if (file_.size() > kMaxSource) throw crypto_api_errors::sourceTooLarge(path);
        dataSize_ = file_.size();
    }

    // Takes the trailer off the end: the last byte gives its length, and at
    // least one byte of data must come before it.
    QByteArray takeTrailer() {
        char last = 0;
        if (file_.readAt(file_.size() - 1, &last, 1) != 1) throw crypto_api_errors::sourceChanged(path_);
        const qint64 length = static_cast<quint8>(last);
        if (file_.size() < length + 2) throw crypto_api_errors::trailerPastStart(path_);
        dataSize_ = file_.size() - 1 - length;
        QByteArray trailer(static_cast<qsizetype>(length), '\0');
        if (file_.readAt(dataSize_, trailer.data(), length) != length) throw crypto_api_errors::sourceChanged(path_);
        return trailer;
    }

    // The pass that streams the data through a core into target, made when
    // the first piece is ready. A trailer that will not fit ends it before
    // the target is made.
    DataPass into(std::optional<ReplacingFile>& target, const QString& targetPath, const QByteArray* trailer) {
        return [this, &target, targetPath, trailer](const Piece& piece) {
            if (trailer) checkTrailer(*trailer);
            QByteArray buffer(static_cast<qsizetype>(std::min(kFilePiece, dataSize_)), Qt::Uninitialized);
            target.emplace(targetPath);
            for (qint64 left = dataSize_; left > 0;) {
                const qint64 n = file_.read(buffer.data(), std::min<qint64>(buffer.size(), left));
                if (n == 0) throw crypto_api_errors::sourceChanged(path_);
                piece(buffer.data(), n);
                target->write(buffer.data(), n);
                left -= n;
            }
        };
    }

    static void checkTrailer(const QByteArray& trailer) {
        if (trailer.size() > kMaxTrailer) throw crypto_api_errors::trailerTooLong(trailer.size());
    }

private:
    QString path_;
    InputFile file_;
    qint64 dataSize_ = 0;
};

// One file member: the source's data through a core into the target. The
// trailer text is emptied first; then either it is taken off the end of the
// source before the core runs (reading), or the core sets it and it is
// written after the data (writing). A trailer that does not fit leaves the
// target as it was.
enum class Trailer { TakenFromSource, WrittenAfterData };

void transformFile(const QString& sourcePath, const QString& targetPath, QByteArray& trailer, Trailer where,
                   const Core& core) {
    trailer.clear();
    Source source(sourcePath);
    const bool writing = where == Trailer::WrittenAfterData;
    if (!writing) trailer = source.takeTrailer();
    std::optional<ReplacingFile> target;
    core(source.into(target, targetPath, writing ? &trailer : nullptr));
    if (writing) {
        Source::checkTrailer(trailer);
        const char length = static_cast<char>(trailer.size());
        target->write(trailer.constData(), trailer.size());
        target->write(&length, 1);
    }
    target->commit();
}

}  // namespace

struct clsCryptoAPIandCompression::CryptoState {
    explicit CryptoState(QString folder) : keyFolder(std::move(folder)) {}
    ~CryptoState() { end(); }

    QString keyFolder;  // empty: the user's own settings folder
    // The five key texts, as bytes.
    QByteArray salt, publicPrivateKey, publicKey, sessionKeyBlob, signature;
    qint32 keyLengthFlags = 0;  // the key length in bits times 65536
    qint32 keyKind = 0;

    // The handles, in the order they must go: keys before their provider.
    std::unique_ptr<Provider> provider;
    std::optional<KeyContainer> container;
    std::optional<QByteArray> sessionKey;
    std::optional<RsaKey> keyPair;

    const Provider& requireProvider() const {
        if (!provider) fail(crypto_api_errors::kInvalidParameter);
        return *provider;
    }
    const Provider& providerFor(Step which) const {
        return step(which, [&]() -> const Provider& { return requireProvider(); });
    }
    RsaKey containerKey(qint32 kind) const { return container->keyPair(requireProvider(), kind); }

    void destroySessionKey() {
        if (sessionKey) wipe(*sessionKey);
        sessionKey.reset();
    }
    void end() {
        destroySessionKey();
        keyPair.reset();
        container.reset();
        provider.reset();
    }

    // The password key: RC4 from the SHA-1 of the password's bytes, into the
    // session key handle.
    void createPasswordKey(const QString& password) {
        const Provider& p = providerFor(Step::CreateHash);
        QByteArray secret = bytesOf(password);
        QByteArray digest = step(Step::HashData, [&] { return p.sha1(secret); });
        wipe(secret);
        destroySessionKey();
        sessionKey = digest.left(kRc4KeyBytes);
        wipe(digest);
    }

    // Destroys the session key however the operation ends.
    struct SessionKeyOfOneOperation {
        CryptoState& state;
        ~SessionKeyOfOneOperation() { state.destroySessionKey(); }
    };

    void passwordCore(const DataPass& data, const QString& password, bool encrypting) {
        SessionKeyOfOneOperation once{*this};
        createPasswordKey(password);
        const Provider& p = requireProvider();
        if (encrypting) {
            // As many random bytes as the key's salt holds (none), then a NUL.
            const int saltLength = kRc4SaltBytes;
            salt = QByteArray(saltLength + 1, '\0');
            salt.replace(0, saltLength, step(Step::RandomSalt, [&] { return p.random(saltLength); }));
        }
        // The key takes the first bytes of ValueSALT as its salt: as many as
        // it holds, which for these keys is none.
        step(Step::SetSalt, [&] {
            if (!sessionKey) fail(crypto_api_errors::kBadKey);
        });
        step(encrypting ? Step::Encrypt : Step::Decrypt, [&] {
            Rc4Stream rc4(p, *sessionKey);
            data([&](char* bytes, qint64 size) { rc4.apply(bytes, size); });
        });
    }

    void keyPairCore(const DataPass& data, bool encrypting) {
        SessionKeyOfOneOperation once{*this};
        if (encrypting) {
            const Provider& p = providerFor(Step::KeyPairSessionKey);
            destroySessionKey();
            sessionKey = step(Step::KeyPairSessionKey, [&] { return p.random(kRc4KeyBytes); });
            keyPair.reset();
            keyPair = step(Step::KeyPairPublicKey, [&] { return containerKey(keyKind); });
            sessionKeyBlob =
                step(Step::KeyPairExportSessionKey, [&] { return blobs::simpleBlob(p, *sessionKey, *keyPair); });
            step(Step::KeyPairEncrypt, [&] {
                Rc4Stream rc4(p, *sessionKey);
                data([&](char* bytes, qint64 size) { rc4.apply(bytes, size); });
            });
        } else {
            const Provider& p = providerFor(Step::KeyPairImportSessionKey);
            destroySessionKey();
            sessionKey = step(Step::KeyPairImportSessionKey, [&] {
                if (!keyPair) fail(crypto_api_errors::kBadKey);
                return blobs::readSimpleBlob(p, sessionKeyBlob, *keyPair);
            });
            keyPair.reset();
            keyPair = step(Step::KeyPairPrivateKey, [&] { return containerKey(keyKind); });
            step(Step::KeyPairDecrypt, [&] {
                Rc4Stream rc4(p, *sessionKey);
                data([&](char* bytes, qint64 size) { rc4.apply(bytes, size); });
            });
        }
    }

    void signingCore(const DataPass& data, bool signing) {
        const Provider& p = providerFor(Step::CreateHash);
        const QByteArray digest = step(Step::HashData, [&] {
            Sha1Stream hash(p);
            data([&](char* bytes, qint64 size) { hash.add(bytes, size); });
            return hash.digest();
        });
        if (signing) {
            // The description text "0" is not hashed in: the provider
            // ignores it, so the signature is over the data alone.
            signature = step(Step::SignHash, [&] { return p.signSha1(containerKey(kSignatureKey), digest); });
            return;
        }
        try {
            if (!keyPair) fail(crypto_api_errors::kBadKey);
            p.verifySha1(*keyPair, digest, signature);
        } catch (const ProviderFailure& failure) {
            const bool bad = failure.lastError == crypto_api_errors::kBadSignature;
            throw crypto_api_errors::failure(bad ? Step::BadSignature : Step::VerifySignature, failure.lastError);
        }
    }
};

clsCryptoAPIandCompression::clsCryptoAPIandCompression(DialogPort& dialogs)
    : clsCryptoAPIandCompression(dialogs, QString()) {}

clsCryptoAPIandCompression::clsCryptoAPIandCompression(DialogPort& dialogs, QString keyFolder)
    : dialogs_(dialogs), crypto_(std::make_unique<CryptoState>(std::move(keyFolder))) {}

clsCryptoAPIandCompression::~clsCryptoAPIandCompression() = default;

// --- Properties -------------------------------------------------------------

QString clsCryptoAPIandCompression::ValueSALT() const { return textOf(crypto_->salt); }
void clsCryptoAPIandCompression::setValueSALT(const QString& value) { crypto_->salt = bytesOf(value); }

QString clsCryptoAPIandCompression::ValuePublicPrivateKey() const { return textOf(crypto_->publicPrivateKey); }
void clsCryptoAPIandCompression::setValuePublicPrivateKey(const QString& value) {
    crypto_->publicPrivateKey = bytesOf(value);
    crypto_->publicKey.clear();
}

QString clsCryptoAPIandCompression::ValuePublicKey() const { return textOf(crypto_->publicKey); }
void clsCryptoAPIandCompression::setValuePublicKey(const QString& value) {
    crypto_->publicKey = bytesOf(value);
    crypto_->publicPrivateKey.clear();
}

QString clsCryptoAPIandCompression::ValueSessionKey() const { return textOf(crypto_->sessionKeyBlob); }
void clsCryptoAPIandCompression::setValueSessionKey(const QString& value) { crypto_->sessionKeyBlob = bytesOf(value); }

QString clsCryptoAPIandCompression::ValueSignature() const { return textOf(crypto_->signature); }
void clsCryptoAPIandCompression::setValueSignature(const QString& value) { crypto_->signature = bytesOf(value); }

qint32 clsCryptoAPIandCompression::KeyLength() const { return crypto_->keyLengthFlags / 65536; }
void clsCryptoAPIandCompression::setKeyLength(qint32 value) {
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw crypto_api_errors::keyLengthOverflow(value);
    crypto_->keyLengthFlags = value * 65536;
}

// --- Password encryption ----------------------------------------------------

void clsCryptoAPIandCompression::EncryptFile(const QString& SourceFile, const QString& DestFile,
                                             const QString& Password) {
    transformFile(SourceFile, DestFile, crypto_->salt, Trailer::WrittenAfterData,
                  [&](const DataPass& data) { crypto_->passwordCore(data, Password, true); });
}

void clsCryptoAPIandCompression::DecryptFile(const QString& SourceFile, const QString& DestFile,
                                             const QString& Password) {
    transformFile(SourceFile, DestFile, crypto_->salt, Trailer::TakenFromSource,
                  [&](const DataPass& data) { crypto_->passwordCore(data, Password, false); });
}

QString clsCryptoAPIandCompression::EncryptString(const QString& Text, const QString& Password) {
    return throughBytes(Text, [&](const DataPass& data) { crypto_->passwordCore(data, Password, true); });
}

QString clsCryptoAPIandCompression::DecryptString(const QString& Text, const QString& Password) {
    return throughBytes(Text, [&](const DataPass& data) { crypto_->passwordCore(data, Password, false); });
}

void clsCryptoAPIandCompression::EncryptByteArray(QByteArray& arrByteArray, const QString& Password) {
    crypto_->passwordCore(wholeArray(arrByteArray), Password, true);
}

void clsCryptoAPIandCompression::DecryptByteArray(QByteArray& arrByteArray, const QString& Password) {
    crypto_->passwordCore(wholeArray(arrByteArray), Password, false);
}

// --- Key pairs --------------------------------------------------------------

void clsCryptoAPIandCompression::Generate_KeyPair(bool UseExchangeKeyPair) {
    CryptoState& c = *crypto_;
    dialogs_.messageBox(QStringLiteral("Using key length of: ") + QString::number(KeyLength()) +
                            QStringLiteral(" using this CSP: ") + Provider::name(),
                        msg::OKOnly, QString());
    c.keyKind = UseExchangeKeyPair ? kExchangeKey : kSignatureKey;
    c.keyPair.reset();
    c.keyPair = step(Step::GenerateKeyPair, [&] {
        const Provider& p = c.requireProvider();
        // The length sits in the upper 16 bits of the flags; 0 asks for the default.
        int bits = static_cast<int>(static_cast<quint32>(c.keyLengthFlags) >> 16);
        if (bits == 0) bits = kRsaDefaultBits;
        if (bits < kRsaMinBits || bits > kRsaMaxBits || bits % 8 != 0) fail(crypto_api_errors::kBadFlags);
        RsaKey key = p.generateRsa(bits, algorithmOfKind(c.keyKind));
        c.container->store(key);
        return key;
    });
}

void clsCryptoAPIandCompression::Export_KeyPair(const QString& PrivateKeyPassword) {
    CryptoState& c = *crypto_;
    // The password key goes however the export ends.
    CryptoState::SessionKeyOfOneOperation once{c};
    c.publicKey = step(Step::ExportPublicBlob, [&] {
        c.requireProvider();
        if (!c.keyPair) fail(crypto_api_errors::kBadKey);
        return blobs::publicKeyBlob(*c.keyPair);
    });
    c.createPasswordKey(PrivateKeyPassword);
    c.publicPrivateKey = step(Step::ExportPrivateBlob, [&] {
        if (!c.keyPair) fail(crypto_api_errors::kBadKey);
        QByteArray clear = blobs::privateKeyBlob(*c.keyPair);
        QByteArray wrapped = blobs::rc4AfterHeader(c.requireProvider(), *c.sessionKey, clear);
        wipe(clear);
        return wrapped;
    });
}

void clsCryptoAPIandCompression::Import_KeyPair(const QString& PrivateKeyPassword, bool UseExchangeKeyPair) {
    CryptoState& c = *crypto_;
    if (c.publicKey.isEmpty() && c.publicPrivateKey.isEmpty())
        throw crypto_api_errors::failure(Step::ImportNoKeyText, crypto_api_errors::kNoKeyText);
    c.keyPair.reset();
    c.keyKind = UseExchangeKeyPair ? kExchangeKey : kSignatureKey;
    // The password key goes however the import ends, a wrong password included.
    CryptoState::SessionKeyOfOneOperation once{c};
    if (!c.publicPrivateKey.isEmpty()) {
        c.createPasswordKey(PrivateKeyPassword);
        c.keyPair = step(Step::ImportPrivateBlob, [&] {
            const Provider& p = c.requireProvider();
            QByteArray clear = blobs::rc4AfterHeader(p, *c.sessionKey, c.publicPrivateKey);
            std::optional<RsaKey> key;
            try {
                key = blobs::readPrivateKeyBlob(p, clear);
            } catch (...) {
                wipe(clear);
                throw;
            }
            wipe(clear);
            // An imported pair joins the container under the kind its blob names.
            c.container->store(*key);
            return std::move(*key);
        });
    } else {
        c.keyPair = step(Step::ImportPublicBlob, [&] { return blobs::readPublicKeyBlob(c.requireProvider(), c.publicKey); });
    }
}

// --- Key-pair encryption ----------------------------------------------------

void clsCryptoAPIandCompression::EncryptFile_KeyPair(const QString& SourceFile, const QString& DestFile) {
    transformFile(SourceFile, DestFile, crypto_->sessionKeyBlob, Trailer::WrittenAfterData,
                  [&](const DataPass& data) { crypto_->keyPairCore(data, true); });
}

void clsCryptoAPIandCompression::DecryptFile_KeyPair(const QString& SourceFile, const QString& DestFile) {
    transformFile(SourceFile, DestFile, crypto_->sessionKeyBlob, Trailer::TakenFromSource,
                  [&](const DataPass& data) { crypto_->keyPairCore(data, false); });
}

QString clsCryptoAPIandCompression::EncryptString_KeyPair(const QString& Text) {
    return throughBytes(Text, [&](const DataPass& data) { crypto_->keyPairCore(data, true); });
}

QString clsCryptoAPIandCompression::DecryptString_KeyPair(const QString& Text) {
    return throughBytes(Text, [&](const DataPass& data) { crypto_->keyPairCore(data, false); });
}

void clsCryptoAPIandCompression::EncryptByteArray_KeyPair(QByteArray& arrByteArray) {
    crypto_->keyPairCore(wholeArray(arrByteArray), true);
}

void clsCryptoAPIandCompression::DecryptByteArray_KeyPair(QByteArray& arrByteArray) {
    crypto_->keyPairCore(wholeArray(arrByteArray), false);
}

// --- Session ----------------------------------------------------------------

void clsCryptoAPIandCompression::SessionStart() {
    CryptoState& c = *crypto_;
    // A second start ends the session before it: its keys belong to the old provider.
    c.end();
    const QString folder = c.keyFolder.isEmpty() ? SettingsStore::forCurrentUser().userFolder() : c.keyFolder;
    step(Step::SessionStart, [&] {
        std::unique_ptr<Provider> provider = Provider::open();
        c.container = KeyContainer::acquire(folder);
        c.provider = std::move(provider);
    });
}

void clsCryptoAPIandCompression::SessionEnd() { crypto_->end(); }

// --- Signing ----------------------------------------------------------------

void clsCryptoAPIandCompression::SignFile_KeyPair(const QString& SourceFile, const QString& DestFile) {
    transformFile(SourceFile, DestFile, crypto_->signature, Trailer::WrittenAfterData,
                  [&](const DataPass& data) { crypto_->signingCore(data, true); });
}

void clsCryptoAPIandCompression::ValidateFile_KeyPair(const QString& SourceFile, const QString& DestFile) {
    transformFile(SourceFile, DestFile, crypto_->signature, Trailer::TakenFromSource,
                  [&](const DataPass& data) { crypto_->signingCore(data, false); });
}

void clsCryptoAPIandCompression::SignByteArray_KeyPair(const QByteArray& arrByteArray) {
    crypto_->signingCore(readOnlyArray(arrByteArray), true);
}

void clsCryptoAPIandCompression::ValidateByteArray_KeyPair(const QByteArray& arrByteArray) {
    crypto_->signingCore(readOnlyArray(arrByteArray), false);
}

QString clsCryptoAPIandCompression::SignString_KeyPair(const QString& Text) {
    crypto_->signingCore(readOnlyArray(bytesOf(Text)), true);
    return Text;
}

QString clsCryptoAPIandCompression::ValidateString_KeyPair(const QString& Text) {
    crypto_->signingCore(readOnlyArray(bytesOf(Text)), false);
    return Text;
}

// --- Providers --------------------------------------------------------------

QString clsCryptoAPIandCompression::ListAvailableProviders() {
    try {
        std::unique_ptr<Provider> own;
        const Provider* provider = crypto_->provider.get();
        if (!provider) {
            own = Provider::open();
            provider = own.get();
        }
        QString list;
        for (const QString& name : provider->loadedProviders())
            list += name + QLatin1Char(' ') + QString::number(kProviderType) + QStringLiteral("\r\n");
        return list;
    } catch (...) {
        return QStringLiteral("Function supposedly only supported in Windows 98 and Windows 2000.");
    }
}

}  // namespace orvalda
