#include "sqlscript/sql_source.h"

#include "data/grouped_commands.h"

namespace orvalda::ferrundo {

int SqlSource::runCommands(const std::vector<QString>& commands, const ScriptObserver& observer) {
    int failures = 0;
    const int total = static_cast<int>(commands.size());
    for (int i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        try {
            execute(command);
        } catch (const Error& error) {
            ++failures;
            if (observer.failed) observer.failed(command, error);
        }
    }
    if (observer.progress) observer.progress(total, total);
    return failures;
}

bool SqlSource::controlsTransactions(const std::vector<QString>& commands) {
    return commandsControlTransactions(commands);
}

}  // namespace orvalda::ferrundo
