// What the window runs SQL on: a data file of the system (through the data
// layer) or an ODBC data source. Both give their table list, execute a
// command and open a query whose rows are read one at a time, so the grid can
// fetch as it scrolls.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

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
};

// The two system tables that the table list leaves out, as the original did.
inline bool isHiddenTable(const QString& name) {
    return name == QLatin1String("MSysModules") || name == QLatin1String("MSysModules2");
}

}  // namespace orvalda::ferrundo
