// A script's commands run on a data file one by one, each standing alone, but
// committed a quarter second's worth at a time rather than one commit (and one
// disk flush) each: thousands of one-row commands take a fraction of a second
// instead of minutes. Each command runs inside a savepoint, so a refused one
// is undone by itself and the run goes on. The write lock is never held
// longer than a group, so the other stations' writes (the turnstile's
// passages) only wait that long. A script that steers its own transactions
// runs command by command as written. The script tool and the one-time
// upgrade script both run through here.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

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
    // then rolled back and the run stops (CommandRunStopped).
    std::function<void(qsizetype done)> committing;
};

// The run's record could not be written with its commands, or the transaction
// that was to hold both could not begin or commit: that transaction was
// rolled back and no further command ran. The commands of earlier
// transactions stay, and so does the record that counts them. Carries the
// failure's number and description.
class CommandRunStopped : public Error {
public:
    explicit CommandRunStopped(const Error& cause) : Error(cause.number(), cause.description()) {}
};

// Whether a script steers its own transactions, or does what cannot run
// inside one (BEGIN, COMMIT, SAVEPOINT, VACUUM, ATTACH, PRAGMA...): a
// command's first word, after blanks and comments.
bool commandsControlTransactions(const std::vector<QString>& commands);

// How long a group of commands may stay uncommitted.
constexpr int kCommandGroupMs = 250;

// How a run takes the write lock: a group begins, is due to end, and the lock
// is let go. By default a group begins by waiting for the lock and ends after
// kCommandGroupMs; a program running beside other stations gives way to them
// between groups (the script tool's WriteTurns).
class CommandTurns {
public:
    virtual ~CommandTurns() = default;
    // Begins a transaction holding the write lock; throws Error.
    virtual void beginGroup(Connection& connection);
    virtual bool due() const { return group_.elapsed() >= kCommandGroupMs; }
    // Before a command that runs on its own, committing by itself.
    virtual void beforeCommand() {}
    // The write lock was let go (a commit or a rollback).
    virtual void released() {}

private:
    QElapsedTimer group_;
};

// Runs the commands in order; returns how many failed. Commands that steer
// transactions, or a connection already inside one, run one by one as
// written, each committing on its own (within a transaction of the run's when
// the observer keeps a record). A refused command is told once its group is
// committed or rolled back, never while the run holds the file; the refusals
// of a group rolled back when the run stops are not told. Throws
// CommandRunStopped (see CommandObserver::committing).
qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer, CommandTurns* turns = nullptr);

}  // namespace orvalda
