// The engines' own command-line shells, as an outside check of a data file:
// `sqlcipher` opens a keyed file with its password, `sqlite3` a plain one.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

#include <gtest/gtest.h>

namespace orvalda::test {

// Every line the shell prints for the script, or nothing when the file does
// not open (wrong password, not a database) or the shell reports an error. An
// empty password sends no key.
inline constexpr int kShellWaitMs = 120000;

inline std::optional<QStringList> sortidaShell(const QString& shell, const QString& file, const QString& password,
                                               const QString& script) {
    QProcess process;
    process.start(shell, {QStringLiteral("-batch"), file});
    if (!process.waitForStarted()) return std::nullopt;
    QString text;
    if (!password.isEmpty()) {
        QString quoted = password;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        text += QStringLiteral("PRAGMA key = '%1';\n").arg(quoted);
    }
    text += script + QStringLiteral(";\n");
    process.write(text.toUtf8());
    process.closeWriteChannel();
    // Bounded, so a shell that never ends (a file held for good) fails the test
    // instead of holding it until CTest gives up on it.
    if (!process.waitForFinished(kShellWaitMs)) {
        process.kill();
        process.waitForFinished(kShellWaitMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    if (!process.readAllStandardError().trimmed().isEmpty()) return std::nullopt;
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.trimmed();
    return lines;
}

// The last line the shell prints for the query (see sortidaShell).
inline std::optional<QString> consultaAmbShell(const QString& shell, const QString& file, const QString& password,
                                               const QString& query) {
    const std::optional<QStringList> lines = sortidaShell(shell, file, password, query);
    if (!lines) return std::nullopt;
    if (lines->isEmpty()) return QString();
    return lines->last();
}

inline std::optional<QString> consultaSqlcipher(const QString& file, const QString& password, const QString& query) {
    return consultaAmbShell(QStringLiteral("sqlcipher"), file, password, query);
}

inline std::optional<QString> consultaSqlite3(const QString& file, const QString& query) {
    return consultaAmbShell(QStringLiteral("sqlite3"), file, QString(), query);
}

// Another station as a third party: the sqlite3 shell, a separate process,
// holding a plain data file's lock from its construction to its end. The
// write lock lets others read but not write; the exclusive one, which a
// station holds while it commits, keeps out readers as well.
class ShellLockHolder {
public:
    enum class Lock { Write, Exclusive };

    ShellLockHolder(const QString& file, Lock lock) {
        process_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
        if (!process_.waitForStarted()) {
            ADD_FAILURE() << "sqlite3 does not start";
            return;
        }
        const QByteArray begin = lock == Lock::Write ? "BEGIN IMMEDIATE;\n" : "BEGIN EXCLUSIVE;\n";
        process_.write(begin + "SELECT 'held';\n");
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QByteArray line = process_.readLine().trimmed();
        if (line != "held") ADD_FAILURE() << "the lock was not taken: " << line.toStdString()
                                          << process_.readAllStandardError().toStdString();
    }
    ~ShellLockHolder() { release(); }
    ShellLockHolder(const ShellLockHolder&) = delete;
    ShellLockHolder& operator=(const ShellLockHolder&) = delete;

    // Ends the transaction and the process: the lock goes with them.
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("ROLLBACK;\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// Another station that keeps the data file to itself: the engine's shell
// (`sqlcipher` with the file's password, `sqlite3` for a plain file), a
// process of its own, in exclusive locking mode after a write, so that no
// other station may even read the file until it gives it back. `release`
// gives it back and the shell goes on, as a station would.
class ShellExclusiveHolder {
public:
    ShellExclusiveHolder(const QString& file, const QString& password, const QString& write) {
        process_.start(password.isEmpty() ? QStringLiteral("sqlite3") : QStringLiteral("sqlcipher"),
                       {QStringLiteral("-batch"), file});
        if (!process_.waitForStarted()) {
            ADD_FAILURE() << "the shell does not start";
            return;
        }
        QString text;
        if (!password.isEmpty()) {
            QString quoted = password;
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            text += QStringLiteral("PRAGMA key = '%1';\n").arg(quoted);
        }
        text += QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;\n") + write + QStringLiteral(";\nSELECT 'held';\n");
        process_.write(text.toUtf8());
        if (!espera("held")) ADD_FAILURE() << "the file was not taken: " << process_.readAllStandardError().toStdString();
    }
    ~ShellExclusiveHolder() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished();
    }
    ShellExclusiveHolder(const ShellExclusiveHolder&) = delete;
    ShellExclusiveHolder& operator=(const ShellExclusiveHolder&) = delete;

    // Back in normal locking mode, the next read of the file lets it go.
    void release() {
        process_.write("PRAGMA locking_mode = NORMAL;\nSELECT count(*) FROM sqlite_master;\nSELECT 'free';\n");
        if (!espera("free")) ADD_FAILURE() << "the file was not given back: " << process_.readAllStandardError().toStdString();
    }

private:
    // Waits, within a bound, for the shell to print `line`.
    bool espera(const char* line) {
        for (;;) {
            while (process_.canReadLine())
                if (process_.readLine().trimmed() == line) return true;
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(10000)) return false;
        }
    }

    QProcess process_;
};

}  // namespace orvalda::test
