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
};

// Whether a script steers its own transactions, or does what cannot run
// inside one (BEGIN, COMMIT, SAVEPOINT, VACUUM, ATTACH, PRAGMA...).
bool commandsControlTransactions(const std::vector<QString>& commands);

// Runs the commands in order; returns how many failed. Commands that steer
// transactions, or a connection already inside one, run one by one as
// written, each committing on its own.
qsizetype runGroupedCommands(Connection& connection, const std::vector<QString>& commands,
                             const CommandObserver& observer);

// How long a group of commands may stay uncommitted.
constexpr int kCommandGroupMs = 250;

}  // namespace orvalda
