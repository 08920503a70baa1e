// The rules of Jet's table changes on a table definition. Rows are checked
// as the rebuild will copy them (table_rebuild.h's value expressions over the
// file's table), so what is checked is exactly what would be stored. A key,
// relation, index or check that the file already holds unchanged is not
// checked again: the file holds it, and an upgrade that drops and re-creates
// every key costs nothing on a large table.
#include "data/table_edit.h"

#include <algorithm>

#include "data/column_conversion.h"
#include "data/jet_tokenizer.h"
#include "data/table_rebuild.h"
#include "data/table_schema.h"

namespace orvalda {

using jet::ColumnDefinition;
using jet::ForeignKeyDefinition;
using jet::IndexDefinition;
using jet::PrimaryKeyDefinition;
using jet::TableChange;
using jet::TableDefinition;
using jet::quoteName;
using jet::sameName;

namespace {

// Position counts: (A, B) against (B, A) is a mismatch. setPrimaryKey uses this to recognise the
// key the file holds, so the same columns in another order have their rows checked again.
bool sameColumns(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i])) return false;
    return true;
}

// Order is ignored, so (A, B) matches (B, A). Looking up names one way after the size test is
// enough as long as the first list repeats no name.
bool sameColumnSet(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (const QString& c : a)
        if (!b.contains(c, Qt::CaseInsensitive)) return false;
    return true;
}

