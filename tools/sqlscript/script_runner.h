// Runs the commands of a script one by one on a source. A refused command
// does not stop the run: it is reported and the next one runs, as the script
// tool always did. Each command commits on its own.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/error.h"
#include "sqlscript/sql_source.h"

namespace orvalda::ferrundo {

struct ScriptObserver {
    // Before each command: how many have run and how many there are.
    std::function<void(int done, int total)> progress;
    // After a command the source refused.
    std::function<void(const QString& command, const Error& error)> failed;
};

// Returns how many commands failed.
int runScript(SqlSource& source, const std::vector<QString>& commands, const ScriptObserver& observer = {});

}  // namespace orvalda::ferrundo
