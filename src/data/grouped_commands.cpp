#include "data/grouped_commands.h"

#include <QElapsedTimer>
#include <QHash>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/engine_error.h"
#include "data/jet_tokenizer.h"

namespace orvalda {
namespace {

// Savepoints are engine statements of our own, not the script's SQL: they go
// to the engine as they are.
void engine(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw engineError(db, rc);
}

// What a command does to transactions, from its first word.
enum class Kind {
    Plain,      // runs inside a transaction or commits on its own
    Opens,      // BEGIN, SAVEPOINT
    Commits,    // COMMIT, END, RELEASE
    RollsBack,  // ROLLBACK (also ROLLBACK TO, which keeps the transaction)
    Outside,    // cannot run inside a transaction: VACUUM, ATTACH, DETACH, PRAGMA
};

Kind kindOf(const QString& command) {
    std::vector<jet::Token> tokens;
    try {
        tokens = jet::tokenize(command);
    } catch (const Error&) {
        return Kind::Plain;  // the engine refuses it as it is
    }
    const jet::Token& first = tokens.front();
    if (!first.is(jet::Token::Kind::Word)) return Kind::Plain;
    static const QHash<QString, Kind> words = {
        {"BEGIN", Kind::Opens},        {"SAVEPOINT", Kind::Opens},  {"COMMIT", Kind::Commits},
        {"END", Kind::Commits},        {"RELEASE", Kind::Commits},  {"ROLLBACK", Kind::RollsBack},
        {"VACUUM", Kind::Outside},     {"ATTACH", Kind::Outside},   {"DETACH", Kind::Outside},
        {"PRAGMA", Kind::Outside},
    };
    return words.value(first.text.toUpper(), Kind::Plain);
}

// The run's record (CommandObserver::committing) and the way a run stops
// when it cannot be kept.
class Record {
public:
    Record(Connection& connection, const CommandObserver& observer) : connection_(connection), observer_(observer) {}

    bool kept() const { return static_cast<bool>(observer_.committing); }

    // Rolls back the open transaction and stops the run.
    [[noreturn]] void stop(const Error& cause) {
        if (connection_.inTransaction()) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (released) released();
        throw CommandRunStopped(cause);
    }
    // Inside the open transaction.
    void note(qsizetype done) {
        try {
            observer_.committing(done);
        } catch (const Error& error) {
            stop(error);
        }
    }
    // In a transaction of its own.
    void noteAlone(qsizetype done) {
        begin();
        note(done);
        commit();
    }
    void begin() {
        try {
            connection_.begin(true);
        } catch (const Error& error) {
            stop(error);
        }
    }
    void commit() {
        try {
            connection_.commit();
        } catch (const Error& error) {
            stop(error);
        }
    }

    std::function<void()> released;  // the write lock was let go by a stop

private:
    Connection& connection_;
    const CommandObserver& observer_;
};

qsizetype runOneByOne(Connection& connection, const std::vector<QString>& commands, const CommandObserver& observer) {
    qsizetype failures = 0;
    Record record(connection, observer);
    const auto total = static_cast<qsizetype>(commands.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        bool ok = true;
        const auto run = [&] {
            try {
                connection.execute(command);
            } catch (const Error& error) {
                ok = false;
                ++failures;
                if (observer.failed) observer.failed(command, error);
            }
        };
        if (!record.kept()) {
            run();
            continue;
        }
        const qsizetype done = i + 1;
        const Kind kind = kindOf(command);
        if (connection.inTransaction()) {
            // A command that may end the transaction is counted inside it
            // first: a COMMIT commits its count with it.
            if (kind == Kind::Commits || kind == Kind::RollsBack) record.note(done);
            run();
            if (connection.inTransaction()) {
                record.note(done);  // again: a ROLLBACK TO may have undone it
            } else if (!(ok && kind == Kind::Commits)) {
                // Rolled back by the script or by the engine: its commands
                // since the transaction began are undone, and so is their count.
                record.noteAlone(done);
            }
        } else if (kind == Kind::Opens) {
            run();
            if (connection.inTransaction()) record.note(done);
            else record.noteAlone(done);
        } else if (kind == Kind::Plain) {
            // It would commit on its own: it commits with its count instead.
            record.begin();
            run();
            if (connection.inTransaction()) {
                record.note(done);
                record.commit();
            } else {
                record.noteAlone(done);  // the engine dropped the transaction
            }
        } else {
            // Runs outside any transaction: counted as it begins.
            record.noteAlone(done);
            run();
            if (connection.inTransaction()) record.note(done);
        }
    }
    if (observer.progress) observer.progress(total, total);
    return failures;
}

}  // namespace

bool commandsControlTransactions(const std::vector<QString>& commands) {
    for (const QString& command : commands)
        if (kindOf(command) != Kind::Plain) return true;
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
    Record record(connection, observer);
    record.released = [&] { turn.released(); };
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
    // A command run on its own. With a record it is a group of one, committed
    // with its count; without, it commits by itself.
    const auto alone = [&](size_t j) {
        const auto done = static_cast<qsizetype>(j) + 1;
        if (!record.kept()) {
            turn.beforeCommand();
            try {
                connection.execute(commands[j]);
            } catch (const Error& error) {
                fail(commands[j], error);
            }
            turn.released();
            return;
        }
        try {
            turn.beginGroup(connection);
            engine(db, "SAVEPOINT ordre");
        } catch (const Error& error) {
            record.stop(error);
        }
        try {
            connection.execute(commands[j]);
            engine(db, "RELEASE ordre");
        } catch (const Error& error) {
            if (connection.inTransaction())
                sqlite3_exec(db, "ROLLBACK TO ordre; RELEASE ordre", nullptr, nullptr, nullptr);
            fail(commands[j], error);
        }
        if (connection.inTransaction()) {
            record.note(done);
            record.commit();
            turn.released();
        } else {
            turn.released();
            record.noteAlone(done);
        }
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
            if (record.kept()) {
                // The group's commands and their count commit together, or
                // the run stops with neither.
                record.note(ran);
                record.commit();
                uncommitted.clear();
                turn.released();
            } else {
                try {
                    connection.commit();
                    uncommitted.clear();
                    turn.released();
                } catch (const Error&) {
                    recover();
                }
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
        } catch (const Error& error) {
            // With a record, a group that cannot start stops the run: the
            // command would otherwise commit without its count.
            if (record.kept()) record.stop(error);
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
                // Refused, and the group it was in is gone: counted alone.
                if (record.kept()) record.noteAlone(i + 1);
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
