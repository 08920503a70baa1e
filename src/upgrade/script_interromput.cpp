#include "upgrade/script_interromput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/connection.h"
#include "data/table_schema.h"
#include "platform/computer_name.h"
#include "platform/error.h"
#include "platform/file_errors.h"
#include "upgrade/registre_script.h"
#include "upgrade/script_canvis.h"

namespace orvalda {

QString missatges_script::LiniesPendents(qint64 primera, qint64 total) {
    if (primera <= 1) return QStringLiteral("no se n'ha executat cap línia");
    if (primera >= total) return QStringLiteral("no s'ha executat la línia %1 (la darrera)").arg(total);
    return QStringLiteral("no s'han executat les línies de la %1 a la %2").arg(primera).arg(total);
}

namespace {

const QString kClauTaula = QStringLiteral("Registre");
const QString kClauDades = QStringLiteral("Dades");

// The table's name comes back from a file the next start reads: only a name
// of this form is ever put into SQL.
bool esNomTaula(const QString& nom) {
    static const QRegularExpression forma(QStringLiteral("^ProgresCanvis_[0-9]{8}_[0-9]{6}_[0-9a-f]{8}$"));
    return forma.match(nom).hasMatch();
}

QString taulaSQL(const QString& taula) { return QLatin1Char('[') + taula + QLatin1Char(']'); }

// The lock of a run going on: an flock of the progress file, which the engine
// never takes (it locks with fcntl), let go when the program ends however it
// ends. -1 with errno set when the file cannot be opened or is held. A file
// made here can be read by every user whatever the umask: a station of
// another user of the program folder must find the run's lock, or it takes
// the run for one cut off that it cannot read.
int bloqueja(const QString& cami, int flags) {
    const int fd = ::open(QFile::encodeName(cami).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if ((flags & O_CREAT) != 0) ::fchmod(fd, 0644);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int motiu = errno;
        ::close(fd);
        errno = motiu;
        return -1;
    }
    return fd;
}

bool escriuTot(int fd, const QByteArray& bytes) {
    qsizetype fet = 0;
    while (fet < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + fet, static_cast<size_t>(bytes.size() - fet));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fet += n;
    }
    return ::fsync(fd) == 0;
}

// The whole file; nothing with errno set when it cannot be read.
std::optional<QByteArray> llegeixTot(int fd) {
    QByteArray bytes;
    char bloc[4096];
    for (;;) {
        const ssize_t n = ::read(fd, bloc, sizeof bloc);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(bloc, n);
        if (bytes.size() > 64 * 1024) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

struct Marca {
    QString taula;
    QString dades;
};

// "Registre=<table>" and "Dades=<data file>", one a line, in UTF-8.
std::optional<Marca> interpreta(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    Marca marca;
    for (const QString& linia : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype igual = linia.indexOf(QLatin1Char('='));
        if (igual < 0) return std::nullopt;
        const QString clau = linia.left(igual);
        const QString valor = linia.mid(igual + 1);
        if (clau == kClauTaula) marca.taula = valor;
        else if (clau == kClauDades) marca.dades = valor;
    }
    if (!esNomTaula(marca.taula) || marca.dades.isEmpty()) return std::nullopt;
    return marca;
}

bool existeixTaula(Connection& connexio, const QString& taula) {
    Statement s = engineStatement(connexio, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    s.bind(1, taula);
    return s.step() && s.column(0).toLong() > 0;
}

void treuTaulaDe(Connection& connexio, const QString& taula) {
    Transaction transaccio(connexio, true);
    engineExecute(connexio, QStringLiteral("DROP TABLE ") + taulaSQL(taula));
    transaccio.commit();
}

bool mateixFitxer(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The line after those of the run's log; where that log stands now, for the
// message that names it.
EstatRegistre escriuLog(Context& context, const QString& log, const QString& linia) {
    RegistreScript fitxer(context.clock, log, QString(), RegistreScript::Obertura::AlFinal);
    fitxer.Escriu(linia);
    fitxer.Tanca();
    return fitxer.estat();
}

void avisa(Context& context, const QString& text) {
    context.dialogs.messageBox(text, msg::OKOnly | msg::Exclamation, QString());
}

// One progress file nobody holds, its lock `bloqueig` taken: told and
// tidied. False when it stays (it cannot be read, or its record is
// elsewhere or could not be removed).
bool tractaProgres(Context& context, const QString& cami, int bloqueig) {
    const QString script = FitxerDelScript(cami, QStringLiteral("SQL"));
    QString log = FitxerDelScript(cami, QStringLiteral("log"));
    const auto illegible = [&](const QString& motiu) {
        escriuLog(context, log, missatges_script::LiniaLogIllegible.arg(cami, motiu));
        avisa(context, missatges_script::ProgresIllegible.arg(cami, script, motiu));
        return false;
    };

    const std::optional<QByteArray> bytes = llegeixTot(bloqueig);
    if (!bytes) return illegible(file_errors::systemReason(errno));
    // Empty: the run stopped before it had made anything else.
    if (bytes->isEmpty()) return true;
    const std::optional<Marca> marca = interpreta(*bytes);
    if (!marca) return illegible(QStringLiteral("el seu contingut no és vàlid"));
    // Where the program folder's disk refused it, the run wrote its log
    // beside the data file.
    log = RegistreDeLExecucio(log, marca->dades);

    Connection& connexio = context.Connexio;
    std::optional<qint64> linies;
    qint64 executades = 0;
    try {
        if (!existeixTaula(connexio, marca->taula)) {
            // Made before its table, or removed after it: nothing ran that
            // the script does not show.
            if (!QFileInfo::exists(script)) return true;
            const EstatRegistre registre = escriuLog(context, log, missatges_script::LiniaLogAbsent.arg(marca->dades));
            avisa(context, missatges_script::RegistreAbsent.arg(script, connexio.dataFile(), marca->dades,
                                                                missatges_registre::Frase(registre)));
            // Kept while another data file is open: it holds the record.
            return mateixFitxer(connexio.dataFile(), marca->dades);
        }
        Statement s = engineStatement(connexio, QStringLiteral("SELECT Linies, Executades FROM ") + taulaSQL(marca->taula));
        if (s.step()) {
            const Value total = s.column(0);
            if (!total.isNull()) linies = total.toLong();
            executades = s.column(1).toLong();
        }
    } catch (const Error& error) {
        return illegible(error.description());
    }

    if (linies && executades >= *linies) {
        // Every line ran; only the tidying up was cut off.
        QFile::remove(script);
    } else if (executades > 0 || QFileInfo::exists(script)) {
        const QString pendents = missatges_script::LiniesPendents(executades + 1, linies.value_or(executades));
        const EstatRegistre registre = escriuLog(context, log, missatges_script::LiniaLog.arg(pendents));
        avisa(context, missatges_script::Interromput.arg(script, pendents, missatges_registre::Frase(registre)));
    }
    // Else none ran and the script never moved: it is still Canvis.SQL, and
    // runs now.
    try {
        treuTaulaDe(connexio, marca->taula);
    } catch (const Error&) {
        return false;  // told again at the next start, which tries again
    }
    return true;
}

}  // namespace

ProgresScript::ProgresScript(Connection& connexio, const QString& cami, const QString& script, const QDateTime& moment)
    : connexio_(connexio), cami_(cami) {
    taula_ = QStringLiteral("ProgresCanvis_") + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
             QStringLiteral("_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const auto falla = [&](const QString& motiu) {
        return Error(error_numbers::kUnspecified, QStringLiteral("No es pot crear el fitxer '%1': %2").arg(cami_, motiu));
    };
    bloqueig_ = bloqueja(cami_, O_CREAT | O_EXCL | O_RDWR);
    if (bloqueig_ < 0 && errno == EEXIST) throw ProgresJaFet(falla(file_errors::systemReason(errno)));
    if (bloqueig_ < 0) throw falla(file_errors::systemReason(errno));
    // The file names the table before the table exists: a run cut off in
    // between leaves a name the next start does not find, never a table no
    // file names.
    const QByteArray contingut = (kClauTaula + QLatin1Char('=') + taula_ + QLatin1Char('\n') + kClauDades +
                                  QLatin1Char('=') + connexio_.dataFile() + QLatin1Char('\n'))
                                     .toUtf8();
    if (!escriuTot(bloqueig_, contingut)) {
        const int motiu = errno;
        ::close(bloqueig_);
        QFile::remove(cami_);
        throw falla(file_errors::systemReason(motiu));
    }
    try {
        Transaction transaccio(connexio_, true);
        connexio_.execute(QStringLiteral("Create Table %1 (Script Text (255) Not Null, Ordinador Text (31), "
                                         "Linies Long, Executades Long Not Null)")
                              .arg(taulaSQL(taula_)));
        // The script and the computer name whoever finds the table.
        Statement s = engineStatement(connexio_, QStringLiteral("INSERT INTO %1 (Script, Ordinador, Executades) "
                                                                "VALUES (?1, ?2, 0)")
                                                     .arg(taulaSQL(taula_)));
        s.bind(1, QFileInfo(script).fileName());
        s.bind(2, NomOrdinador());
        s.step();
        transaccio.commit();
    } catch (const Error& error) {
        ::close(bloqueig_);
        QFile::remove(cami_);
        throw Error(error.number(), QStringLiteral("No es pot anotar el progrés de l'script a les dades: %1")
                                        .arg(error.description()));
    }
}

ProgresScript::~ProgresScript() {
    if (bloqueig_ >= 0) ::close(bloqueig_);
}

void ProgresScript::Linies(qint64 total) {
    Statement s = engineStatement(connexio_, QStringLiteral("UPDATE %1 SET Linies = ?1").arg(taulaSQL(taula_)));
    s.bind(1, Value(static_cast<int64_t>(total)));
    s.step();
}

void ProgresScript::Executades(qint64 fetes) {
    Statement s = engineStatement(connexio_, QStringLiteral("UPDATE %1 SET Executades = ?1").arg(taulaSQL(taula_)));
    s.bind(1, Value(static_cast<int64_t>(fetes)));
    s.step();
}

qint64 ProgresScript::LlegeixExecutades() {
    Statement s = engineStatement(connexio_, QStringLiteral("SELECT Executades FROM ") + taulaSQL(taula_));
    if (!s.step()) throw Error(error_numbers::kNoCurrentRecord, QStringLiteral("El registre del progrés és buit"));
    return s.column(0).toLong();
}

bool ProgresScript::Acaba() {
    bool fet = true;
    try {
        treuTaulaDe(connexio_, taula_);
    } catch (const Error&) {
        fet = false;
    }
    if (fet) QFile::remove(cami_);
    if (bloqueig_ >= 0) ::close(bloqueig_);
    bloqueig_ = -1;
    return fet;
}

bool ScriptPresPerUnaAltraExecucio(const QString& nomSQL) {
    if (!QFileInfo::exists(nomSQL)) return true;
    const QDir carpeta = QFileInfo(nomSQL).absoluteDir();
    const QStringList progressos =
        carpeta.entryList({QStringLiteral("Canvis-*.") + kExtensioProgres}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nom : progressos) {
        const QString cami = carpeta.filePath(nom);
        if (QFileInfo::exists(FitxerDelScript(cami, QStringLiteral("SQL")))) continue;
        const int bloqueig = bloqueja(cami, O_RDONLY);
        if (bloqueig >= 0) {
            ::close(bloqueig);  // nobody's run: one cut off, told at the start
        } else if (errno == EWOULDBLOCK) {
            return true;
        }
    }
    return false;
}

void AvisaScriptsInterromputs(Context& context, const QString& carpeta) {
    const QStringList progressos = QDir(carpeta).entryList(
        {QStringLiteral("Canvis-*.") + kExtensioProgres}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nom : progressos) {
        const QString cami = QDir(carpeta).filePath(nom);
        const int bloqueig = bloqueja(cami, O_RDONLY);
        if (bloqueig < 0) {
            // Held: a run going on in another program of this folder, or
            // another station telling of it now. Gone: another station told
            // of it and removed it since the folder was read.
            if (errno == EWOULDBLOCK || errno == ENOENT) continue;
            const QString motiu = file_errors::systemReason(errno);
            const QString log = FitxerDelScript(cami, QStringLiteral("log"));
            escriuLog(context, log, missatges_script::LiniaLogIllegible.arg(cami, motiu));
            avisa(context, missatges_script::ProgresIllegible.arg(cami, FitxerDelScript(cami, QStringLiteral("SQL")), motiu));
            continue;
        }
        // Removed by another station that told of it while this one was
        // opening it: nothing is left to tell.
        if (struct stat dades; ::fstat(bloqueig, &dades) == 0 && dades.st_nlink == 0) {
            ::close(bloqueig);
            continue;
        }
        if (tractaProgres(context, cami, bloqueig)) QFile::remove(cami);
        ::close(bloqueig);
    }
}

}  // namespace orvalda
