#include "archive/crypto_api_container.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <openssl/crypto.h>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive_errors.h"
#include "archive/crypto_api_blobs.h"
#include "archive/crypto_api_errors.h"
#include "platform/replacing_file.h"
#include "platform/error.h"
#include "platform/user_key.h"
#include "platform/user_secret.h"

namespace orvalda::crypto_api {
namespace {

using namespace crypto_api_errors;

constexpr char kMagic[] = "OVKC";
constexpr char kVersion = 1;
constexpr int kPrefixBytes = 5;
constexpr int kEntryPrefixBytes = 5;
// Two sealed blobs of the longest keys fit many times over; a larger file is
// not a container of ours and is not read into memory.
constexpr qint64 kMaxFileBytes = 1 << 20;

QByteArray label(qint32 kind) { return QByteArray("Orvalda ") + KeyContainer::kName + ' ' + QByteArray::number(kind); }

QByteArray emptyContainer() { return QByteArray(kMagic, 4) + QByteArray(1, kVersion); }

// The whole file, or nothing when it cannot be opened; kKeysetEntryBad when
// what is there is no container file.
std::optional<QByteArray> readFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        ok = ::read(fd, bytes.data(), static_cast<size_t>(bytes.size())) == bytes.size();
    }
    ::close(fd);
    if (!ok) fail(kKeysetEntryBad);
    return bytes;
}

// A folder error as the Windows key store reports one.
long codeOfErrno(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return kAccessDenied;
    if (error == ENOSPC || error == EDQUOT) return kDiskFull;
    return kBadKeyset;
}

}  // namespace

QString KeyContainer::pathIn(const QString& folder) { return folder + QLatin1Char('/') + kName + ".keys"; }

KeyContainer KeyContainer::acquire(const QString& folder) {
    const QString path = pathIn(folder);
    KeyContainer container(folder);
    // A new container first, as the Windows providers are asked; the one
    // there when that fails.
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const QByteArray empty = emptyContainer();
        const bool written = ::write(fd, empty.constData(), empty.size()) == empty.size();
        ::close(fd);
        if (written) return container;
        ::unlink(QFile::encodeName(path).constData());
        fail(kDiskFull);
    }
    if (errno != EEXIST) fail(codeOfErrno(errno));

    const auto bytes = readFile(path);
    if (!bytes) fail(kBadKeyset);
    // A file cut short while it was first made holds no key yet.
    if (bytes->isEmpty()) return container;
    if (bytes->size() < kPrefixBytes || !bytes->startsWith(emptyContainer())) fail(kKeysetEntryBad);
    for (qsizetype at = kPrefixBytes; at < bytes->size();) {
        if (bytes->size() - at < kEntryPrefixBytes) fail(kKeysetEntryBad);
        const qint32 kind = static_cast<quint8>(bytes->at(at));
        const quint32 length = qFromLittleEndian<quint32>(bytes->constData() + at + 1);
        at += kEntryPrefixBytes;
        if ((kind != kExchangeKey && kind != kSignatureKey) || length > quint64(bytes->size() - at))
            fail(kKeysetEntryBad);
        container.sealed_[kind] = bytes->mid(at, static_cast<qsizetype>(length));
        at += static_cast<qsizetype>(length);
    }
    return container;
}

RsaKey KeyContainer::keyPair(const Provider& provider, qint32 kind) const {
    const auto entry = sealed_.find(kind);
    if (entry == sealed_.end()) fail(kNoKey);
    const auto userKey = UserKey::load(folder_);
    if (!userKey) fail(kBadKeyset);
    auto blob = OpenWithUserKey(*userKey, entry->second, label(kind));
    if (!blob) fail(kBadKeyset);
    struct Wipe {
        QByteArray& bytes;
        ~Wipe() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    } wipe{*blob};
    // The label ties each blob to its slot, so its algorithm is the slot's kind.
    return blobs::readPrivateKeyBlob(provider, *blob);
}

void KeyContainer::store(const RsaKey& key) {
    const qint32 kind = kindOfAlgorithm(key.algorithm());
    if (!key.hasPrivate() || kind == 0) fail(kBadKey);
    QByteArray blob = blobs::privateKeyBlob(key);
    std::optional<QByteArray> sealed;
    try {
        sealed = SealWithUserKey(UserKey::loadOrCreate(folder_), blob, label(kind));
    } catch (const Error&) {
        sealed.reset();
    }
    OPENSSL_cleanse(blob.data(), blob.size());
    if (!sealed) fail(kBadKeyset);
    const QByteArray before = sealed_[kind];
    sealed_[kind] = *sealed;
    try {
        write();
    } catch (...) {
        sealed_[kind] = before;
        throw;
    }
}

void KeyContainer::write() const {
    QByteArray bytes = emptyContainer();
    for (const auto& [kind, sealed] : sealed_) {
        if (sealed.isEmpty()) continue;
        bytes.append(static_cast<char>(kind));
        QByteArray length(4, '\0');
        qToLittleEndian(static_cast<quint32>(sealed.size()), length.data());
        bytes.append(length).append(sealed);
    }
    try {
        ReplacingFile file(pathIn(folder_), 0600);
        file.write(bytes.constData(), bytes.size());
        file.commit();
    } catch (const Error& error) {
        fail(error.number() == archive_errors::kDiskFull ? kDiskFull : kAccessDenied);
    }
}

}  // namespace orvalda::crypto_api
