/*
 * Finds files in a folder by name whatever their case, decides which of them need a signature, and
 * copies them into place with a check against the folder's signed manifest. Manifests loads the
 * key once and each folder's manifest on first use, then answers from memory until oblida drops
 * the folder. InstallaFitxer hashes the bytes while it copies them and commits the new file only
 * when a given manifest lists that hash under the signed name.
 */
#include "upgrade/fitxers_programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive_errors.h"
#include "platform/replacing_file.h"

namespace orvalda::fitxers_programa {

bool EsPrograma(const QString& nom) { return kProgrames.contains(nom, Qt::CaseInsensitive); }

bool CalSignatura(const QString& nom) {
    return EsPrograma(nom) || nom.compare(QStringLiteral("Buida.mdb"), Qt::CaseInsensitive) == 0 ||
           nom.compare(QStringLiteral("Model.mdb"), Qt::CaseInsensitive) == 0;
}

// An empty folder must return early, since QDir takes an empty path as the current directory.
QStringList Fitxers(const QString& carpeta) {
    if (carpeta.isEmpty()) return {};
    return QDir(carpeta).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString NomPresent(const QString& carpeta, const QString& nom) {
    if (carpeta.isEmpty()) return QString();
    return NomEntre(Fitxers(carpeta), nom);
}

QString NomEntre(const QStringList& noms, const QString& nom) {
    const QStringList trobats = NomsEntre(noms, nom);
    return trobats.isEmpty() ? QString() : trobats.first();
}

// An exact match wins alone; otherwise every name that differs only in case comes back. With
// "A.exe" and "a.EXE" present, asking for "A.exe" gives that one, asking for "a.exe" gives both,
// so a size above 1 means an ambiguous name.
QStringList NomsEntre(const QStringList& noms, const QString& nom) {
    if (nom.isEmpty()) return {};
    QStringList trobats;
    for (const QString& n : noms) {
        if (n == nom) return {n};
        if (n.compare(nom, Qt::CaseInsensitive) == 0) trobats << n;
    }
    return trobats;
}

// Only builds the error; the caller throws it.
Error NomsRepetits(const QString& carpeta, const QStringList& noms) {
    return Error(kNomsRepetits, QStringLiteral("A %1 hi ha fitxers que només es diferencien en majúscules i "
                                               "minúscules (%2): no se n'instal·la cap")
                                    .arg(carpeta, noms.join(QStringLiteral(", "))));
}

// Compares device and inode, so a symbolic link or another spelling of the path still counts as
// the same folder. A folder that cannot be examined gives false.
bool MateixaCarpeta(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (a.isEmpty() || b.isEmpty()) return false;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString Cami(const QString& carpeta, const QString& nom) {
    if (carpeta.endsWith(QLatin1Char('/'))) return carpeta + nom;
    return carpeta + QLatin1Char('/') + nom;
}

Manifests::Manifests(QString carpetaSistema) : carpetaSistema_(std::move(carpetaSistema)) {}

// The pointer leads into the cached entry, so it must not be used after oblida on the same folder.
// A missing or unreadable manifest is cached as well and gives null until then.
const SignedManifest* Manifests::de(const QString& carpeta) {
    const QString clauCarpeta = QFileInfo(carpeta).absoluteFilePath();
    auto it = manifests_.find(clauCarpeta);
    if (it == manifests_.end()) {
        std::optional<SignedManifest> manifest;
        // clau_ has two levels: outer empty means not tried yet, inner empty means the load
        // failed. A failure is thus logged once and not tried again by this object.
        if (!clau_) {
            try {
                clau_ = std::optional<MakerKey>(MakerKey::installed(carpetaSistema_));
            } catch (const Error& e) {
                qWarning("program refresh: %s", qPrintable(e.numberAndDescription()));
                clau_ = std::optional<MakerKey>();
            }
        }
        const QStringList noms = NomsEntre(Fitxers(carpeta), signed_files::kManifestName);
        // Names differing only in case, none of them exact, count as no manifest rather than a
        // choice between them.
        const QString nom = noms.size() == 1 ? noms.first() : QString();
        if (*clau_ && !nom.isEmpty()) {
            try {
                manifest = SignedManifest::openFile(Cami(carpeta, nom), **clau_);
            } catch (const Error& e) {
                qWarning("program refresh: %s: %s", qPrintable(Cami(carpeta, nom)), qPrintable(e.numberAndDescription()));
            }
        }
        it = manifests_.emplace(clauCarpeta, std::move(manifest)).first;
    }
    return it->second ? &*it->second : nullptr;
}

void Manifests::oblida(const QString& carpeta) { manifests_.erase(QFileInfo(carpeta).absoluteFilePath()); }

bool Manifests::signat(const QString& carpeta, const QString& nom) {
    const SignedManifest* manifest = de(carpeta);
    return manifest && manifest->lists(nom, Sha256::ofFile(Cami(carpeta, nom)));
}

namespace {

// Sets the target's modification time to the source's.
void CopiaData(const struct stat& origen, const QString& desti) {
    // utimensat takes the access time first, then the modification time.
    const struct timespec temps[2] = {origen.st_atim, origen.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(desti).constData(), temps, 0) != 0)
        throw archive_errors::fromErrno(errno, QStringLiteral("escriure"), desti);
}

}  // namespace

// False means only that the manifest does not list the content; read and write failures throw. A
// null manifest skips the check.
bool InstallaFitxer(const QString& origen, const QString& desti, bool programa, const SignedManifest* manifest,
                    const QString& nomSignat) {
    const QByteArray camiOrigen = QFile::encodeName(origen);
    const int fd = ::open(camiOrigen.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw archive_errors::fromErrno(errno, QStringLiteral("llegir"), origen);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno ? errno : EISDIR;
        ::close(fd);
        throw archive_errors::fromErrno(error, QStringLiteral("llegir"), origen);
    }

    ReplacingFile nou(desti, programa ? 0755 : 0666);
    Sha256 digest;
    QByteArray tros(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, tros.data(), static_cast<size_t>(tros.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is kept before close, which may overwrite it.
            const int error = errno;
            ::close(fd);
            throw archive_errors::fromErrno(error, QStringLiteral("llegir"), origen);
        }
        if (n == 0) break;
        digest.add(tros.constData(), n);
        nou.write(tros.constData(), n);
    }
    ::close(fd);

    if (manifest && !manifest->lists(nomSignat, digest.result())) {
        nou.discard();
        return false;
    }
    nou.commit();
    // chmod ignores the umask, so a program ends up with exactly 0755.
    if (programa && ::chmod(QFile::encodeName(desti).constData(), 0755) != 0)
        throw archive_errors::fromErrno(errno, QStringLiteral("escriure"), desti);
    // The times come from the descriptor that was read, and are set last because writing would
    // change them.
    CopiaData(info, desti);
    return true;
}

}  // namespace orvalda::fitxers_programa
