// The Jet dialect bridge: the system writes Jet SQL and its users type it (lists,
// scripts, filters); the engine reads SQLite's dialect. One translator, built on
// the tokenizer, turns the first into the second. A statement that needs no
// change comes out as it went in; a construct that cannot be carried over fails
// with an error that names it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orvalda::jet {

// A change of a table's structure that the engine cannot make in place
// (altering or dropping a column, adding or dropping keys and constraints),
// and the creation and dropping of indexes, which Jet may use on keys: the
// connection's table-change handler carries it out.
struct TableChange {
    enum class Kind { AlterColumn, DropColumn, AddColumn, AddConstraint, DropConstraint, CreateIndex, DropIndex };
    Kind kind = Kind::AlterColumn;
    QString table;
    QString name;          // the column, the constraint or the index (Jet's name)
    QString definition;    // the engine's column definition, table constraint or CREATE INDEX
    QStringList extra;     // AddColumn: the key, foreign key and unique indexes written on the column
    bool primaryKey = false;  // AddConstraint, AddColumn: the constraint is the table's primary key
    QStringList columns;      // AddConstraint: its columns
    bool ifExists = false;    // DROP INDEX IF EXISTS, CREATE INDEX IF NOT EXISTS
    QString construct;     // the Jet construct, for messages ("ALTER TABLE ... ALTER COLUMN")
};

struct Translation {
    std::vector<QString> statements;         // run in order, as one
    std::optional<TableChange> tableChange;  // instead of statements
    bool cacheable = true;                    // false when the schema was consulted
};

// Tells whether a table has a column; lets an update over a join find the
// table of an unqualified column it sets.
using ColumnLookup = std::function<bool(const QString& table, const QString& column)>;

// Throws Error (kSyntaxError) for text it cannot read or carry over.
Translation translate(const QString& jetSql, const ColumnLookup& lookup = {});

// A Jet column type as written in DDL ("Text", "VarChar", "Memo", "Integer"...)
// and its arguments, in the canonical declared form the data file uses.
struct CanonicalType {
    QString declared;  // "Text (50)", "LongText", "Long", "Currency"...
    int length = 0;    // characters of a sized text column; 0 otherwise
    bool isText = false;
};
// Nothing when the type is not one the bridge knows.
std::optional<CanonicalType> canonicalType(const QString& typeName, const std::vector<int>& args);

// The engine's name of index `index` of table `table`: Jet names indexes per
// table, the engine per file.
QString storedIndexName(const QString& table, const QString& index);

}  // namespace orvalda::jet
