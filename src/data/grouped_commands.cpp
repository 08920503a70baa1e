#include "data/grouped_commands.h"

#include <QHash>
#include <optional>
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

// The run's record (CommandObserver::committing), the transactions that
// hold it, and the way a run stops.
class Record {
public:
    Record(Connection& connection, const CommandObserver& observer, WriteTurns& turns)
        : connection_(connection), observer_(observer), turns_(turns) {}

    bool kept() const { return static_cast<bool>(observer_.committing); }

    // Rolls back the open transaction and stops the run.
    [[noreturn]] void stop(const Error& cause, CommandRunStopped::Why why = CommandRunStopped::Why::RecordRefused,
                           qsizetype command = 0) {
        if (connection_.inTransaction()) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        turns_.released();
        throw CommandRunStopped(cause, why, command);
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
    // A transaction of the run's, taken on its turn.
    void begin() {
        try {
            turns_.beginGroup();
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
        turns_.released();
    }

private:
    Connection& connection_;
    const CommandObserver& observer_;
    WriteTurns& turns_;
};

qsizetype runOneByOne(Connection& connection, const std::vector<QString>& commands, const CommandObserver& observer,
                      WriteTurns& turns) {
    qsizetype failures = 0;
    Record record(connection, observer, turns);
    const auto total = static_cast<qsizetype>(commands.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        std::optional<Error> refused;
        const auto run = [&] {
            try {
                connection.execute(command);
            } catch (const Error& error) {
                refused = error;
                ++failures;
                if (observer.failed) observer.failed(command, error);
            }
        };
        // A command that takes the write lock by itself, outside any
        // transaction of the run's: the run's turn comes first.
        const auto runAlone = [&] {
            turns.beforeCommand();
            run();
            if (!connection.inTransaction()) turns.released();
        };
        if (!record.kept()) {
            if (connection.inTransaction()) {
                run();
                if (!connection.inTransaction()) turns.released();
            } else {
                runAlone();
            }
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
                // A COMMIT, END or RELEASE that failed leaves the script's
                // transaction neither kept nor ended: it is undone, and the
                // run stops there rather than go on after it.
                if (refused && kind == Kind::Commits)
                    record.stop(*refused, CommandRunStopped::Why::ScriptTransactionUndone, done);
                record.note(done);  // again: a ROLLBACK TO may have undone it
            } else if (refused) {
                // Failed, and the transaction is gone with all the script had
                // done in it (a full disk): the run stops, so that no later
                // line runs as if that work were there.
                record.stop(*refused, CommandRunStopped::Why::ScriptTransactionUndone, done);
            } else {
                turns.released();
                // The script's own ROLLBACK undid its commands since the
                // transaction began, and their count too.
                if (kind != Kind::Commits) record.noteAlone(done);
            }
        } else if (kind == Kind::Opens) {
            turns.beforeCommand();
            run();
            if (connection.inTransaction()) {
                record.note(done);
            } else {
                turns.released();
                record.noteAlone(done);
            }
        } else if (kind == Kind::Plain) {
            // It would commit on its own: it commits with its count instead.
            record.begin();
            run();
            if (connection.inTransaction()) {
                record.note(done);
                record.commit();
            } else {
                turns.released();
                record.noteAlone(done);  // the engine dropped the transaction
            }
        } else {
            // Runs outside any transaction: counted as it begins.
            record.noteAlone(done);
            runAlone();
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

qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer, WriteTurns* turns) {
    WriteTurns ofItsOwn(connection);
    WriteTurns& turn = turns ? *turns : ofItsOwn;
    if (commandsControlTransactions(commands) || connection.inTransaction())
        return runOneByOne(connection, commands, observer, turn);
    sqlite3* db = connection.handle();
    Record record(connection, observer, turn);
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
        record.begin();
        try {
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
            if (!connection.inTransaction()) turn.beginGroup();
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
