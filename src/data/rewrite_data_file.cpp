#include "data/rewrite_data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "data/connection.h"
#include "data/engine_error.h"
#include "data/lock_file.h"
#include "platform/replaced_file_mode.h"

namespace orvalda {
namespace {

// One engine handle, closed however the work ends.
class Handle {
public:
    // `attachNew`: databases attached to this handle may be created (they
    // take the main file's open flags). The caller has made sure the main
    // file itself exists.
    Handle(const QString& file, const QString& password, bool attachNew = false) {
        const QByteArray path = QFile::encodeName(file);
        const int flags = SQLITE_OPEN_READWRITE | (attachNew ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(path.constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(db_);
            throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede abrir el archivo '%1'.").arg(file));
        }
        // Programs outside the system (an engine shell) may hold the file a
        // moment: wait for them as every connection does.
        sqlite3_busy_timeout(db_, Connection::kBusyTimeoutMs);
        if (!password.isEmpty()) {
            const QByteArray key = password.toUtf8();
            sqlite3_key(db_, key.constData(), static_cast<int>(key.size()));
        }
        // Reading the schema proves both the password and that the file is a database.
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const Error error = rc == SQLITE_NOTADB
                                    ? Error(error_numbers::kAccessRefused,
                                            QStringLiteral("No es una contraseña válida o '%1' no es una base de datos.").arg(file))
                                    : engineError(db_, rc);
            sqlite3_close_v2(db_);
            throw error;
        }
    }
    ~Handle() { sqlite3_close_v2(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw engineError(db_, rc);
    }
    void exec(const char* sql) const { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

    // Runs one statement with text parameters and gives the first column of each row.
    QStringList rows(const char* sql, const QStringList& params = {}) const {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr));
        QStringList result;
        std::vector<QByteArray> bound;
        for (int i = 0; i < params.size(); ++i) {
            bound.push_back(params[i].toUtf8());
            sqlite3_bind_text(stmt, i + 1, bound.back().constData(), static_cast<int>(bound.back().size()),
                              SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            result << (sqlite3_column_count(stmt) > 0
                           ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                           : QString());
        sqlite3_finalize(stmt);
        check(rc);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

Error fileError(const QString& what, const QString& file) {
    return Error(error_numbers::kUnspecified,
                 QStringLiteral("%1 '%2': %3").arg(what, file, QString::fromLocal8Bit(std::strerror(errno))));
}

// The new file's bytes reach the disk before it replaces the old one.
void syncFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const Error error = fileError(QStringLiteral("No se puede escribir el archivo"), file);
        if (fd >= 0) ::close(fd);
        throw error;
    }
    ::close(fd);
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeWithJournal(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

// SQLITE_CORRUPT, the number of a file that fails its check.
constexpr long kDamaged = SQLITE_CORRUPT;

// Rewrites the data file into the new file, keyed with the new password.
void exportInto(const QString& dataFile, const QString& target, const QString& password, const QString& newPassword) {
    Handle source(dataFile, password, true);
    const QString userVersion = source.rows("PRAGMA main.user_version").value(0, QStringLiteral("0"));
    const QString applicationId = source.rows("PRAGMA main.application_id").value(0, QStringLiteral("0"));
    // The password reaches the engine as a bound value, never as SQL text;
    // an empty one makes a plain file.
    source.rows("ATTACH DATABASE ?1 AS nova KEY ?2", {target, newPassword});
    source.rows("SELECT sqlcipher_export('nova')");
    source.exec(QStringLiteral("PRAGMA nova.user_version = %1; PRAGMA nova.application_id = %2")
                    .arg(userVersion.toLongLong())
                    .arg(applicationId.toLongLong())
                    .toUtf8()
                    .constData());
    source.exec("DETACH DATABASE nova");
}

// The new file opens with the password, is one of the program's when a table
// is required, and passes the check. A failure once the file has opened is
// damage, whatever the engine calls it (a keyed page that no longer decrypts
// reads as "not a database").
void checkNewFile(const QString& file, const QString& password, FileCheck kind, const QString& requiredTable) {
    Handle check(file, password);
    if (!requiredTable.isEmpty() &&
        check.rows("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                   {requiredTable})
                .value(0) == QStringLiteral("0"))
        throw Error(error_numbers::kAccessRefused,
                    QStringLiteral("'%1' no es una base de datos del programa.").arg(file));
    QStringList verdict;
    try {
        verdict = check.rows(kind == FileCheck::Integrity ? "PRAGMA integrity_check" : "PRAGMA quick_check");
    } catch (const Error& error) {
        verdict = QStringList{error.description()};
    }
    if (verdict != QStringList{QStringLiteral("ok")})
        throw Error(kDamaged, QStringLiteral("La nueva copia de la base de datos no es correcta: %1")
                                  .arg(verdict.join(QStringLiteral("; "))));
}

}  // namespace

QString RewriteCopyPath(const QString& dataFile) {
    const QFileInfo info(dataFile);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".compactant"));
}

void RemoveStaleRewriteCopy(const QString& dataFile) {
    const QString copy = RewriteCopyPath(dataFile);
    if (!QFileInfo::exists(copy) && !QFileInfo::exists(copy + QStringLiteral("-journal"))) return;
    // Only under sole use: a rewrite running now holds the file alone.
    LockFile alone;
    if (alone.acquire(dataFile, LockFile::Mode::Exclusive) == LockFile::Outcome::Held) removeWithJournal(copy);
}

void RewriteDataFile(const QString& dataFile, const QString& password, const QString& newPassword) {
    const QFileInfo info(dataFile);
    if (!info.exists() || !info.isFile())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se pudo encontrar el archivo '%1'.").arg(dataFile));

    // Sole use for the whole operation: no connection can open the file
    // between the check and the rename.
    LockFile lock;
    switch (lock.acquire(dataFile, LockFile::Mode::Exclusive)) {
    case LockFile::Outcome::Held: break;
    case LockFile::Outcome::InUse:
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("El archivo '%1' está en uso por otro usuario.").arg(dataFile));
    case LockFile::Outcome::Unavailable: throw Error(error_numbers::kUnspecified, lock.why());
    }

    const QString target = RewriteCopyPath(dataFile);
    // A file of that name can only be left by an earlier rewrite that failed.
    removeWithJournal(target);
    try {
        exportInto(info.absoluteFilePath(), target, password, newPassword);
    } catch (...) {
        removeWithJournal(target);
        throw;
    }
    ReplaceDataFile(info.absoluteFilePath(), target, newPassword, FileCheck::Integrity);
}

void ReplaceDataFile(const QString& dataFile, const QString& newFile, const QString& password, FileCheck check,
                     const QString& requiredTable) {
    const QString folder = QFileInfo(dataFile).absolutePath();
    try {
        checkNewFile(newFile, password, check, requiredTable);
        if (const int error = KeepModeOfReplaced(dataFile, newFile); error != 0) {
            errno = error;
            throw fileError(QStringLiteral("No se puede escribir el archivo"), newFile);
        }
        syncFile(newFile);
        // A journal beside the data file belongs to the old file: played back
        // into the new one it would corrupt it.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString stale = dataFile + QLatin1String(suffix);
            if (::unlink(QFile::encodeName(stale).constData()) != 0 && errno != ENOENT)
                throw fileError(QStringLiteral("No se puede borrar el archivo"), stale);
        }
        if (std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(dataFile).constData()) != 0)
            throw fileError(QStringLiteral("No se puede reemplazar el archivo"), dataFile);
        syncFolder(folder);
    } catch (...) {
        removeWithJournal(newFile);
        throw;
    }
}

void SettleDataFile(const QString& dataFile, const QString& password) {
    if (!QFileInfo(dataFile).isFile())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se pudo encontrar el archivo '%1'.").arg(dataFile));
    Handle settle(dataFile, password);
}

}  // namespace orvalda
