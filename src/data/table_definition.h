// A table of the data file as the Jet dialect bridge writes it: its columns,
// primary key, foreign keys, checks and indexes, read back from the engine's
// own CREATE text and written again in exactly the bridge's form. The bridge
// writes through these types, and the table-change emulator reads a table,
// changes the definition and rebuilds the table from it, so a rebuilt table
// is the table the bridge would have created.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvalda::jet {

struct ColumnDefinition {
    QString name;
    QString declared;    // the canonical type: "Text (50)", "Long", "Currency"...
    int length = 0;      // Text (n): n, enforced by a CHECK named after the column
    QString collation;   // "NOCASE" for text, as Jet compares it
    bool notNull = false;
    bool hasDefault = false;
    QString defaultText;  // the engine's expression
    QStringList checks;   // further column checks, as the engine reads them
    // The column in the file that fills it on a rebuild; empty for a new one.
    QString source;

    QString text() const;  // "[Nom] Text (50) NOT NULL COLLATE NOCASE CONSTRAINT [Nom] CHECK (...)"
};

struct PrimaryKeyDefinition {
    QString name = QStringLiteral("PrimaryKey");
    QStringList columns;
    QString text() const;
};

struct ForeignKeyDefinition {
    QString name;
    QStringList columns;
    QString parent;
    QStringList parentColumns;  // empty: the parent's primary key
    QString onUpdate, onDelete;  // CASCADE, SET NULL...; empty for NO ACTION
    QString text() const;
};

struct CheckDefinition {
    QString name;        // empty when the check has none
    QString expression;  // with its parentheses
    QString text() const;
};

struct IndexDefinition {
    QString name;     // as Jet names it, without the table
    QString stored;   // the engine's name: "Table.Index"
    bool unique = false;
    QStringList columns;  // as the engine reads them: "[Data] DESC"
    QString where;        // "[a] IS NOT NULL" for an index that leaves Nulls out; empty otherwise
    QStringList columnNames() const;
    QString text(const QString& table) const;  // the CREATE INDEX statement
    bool sameAs(const IndexDefinition& other) const;
};

struct TableDefinition {
    QString name;
    std::vector<ColumnDefinition> columns;
    std::optional<PrimaryKeyDefinition> primaryKey;
    std::vector<ForeignKeyDefinition> foreignKeys;
    std::vector<CheckDefinition> checks;
    QString tail;         // " WITHOUT ROWID"
    QString unreadable;   // a construct of the file's text the definition cannot carry; empty when none
    std::vector<IndexDefinition> indexes;

    QString createText() const;  // the CREATE TABLE statement, without the indexes
    ColumnDefinition* column(const QString& name);
    const ColumnDefinition* column(const QString& name) const;
    const IndexDefinition* index(const QString& name) const;  // by Jet's name
    const ForeignKeyDefinition* foreignKey(const QString& name) const;
};

// The engine's CREATE TABLE text as the definition it declares, columns filled
// from themselves. Throws Error when the text is no CREATE TABLE.
TableDefinition parseCreateTable(const QString& sql);
// One column as the bridge writes it ("[C] Long NOT NULL ...").
ColumnDefinition parseColumnText(const QString& text);
// A table constraint as the bridge writes it; its kind tells which member is set.
struct ConstraintDefinition {
    std::optional<PrimaryKeyDefinition> primaryKey;
    std::optional<ForeignKeyDefinition> foreignKey;
    std::optional<CheckDefinition> check;
};
ConstraintDefinition parseConstraintText(const QString& table, const QString& text);
// The engine's CREATE INDEX text; the table's name turns the stored name into Jet's.
IndexDefinition parseCreateIndex(const QString& table, const QString& sql);

// Table, column, key and index names compare as Jet compares them: without regard to case.
bool sameName(const QString& a, const QString& b);

// "[a], [b]"
QString joinQuoted(const QStringList& names);

}  // namespace orvalda::jet
