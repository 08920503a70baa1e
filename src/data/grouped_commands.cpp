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
        // Inside a transaction the count goes with it: kept if this command
        // (a COMMIT) or a later one commits it, undone if it is rolled back.
        if (observer.committing && connection.inTransaction()) observer.committing(i + 1);
        try {
            connection.execute(command);
        } catch (const Error& error) {
            ++failures;
            if (observer.failed) observer.failed(command, error);
        }
        // A command that committed on its own, or ended a transaction.
        if (observer.committing && !connection.inTransaction()) observer.committing(i + 1);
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

void CommandTurns::beginGroup(Connection& connection) {
    connection.begin();
    group_.start();
}

qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer, CommandTurns* turns) {
    if (commandsControlTransactions(commands) || connection.inTransaction())
        return runOneByOne(connection, commands, observer);
    CommandTurns byDefault;
    CommandTurns& turn = turns ? *turns : byDefault;
    sqlite3* db = connection.handle();
    qsizetype failures = 0;
    // Refused commands are told once their group is over: a window shows
    // them and waits for the user, and the file must be free meanwhile.
    std::vector<std::pair<QString, Error>> untold;
    const auto fail = [&](const QString& command, const Error& error) {
        ++failures;
        untold.emplace_back(command, error);
    };
    const auto tell = [&] {
        if (connection.inTransaction()) return;
        for (const auto& [command, error] : untold)
            if (observer.failed) observer.failed(command, error);
        untold.clear();
    };
    // A command run on its own, committing by itself.
    const auto alone = [&](size_t j) {
        turn.beforeCommand();
        try {
            connection.execute(commands[j]);
        } catch (const Error& error) {
            fail(commands[j], error);
        }
        turn.released();
        if (observer.committing) observer.committing(static_cast<qsizetype>(j) + 1);
    };
    std::vector<size_t> uncommitted;  // commands applied since the last commit
    // When the engine drops a group by itself (a failed commit, a full disk),
    // the commands it held are run again one by one, each committing alone.
    const auto recover = [&] {
        if (connection.inTransaction()) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        turn.released();
        for (const size_t j : uncommitted) alone(j);
        uncommitted.clear();
    };
    qsizetype ran = 0;  // commands run so far, refused ones included
    const auto endGroup = [&] {
        if (connection.inTransaction()) {
            try {
                if (observer.committing) observer.committing(ran);
                connection.commit();
                uncommitted.clear();
                turn.released();
            } catch (const Error&) {
                recover();
            }
        }
        tell();
    };

    const auto total = static_cast<qsizetype>(commands.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        try {
            if (!connection.inTransaction()) turn.beginGroup(connection);
            engine(db, "SAVEPOINT ordre");
        } catch (const Error&) {
            // No group could start: this command runs on its own.
            if (connection.inTransaction()) recover();
            alone(static_cast<size_t>(i));
            tell();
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
        ran = i + 1;
        if (!connection.inTransaction() || turn.due()) endGroup();
    }
    endGroup();
    if (observer.progress) observer.progress(total, total);
    return failures;
}

}  // namespace orvalda
