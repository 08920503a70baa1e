#include "sqlscript/sql_source.h"

#include "data/grouped_commands.h"

namespace orvalda::ferrundo {

int SqlSource::runCommands(const std::vector<QString>& commands, const ScriptObserver& observer) {
    int failures = 0;
    // Failures met inside the script's own transaction wait until it ends.
    std::vector<std::pair<QString, Error>> untold;
    const auto tell = [&] {
        if (inTransaction()) return;
        for (const auto& [command, error] : untold)
            if (observer.failed) observer.failed(command, error);
        untold.clear();
    };
    QString opener;  // the command that opened the transaction still open
    const int total = static_cast<int>(commands.size());
    for (int i = 0; i < total; ++i) {
        if (observer.progress) observer.progress(i, total);
        const QString& command = commands[static_cast<size_t>(i)];
        const bool alone = !inTransaction();
        if (alone) beforeCommandAlone();
        try {
            execute(command);
        } catch (const Error& error) {
            ++failures;
            untold.emplace_back(command, error);
        }
        if (alone && inTransaction()) opener = command;
        if (!inTransaction()) afterCommandAlone();
        tell();
    }
    if (inTransaction()) {
        // Nothing after it closed it: undone, and said so.
        try {
            rollback();
        } catch (const Error&) {
            // The engine undoes it anyway when the source closes.
        }
        ++failures;
        tell();
        if (observer.leftOpen) observer.leftOpen(opener);
    }
    if (observer.progress) observer.progress(total, total);
    return failures;
}

bool SqlSource::controlsTransactions(const std::vector<QString>& commands) {
    return commandsControlTransactions(commands);
}

}  // namespace orvalda::ferrundo
