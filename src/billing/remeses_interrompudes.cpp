#include "billing/remeses_interrompudes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "billing/remeses_pendents.h"
#include "platform/file_errors.h"
#include "platform/replacing_file.h"
#include "platform/signed_files.h"

namespace orvalda {
namespace {

const QString kAplicacio = QStringLiteral("Orvalda");
const QString kSeccio = QStringLiteral("Cobraments");
const QString kValorCarpeta = QStringLiteral("CarpetaDisquets");

// What a path holds, against the file a remittance wrote.
enum class EstatFitxer {
    Sencer,       // the file, whole: its size and digest
    NoHiEs,       // nothing there, or another file
    Inaccessible  // the folder cannot be reached or the file cannot be read: nothing can be told
};

EstatFitxer estatDe(const QString& cami, qint64 mida, const QString& resum) {
    if (cami.isEmpty()) return EstatFitxer::NoHiEs;
    struct stat info;
    if (::stat(QFile::encodeName(cami).constData(), &info) != 0) {
        // Missing counts only where its folder is there to hold it (a removed
        // stick or an unmounted share hides a file that may well be whole).
        if (errno == ENOENT && QFileInfo(QFileInfo(cami).path()).isDir()) return EstatFitxer::NoHiEs;
        return EstatFitxer::Inaccessible;
    }
    if (!S_ISREG(info.st_mode) || info.st_size != mida) return EstatFitxer::NoHiEs;
    try {
        return QString::fromLatin1(Sha256::ofFile(cami).toHex()) == resum ? EstatFitxer::Sencer : EstatFitxer::NoHiEs;
    } catch (const Error&) {
        return EstatFitxer::Inaccessible;
    }
}

void sincronitzaCarpeta(const QString& cami) {
    const int carpeta =
        ::open(QFile::encodeName(QFileInfo(cami).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
        ::fsync(carpeta);
        ::close(carpeta);
    }
}

// The rename the run did not get to; the folder is synced so it lasts.
void posaAlLloc(const RemesaPendent& r) {
    if (::rename(QFile::encodeName(r.CamiTemporal).constData(), QFile::encodeName(r.Cami).constData()) != 0)
        throw file_errors::fromErrno(errno, QStringLiteral("escriure"), r.Cami);
    sincronitzaCarpeta(r.Cami);
}

// A part-written temporary file is no one's; a whole one the user chose not
// to keep. One that cannot go now is a leftover for a later clearing. True
// when this call removed it.
bool esborraTemporal(const QString& cami) {
    if (cami.isEmpty()) return false;
    const QByteArray nom = QFile::encodeName(cami);
    if (::unlink(nom.constData()) == 0) return true;
    if (errno != ENOENT)
        qWarning("remittance: temporary file %s not removed: %s", nom.constData(), std::strerror(errno));
    return false;
}

QString desfes(Connection& connexio, const RemesaPendent& r, bool carpetaInaccessible) {
    const MarquesDesfetes desfetes = DesfesMarquesRemesa(connexio, r.IdRemesa, carpetaInaccessible);
    if (!desfetes.trobada) return QString();
    esborraTemporal(r.CamiTemporal);
    const int tots = desfetes.desfets + desfetes.canviats;
    QString text = carpetaInaccessible
                       ? kRemesaDesfetaSenseCarpeta.arg(r.Cami)
                             .arg(desfetes.desfets)
                             .arg(tots)
                             .arg(QDir::toNativeSeparators(QFileInfo(r.Cami).path()))
                       : kRemesaDesfeta.arg(r.Cami).arg(desfetes.desfets).arg(tots);
    if (desfetes.canviats > 0) text += kRebutsCanviats.arg(desfetes.canviats);
    return text;
}

// One remittance: finished, undone, or left with the reason. "" when there is nothing to tell.
QString resol(Connection& connexio, DialogPort& dialogs, const RemesaPendent& r) {
    const EstatFitxer temporal = estatDe(r.CamiTemporal, r.Mida, r.Resum);
    if (temporal == EstatFitxer::Sencer) {
        posaAlLloc(r);
        TreuRemesaPendent(connexio, r.IdRemesa);
        return kRemesaCompletada.arg(r.Cami).arg(r.NumRebuts);
    }
    const EstatFitxer definitiu = estatDe(r.Cami, r.Mida, r.Resum);
    if (definitiu == EstatFitxer::Sencer) {
        // Renamed before the run died: only its row was left.
        TreuRemesaPendent(connexio, r.IdRemesa);
        return kRemesaCompletada.arg(r.Cami).arg(r.NumRebuts);
    }
    const bool inaccessible = temporal == EstatFitxer::Inaccessible || definitiu == EstatFitxer::Inaccessible;
    if (inaccessible) {
        const QString carpeta = QDir::toNativeSeparators(QFileInfo(r.Cami).path());
        const QString pregunta = kPreguntaRemesaInaccessible.arg(r.Cami, carpeta).arg(r.NumRebuts);
        if (dialogs.messageBox(pregunta, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) != msg::Yes)
            return QString();
    }
    // Undone unseen, the row stays to set the file aside once it is seen.
    return desfes(connexio, r, inaccessible);
}

// Moves the file to a free name beside it that ends in kSufixApartat, never
// over another file; returns that name. Where no such name can be taken, the
// file is removed and "" returned. Throws Error when it can be neither.
QString aparta(const QString& cami) {
    const QByteArray origen = QFile::encodeName(cami);
    int error = 0;
    for (int n = 1; n <= 100; ++n) {
        const QString desti = cami + kSufixApartat + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QByteArray nom = QFile::encodeName(desti);
        int fet = ::renameat2(AT_FDCWD, origen.constData(), AT_FDCWD, nom.constData(), RENAME_NOREPLACE);
        if (fet != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace (a network share):
            // the name is looked at first.
            struct stat info;
            if (::lstat(nom.constData(), &info) == 0) {
                errno = EEXIST;
            } else if (errno == ENOENT) {
                fet = ::rename(origen.constData(), nom.constData());
            }
        }
        if (fet == 0) {
            sincronitzaCarpeta(cami);
            return desti;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    if (::unlink(origen.constData()) == 0) {
        sincronitzaCarpeta(cami);
        return QString();
    }
    throw file_errors::fromErrno(error != 0 && error != EEXIST ? error : errno, QStringLiteral("apartar"), cami);
}

// An undone remittance: its file, whole where it was written, is set aside
// and the user told; a file no longer there (or another file by now) leaves
// nothing to do. While the folder cannot be seen it waits, without a word:
// the user was told when the marks were undone. Only the run whose rename or
// removal took the file tells of it, so two runs of this installation at
// once tell it once.
QStringList apartaDesfeta(Connection& connexio, const RemesaPendent& r) {
    const EstatFitxer definitiu = estatDe(r.Cami, r.Mida, r.Resum);
    if (definitiu == EstatFitxer::Inaccessible) return {};
    QStringList avisos;
    const QString quan = r.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    if (definitiu == EstatFitxer::Sencer) {
        try {
            const QString apartat = aparta(r.Cami);
            avisos << (apartat.isEmpty() ? kRemesaDesfetaEsborrada.arg(r.Cami, quan)
                                         : kRemesaDesfetaApartada.arg(r.Cami, quan, apartat));
        } catch (const Error& error) {
            // Still there: told at every start until it is gone. Gone: another
            // run of this installation took it a moment ago.
            if (QFileInfo::exists(r.Cami)) return {kRemesaDesfetaNoApartada.arg(r.Cami, quan, error.description())};
        }
    }
    // Its run is over: its temporary file is a leftover, whole or not.
    if (esborraTemporal(r.CamiTemporal)) avisos << kTemporalAbandonatEsborrat.arg(r.CamiTemporal);
    OblidaRemesaDesfeta(connexio, r.IdRemesa);
    return avisos;
}

// This installation's remittances that runs left, each dealt with on its own:
// one that fails is told and waits, the others go on.
QStringList recorre(Connection& connexio, SettingsStore& settings, DialogPort* dialogs) {
    QStringList avisos;
    if (!TeRemesesPendents(connexio)) return avisos;
    const EstacioRemeses estacio = AquestaEstacio(settings);
    for (const RemesaPendent& r : LlegeixRemesesPendents(connexio)) {
        if (!ResolDAquestaEstacio(r, estacio)) continue;
        if (!r.Desfeta && !dialogs) continue;
        try {
            if (r.Desfeta) {
                avisos += apartaDesfeta(connexio, r);
            } else {
                const QString avis = resol(connexio, *dialogs, r);
                if (!avis.isEmpty()) avisos << avis;
            }
        } catch (const Error& error) {
            avisos << kRemesaPerResoldre.arg(r.Cami, error.description());
        }
    }
    return avisos;
}

}  // namespace

QStringList AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, SettingsStore& settings,
                                      const QString& carpetaRestes) {
    QStringList avisos;
    try {
        avisos += recorre(connexio, settings, &dialogs);
        for (const QString& cami : RemoveAbandonedTempFiles(carpetaRestes, TemporalsRemesesPendents(connexio)))
            avisos << kTemporalAbandonatEsborrat.arg(cami);
    } catch (const Error& error) {
        // The rows could not be read (a busy data file): the next time will.
        avisos << kRemesesNoComprovades.arg(error.description());
    }
    return avisos;
}

QStringList ApartaRemesesDesfetes(Connection& connexio, SettingsStore& settings) {
    try {
        return recorre(connexio, settings, nullptr);
    } catch (const Error& error) {
        return {kRemesesNoComprovades.arg(error.description())};
    }
}

QStringList TemporalsRemesesPendents(Connection& connexio) {
    QStringList camins;
    if (!TeRemesesPendents(connexio)) return camins;
    for (const RemesaPendent& r : LlegeixRemesesPendents(connexio))
        if (!r.Desfeta) camins << r.CamiTemporal;
    return camins;
}

QString CarpetaDisquets(const SettingsStore& settings) {
    return settings.userValue(kAplicacio, kSeccio, kValorCarpeta);
}

void RecordaCarpetaDisquets(SettingsStore& settings, const QString& cami) {
    settings.setUserValue(kAplicacio, kSeccio, kValorCarpeta, QFileInfo(cami).absolutePath());
}

}  // namespace orvalda