bool containsName(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

QString inQuotes(const QString& name) { return QLatin1Char('\'') + name + QLatin1Char('\''); }

// A stored value as a message shows it: its text as stored, whatever the
// column's type would make of it.
QString asText(const QString& expression) {
    // Every use of the marker is filled by the one arg call. A Null stays Null through the cast,
    // and shown() turns it into a word.
    return QStringLiteral("CASE typeof(%1) WHEN 'blob' THEN '<binario>' ELSE CAST(%1 AS TEXT) END").arg(expression);
}

// One of those values in a message: short, and Null said as such.
QString shown(const Value& value) {
    if (value.isNull()) return QStringLiteral("Null");
    QString text = value.toString();
    // 40 characters pass whole; 41 become the first 37 and three dots, 40 again. The quotes come
    // on top of that.
    if (text.size() > 40) text = text.left(37) + QStringLiteral("...");
    return inQuotes(text);
}

// The name of a column check ("" when it has none) and its expression.
jet::CheckDefinition columnCheck(const QString& table, const QString& text) {
    // Column checks are kept as text and parsed each time a name or expression is needed. A text
    // that parses as another kind of constraint gives an empty definition, with no name and no
    // expression.
    const jet::ConstraintDefinition c = jet::parseConstraintText(table, text);
    return c.check ? *c.check : jet::CheckDefinition{};
}

// Whether an expression names a column.
bool mentions(const QString& expression, const QString& column) {
    // Whole tokens are compared instead of searching the text, so a column Total is not found
    // inside the name TotalNeto.
    for (const jet::Token& t : jet::tokenize(expression))
        if (t.isName() && sameName(t.name(), column)) return true;
    return false;
}

// The rows of one table as a rebuild would store them, read from the file.
class RowChecks {
public:
    // Both arguments are held by reference and must outlive this object. The file's table says
    // where the rows are; the target says which columns they will have and from what each is
    // filled.
    RowChecks(const TableEditChecks& checks, const TableDefinition& target) : c_(checks), target_(target) {}

    bool hasRows(int atLeast = 1) {
        // The inner LIMIT stops the scan after the rows asked for, so a large table costs no more
        // than a small one. With the default of 1 the count is 0 or 1.
        Statement s = engineStatement(
            c_.connection, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT %2)").arg(from(), QString::number(atLeast)));
        // An aggregate without GROUP BY returns one row even over an empty table, so the result of
        // the step needs no test.
        s.step();
        return s.column(0).toLong() >= atLeast;
    }

    // The first column of `columns` that holds a Null; "" when none does.
    QString columnWithNull(const QStringList& columns) {
        for (const QString& name : columns) {
            Statement s = engineStatement(c_.connection, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                                                             .arg(from(), value(name)));
            // The name goes back as the target spells it, whatever case the caller used, ready for
            // a message.
            if (s.step()) return column(name).name;
        }
        return {};
    }

    // The first values repeated over `columns` (rows with a Null in them
    // repeat nothing, as in a unique index); "" when none repeat.
    QString repeated(const QStringList& columns) {
        // Three lists grow side by side, one entry per column: what the message shows, the filter
        // that leaves Nulls out, and what the rows are grouped by.
        QStringList values, present, groups;
        for (const QString& name : columns) {
            const QString v = value(name);
            values << asText(v);
            present << v + QStringLiteral(" IS NOT NULL");
            // Grouping must use the collation the target column will have, or it would miss
            // repeats that a unique index refuses: under NOCASE, 'abc' and 'ABC' form one group of
            // two.
            const QString collation = column(name).collation;
            groups << (collation.isEmpty() ? v : QStringLiteral("(%1) COLLATE %2").arg(v, collation));
        }
        // The Null filter runs before the grouping, so of the rows (1, Null), (1, Null) and (2, 5)
        // only the last is counted, and nothing repeats. One group is enough for the message,
        // hence the LIMIT.
        Statement s = engineStatement(c_.connection, QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY %4 HAVING count(*) > 1 LIMIT 1")
                                                         .arg(values.join(QStringLiteral(", ")), from(),
                                                              present.join(QStringLiteral(" AND ")),
                                                              groups.join(QStringLiteral(", "))));
        if (!s.step()) return {};
        QStringList shownValues;
        for (int i = 0; i < s.columnCount(); ++i) shownValues << shown(s.column(i));
        return shownValues.join(QStringLiteral(", "));
    }

    // A row that a check expression over the target's columns refuses.
    bool breaks(const QString& expression) {
        // The inner SELECT gives each target column its future value under its own name, so the
        // check's expression runs unchanged although the file may still hold other types.
        QStringList columns;
        for (const ColumnDefinition& col : target_.columns) columns << value(col.name) + QStringLiteral(" AS ") + quoteName(col.name);
        // NOT binds to the whole expression only because the expression carries its own
        // parentheses. A check that yields Null refuses nothing, as in SQL: NOT Null is Null, and
        // the row is not selected. The texts go in with one arg call, so a percent sign and digit
        // inside the expression is not taken for a marker.
        Statement s = engineStatement(c_.connection, QStringLiteral("SELECT 1 FROM (SELECT %1 FROM %2) WHERE NOT %3 LIMIT 1")
                                                         .arg(columns.join(QStringLiteral(", ")), from(), expression));
        return s.step();
    }

    // The qualifier is a table alias. It is needed only where two tables meet in one query, as in
    // addForeignKey, since both may have a column of the same name or even be the same table.
    QString value(const QString& name, const QString& qualifier = QString()) {
        return valueExpression(column(name), c_.file, qualifier);
    }
    // The rows are read from the table under the name the file gives it, not the target's.
    QString from() const { return quoteName(c_.file.name); }

private:
    // The name must be a column of the target, since the result is dereferenced untested. Callers
    // pass names taken from the definition or already checked against it.
    const ColumnDefinition& column(const QString& name) { return *target_.column(name); }
    const TableEditChecks& c_;
    const TableDefinition& target_;
};

// The change being made, with what it may need to say when it refuses.
class Editor {
public:
    // The target is changed in place. With null checks only the rules that the definition alone
    // can answer are applied: no rows are read, and no other table is consulted for relations.
    Editor(TableDefinition& target, const TableChange& change, const TableEditChecks* checks)
        : t_(target), change_(change), checks_(checks) {}

    void run();

private:
    void alterColumn();
    void dropColumn();
    void addColumn();
    void addConstraint();
    void dropConstraint();
    void createIndex(IndexDefinition index);
    void dropIndex();

    void setPrimaryKey(const PrimaryKeyDefinition& key);
    void dropPrimaryKey();
    void addForeignKey(const ForeignKeyDefinition& fk);
    void addCheck(const jet::CheckDefinition& check);
    void dropUniqueIndex(const IndexDefinition& index);
    // Each foreign key of any table that refers to columns of this one.
    template <typename Visit>
    void forEachReference(Visit visit) const;
    QString relationUsing(const QStringList& keyColumns) const;
    void requireColumns(const QStringList& columns, const QString& what) const;
    void requireNewConstraintName(const QString& name) const;
    ColumnDefinition& existingColumn(const QString& name) const;
    // Null marks a column that the file does not hold yet. The checks are dereferenced, so call
    // this only where they are present.
    const ColumnDefinition* fileColumn(const ColumnDefinition& column) const {
        return column.source.isEmpty() ? nullptr : checks_->file.column(column.source);
    }

    // Callers rely on this never returning: they dereference a column, key or parent right after
    // the test that refuses when it is missing.
    [[noreturn]] void refuse(const QString& reason) const { throw refusal(reason); }
    QString table() const { return inQuotes(t_.name); }

    TableDefinition& t_;
    const TableChange& change_;
    const TableEditChecks* checks_;
};

// The result refers into the column list, so it goes stale once a column is added or erased.
ColumnDefinition& Editor::existingColumn(const QString& name) const {
    ColumnDefinition* column = t_.column(name);
    if (!column) refuse(QStringLiteral("No existe el campo %1 en la tabla %2.").arg(inQuotes(name), table()));
    return *column;
}

void Editor::requireColumns(const QStringList& columns, const QString& what) const {
    for (const QString& c : columns)
        if (!t_.column(c))
            refuse(QStringLiteral("No se puede crear %1 de la tabla %2: no existe el campo %3.").arg(what, table(), inQuotes(c)));
}

// Keys, relations, indexes and table checks share one set of names, because dropConstraint finds
// what to remove by name alone. A constraint without a name clashes with nothing.
void Editor::requireNewConstraintName(const QString& name) const {
    if (name.isEmpty()) return;
    bool taken = (t_.primaryKey && sameName(t_.primaryKey->name, name)) || t_.foreignKey(name) || t_.index(name);
    for (const jet::CheckDefinition& check : t_.checks) taken = taken || sameName(check.name, name);
    if (taken) refuse(QStringLiteral("Ya existe la restricción %1 en la tabla %2.").arg(inQuotes(name), table()));
}

// The visitor gets the child table's name, the relation and the columns of this table that it
// rests on. This table's own relations come first, so one that refers to itself is included.
template <typename Visit>
void Editor::forEachReference(Visit visit) const {
    auto visitTable = [&](const TableDefinition& other) {
        for (const ForeignKeyDefinition& fk : other.foreignKeys) {
            if (!sameName(fk.parent, t_.name)) continue;
            QStringList keyColumns = fk.parentColumns;
            // A relation that names no parent columns rests on the primary key, so its columns are
            // filled in here. With the key (Id), a plain reference to the table is visited as
            // (Id). Without a key the list stays empty.
            if (keyColumns.isEmpty() && t_.primaryKey) keyColumns = t_.primaryKey->columns;
            visit(other.name, fk, keyColumns);
        }
    };
    visitTable(t_);
    if (!checks_) return;
    for (const QString& name : checks_->tableNames) {
        // This table was visited above from the definition being edited. Looking it up again would
        // report its relations twice.
        if (sameName(name, t_.name)) continue;
        if (const auto other = checks_->table(name)) visitTable(*other);
    }
}

// A relation whose parent key is exactly these columns; "" when none.
QString Editor::relationUsing(const QStringList& keyColumns) const {
    QString found;
    forEachReference([&](const QString& child, const ForeignKeyDefinition& fk, const QStringList& columns) {
        // The walk cannot be stopped from the visitor, so later matches are passed over to keep
        // the first.
        if (found.isEmpty() && sameColumnSet(columns, keyColumns))
            found = QStringLiteral("la relación %1 de la tabla %2").arg(inQuotes(fk.name), inQuotes(child));
    });
    return found;
}

void Editor::run() {
    // An index has its own statement outside the table's text, so a definition that cannot be
    // carried whole does not block index changes. Dropping an index by the primary key's name does
    // change the table's text, and counts as a table change.
    const bool indexOnly = change_.kind == TableChange::Kind::CreateIndex ||
                           (change_.kind == TableChange::Kind::DropIndex &&
                            !(t_.primaryKey && sameName(t_.primaryKey->name, change_.name)));
    if (!t_.unreadable.isEmpty() && !indexOnly)
        refuse(QStringLiteral("No se puede cambiar la tabla %1: su definición usa %2, que no se puede reconstruir.")
                   .arg(table(), t_.unreadable));
    switch (change_.kind) {
    case TableChange::Kind::AlterColumn: alterColumn(); break;
    case TableChange::Kind::DropColumn: dropColumn(); break;
    case TableChange::Kind::AddColumn: addColumn(); break;
    case TableChange::Kind::AddConstraint: addConstraint(); break;
    case TableChange::Kind::DropConstraint: dropConstraint(); break;
    case TableChange::Kind::CreateIndex: createIndex(jet::parseCreateIndex(t_.name, change_.definition)); break;
    case TableChange::Kind::DropIndex: dropIndex(); break;
    }
}

void Editor::alterColumn() {
    ColumnDefinition& column = existingColumn(change_.name);
    ColumnDefinition altered = jet::parseColumnText(change_.definition);
    // The existing spelling of the name wins over the command's, and the source is carried over so
    // that the rebuild still fills the column from the same file column.
    altered.name = column.name;
    altered.source = column.source;
    // What the command does not say stays: the default and the column's
    // own checks. A key column never holds Null, as Jet keeps it.
    if (!altered.hasDefault) {
        altered.hasDefault = column.hasDefault;
        altered.defaultText = column.defaultText;
    }
    // The list is taken whole: if the command gives even one check, the old ones are not merged
    // in.
    if (altered.checks.isEmpty()) altered.checks = column.checks;
    if (t_.primaryKey && containsName(t_.primaryKey->columns, column.name)) altered.notNull = true;

    // Only type and size count here. Text (50) to Text (60) is a retype; a new default or NOT NULL
    // is not, and remains possible on a column that takes part in a relation.
    const bool retyped = altered.declared != column.declared || altered.length != column.length;
    if (retyped) {
        // Jet keeps the two sides of a relation of one type and size.
        for (const ForeignKeyDefinition& fk : t_.foreignKeys)
            if (containsName(fk.columns, column.name))
                refuse(QStringLiteral("No se puede cambiar el tipo ni el tamaño del campo %1 de la tabla %2: forma parte de "
                                      "la relación %3.")
                           .arg(inQuotes(column.name), table(), inQuotes(fk.name)));
        // The loop above covers relations where this column is the child side; this covers those
        // where it belongs to the parent key, in this table or another.
        forEachReference([&](const QString&, const ForeignKeyDefinition& fk, const QStringList& keyColumns) {
            if (containsName(keyColumns, column.name))
                refuse(QStringLiteral("No se puede cambiar el tipo ni el tamaño del campo %1 de la tabla %2: forma parte "
                                      "de la relación %3.")
                           .arg(inQuotes(column.name), table(), inQuotes(fk.name)));
        });
    }

    if (checks_) {
        // The altered column goes in before the checks because RowChecks reads the column from the
        // definition. If a check then refuses, the exception discards the working copy that
        // editTable made.
        column = altered;
        RowChecks rows(*checks_, t_);
        const ColumnDefinition* stored = fileColumn(altered);
        const QString name = inQuotes(altered.name);
        if (!stored) {
            // No file column fills this one, so existing rows would get the default or Null. Only
            // NOT NULL without a default, on a table with rows, is impossible.
            if (altered.notNull && !altered.hasDefault && rows.hasRows())
                refuse(QStringLiteral("El campo %1 de la tabla %2 no puede ser obligatorio sin valor predeterminado: la "
                                      "tabla tiene registros.")
                           .arg(name, table()));
        } else {
            const QString old = quoteName(stored->name);
            // A column the file already declares NOT NULL is not scanned again.
            if (altered.notNull && !stored->notNull && !rows.columnWithNull({altered.name}).isEmpty())
                refuse(QStringLiteral("El campo %1 de la tabla %2 tiene valores Null: no puede ser obligatorio.").arg(name, table()));
            // copy is the expression whose result the new column receives, and keeps the condition
            // a value meets when it survives the change of type. An empty keeps means there is
            // nothing to test.
            const ValueConversion conversion = valueConversion(stored->declared, altered.declared, old);
            if (!conversion.keeps.isEmpty()) {
                // The old value is shown, not the converted one, so the user can find it in the
                // table. Nulls are left out, having nothing to lose.
                Statement s = engineStatement(checks_->connection,
                                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL AND NOT %4 LIMIT 1")
                                                  .arg(asText(old), rows.from(), old, conversion.keeps));
                if (s.step())
                    refuse(QStringLiteral("El campo %1 de la tabla %2 tiene valores que no se conservarían como %3 (por "
                                          "ejemplo %4).")
                               .arg(name, table(), altered.declared, shown(s.column(0))));
            }
            // Lengths are measured only where the new limit could be exceeded: the file had no
            // limit, had a larger one, or the conversion rewrites the value. Text (50) to Text
            // (80) without conversion is skipped; Text (50) to Text (20) is measured, and a
            // longest text of 21 is refused while 20 fits.
            if (altered.length > 0 && (stored->length == 0 || stored->length > altered.length ||
                                       conversion.copy != old)) {
                // The length is that of the converted value, since a number turned into text may
                // need more room than the type suggests.
                Statement s = engineStatement(checks_->connection, QStringLiteral("SELECT max(length(%1)) FROM %2")
                                                                       .arg(conversion.copy, rows.from()));
                s.step();
                const int64_t longest = s.column(0).toLong();
                if (longest > altered.length)
                    refuse(QStringLiteral("El campo %1 de la tabla %2 tiene textos de %3 caracteres: no caben en %4.")
                               .arg(name, table())
                               .arg(longest)
                               .arg(altered.declared));
            }
        }
        for (const QString& check : altered.checks) {
            // A check is recognised by its exact text among those the file has on this column. For
            // a new column nothing is stored, so each check is run.
            if (stored && stored->checks.contains(check)) continue;
            if (rows.breaks(columnCheck(t_.name, check).expression))
                refuse(QStringLiteral("El campo %1 de la tabla %2 tiene valores que no cumplen %3.").arg(name, table(), check));
        }
    }
    // Without checks this is the only place where the altered column is put into the definition.
    column = altered;
}

void Editor::dropColumn() {
    const ColumnDefinition& column = existingColumn(change_.name);
    // The name is copied because the reference dies with the erase below, which still compares
    // against it.
    const QString name = column.name;
    // This throws, so the first user found is the one reported, and the code after each call runs
    // only when the column is free of that use.
    auto usedBy = [&](const QString& user) {
        refuse(QStringLiteral("No se puede eliminar el campo %1 de la tabla %2: lo usa %3.").arg(inQuotes(name), table(), user));
    };
    if (t_.primaryKey && containsName(t_.primaryKey->columns, name))
        usedBy(QStringLiteral("la clave principal ") + inQuotes(t_.primaryKey->name));
    // columnNames() is asked instead of reading columns, whose entries may carry a direction, as
    // in "[Data] DESC".
    for (const IndexDefinition& index : t_.indexes)
        if (containsName(index.columnNames(), name)) usedBy(QStringLiteral("el índice ") + inQuotes(index.name));
    for (const ForeignKeyDefinition& fk : t_.foreignKeys)
        if (containsName(fk.columns, name)) usedBy(QStringLiteral("la relación ") + inQuotes(fk.name));
    forEachReference([&](const QString& child, const ForeignKeyDefinition& fk, const QStringList& keyColumns) {
        if (containsName(keyColumns, name))
            usedBy(QStringLiteral("la relación %1 de la tabla %2").arg(inQuotes(fk.name), inQuotes(child)));
    });
    for (const jet::CheckDefinition& check : t_.checks)
        if (mentions(check.expression, name))
            usedBy(QStringLiteral("la restricción ") + (check.name.isEmpty() ? check.text() : inQuotes(check.name)));
    // The column's own checks disappear with it and do not hold it back. Only checks on other
    // columns that name it do.
    for (const ColumnDefinition& other : t_.columns)
        for (const QString& check : other.checks)
            if (!sameName(other.name, name) && mentions(columnCheck(t_.name, check).expression, name))
                usedBy(QStringLiteral("la restricción del campo ") + inQuotes(other.name));
    if (t_.columns.size() == 1)
        refuse(QStringLiteral("No se puede eliminar el campo %1 de la tabla %2: es su único campo.").arg(inQuotes(name), table()));
    // The search is sure to find the column, because existingColumn found it above and nothing has
    // changed the list since. Erasing at end() would be undefined.
    t_.columns.erase(std::find_if(t_.columns.begin(), t_.columns.end(),
                                  [&](const ColumnDefinition& c) { return sameName(c.name, name); }));
}

void Editor::addColumn() {
    ColumnDefinition column = jet::parseColumnText(change_.definition);
    // An empty source makes the column new even if the file has one of the same name, for instance
    // after a drop followed by an add. Its old values must not come back.
    column.source.clear();
    if (t_.column(column.name))
        refuse(QStringLiteral("Ya existe el campo %1 en la tabla %2.").arg(inQuotes(column.name), table()));
    std::optional<PrimaryKeyDefinition> key;
    std::vector<ForeignKeyDefinition> foreignKeys;
    std::vector<IndexDefinition> indexes;
    // The extra clauses are sorted first and applied later, because they may name the new column,
    // which is not in the definition until the refusals below have passed.
    for (const QString& extra : change_.extra) {
        if (jet::tokenize(extra).front().isWord("CREATE")) {
            indexes.push_back(jet::parseCreateIndex(t_.name, extra));
            continue;
        }
        const jet::ConstraintDefinition c = jet::parseConstraintText(t_.name, extra);
        if (c.primaryKey) key = c.primaryKey;
        if (c.foreignKey) foreignKeys.push_back(*c.foreignKey);
    }
    // The command's own primary key mark counts only when no clause spelled out a key. The key
    // then has the usual name and this single column.
    if (change_.primaryKey && !key) key = PrimaryKeyDefinition{QStringLiteral("PrimaryKey"), {column.name}};

    // Only the presence of rows matters, so this can run before the column is added. A key column
    // not declared NOT NULL passes here, and setPrimaryKey then finds its Nulls.
    if (checks_ && column.notNull && !column.hasDefault && RowChecks(*checks_, t_).hasRows()) {
        if (key)
            refuse(QStringLiteral("No se puede crear la clave principal %1 de la tabla %2: el campo %3 tendría valores Null.")
                       .arg(inQuotes(key->name), table(), inQuotes(column.name)));
        refuse(QStringLiteral("No se puede añadir el campo obligatorio %1 sin valor predeterminado a la tabla %2: tiene "
                              "registros.")
                   .arg(inQuotes(column.name), table()));
    }
    // The column must be in place before anything that names it, and the key before the relations,
    // since a relation from the table to itself may rest on the key just set.
    t_.columns.push_back(column);
    if (key) setPrimaryKey(*key);
    for (const ForeignKeyDefinition& fk : foreignKeys) addForeignKey(fk);
    for (const IndexDefinition& index : indexes) createIndex(index);
}

void Editor::addConstraint() {
    const jet::ConstraintDefinition c = jet::parseConstraintText(t_.name, change_.definition);
    if (c.primaryKey) setPrimaryKey(*c.primaryKey);
    else if (c.foreignKey) addForeignKey(*c.foreignKey);
    else if (c.check) addCheck(*c.check);
}

void Editor::setPrimaryKey(const PrimaryKeyDefinition& key) {
    // A key is never replaced silently: the old one has to be dropped first, which in turn checks
    // the relations that use it.
    if (t_.primaryKey)
        refuse(QStringLiteral("La tabla %1 ya tiene una clave principal (%2).").arg(table(), inQuotes(t_.primaryKey->name)));
    requireNewConstraintName(key.name);
    const QString what = QStringLiteral("la clave principal ") + inQuotes(key.name);
    requireColumns(key.columns, what);
    PrimaryKeyDefinition k = key;
    for (QString& name : k.columns) {
        // The dereference relies on requireColumns above. Taking over the column's spelling keeps
        // the key's text in step with the column list.
        ColumnDefinition& column = *t_.column(name);
        name = column.name;
        column.notNull = true;  // a key column never holds Null
    }
    // The key the file holds over the same columns needs no look at the rows.
    const bool held = checks_ && checks_->file.primaryKey && sameColumns(checks_->file.primaryKey->columns, k.columns);
    if (checks_ && !held) {
        RowChecks rows(*checks_, t_);
        // Nulls are looked for before repeats because repeated() passes over rows with a Null and
        // would let them through.
        const QString withNull = rows.columnWithNull(k.columns);
        if (!withNull.isEmpty())
            refuse(QStringLiteral("No se puede crear %1 de la tabla %2: el campo %3 tiene valores Null.")
                       .arg(what, table(), inQuotes(withNull)));
        const QString repeated = rows.repeated(k.columns);
        if (!repeated.isEmpty())
            refuse(QStringLiteral("No se puede crear %1 de la tabla %2: hay valores repetidos (%3).").arg(what, table(), repeated));
    }
    t_.primaryKey = k;
}

void Editor::addForeignKey(const ForeignKeyDefinition& fk) {
    requireNewConstraintName(fk.name);
    const QString what = QStringLiteral("la relación ") + inQuotes(fk.name);
    requireColumns(fk.columns, what);
    if (checks_) {
        auto cannot = [&](const QString& reason) {
            refuse(QStringLiteral("No se puede crear %1 de la tabla %2: %3.").arg(what, table(), reason));
        };
        // For a relation to the table itself the parent is the definition being edited, so a key
        // added by this same change already counts.
        const bool self = sameName(fk.parent, t_.name);
        const std::optional<TableDefinition> parent = self ? std::optional<TableDefinition>(t_) : checks_->table(fk.parent);
        if (!parent) cannot(QStringLiteral("no existe la tabla ") + inQuotes(fk.parent));
        QStringList keyColumns = fk.parentColumns;
        // Only the local list is filled in. The stored relation keeps its empty list, and so goes
        // on meaning the parent's primary key.
        if (keyColumns.isEmpty()) {
            if (!parent->primaryKey) cannot(QStringLiteral("la tabla %1 no tiene clave principal").arg(inQuotes(parent->name)));
            keyColumns = parent->primaryKey->columns;
        }
        for (const QString& k : keyColumns)
            if (!parent->column(k))
                cannot(QStringLiteral("no existe el campo %1 en la tabla %2").arg(inQuotes(k), inQuotes(parent->name)));
        // Columns are paired by position, and the row check below indexes both lists together, so
        // they must be equally long.
        if (keyColumns.size() != fk.columns.size())
            cannot(QStringLiteral("tiene %1 campos y la clave de la tabla %2 tiene %3")
                       .arg(fk.columns.size())
                       .arg(inQuotes(parent->name))
                       .arg(keyColumns.size()));
        // A reference must find at most one parent row. An index with a WHERE clause does not
        // count, since it says nothing about the rows it leaves out. Order does not matter:
        // columns given as (B, A) match the key (A, B).
        bool keyed = parent->primaryKey && sameColumnSet(parent->primaryKey->columns, keyColumns);
        for (const IndexDefinition& index : parent->indexes)
            keyed = keyed || (index.unique && index.where.isEmpty() && sameColumnSet(index.columnNames(), keyColumns));
        if (!keyed)
            cannot(QStringLiteral("los campos (%1) de la tabla %2 no son su clave principal ni un índice único")
                       .arg(keyColumns.join(QStringLiteral(", ")), inQuotes(parent->name)));

        // Orphans, unless the file holds this very relation already.
        const ForeignKeyDefinition* held = checks_->file.foreignKey(fk.name);
        // The same name is not enough: a relation dropped and created again with a different text
        // has its rows checked.
        const bool unchanged = held && held->text() == fk.text();
        // The parent is needed in two forms: parent is its definition with pending changes,
        // parentFile the table whose rows can be read now.
        const std::optional<TableDefinition> parentFile = self ? std::optional<TableDefinition>(checks_->file)
                                                               : checks_->fileTable(fk.parent);
        if (!unchanged && parentFile) {
            const auto hasSource = [](const TableDefinition& t, const QString& c) { return !t.column(c)->source.isEmpty(); };
            bool readable = true;
            // Each key column needs both a column of that name in the file and a source to fill
            // it; otherwise the rows are not compared.
            for (const QString& k : keyColumns) readable = readable && parentFile->column(k) && hasSource(*parent, k);
            if (readable) {
                RowChecks childRows(*checks_, t_);
                // This swaps the parent in as the table to read, so that its values also go
                // through their conversions. The list of table names is left empty because
                // RowChecks does not use it. It must stay a named local, as RowChecks keeps only a
                // reference.
                TableEditChecks parentChecks{checks_->connection, *parentFile, checks_->table, checks_->fileTable, {}};
                RowChecks parentRows(parentChecks, *parent);
                QStringList present, match, values;
                for (qsizetype i = 0; i < fk.columns.size(); ++i) {
                    const QString child = childRows.value(fk.columns[i], QStringLiteral("c"));
                    values << asText(child);
                    // As with foreign keys in SQLite, a row with a Null in any of the columns
                    // refers to nothing and is no orphan.
                    present << child + QStringLiteral(" IS NOT NULL");
                    // The parent stands on the left because SQLite, comparing two plain columns,
                    // takes the left one's collation, and a foreign key is compared with that of
                    // the parent key.
                    match << parentRows.value(keyColumns[i], QStringLiteral("p")) + QStringLiteral(" = ") + child;
                }
                // With Pedidos.IdCliente referring to Clientes.Id, parents 1 and 2, and children
                // 1, Null and 7, the Null is filtered out, 1 finds its parent, and 7 is returned
                // and shown in the refusal.
                Statement s = engineStatement(
                    checks_->connection,
                    QStringLiteral("SELECT %1 FROM %2 AS c WHERE %3 AND NOT EXISTS (SELECT 1 FROM %4 AS p WHERE %5) LIMIT 1")
                        .arg(values.join(QStringLiteral(", ")), childRows.from(), present.join(QStringLiteral(" AND ")),
                             parentRows.from(), match.join(QStringLiteral(" AND "))));
                if (s.step()) {
                    QStringList shownValues;
                    for (int i = 0; i < s.columnCount(); ++i) shownValues << shown(s.column(i));
                    cannot(QStringLiteral("hay registros sin registro relacionado en la tabla %1 (%2)")
                               .arg(inQuotes(parent->name), shownValues.join(QStringLiteral(", "))));
                }
            }
        }
    }
    ForeignKeyDefinition k = fk;
    // The child columns take the spelling of the table's own columns; the parent's names stay as
    // the command gave them.
    for (QString& c : k.columns) c = t_.column(c)->name;
    t_.foreignKeys.push_back(k);
}

void Editor::addCheck(const jet::CheckDefinition& check) {
    requireNewConstraintName(check.name);
    if (checks_) {
        bool held = false;
        for (const jet::CheckDefinition& c : checks_->file.checks) held = held || c.text() == check.text();
        // The rows are scanned only when no table check of the file has the same text.
        if (!held && RowChecks(*checks_, t_).breaks(check.expression))
            refuse(QStringLiteral("No se puede crear la restricción %1 de la tabla %2: hay registros que no la cumplen.")
                       .arg(check.name.isEmpty() ? check.text() : inQuotes(check.name), table()));
    }
    t_.checks.push_back(check);
}

void Editor::dropPrimaryKey() {
    // The key must be present: both callers test it before coming here. A relation counts whatever
    // the order of its columns.
    const QString relation = relationUsing(t_.primaryKey->columns);
    if (!relation.isEmpty())
        refuse(QStringLiteral("No se puede eliminar la clave principal %1 de la tabla %2: la usa %3.")
                   .arg(inQuotes(t_.primaryKey->name), table(), relation));
    // The columns stay NOT NULL, as setPrimaryKey made them; only the key itself goes.
    t_.primaryKey.reset();
}

// Both ways of dropping an index end here, for plain indexes too. Only a unique one can carry a
// relation, so a plain one is removed without further questions.
void Editor::dropUniqueIndex(const IndexDefinition& index) {
    // A relation may rest on a unique index when the table's key is another.
    if (index.unique && !(t_.primaryKey && sameColumnSet(t_.primaryKey->columns, index.columnNames()))) {
        // With the key (Id), a unique index on (Codigo) cannot go while a relation refers to
        // Codigo. A second unique index on (Id) can, because the key still supports the relation.
        const QString relation = relationUsing(index.columnNames());
        if (!relation.isEmpty())
            refuse(QStringLiteral("No se puede eliminar el índice %1 de la tabla %2: lo usa %3.")
                       .arg(inQuotes(index.name), table(), relation));
    }
    // The argument usually refers into the list being erased from, so the name is copied and the
    // argument is not used after the erase.
    const QString name = index.name;
    t_.indexes.erase(std::find_if(t_.indexes.begin(), t_.indexes.end(),
                                  [&](const IndexDefinition& x) { return sameName(x.name, name); }));
}

// The name is looked up kind by kind and the first match is removed. The rows are not consulted,
// as dropping a rule cannot make a stored row invalid.
void Editor::dropConstraint() {
    const QString& name = change_.name;
    if (t_.primaryKey && sameName(t_.primaryKey->name, name)) return dropPrimaryKey();
    for (auto fk = t_.foreignKeys.begin(); fk != t_.foreignKeys.end(); ++fk)
        if (sameName(fk->name, name)) {
            // The erase invalidates the iterator, so the loop has to end here.
            t_.foreignKeys.erase(fk);
            return;
        }
    for (auto check = t_.checks.begin(); check != t_.checks.end(); ++check)
        if (sameName(check->name, name)) {
            t_.checks.erase(check);
            return;
        }
    // Column checks are stored as text, so each is parsed to learn its name.
    for (ColumnDefinition& column : t_.columns)
        for (qsizetype i = 0; i < column.checks.size(); ++i)
            if (sameName(columnCheck(t_.name, column.checks[i]).name, name)) {
                column.checks.removeAt(i);
                return;
            }
    // A UNIQUE constraint lives as an index.
    if (const IndexDefinition* index = t_.index(name)) return dropUniqueIndex(*index);
    refuse(QStringLiteral("No existe la restricción %1 en la tabla %2.").arg(inQuotes(name), table()));
}

void Editor::createIndex(IndexDefinition index) {
    if (t_.index(index.name) || (t_.primaryKey && sameName(t_.primaryKey->name, index.name))) {
        // An existing name is accepted quietly only for a CREATE INDEX that asks for it, and the
        // existing index stays even if its columns differ. An index that comes with a new column
        // is refused instead.
        if (change_.kind == TableChange::Kind::CreateIndex && change_.ifExists) return;
        refuse(QStringLiteral("Ya existe el índice %1 en la tabla %2.").arg(inQuotes(index.name), table()));
    }
    const QString what = QStringLiteral("el índice ") + inQuotes(index.name);
    requireColumns(index.columnNames(), what);
    // Only uniqueness depends on the rows; a plain index can be built over whatever the table
    // holds.
    if (checks_ && index.unique) {
        bool held = false;
        for (const IndexDefinition& x : checks_->file.indexes) held = held || x.sameAs(index);
        if (!held) {
            // Bare column names are passed, without any direction, because RowChecks looks them up
            // in the definition.
            const QString repeated = RowChecks(*checks_, t_).repeated(index.columnNames());
            if (!repeated.isEmpty())
                refuse(QStringLiteral("No se puede crear %1 de la tabla %2: hay valores repetidos (%3).")
                           .arg(QStringLiteral("el índice único ") + inQuotes(index.name), table(), repeated));
        }
    }
    t_.indexes.push_back(index);
}

void Editor::dropIndex() {
    // The primary key answers to DROP INDEX by its name, just as createIndex treats that name as
    // taken.
    if (t_.primaryKey && sameName(t_.primaryKey->name, change_.name)) return dropPrimaryKey();
    if (const IndexDefinition* index = t_.index(change_.name)) return dropUniqueIndex(*index);
    if (change_.ifExists) return;
    refuse(QStringLiteral("No existe el índice %1 en la tabla %2.").arg(inQuotes(change_.name), table()));
}

}  // namespace

// Each refuse() above ends here, so the refusals share one error number and differ only in their
// text.
Error refusal(const QString& description) { return Error(error_numbers::kUnspecified, description); }

void editTable(TableDefinition& target, const TableChange& change, const TableEditChecks* checks) {
    // A refused change leaves the definition as it was.
    TableDefinition edited = target;
    // A change may be half made when it is refused: addColumn, for one, has already added the
    // column when setPrimaryKey finds a Null. The exception then skips the assignment below.
    Editor(edited, change, checks).run();
    target = std::move(edited);
}

}  // namespace orvalda
