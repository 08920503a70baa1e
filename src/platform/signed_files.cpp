#include "platform/signed_files.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include "platform/settings_store.h"

namespace orvalda {
namespace {

using namespace signed_files;

Error noKey(const QString& path) {
    return Error(kNoKey, QStringLiteral("No es pot llegir la clau pública de les actualitzacions (%1)").arg(path));
}

Error badSignature() {
    return Error(kBadSignature,
                 QStringLiteral("La signatura no és vàlida: el fitxer no és el que ha signat Quimbra"));
}

Error badManifest(int line, const QString& why) {
    return Error(kBadManifest,
                 QStringLiteral("El manifest de les actualitzacions no és vàlid (línia %1: %2)").arg(line).arg(why));
}

Error unreadable(const QString& path, const QString& why) {
    return Error(kUnreadable, QStringLiteral("No es pot llegir el fitxer %1: %2").arg(path, why));
}

bool isLowerHex(const QByteArray& text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "a.b.c", each part one or more digits.
bool isVersion(const QByteArray& text) {
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 3) return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part.size() > 9) return false;
        for (const char c : part)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

// A name that stays inside the folder it is installed into.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name.trimmed() == name;
}

QList<ManifestEntry> parseManifest(const QByteArray& text) {
    if (text.contains('\r')) throw badManifest(1, QStringLiteral("les línies acaben en CR LF"));
    if (!text.endsWith('\n')) throw badManifest(int(text.count('\n')) + 1, QStringLiteral("falta el final de línia"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();  // after the last LF
    if (lines.isEmpty() || lines.first() != kManifestHeader)
        throw badManifest(1, QStringLiteral("no comença amb \"%1\"").arg(QLatin1String(kManifestHeader)));

    QList<ManifestEntry> entries;
    QSet<QString> names;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const int number = i + 1;
        if (line.size() < 64 + 1 + 5 + 1 + 1 || line[64] != ' ' || !isLowerHex(line.left(64)))
            throw badManifest(number, QStringLiteral("s'esperava el SHA-256 en 64 xifres hexadecimals"));
        const int blank = line.indexOf(' ', 65);
        if (blank < 0 || !isVersion(line.mid(65, blank - 65)))
            throw badManifest(number, QStringLiteral("s'esperava una versió a.b.c"));
        const QString name = utf8.decode(line.mid(blank + 1));
        if (utf8.hasError()) throw badManifest(number, QStringLiteral("el nom no és UTF-8"));
        if (!isPlainFileName(name)) throw badManifest(number, QStringLiteral("el nom no és un nom de fitxer"));
        if (names.contains(name))
            throw badManifest(number, QStringLiteral("el fitxer %1 hi surt dues vegades").arg(name));
        names.insert(name);
        entries.append({QByteArray::fromHex(line.left(64)), QString::fromLatin1(line.mid(65, blank - 65)), name});
    }
    return entries;
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw unreadable(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw unreadable(path, file.errorString());
    return bytes;
}

}  // namespace

// --- Sha256 -----------------------------------------------------------------

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1)
        throw Error(kUnreadable, QStringLiteral("No es pot calcular el SHA-256"));
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::add(const char* bytes, qint64 size) {
    if (size > 0) EVP_DigestUpdate(ctx_, bytes, static_cast<size_t>(size));
}

QByteArray Sha256::result() {
    QByteArray digest(kDigestSize, '\0');
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_, reinterpret_cast<unsigned char*>(digest.data()), &length);
    return digest;
}

QByteArray Sha256::of(const QByteArray& bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.result();
}

QByteArray Sha256::ofFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw unreadable(path, file.errorString());
    Sha256 hash;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0) throw unreadable(path, file.errorString());
        if (n == 0) break;
        hash.add(piece.constData(), n);
    }
    return hash.result();
}

// --- MakerKey ---------------------------------------------------------------

MakerKey MakerKey::load(const QString& pemPath) {
    QByteArray pem;
    try {
        pem = readWhole(pemPath);
    } catch (const Error&) {
        throw noKey(pemPath);
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key) throw noKey(pemPath);
    std::shared_ptr<EVP_PKEY> owned(key, EVP_PKEY_free);
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) throw noKey(pemPath);
    return MakerKey(std::move(owned));
}

QString MakerKey::installedPath(const QString& systemFolder) {
    // Only the system folder is read: a per-user fallback would let any user
    // name a key of their own.
    const SettingsStore system(QString(), systemFolder);
    const QString set =
        system.registryValue(SettingsStore::Root::LocalMachine, kKeySettingPath, kKeySettingName).toString().trimmed();
    if (set.isEmpty()) return QDir(systemFolder).filePath(kDefaultKeyName);
    return QDir(systemFolder).filePath(set);  // an absolute path stays as it is
}

MakerKey MakerKey::installed(const QString& systemFolder) { return load(installedPath(systemFolder)); }

bool MakerKey::verifies(const QByteArray& message, const QByteArray& signature) const {
    if (!key_ || signature.size() != kSignatureSize) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

// --- Signed forms -----------------------------------------------------------

QByteArray OpenSigned(const QByteArray& signedBytes, const MakerKey& key) {
    if (signedBytes.size() < kTrailerSize || signedBytes.back() != kTrailerByte) throw badSignature();
    const qsizetype signedSize = signedBytes.size() - kTrailerSize;
    QByteArray message = signedBytes.left(signedSize);
    if (!key.verifies(message, signedBytes.mid(signedSize, kSignatureSize))) throw badSignature();
    return message;
}

SignedManifest SignedManifest::open(const QByteArray& signedBytes, const MakerKey& key) {
    SignedManifest manifest;
    manifest.entries_ = parseManifest(OpenSigned(signedBytes, key));
    return manifest;
}

SignedManifest SignedManifest::openFile(const QString& path, const MakerKey& key) { return open(readWhole(path), key); }

const ManifestEntry* SignedManifest::entryFor(const QString& name, Lookup* lookup) const {
    const ManifestEntry* anyCase = nullptr;
    int anyCaseCount = 0;
    for (const ManifestEntry& entry : entries_) {
        if (entry.name == name) {
            if (lookup) *lookup = Lookup::Found;
            return &entry;
        }
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            anyCase = &entry;
            ++anyCaseCount;
        }
    }
    if (lookup) *lookup = anyCaseCount == 1 ? Lookup::Found : anyCaseCount == 0 ? Lookup::Missing : Lookup::Ambiguous;
    return anyCaseCount == 1 ? anyCase : nullptr;
}

bool SignedManifest::lists(const QString& name, const QByteArray& sha256) const {
    const ManifestEntry* entry = entryFor(name);
    return entry && entry->sha256 == sha256;
}

}  // namespace orvalda
