#include "platform/user_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace orvalda {
namespace {

// Reads the whole key file; nothing when it is missing or not a key.
std::optional<QByteArray> readKeyFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QByteArray bytes(UserKey::kSize, '\0');
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == UserKey::kSize &&
              ::read(fd, bytes.data(), UserKey::kSize) == UserKey::kSize;
    ::close(fd);
    if (!ok) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return std::nullopt;
    }
    return bytes;
}

[[noreturn]] void fail(const QString& what, const QString& path) {
    throw Error(error_numbers::kUnspecified,
                QStringLiteral("No se puede guardar la contraseña: %1 (%2)").arg(what, path));
}

}  // namespace

UserKey::~UserKey() {
    if (!bytes_.isEmpty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

QString UserKey::pathIn(const QString& folder) { return folder + QStringLiteral("/password.key"); }

std::optional<UserKey> UserKey::load(const QString& folder) {
    auto bytes = readKeyFile(pathIn(folder));
    if (!bytes) return std::nullopt;
    return UserKey(std::move(*bytes));
}

UserKey UserKey::loadOrCreate(const QString& folder) {
    const QString path = pathIn(folder);
    if (auto key = load(folder)) return *key;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) fail(QStringLiteral("la clave no es válida"), path);
    if (!QDir().mkpath(folder)) fail(QStringLiteral("no se puede crear la carpeta"), folder);

    QByteArray bytes(kSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kSize) != 1)
        fail(QStringLiteral("no hay números aleatorios"), path);

    // Written whole under a private name with mode 0600 from the start, then
    // linked into place: a second program starting at the same moment either
    // wins the link or reads the finished file, never half of one.
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".%1.tmp").arg(::getpid()));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fail(QString::fromLocal8Bit(std::strerror(errno)), path);
    int error = 0;
    const bool written = ::write(fd, bytes.constData(), kSize) == kSize && ::fsync(fd) == 0;
    if (!written) error = errno;
    ::close(fd);
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (written && !linked) error = errno;
    ::unlink(temporary.constData());
    if (linked) return UserKey(std::move(bytes));
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (error == EEXIST) {
        if (auto key = load(folder)) return *key;
        fail(QStringLiteral("la clave no es válida"), path);
    }
    fail(QString::fromLocal8Bit(std::strerror(error)), path);
}

}  // namespace orvalda
