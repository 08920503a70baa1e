// The tables of an open data file as definitions (see table_definition.h),
// read from the engine's schema table, and the engine's own SQL run past the
// dialect bridge (the table-change code writes the engine's dialect itself).
#pragma once

#include <QHash>
#include <QStringList>
#include <optional>

#include "data/statement.h"
#include "data/table_definition.h"

namespace orvalda {

class Connection;

// Prepared as written, in the engine's dialect. Throws the engine's error.
Statement engineStatement(Connection& connection, const QString& sql);
void engineExecute(Connection& connection, const QString& sql);

class FileSchema {
public:
    explicit FileSchema(Connection& connection) : connection_(connection) {}

    // Reads the schema again; definitions whose text did not change are kept.
    void refresh();
    QStringList tableNames() const;  // user tables, as the file names them
    // The table as the file holds it; nothing when there is no such table.
    std::optional<jet::TableDefinition> table(const QString& name) const;
    // The texts a table's definition is read from: equal texts, equal definitions.
    QString signature(const QString& name) const;

private:
    struct Entry {
        QString name;
        QString sql;
        QStringList indexes;  // CREATE INDEX texts
    };
    Connection& connection_;
    QHash<QString, Entry> tables_;  // by lower-case name
    mutable QHash<QString, jet::TableDefinition> parsed_;  // by signature
};

}  // namespace orvalda
