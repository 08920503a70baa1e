// A table made what its definition says. When the columns, the keys or the
// checks differ from the file's, the table is rebuilt in the order the
// engine's documentation gives, right on every engine version: the new table
// created as the bridge writes it under a free name, the rows copied with one
// INSERT ... SELECT (row ids kept, changed columns converted explicitly), the
// old table dropped, the new one given the table's name, the indexes created
// again; the relations, views and triggers that name the table still name it.
// When only indexes differ, only they are dropped and created.
// Everything runs inside the caller's transaction.
#pragma once

#include <QString>

#include "data/table_definition.h"

namespace orvalda {

class Connection;

// The SQL of a column's value as a rebuild from the file's table gives it: its
// source column converted, or for a new column its default (Null without one).
QString valueExpression(const jet::ColumnDefinition& column, const jet::TableDefinition& file,
                        const QString& qualifier = QString());

// The columns, keys or checks differ from the file's: the table is rebuilt.
bool needsRebuild(const jet::TableDefinition& file, const jet::TableDefinition& target);

// Prepares the new CREATE TABLE without running it, so that, say, a check on a
// dropped column fails before anything is changed.
void checkDefinition(Connection& connection, const jet::TableDefinition& target);

// Returns true when the table was rebuilt.
bool realizeTable(Connection& connection, const jet::TableDefinition& file, const jet::TableDefinition& target);

// Refuses (0x80004005) when a row of the rebuilt table has no related row for
// a relation the file did not hold as it is now.
void checkForeignKeys(Connection& connection, const jet::TableDefinition& file, const jet::TableDefinition& target);

}  // namespace orvalda
