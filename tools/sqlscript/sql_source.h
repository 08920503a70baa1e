// What the window runs SQL on: a data file of the system (through the data
// layer) or an ODBC data source. Both give their table list, execute a
// command, run a script's commands, and open a query whose rows are read one
// at a time, so the grid can fetch as it scrolls.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/error.h"

namespace orvalda {
class Connection;
}

namespace orvalda::ferrundo {

struct GridColumn {
    QString name;
    bool numeric = false;  // shown right-aligned
};

// An open query. A cell is an invalid QVariant for Null, else a QString,
// qlonglong, double, bool, QDateTime or QByteArray.
class QueryCursor {
public:
    virtual ~QueryCursor() = default;
    virtual const std::vector<GridColumn>& columns() const = 0;
    // Reads the next row into `row`; false when there is none. Throws Error.
    virtual bool next(std::vector<QVariant>& row) = 0;
    // Moves past the next row without reading its values; false at the end.
    virtual bool skip() = 0;
};

// What a script run tells the window as it goes. Neither failure is told
// while the run holds a transaction open: the window may show it and wait for
// the user, and the other stations must not wait with it.
struct ScriptObserver {
    // Before each command: how many have run and how many there are.
    std::function<void(int done, int total)> progress;
    // For each command the source refused, once its work is committed or
    // rolled back.
    std::function<void(const QString& command, const Error& error)> failed;
    // The script ended with a transaction still open: it was rolled back.
    // `opener` is the command that opened it.
    std::function<void(const QString& opener)> leftOpen;
};

class SqlSource {
public:
    virtual ~SqlSource() = default;
    // What the name box shows: the file's path, or "DSN=" and the source's name.
    virtual QString displayName() const = 0;
    // The names of the real tables (no views, no system tables), in the
    // source's order. Throws Error.
    virtual std::vector<QString> tables() = 0;
    // Runs one command; a result set it gives is read to its end and dropped.
    // Throws Error when the source refuses it.
    virtual void execute(const QString& sql) = 0;
    // Opens a query. Throws Error when the source refuses it.
    virtual std::unique_ptr<QueryCursor> query(const QString& sql) = 0;
    // The data layer's connection under the source, null for a source
    // outside it: a user's query on it runs with the engine's guard.
    virtual Connection* engineConnection() { return nullptr; }

    // Whether a transaction is open (a command began one), and its undoing.
    // A source that cannot tell says no.
    virtual bool inTransaction() const { return false; }
    virtual void rollback() {}

    // Runs a script's commands in order. A refused command does not stop the
    // run: it is reported and the next one runs, as the script tool always
    // did. Returns how many failed, a transaction left open by the script
    // counting as one. Here each command commits on its own, unless the
    // script's own commands open a transaction.
    virtual int runCommands(const std::vector<QString>& commands, const ScriptObserver& observer);

    // A script that steers its own transactions (or does what cannot run
    // inside one) is run command by command exactly as written.
    static bool controlsTransactions(const std::vector<QString>& commands);

protected:
    // Before each command that runs outside a transaction, and after it: a
    // source shared with other stations gives way to them here.
    virtual void beforeCommandAlone() {}
    virtual void afterCommandAlone() {}
};

// The two system tables that the table list leaves out: they hold no data a
// script works on.
inline bool isHiddenTable(const QString& name) {
    return name == QLatin1String("MSysModules") || name == QLatin1String("MSysModules2");
}

}  // namespace orvalda::ferrundo
