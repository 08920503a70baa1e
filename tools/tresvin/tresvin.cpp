/*
 * Waits for a process to end, installs a signed file over its program and starts that program.
 * Llegeix checks the argument list and turns it into an Encarrec, which Executa then works
 * through. Executa calls EsperaFinal, which polls EnMarxa, and a process that outlasts the wait
 * ends the task before any file is touched. After the wait, a failed installation does not stop
 * the start: the outcome travels in a local error text and exit status.
 */
#include "tresvin/tresvin.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <signal.h>

#include <cerrno>

#include "platform/error.h"
#include "upgrade/fitxers_programa.h"

namespace tresvin {

namespace fp = orvalda::fitxers_programa;

std::optional<Encarrec> Llegeix(const QStringList& arguments) {
    if (arguments.size() < 4) return std::nullopt;
    const QString& pid = arguments[0];
    // Eighteen digits always fit in a qint64, so toLongLong below cannot overflow.
    if (pid.isEmpty() || pid.size() > 18) return std::nullopt;
    for (const QChar c : pid)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    Encarrec e;
    e.pid = pid.toLongLong();
    e.carpetaPrograma = arguments[1];
    e.carpetaOrigen = arguments[2];
    e.nom = arguments[3];
    e.arguments = arguments.mid(4);
    // Given its own id, the process would wait for itself until the time ran out.
    if (e.pid <= 0 || e.pid == QCoreApplication::applicationPid()) return std::nullopt;
    if (e.carpetaPrograma.isEmpty() || e.carpetaOrigen.isEmpty() || e.nom.isEmpty()) return std::nullopt;
    // The name is joined to both folders, so a separator or a dot name would lead out of them.
    if (e.nom.contains(QLatin1Char('/')) || e.nom == QLatin1String(".") || e.nom == QLatin1String(".."))
        return std::nullopt;
    return e;
}

bool EnMarxa(qint64 pid) {
    // Signal 0 delivers nothing and only tests for existence. A refusal for lack of permission
    // still means that the process exists, so only ESRCH counts as ended.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
    // A process that has ended stays a zombie until its parent reaps it.
    QFile estat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process can vanish after the check above, and its stat file with it.
    if (!estat.open(QIODevice::ReadOnly)) return false;
    const QByteArray linia = estat.readAll();
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const qsizetype tancat = linia.lastIndexOf(')');
    // In "812 (a) b) S 1" the last parenthesis is at 9, so the state letter is at 11.
    if (tancat < 0 || tancat + 2 >= linia.size()) return false;
    const char lletra = linia[tancat + 2];
    return lletra != 'Z' && lletra != 'X';
}

bool EsperaFinal(qint64 pid, int segons) {
    for (int i = 0; i < segons * 10; ++i) {
        if (!EnMarxa(pid)) return true;
        QThread::msleep(100);
    }
    // One more look after the last sleep; with zero seconds it is the only one.
    return !EnMarxa(pid);
}

int Executa(const Encarrec& e) {
    QString nomDesti = fp::NomPresent(e.carpetaPrograma, e.nom);
    if (nomDesti.isEmpty()) nomDesti = e.nom;
    const QString desti = fp::Cami(e.carpetaPrograma, nomDesti);
    // A running file can be renamed over on this system; waiting lets the
    // program close its files and the new one start clean. One that does not
    // end is left running as it is, and nothing else is started.
    if (!EsperaFinal(e.pid, kEsperaMaximaSegons)) {
        qWarning("Tresvin: el procés %lld no ha acabat; %s no s'ha canviat", e.pid, qPrintable(desti));
        return kNoHaAcabat;
    }

    int estat = 0;
    QString error;
    const QString origen = fp::NomPresent(e.carpetaOrigen, e.nom);
    if (origen.isEmpty()) {
        error = QStringLiteral("no hi ha ") + fp::Cami(e.carpetaOrigen, e.nom);
    } else if (fp::MateixaCarpeta(e.carpetaOrigen, e.carpetaPrograma)) {
        error = QStringLiteral("la carpeta d'origen és la del programa");
    } else {
        const QString sistema = qEnvironmentVariableIsSet(fp::kCarpetaSistema)
                                    ? qEnvironmentVariable(fp::kCarpetaSistema)
                                    : orvalda::signed_files::kSystemConfigFolder;
        fp::Manifests manifests(sistema);
        const orvalda::SignedManifest* manifest = manifests.de(e.carpetaOrigen);
        try {
            if (!manifest)
                error = QStringLiteral("no hi ha manifest signat a ") + e.carpetaOrigen;
            else if (!fp::InstallaFitxer(fp::Cami(e.carpetaOrigen, origen), desti, true, manifest, origen))
                error = fp::Cami(e.carpetaOrigen, origen) + QStringLiteral(" no és el fitxer signat");
        } catch (const orvalda::Error& x) {
            error = x.numberAndDescription();
        }
    }

    QProcess programa;
    programa.setProgram(desti);
    programa.setArguments(e.arguments);
    // An empty error means the file was installed. Otherwise the variable tells the started
    // program which file failed.
    if (!error.isEmpty()) {
        estat = kNoInstallat;
        qWarning("Tresvin: %s; %s no s'ha canviat", qPrintable(error), qPrintable(desti));
        QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
        entorn.insert(QString::fromLatin1(fp::kRelleuFallit), e.nom);
        programa.setProcessEnvironment(entorn);
    }
    if (!programa.startDetached()) {
        qWarning("Tresvin: no s'ha pogut iniciar %s", qPrintable(desti));
        // An installation failure outranks a failed start in the exit status.
        return estat ? estat : kNoIniciat;
    }
    return estat;
}

}  // namespace tresvin
