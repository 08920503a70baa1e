#include "data/grouped_commands.h"

#include <QElapsedTimer>
#include <QSet>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/engine_error.h"

namespace orvalda {
namespace {

// Savepoints are engine statements of our own, not the script's SQL: they go
// to the engine as they are.
void engine(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw engineError(db, rc);
}

qsizetype runOneByOne(Connection& connection, const std::vector<QString>& commands, const CommandObserver& observer) {
    qsizetype failures = 0;
    const auto total = static_cast<qsizetype>(commands.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        try {
            connection.execute(command);
        } catch (const Error& error) {
            ++failures;
            if (observer.failed) observer.failed(command, error);
        }
    }
    if (observer.progress) observer.progress(total, total);
    return failures;
}

}  // namespace

bool commandsControlTransactions(const std::vector<QString>& commands) {
    static const QSet<QString> words = {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE",
                                        "VACUUM", "ATTACH", "DETACH", "PRAGMA"};
    for (const QString& command : commands) {
        qsizetype start = 0;
        while (start < command.size() && command[start].isSpace()) ++start;
        qsizetype end = start;
        while (end < command.size() && command[end].isLetter()) ++end;
        if (words.contains(command.mid(start, end - start).toUpper())) return true;
    }
    return false;
}

qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer) {
    if (commandsControlTransactions(commands) || connection.inTransaction())
        return runOneByOne(connection, commands, observer);
    sqlite3* db = connection.handle();
    qsizetype failures = 0;
    const auto fail = [&](const QString& command, const Error& error) {
        ++failures;
        if (observer.failed) observer.failed(command, error);
    };
    std::vector<size_t> uncommitted;  // commands applied since the last commit
    // When the engine drops a group by itself (a failed commit, a full disk),
    // the commands it held are run again one by one, each committing alone.
    const auto recover = [&] {
        if (connection.inTransaction()) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        for (const size_t j : uncommitted) {
            try {
                connection.execute(commands[j]);
            } catch (const Error& error) {
                fail(commands[j], error);
            }
        }
        uncommitted.clear();
    };
    const auto commit = [&] {
        if (!connection.inTransaction()) return;
        try {
            connection.commit();
            uncommitted.clear();
        } catch (const Error&) {
            recover();
        }
    };

    QElapsedTimer group;
    const auto total = static_cast<qsizetype>(commands.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        try {
            if (!connection.inTransaction()) {
                connection.begin();
                group.start();
            }
            engine(db, "SAVEPOINT ordre");
        } catch (const Error&) {
            // No group could start: this command runs on its own.
            try {
                connection.execute(command);
            } catch (const Error& error) {
                fail(command, error);
            }
            continue;
        }
        try {
            connection.execute(command);
            engine(db, "RELEASE ordre");
            uncommitted.push_back(static_cast<size_t>(i));
        } catch (const Error& error) {
            if (connection.inTransaction() &&
                sqlite3_exec(db, "ROLLBACK TO ordre; RELEASE ordre", nullptr, nullptr, nullptr) == SQLITE_OK) {
                fail(command, error);
            } else {
                recover();
                fail(command, error);
            }
        }
        if (group.elapsed() >= kCommandGroupMs) commit();
    }
    commit();
    if (observer.progress) observer.progress(total, total);
    return failures;
}

}  // namespace orvalda
