/*
 * Writes log lines straight to a file descriptor and counts those written and those lost. Escriu
 * stamps a line; escriu opens the file on first need and, when a write is refused, has
 * passaAlAlternatiu replay the buffered lines in the second folder. If that fails, perd stops all
 * further writing. Tanca can still discover a failure and move the log, so estat is final only
 * after it.
 */
#include "upgrade/registre_script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"
#include "platform/file_errors.h"
#include "upgrade/log_actualitzacio.h"

namespace orvalda {
namespace {

QByteArray nomDisc(const QString& cami) { return QFile::encodeName(cami); }

// The whole of `bytes` at the end of the file, or nothing: what a short write
// left is cut off again. errno tells why on false.
bool escriuSencer(int fd, const QByteArray& bytes) {
    // The end offset is where this line starts: if a log of 100 bytes takes 25 of a 40-byte line,
    // it is cut back to 100.
    const off_t abans = ::lseek(fd, 0, SEEK_END);
    qsizetype fet = 0;
    while (fet < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + fet, static_cast<size_t>(bytes.size() - fet));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so a full disk is reported; the reason is saved
            // because ftruncate may overwrite errno.
            const int motiu = n == 0 ? ENOSPC : errno;
            if (abans >= 0 && fet > 0) (void)::ftruncate(fd, abans);
            errno = motiu;
            return false;
        }
        fet += n;
    }
    return true;
}

// fsync and close; errno tells why on false.
bool tanca(int fd) {
    // The descriptor is closed even when fsync fails, and the fsync reason wins over whatever
    // close leaves in errno.
    const bool desat = ::fsync(fd) == 0;
    const int motiu = errno;
    const bool tancat = ::close(fd) == 0;
    if (!desat) errno = motiu;
    return desat && tancat;
}

}  // namespace

QString missatges_registre::Frase(const EstatRegistre& registre) {
    if (registre.cami.isEmpty())
        return registre.falten > 0
                   ? QStringLiteral("El registre de l'execució no s'ha pogut escriure: %1.").arg(registre.motiu)
                   : QString();
    if (registre.falten == 1)
        return QStringLiteral("Vegi el registre %1, on falta 1 línia que no s'hi ha pogut escriure: %2.")
            .arg(registre.cami, registre.motiu);
    if (registre.falten > 1)
        return QStringLiteral("Vegi el registre %1, on falten %2 línies que no s'hi han pogut escriure: %3.")
            .arg(registre.cami)
            .arg(registre.falten)
            .arg(registre.motiu);
    // A reason with no line missing means the log moved to the other folder.
    if (!registre.motiu.isEmpty())
        return QStringLiteral("Vegi el registre %1; al costat de l'script no s'ha pogut escriure: %2.")
            .arg(registre.cami, registre.motiu);
    return QStringLiteral("Vegi el registre %1.").arg(registre.cami);
}

QString RegistreAlternatiu(const QString& cami, const QString& dades) {
    if (dades.isEmpty()) return QString();
    const QDir propia = QFileInfo(cami).absoluteDir();
    const QDir carpeta = QFileInfo(dades).absoluteDir();
    const QString a = propia.canonicalPath();
    const QString b = carpeta.canonicalPath();
    // Canonical paths see through symbolic links but are empty for a folder that does not exist,
    // hence the fallback to absolute paths.
    const bool mateixa = a.isEmpty() || b.isEmpty() ? propia.absolutePath() == carpeta.absolutePath() : a == b;
    return mateixa ? QString() : carpeta.absoluteFilePath(QFileInfo(cami).fileName());
}

QString RegistreDeLExecucio(const QString& cami, const QString& dades) {
    if (QFileInfo::exists(cami)) return cami;
    const QString alternatiu = RegistreAlternatiu(cami, dades);
    return !alternatiu.isEmpty() && QFileInfo::exists(alternatiu) ? alternatiu : cami;
}

RegistreScript::RegistreScript(const Clock& clock, QString cami, QString alternatiu, Obertura obertura)
    : clock_(clock),
      cami_(std::move(cami)),
      alternatiu_(obertura == Obertura::AlFinal ? QString() : std::move(alternatiu)),
      obertura_(obertura) {}

RegistreScript::~RegistreScript() { Tanca(); }

bool RegistreScript::Escriu(const QString& text) {
    return escriu((DataHoraLinia(clock_.now()) + text + QStringLiteral("\r\n")).toUtf8());
}

