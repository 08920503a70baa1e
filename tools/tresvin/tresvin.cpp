#include "tresvin/tresvin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "platform/error.h"
#include "upgrade/fitxers_programa.h"

namespace tresvin {

namespace fp = orvalda::fitxers_programa;

std::optional<Encarrec> Llegeix(const QString& argument) {
    const QStringList camps = argument.split(QLatin1Char('|'));
    if (camps.size() < 4) return std::nullopt;
    Encarrec e;
    e.carpetaPrograma = camps[0];
    e.carpetaOrigen = camps[1];
    e.nom = camps[2];
    // The arguments are the rest, a "|" inside them included.
    e.arguments = camps.mid(3).join(QLatin1Char('|')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (e.carpetaPrograma.isEmpty() || e.carpetaOrigen.isEmpty() || e.nom.isEmpty()) return std::nullopt;
    if (e.nom.contains(QLatin1Char('/')) || e.nom == QLatin1String(".") || e.nom == QLatin1String(".."))
        return std::nullopt;
    return e;
}

namespace {

// Whether any process this user may look at runs the file.
bool EnMarxa(const QString& programa) {
    const QString cami = QFileInfo(programa).canonicalFilePath();
    if (cami.isEmpty()) return false;
    const QStringList processos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString propi = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : processos) {
        if (pid == propi || pid.toLongLong() <= 0) continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (exe == cami) return true;
    }
    return false;
}

}  // namespace

void EsperaFinal(const QString& programa, int segons) {
    for (int i = 0; i < segons * 10 && EnMarxa(programa); ++i) QThread::msleep(100);
}

int Executa(const Encarrec& e) {
    QString nomDesti = fp::NomPresent(e.carpetaPrograma, e.nom);
    if (nomDesti.isEmpty()) nomDesti = e.nom;
    const QString desti = fp::Cami(e.carpetaPrograma, nomDesti);
    // A running file can be renamed over on this system; waiting lets the
    // program close its files and the new one start clean.
    EsperaFinal(desti, 60);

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
    if (!error.isEmpty()) {
        estat = 2;
        qWarning("Tresvin: %s; %s no s'ha canviat", qPrintable(error), qPrintable(desti));
        QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
        entorn.insert(QString::fromLatin1(fp::kRelleuFallit), e.nom);
        programa.setProcessEnvironment(entorn);
    }
    if (!programa.startDetached()) {
        qWarning("Tresvin: no s'ha pogut iniciar %s", qPrintable(desti));
        return estat ? estat : 3;
    }
    return estat;
}

}  // namespace tresvin
