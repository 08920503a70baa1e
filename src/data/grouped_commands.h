// A script's commands run on a data file one by one, each standing alone, but
// committed a quarter second's worth at a time rather than one commit (and one
// disk flush) each: thousands of one-row commands take a fraction of a second
// instead of minutes. Each command runs inside a savepoint, so a refused one
// is undone by itself and the run goes on. Between groups the run takes turns
// at the write lock with the other stations (data/write_turns.h), so their
// writes (the turnstile's passages) wait about a group, not the whole run. A
// script that steers its own transactions runs command by command as written,
// giving way between them in the same way. The script tool and the one-time
// upgrade script both run through here.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "data/write_turns.h"
#include "platform/error.h"

namespace orvalda {

class Connection;

struct CommandObserver {
    // Before each command: how many have run and how many there are; once
    // more at the end with both equal.
    std::function<void(qsizetype done, qsizetype total)> progress;
    // For each command the file refused.
    std::function<void(const QString& command, const Error& error)> failed;
    // A record of the run kept in the data file: writes there that the first
    // `done` commands have run (refused ones included). When it is set, every
    // command runs inside a transaction that also holds its record, so the
    // record commits or rolls back with the commands it counts whatever the
    // script's shape: a command that would commit on its own is wrapped in a
    // transaction of the run's; a command that opens a transaction is counted
    // inside it; one that ends a transaction is counted inside it before it
    // runs. Only a command that cannot run inside any transaction (VACUUM,
    // ATTACH, DETACH, PRAGMA, or a COMMIT with none open) is counted, in a
    // transaction of its own, just before it runs: a run cut off during it
    // counts it as run. Throws Error when it cannot write: the transaction is
    // then rolled back and the run stops (CommandRunStopped::RecordRefused).
    std::function<void(qsizetype done)> committing;
};

// The run stopped: no further command ran, and the transaction open when it
// stopped was rolled back. The commands of earlier transactions stay, and so
// does the record that counts them. Carries the failure's number and
// description.
class CommandRunStopped : public Error {
public:
    enum class Why {
        // The run's record could not be written with its commands, or the
        // transaction that was to hold both could not begin or commit.
        RecordRefused,
        // With a record: a command of the script's own transaction failed
        // and that transaction is undone (a COMMIT, END or RELEASE that
        // failed, or a failure after which the engine had rolled it back):
        // every command since it began is undone with its count.
        ScriptTransactionUndone,
    };
    CommandRunStopped(const Error& cause, Why why, qsizetype command)
        : Error(cause.number(), cause.description()), why_(why), command_(command) {}
    Why why() const { return why_; }
    // The command (1-based) whose failure stopped the run; 0 when none did.
    qsizetype command() const { return command_; }

private:
    Why why_;
    qsizetype command_;
};

// Whether a script steers its own transactions, or does what cannot run
// inside one (BEGIN, COMMIT, SAVEPOINT, VACUUM, ATTACH, PRAGMA...): a
// command's first word, after blanks and comments.
bool commandsControlTransactions(const std::vector<QString>& commands);

// Runs the commands in order; returns how many failed. Commands that steer
// transactions, or a connection already inside one, run one by one as
// written, each committing on its own (within a transaction of the run's when
// the observer keeps a record). A refused command is told once its group is
// committed or rolled back, never while the run holds the file; the refusals
// of a group rolled back when the run stops are not told. `turns` carries the
// turn-taking on from an earlier run on the connection (a run of its own
// when null). Throws CommandRunStopped.
qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer, WriteTurns* turns = nullptr);

}  // namespace orvalda
