#include "sqlscript/sql_source.h"

#include <QSet>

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
    static const QSet<QString> words = {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE",
                                        "VACUUM", "ATTACH", "DETACH", "PRAGMA"};
    for (const QString& command : commands) {
        qsizetype end = 0;
        while (end < command.size() && command[end].isLetter()) ++end;
        if (words.contains(command.left(end).toUpper())) return true;
    }
    return false;
}

}  // namespace orvalda::ferrundo
