#include "billing/remeses_interrompudes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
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
const QString kFormatQuan = QStringLiteral("dd/MM/yyyy HH:mm");
// The names a file set aside may take: "<name>.no-enviar", then "-2" to "-100".
constexpr int kNomsApartats = 100;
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
// False when the temporary file has gone meanwhile: another start of this
// computer (another of its users) settled the same remittance at that moment.
bool posaAlLloc(const RemesaPendent& r) {
    if (::rename(QFile::encodeName(r.CamiTemporal).constData(), QFile::encodeName(r.Cami).constData()) != 0) {
        if (errno == ENOENT && QFileInfo(QFileInfo(r.Cami).path()).isDir()) return false;
        throw file_errors::fromErrno(errno, QStringLiteral("escriure"), r.Cami);
    }
    sincronitzaCarpeta(r.Cami);
    return true;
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
    if (temporal == EstatFitxer::Sencer && posaAlLloc(r)) {
        TreuRemesaPendent(connexio, r.IdRemesa);
        return kRemesaCompletada.arg(r.Cami).arg(r.NumRebuts);
    }
    const EstatFitxer definitiu = estatDe(r.Cami, r.Mida, r.Resum);
    if (definitiu == EstatFitxer::Sencer) {
        // Renamed before the run died (or by another start just now): only
        // its row was left.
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

QString nomApartat(const QString& cami, int n) {
    return cami + kSufixApartat + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
}

// Moves the file to a free name beside it that ends in kSufixApartat, never
// over another file; returns that name. Where no such name can be taken, the
// file is removed and "" returned. Throws Error when it can be neither.
QString aparta(const QString& cami) {
    const QByteArray origen = QFile::encodeName(cami);
    int error = 0;
    for (int n = 1; n <= kNomsApartats; ++n) {
        const QString desti = nomApartat(cami, n);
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

// Where a run that died after setting the file aside left it: the first
// set-aside name that holds that very file; "" when none does.
QString trobaApartat(const RemesaPendent& r) {
    for (int n = 1; n <= kNomsApartats; ++n)
        if (const QString nom = nomApartat(r.Cami, n); estatDe(nom, r.Mida, r.Resum) == EstatFitxer::Sencer) return nom;
    return QString();
}

void afegeix(AvisosRemeses& a, const AvisosRemeses& b) {
    a.fets += b.fets;
    a.alertes += b.alertes;
    a.apartades += b.apartades;
}

// An undone remittance: its file, whole where it was written, is set aside
// and the user told; a file no longer there (or another file by now) leaves
// nothing to do, unless a run that died had set it aside first: that is told
// now. While the folder cannot be seen it waits, without a word: the user
// was told when the marks were undone. The run takes the row first
// (`execucio`), so two runs of this computer at once tell it once, and the
// row is forgotten only once the user has been told.
AvisosRemeses apartaDesfeta(Connection& connexio, const RemesaPendent& r, const QString& execucio) {
    AvisosRemeses avisos;
    const EstatFitxer definitiu = estatDe(r.Cami, r.Mida, r.Resum);
    if (definitiu == EstatFitxer::Inaccessible || !PrenRemesaDesfeta(connexio, r, execucio)) return avisos;
    const QString quan = r.DataHora.toString(kFormatQuan);
    if (definitiu == EstatFitxer::Sencer) {
        try {
            const QString apartat = aparta(r.Cami);
            avisos.fets << (apartat.isEmpty() ? kRemesaDesfetaEsborrada.arg(r.Cami, quan)
                                              : kRemesaDesfetaApartada.arg(r.Cami, quan, apartat));
        } catch (const Error& error) {
            // Still there: told at every start until it is gone.
            if (QFileInfo::exists(r.Cami)) {
                avisos.fets << kRemesaDesfetaNoApartada.arg(r.Cami, quan, error.description());
                return avisos;
            }
        }
    } else if (const QString apartat = trobaApartat(r); !apartat.isEmpty()) {
        avisos.fets << kRemesaDesfetaApartada.arg(r.Cami, quan, apartat);
    }
    // Its run is over: its temporary file is a leftover, whole or not.
    if (esborraTemporal(r.CamiTemporal)) avisos.fets << kTemporalAbandonatEsborrat.arg(r.CamiTemporal);
    avisos.apartades << r.IdRemesa;
    return avisos;
}

// What this station tells of a remittance it may not settle; "" for nothing.
// An undone one has no receipt charged: only a station of its name or id
// tells of its file, at start. One of this station's ids under another name
// was written here before the computer was renamed (or on a copy of its
// disk): settling it could undo a copy's live remittance, so it is told.
QString alertaDe(const RemesaPendent& r, const EstacioRemeses& estacio, Alertes alertes) {
    const bool mateixNom = r.Ordinador == estacio.Ordinador;
    const bool altreNom = !mateixNom && EscritaAmbAquestId(r, estacio);
    if (!mateixNom && !altreNom && alertes == Alertes::DAquestNom) return QString();
    const QString quan = r.DataHora.toString(kFormatQuan);
    if (r.Desfeta) {
        if (alertes != Alertes::DAquestNom) return QString();
        return (altreNom ? kRemesaDesfetaAmbUnAltreNom : kRemesaDesfetaDelMateixNom).arg(r.Cami, quan, r.Ordinador);
    }
    return (altreNom ? kRemesaAmbUnAltreNom : mateixNom ? kRemesaDelMateixNom : kRemesaDAltreOrdinador)
        .arg(r.Cami, quan, r.Ordinador)
        .arg(r.NumRebuts);
}

// This computer's remittances that runs left, each dealt with on its own:
// one that fails is told and waits, the others go on. Those it may not
// settle are told as `alertes` asks (none without it).
AvisosRemeses recorre(Connection& connexio, SettingsStore& settings, DialogPort* dialogs,
                      std::optional<Alertes> alertes) {
    AvisosRemeses avisos;
    if (!TeRemesesPendents(connexio)) return avisos;
    const EstacioRemeses estacio = AquestaEstacio(settings);
    for (const RemesaPendent& r : LlegeixRemesesPendents(connexio)) {
        const QuiResol qui = QuiResolLaRemesa(r, estacio);
        if (qui == QuiResol::UnAltreOrdinador && alertes) {
            if (const QString alerta = alertaDe(r, estacio, *alertes); !alerta.isEmpty()) avisos.alertes << alerta;
        }
        if (qui != QuiResol::AquestaExecucio || (!r.Desfeta && !dialogs)) continue;
        try {
            if (r.Desfeta) {
                afegeix(avisos, apartaDesfeta(connexio, r, ExecucioRemesa(estacio.Id)));
            } else if (const QString avis = resol(connexio, *dialogs, r); !avis.isEmpty()) {
                avisos.fets << avis;
            }
        } catch (const Error& error) {
            avisos.fets << kRemesaPerResoldre.arg(r.Cami, error.description());
        }
    }
    return avisos;
}

}  // namespace

AvisosRemeses AcabaRemesesInterrompudes(Connection& connexio, DialogPort& dialogs, SettingsStore& settings,
                                        const QString& carpetaRestes, Alertes alertes) {
    AvisosRemeses avisos;
    // The rows could not be read (a busy data file): the next time will.
    try {
        avisos = recorre(connexio, settings, &dialogs, alertes);
    } catch (const Error& error) {
        avisos.fets << kRemesesNoComprovades.arg(error.description());
        return avisos;
    }
    // Apart, so that what was settled above is told whatever happens here.
    try {
        for (const QString& cami : RemoveAbandonedTempFiles(carpetaRestes, TemporalsRemesesPendents(connexio)))
            avisos.fets << kTemporalAbandonatEsborrat.arg(cami);
    } catch (const Error& error) {
        avisos.fets << kRemesesNoComprovades.arg(error.description());
    }
    return avisos;
}

AvisosRemeses ApartaRemesesDesfetes(Connection& connexio, SettingsStore& settings) {
    try {
        return recorre(connexio, settings, nullptr, std::nullopt);
    } catch (const Error& error) {
        AvisosRemeses avisos;
        avisos.fets << kRemesesNoComprovades.arg(error.description());
        return avisos;
    }
}

void AvisosRemesesDits(Connection& connexio, const AvisosRemeses& avisos) {
    for (const QString& IdRemesa : avisos.apartades) {
        try {
            OblidaRemesaDesfeta(connexio, IdRemesa);
        } catch (const Error& error) {
            qWarning("remittance %s: its file dealt with and told, its row left for the next start: %s",
                     qPrintable(IdRemesa), qPrintable(error.numberAndDescription()));
        }
    }
}

void ExplicaAvisosRemeses(DialogPort& dialogs, Connection& connexio, const AvisosRemeses& avisos,
                          const QString& peuAlertes) {
    MostraAvisos(dialogs, avisos.fets, msg::Information);
    if (!avisos.alertes.isEmpty())
        MostraAvisos(dialogs, peuAlertes.isEmpty() ? avisos.alertes : avisos.alertes + QStringList{peuAlertes},
                     msg::Exclamation);
    AvisosRemesesDits(connexio, avisos);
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
