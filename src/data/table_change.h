// Jet's table changes on a file whose engine cannot alter or drop a column,
// or add and drop keys in place: altering a column, adding a required, key
// or related column, adding and dropping primary keys, relations and checks,
// dropping a column, and dropping a primary key by its index name. Each is
// checked against the rows first: a change that would lose a value or break
// a key is refused with an error numbered 0x80004005 whose description names
// the table, the column or key and the reason, and the table, its rows and
// its indexes stay as they were. A change that passes is made by rebuilding
// the table exactly as the bridge would have created it.
//
// Two modes:
//  - immediate, every connection's handler: each change is checked and made
//    at once, inside the caller's transaction or a transaction of its own;
//  - deferred, for the database upgrade's structure alignment inside one
//    exclusive transaction: each change is checked and answered at once but
//    only held; later changes see earlier ones; at the end each table whose
//    target differs from the file is rebuilt once, and a table already at its
//    target (every key dropped and added again unchanged) costs nothing.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "data/connection.h"
#include "data/jet_translator.h"
#include "data/table_definition.h"

namespace orvalda {

// The connection's default handler: immediate mode.
void applyTableChange(Connection& connection, const jet::TableChange& change);

class TableChangeSession;

// Deferred mode, while the object lives: its connection's table changes are
// held instead of made. As the upgrade uses it:
//
//   connection.execute("BEGIN EXCLUSIVE");
//   DeferredTableChanges held(connection);
//   connection.execute(command);   // each one checked at once: a refusal
//                                  // throws and holds nothing; go on
//   held.columnNullable(table, column);   // what the held changes make it
//   held.apply();                  // throws: roll the transaction back
//   connection.commit();
//
// What the engine does in place (creating a table, adding a column that may
// hold Null, writing rows) still runs at once inside the transaction; the
// held changes are replayed over it.
class DeferredTableChanges {
public:
    // Throws Error unless the connection is inside a transaction.
    explicit DeferredTableChanges(Connection& connection);
    // Puts the handler it found back; what is still held is dropped.
    ~DeferredTableChanges();
    DeferredTableChanges(const DeferredTableChanges&) = delete;
    DeferredTableChanges& operator=(const DeferredTableChanges&) = delete;

    // A table as the held changes leave it; nothing when there is no such table.
    std::optional<jet::TableDefinition> table(const QString& name);
    // Whether a column may hold Null with the held changes; nothing when the
    // table or the column is missing.
    std::optional<bool> columnNullable(const QString& table, const QString& column);

    // Makes what is held: one rebuild per table whose target differs from the
    // file, then the relations of the rebuilt tables are checked. Returns the
    // tables rebuilt. On failure everything it did is rolled back and the
    // error is raised (the engine's number and text, or a refusal); the
    // caller's transaction stays open.
    QStringList apply();

private:
    Connection& connection_;
    Connection::TableChangeHandler before_;
    std::unique_ptr<TableChangeSession> session_;
};

}  // namespace orvalda
