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
    // The first `done` commands are to stay: called inside the transaction
    // that will commit them (just before the run's commit, or before each
    // command inside a transaction the script began itself), or right after
    // commands that committed on their own. What it writes on the connection
    // commits with them, so a record of the run kept there is never ahead of
    // or behind the file, whenever the run stops (but for the instant after
    // a command that commits on its own). It must not throw.
    std::function<void(qsizetype done)> committing;
};

// Whether a script steers its own transactions, or does what cannot run
// inside one (BEGIN, COMMIT, SAVEPOINT, VACUUM, ATTACH, PRAGMA...).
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
// written, each committing on its own. A refused command is told once its
// group is committed or rolled back, never while the run holds the file.
qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer, CommandTurns* turns = nullptr);

}  // namespace orvalda
