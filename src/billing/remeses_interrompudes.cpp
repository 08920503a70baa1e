#include "billing/remeses_interrompudes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "billing/remeses_pendents.h"
#include "platform/computer_name.h"
#include "platform/file_errors.h"
#include "platform/replacing_file.h"
#include "platform/run_identity.h"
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

// The rename the run did not get to; the folder is synced so it lasts.
void posaAlLloc(const RemesaPendent& r) {
    if (::rename(QFile::encodeName(r.CamiTemporal).constData(), QFile::encodeName(r.Cami).constData()) != 0)
        throw file_errors::fromErrno(errno, QStringLiteral("escriure"), r.Cami);
    const int carpeta =
        ::open(QFile::encodeName(QFileInfo(r.Cami).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
        ::fsync(carpeta);
        ::close(carpeta);
    }
}

QString desfes(Connection& connexio, const RemesaPendent& r) {
    const MarquesDesfetes desfetes = DesfesMarquesRemesa(connexio, r.IdRemesa);
    if (!desfetes.trobada) return QString();
    // A part-written file is no one's; a whole one the user chose not to keep.
    ::unlink(QFile::encodeName(r.CamiTemporal).constData());
    QString text = kRemesaDesfeta.arg(r.Cami).arg(desfetes.desfets + desfetes.canviats);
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
    if (temporal == EstatFitxer::Inaccessible || definitiu == EstatFitxer::Inaccessible) {
        const QString carpeta = QDir::toNativeSeparators(QFileInfo(r.Cami).path());
        const QString pregunta = kPreguntaRemesaInaccessible.arg(r.Cami, carpeta).arg(r.NumRebuts);
        if (dialogs.messageBox(pregunta, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) != msg::Yes)
            return QString();
    }
    return desfes(connexio, r);
}

}  // namespace

QStringList AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, const QString& carpetaRestes) {
    QStringList avisos;
    try {
        if (TeRemesesPendents(connexio)) {
            const QString ordinador = NomOrdinador();
            const QString aquesta = CurrentRunId();
            for (const RemesaPendent& r : LlegeixRemesesPendents(connexio)) {
                if (r.Ordinador != ordinador) continue;
                if (r.Execucio != aquesta && !RunHasEnded(r.Execucio)) continue;
                try {
                    const QString avis = resol(connexio, dialogs, r);
                    if (!avis.isEmpty()) avisos << avis;
                } catch (const Error& error) {
                    avisos << kRemesaPerResoldre.arg(r.Cami, error.description());
                }
            }
        }
        for (const QString& cami : RemoveAbandonedTempFiles(carpetaRestes, TemporalsRemesesPendents(connexio)))
            avisos << kTemporalAbandonatEsborrat.arg(cami);
    } catch (const Error& error) {
        // The rows could not be read (a busy data file): the next time will.
        avisos << kRemesesNoComprovades.arg(error.description());
    }
    return avisos;
}

QStringList TemporalsRemesesPendents(Connection& connexio) {
    QStringList camins;
    if (!TeRemesesPendents(connexio)) return camins;
    for (const RemesaPendent& r : LlegeixRemesesPendents(connexio)) camins << r.CamiTemporal;
    return camins;
}

QString CarpetaDisquets(const SettingsStore& settings) {
    return settings.userValue(kAplicacio, kSeccio, kValorCarpeta);
}

void RecordaCarpetaDisquets(SettingsStore& settings, const QString& cami) {
    settings.setUserValue(kAplicacio, kSeccio, kValorCarpeta, QFileInfo(cami).absolutePath());
}

}  // namespace orvalda