bool RegistreScript::EscriuError(const Error& error, const QString& comanda) {
    return Escriu(LiniaError(error, comanda));
}

bool RegistreScript::escriu(const QByteArray& linia) {
    // Once a line is lost no later one is tried, so the log has no gap in the middle: if the third
    // of five lines is refused for good, two are written and three are missing.
    if (perdut_) {
        ++falten_;
        return false;
    }
    // The line is buffered before it is written, so a move to the other folder includes the
    // refused line and escriu can return true at once.
    const bool alternatiuAMa = !alternatiu_.isEmpty() && actual_ != alternatiu_;
    if (alternatiuAMa) linies_.push_back(linia);
    if (fd_ < 0) {
        // A new log starts empty; lines after a Tanca go after those it has.
        const bool nou = actual_.isEmpty() && obertura_ == Obertura::AlPrimerEscrit;
        if (actual_.isEmpty()) actual_ = cami_;
        fd_ = ::open(nomDisc(actual_).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (nou ? O_TRUNC : O_APPEND), 0666);
        struct stat dades {};
        // The size is taken before this run's first line; a non-zero value keeps perd from
        // deleting a log that already had content.
        if (fd_ >= 0 && obertura_ == Obertura::AlFinal && escrites_ == 0 && ::fstat(fd_, &dades) == 0)
            previes_ = dades.st_size;
        if (fd_ < 0) {
            motiu_ = file_errors::systemReason(errno);
            if (alternatiuAMa && passaAlAlternatiu()) return true;
            perd();
            return false;
        }
    }
    if (escriuSencer(fd_, linia)) {
        ++escrites_;
        return true;
    }
    motiu_ = file_errors::systemReason(errno);
    if (alternatiuAMa && passaAlAlternatiu()) return true;
    perd();
    return false;
}

bool RegistreScript::passaAlAlternatiu() {
    const int fd = ::open(nomDisc(alternatiu_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Taken: another station's log of the same second.
    if (fd < 0) return false;
    bool fet = true;
    for (const QByteArray& linia : linies_) fet = fet && escriuSencer(fd, linia);
    // The copy must be on disk before the first log is removed, or a late failure could lose both.
    if (!fet || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(nomDisc(alternatiu_).constData());
        return false;
    }
    // The lines are all there: the incomplete log beside the script goes.
    if (fd_ >= 0) ::close(fd_);
    ::unlink(nomDisc(cami_).constData());
    fd_ = fd;
    actual_ = alternatiu_;
    // The buffer includes the line just refused: with two lines written and a third refused, this
    // becomes 3 and nothing is missing.
    escrites_ = static_cast<qint64>(linies_.size());
    linies_.clear();
    return true;
}

void RegistreScript::perd() {
    perdut_ = true;
    linies_.clear();
    ++falten_;
    if (fd_ >= 0 && escrites_ == 0 && previes_ == 0) {
        // Nothing of the run's in it: no message names it.
        ::close(fd_);
        fd_ = -1;
        ::unlink(nomDisc(actual_).constData());
    }
}

void RegistreScript::Tanca() {
    if (fd_ < 0) return;
    // The member is cleared before closing, so neither passaAlAlternatiu nor the destructor closes
    // the same descriptor again.
    const int fd = std::exchange(fd_, -1);
    if (tanca(fd)) return;
    const QString motiu = file_errors::systemReason(errno);
    if (!perdut_ && !alternatiu_.isEmpty() && actual_ != alternatiu_) {
        motiu_ = motiu;
        // The nested Tanca closes the new file; since actual_ now equals alternatiu_, a failure
        // there cannot start another move.
        if (passaAlAlternatiu()) {
            Tanca();
            return;
        }
    }
    // What reached the disk is not known: none of the run's lines counts as
    // written, and the file stays as it is.
    if (motiu_.isEmpty()) motiu_ = motiu;
    // With four lines written and one already lost, five are now missing, and estat returns no
    // path because both counters it tests are zero.
    falten_ += escrites_;
    escrites_ = 0;
    previes_ = 0;
    perdut_ = true;
    linies_.clear();
}

EstatRegistre RegistreScript::estat() const {
    EstatRegistre estat;
    if (escrites_ > 0 || previes_ > 0) estat.cami = actual_;
    estat.falten = falten_;
    estat.motiu = motiu_;
    return estat;
}

}  // namespace orvalda
