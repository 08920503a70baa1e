#include "upgrade/script_interromput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "data/connection.h"
#include "data/table_schema.h"
#include "platform/error.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade/script_canvis.h"

namespace orvalda {
namespace {

// Names no script is likely to use: while the file is attached, a table
// name that the data file lacks would find it.
const QString kAlies = QStringLiteral("canvis_progres");
const QString kTaula = QStringLiteral("canvis_progres.ProgresScriptCanvis");

QString motiuSistema() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The lock of a run going on: an flock of the progress file, which the engine
// never takes (it locks with fcntl), let go when the program ends however it
// ends.
int bloqueja(const QString& cami, int flags) {
    const int fd = ::open(QFile::encodeName(cami).constData(), flags | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int motiu = errno;
        ::close(fd);
        errno = motiu;
        return -1;
    }
    return fd;
}

void vincula(Connection& connexio, const QString& cami) {
    // A plain file whatever the data file's password.
    Statement s = engineStatement(connexio, QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ''").arg(kAlies));
    s.bind(1, cami);
    s.step();
}

void desvinculaDe(Connection& connexio) {
    engineExecute(connexio, QStringLiteral("DETACH DATABASE ") + kAlies);
}

struct RegistreProgres {
    QString script;  // its name, in the progress file's folder
    Value linies;    // Null until the script was read
    qint64 executades = 0;
};

// The record of a progress file, attached for the moment; nothing when it
// has none (the run ended before its record was made).
std::optional<RegistreProgres> llegeixProgres(Connection& connexio, const QString& cami) {
    try {
        vincula(connexio, cami);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::optional<RegistreProgres> registre;
    try {
        Statement s = engineStatement(connexio, QStringLiteral("SELECT Script, Linies, Executades FROM ") + kTaula);
        if (s.step()) registre = RegistreProgres{s.column(0).toString(), s.column(1), s.column(2).toLong()};
    } catch (const Error&) {
        // No table: made before its record.
    }
    try {
        desvinculaDe(connexio);
    } catch (const Error&) {
    }
    return registre;
}

void avisaInterromput(Context& context, const QString& carpeta, const RegistreProgres& registre) {
    const QString script = QDir(carpeta).filePath(registre.script);
    const QString log = FitxerDelScript(script, QStringLiteral("log"));
    const qint64 linies = registre.linies.isNull() ? registre.executades : registre.linies.toLong();
    const bool capLinia = registre.executades == 0;
    LogActualitzacio fitxer(context.clock);
    try {
        fitxer.ObreAlFinal(log);
        fitxer.Escriu(capLinia ? missatges_script::LiniaLogAlPrincipi
                               : missatges_script::LiniaLog.arg(registre.executades).arg(linies));
        fitxer.Tanca();
    } catch (const Error&) {
        // The message still tells it.
    }
    context.dialogs.messageBox(capLinia ? missatges_script::InterromputAlPrincipi.arg(script, log)
                                        : missatges_script::Interromput.arg(script)
                                              .arg(registre.executades)
                                              .arg(linies)
                                              .arg(log),
                               msg::OKOnly | msg::Exclamation, QString());
}

}  // namespace

ProgresScript::ProgresScript(Connection& connexio, const QString& cami, const QString& script)
    : connexio_(connexio), cami_(cami) {
    bloqueig_ = bloqueja(cami_, O_CREAT | O_EXCL);
    if (bloqueig_ < 0)
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot crear el fitxer '%1': %2").arg(cami_, motiuSistema()));
    try {
        vincula(connexio_, cami_);
        vinculat_ = true;
        // The record comes whole or not at all: a file without it tells of nothing.
        engineExecute(connexio_, QStringLiteral("BEGIN"));
        engineExecute(connexio_, QStringLiteral("CREATE TABLE %1 (Script TEXT NOT NULL, Linies INTEGER, "
                                                "Executades INTEGER NOT NULL)")
                                     .arg(kTaula));
        Statement s = engineStatement(connexio_, QStringLiteral("INSERT INTO %1 VALUES (?1, NULL, 0)").arg(kTaula));
        s.bind(1, QFileInfo(script).fileName());
        s.step();
        engineExecute(connexio_, QStringLiteral("COMMIT"));
    } catch (const Error& error) {
        if (connexio_.inTransaction()) connexio_.rollback();
        desvincula();
        ::close(bloqueig_);
        QFile::remove(cami_);
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot crear el fitxer '%1': %2").arg(cami_, error.description()));
    }
}

ProgresScript::~ProgresScript() {
    desvincula();
    if (bloqueig_ >= 0) ::close(bloqueig_);
}

void ProgresScript::Linies(qint64 total) {
    Statement s = engineStatement(connexio_, QStringLiteral("UPDATE %1 SET Linies = ?1").arg(kTaula));
    s.bind(1, Value(static_cast<int64_t>(total)));
    s.step();
}

void ProgresScript::Executades(qint64 fetes) {
    try {
        Statement s = engineStatement(connexio_, QStringLiteral("UPDATE %1 SET Executades = ?1").arg(kTaula));
        s.bind(1, Value(static_cast<int64_t>(fetes)));
        s.step();
    } catch (const Error&) {
        // The count before stays; the lines commit all the same.
    }
}

void ProgresScript::Acaba() {
    desvincula();
    QFile::remove(cami_);
    if (bloqueig_ >= 0) ::close(bloqueig_);
    bloqueig_ = -1;
}

void ProgresScript::desvincula() {
    if (!vinculat_) return;
    vinculat_ = false;
    try {
        desvinculaDe(connexio_);
    } catch (const Error&) {
        // Inside a transaction: the file goes with the connection.
    }
}

void AvisaScriptsInterromputs(Context& context, const QString& carpeta) {
    const QStringList progressos = QDir(carpeta).entryList(
        {QStringLiteral("Canvis-*.") + kExtensioProgres}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nom : progressos) {
        const QString cami = QDir(carpeta).filePath(nom);
        // Held: a run going on in another program of this folder.
        const int bloqueig = bloqueja(cami, 0);
        if (bloqueig < 0) continue;
        // Without a record the run stopped before its script moved.
        if (const std::optional<RegistreProgres> registre = llegeixProgres(context.Connexio, cami)) {
            const QString script = QDir(carpeta).filePath(registre->script);
            if (!registre->linies.isNull() && registre->executades >= registre->linies.toLong()) {
                // Every line ran; only the tidying up was cut off.
                QFile::remove(script);
            } else if (registre->executades > 0 || QFileInfo::exists(script)) {
                avisaInterromput(context, carpeta, *registre);
            }
            // Else none ran and the script never moved: it is still
            // Canvis.SQL, and runs now.
        }
        QFile::remove(cami);
        ::close(bloqueig);
    }
}

}  // namespace orvalda
