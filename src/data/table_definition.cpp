// Reads the engine's CREATE text back into a table definition with the
// tokenizer (never with patterns over raw text), and writes it again in the
// bridge's form. A construct the bridge never writes (an inline UNIQUE, an
// AUTOINCREMENT, ON CONFLICT) is not guessed at: the definition names it in
// `unreadable`, and the table is not rebuilt from it.
#include "data/table_definition.h"

#include <algorithm>

#include "data/jet_tokenizer.h"

namespace orvalda::jet {

// Names that differ only in case are one name throughout: "Pedidos" finds "PEDIDOS". The column,
// index and relation lookups below rest on this, as does the recognition of a length check.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

namespace {

// The words that end a column's declared type in column(). A word missing here would be swallowed
// into the type text. GENERATED and AS are listed so that a computed column stops there and is
// then marked unreadable.
bool isColumnConstraintWord(const Token& t) {
    for (const char* w : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE", "REFERENCES",
                          "GENERATED", "AS"})
        if (t.isWord(w)) return true;
    return false;
}

// Reads one CREATE TABLE, CREATE INDEX, column or constraint text by walking token positions.
// Ranges are half open, [first, end), and a method that takes `int& i` leaves it on the first
// token it did not read. Text to be kept as written is cut from the original string by token
// offsets, so spacing, quoting and case survive. Malformed text throws a syntax error, while a
// construct that is merely unsupported is recorded in `unreadable` and reading goes on.
class DdlReader {
public:
    explicit DdlReader(const QString& sql) : sql_(sql), tok_(tokenize(sql)) {}

    TableDefinition table();
    ColumnDefinition column(int first, int end, TableDefinition* table);
    void tableConstraint(int first, int end, TableDefinition& table);
    IndexDefinition index();
    int size() const { return static_cast<int>(tok_.size()) - 1; }  // without the End token

private:
    // A position past the end gives the End token, so looking one or several tokens ahead needs no
    // bounds check. Only the upper side is clamped: i must not be negative.
    const Token& at(int i) const { return tok_[static_cast<size_t>(std::min(i, size()))]; }
    // The original text from token first through token last, both included. An empty range (last <
    // first) gives "", which is how a column without a type and a table without a tail come out
    // empty.
    QString source(int first, int last) const {
        if (last < first) return {};
        const Token& l = at(last);
        return sql_.mid(at(first).offset, l.offset + l.text.size() - at(first).offset);
    }
    // The token after the ")" that closes the "(" at i.
    int pastParentheses(int i) const {
        // Depth counts the "(" at i itself, so i must stand on one. Over "((a))" it goes 1, 2, 1,
        // 0 and the position after the last ")" is returned; text that never gets back to 0 falls
        // out of the loop and throws.
        int depth = 0;
        for (; i < size(); ++i) {
            if (at(i).isOperator("(")) ++depth;
            else if (at(i).isOperator(")") && --depth == 0) return i + 1;
        }
        throw syntaxError(QStringLiteral("falta un paréntesis de cierre en '%1'").arg(sql_.left(80)));
    }
    // Calls item(first, end) for each item, between commas, of the list in
    // parentheses that opens at `open`; returns where the list closes.
    template <typename Item>
    int eachItem(int open, Item item) const {
        if (!at(open).isOperator("(")) expected("(");
        const int close = pastParentheses(open) - 1;
        // An empty list makes no call, since first already equals close.
        for (int first = open + 1; first < close;) {
            // Nested parentheses are jumped over whole, so the comma in "Precio DECIMAL(10,2)"
            // does not split that column into two items.
            int end = first;
            while (end < close && !at(end).isOperator(",")) end = at(end).isOperator("(") ? pastParentheses(end) : end + 1;
            item(first, end);
            first = end + 1;
        }
        // This is the position of the ")" itself, so callers read what follows the list from close
        // + 1.
        return close;
    }
    QStringList names(int& i) const;  // "(" name [ASC|DESC] {"," ...} ")"
    ForeignKeyDefinition references(int& i, int end, const QString& name, const QString& table,
                                    const QStringList& columns, QString& unreadable) const;
    [[noreturn]] void expected(const char* what) const {
        throw syntaxError(QStringLiteral("se esperaba %1 en '%2'").arg(QString::fromLatin1(what), sql_.left(80)));
    }

    QString sql_;
    std::vector<Token> tok_;
};

QStringList DdlReader::names(int& i) const {
    QStringList out;
    if (!at(i).isOperator("(")) expected("(");
    const int end = pastParentheses(i) - 1;
    for (++i; i < end; ++i) {
        if (at(i).isName()) out << at(i).name();
        else if (!at(i).isOperator(",") && !at(i).isWord("ASC") && !at(i).isWord("DESC")) expected("un nombre");
    }
    // Left after the ")", so the caller goes straight on to REFERENCES or a relation's rules.
    i = end + 1;
    return out;
}

ForeignKeyDefinition DdlReader::references(int& i, int end, const QString& name, const QString& table,
                                           const QStringList& columns, QString& unreadable) const {
    ForeignKeyDefinition fk;
    if (!at(i).isName()) expected("la tabla relacionada");
    fk.parent = at(i++).name();
    // An unnamed relation is named parent then child: one from Pedidos to Clientes becomes
    // "ClientesPedidos". Lookups by name and the rewritten text both use this derived name.
    fk.name = name.isEmpty() ? fk.parent + table : name;
    fk.columns = columns;
    // Without a list the parent columns stay empty, and ForeignKeyDefinition::text() then leaves
    // the list out again.
    if (i < end && at(i).isOperator("(")) fk.parentColumns = names(i);
    while (i < end) {
        if (at(i).isWord("ON") && (at(i + 1).isWord("UPDATE") || at(i + 1).isWord("DELETE"))) {
            const bool update = at(i + 1).isWord("UPDATE");
            i += 2;
            // Stays empty for NO ACTION, which is what SQLite does when no rule is given; the rule
            // is therefore not written back, and both spellings give the same definition.
            QString action;
            if (at(i).isWord("NO") && at(i + 1).isWord("ACTION")) {
                i += 2;
            } else if (at(i).isWord("SET") && (at(i + 1).isWord("NULL") || at(i + 1).isWord("DEFAULT"))) {
                action = QStringLiteral("SET ") + at(i + 1).text.toUpper();
                i += 2;
            } else if (at(i).isWord("CASCADE") || at(i).isWord("RESTRICT")) {
                action = at(i++).text.toUpper();
            } else {
                expected("una regla de la relación");
            }
            (update ? fk.onUpdate : fk.onDelete) = action;
        } else {
            // MATCH, DEFERRABLE: never written by the bridge.
            if (unreadable.isEmpty()) unreadable = at(i).text.toUpper();
            // Steps one token at a time, so the rules after an unsupported word are still read;
            // only the first such word is kept.
            ++i;
        }
    }
    return fk;
}

// Reads a name, a type, then constraints in whatever order they come. `table` receives what
// belongs to the table as a whole: an inline primary key, an inline relation and the unreadable
// mark. When it is null, as from parseColumnText, those are read past and not recorded.
ColumnDefinition DdlReader::column(int i, int end, TableDefinition* table) {
    ColumnDefinition c;
    if (!at(i).isName()) expected("el nombre de un campo");
    c.name = at(i++).name();
    c.source = c.name;
    // The type is all that comes before the first constraint word, with its parentheses:
    // "VARCHAR(20) NOT NULL" declares "VARCHAR(20)".
    const int typeFirst = i;
    while (i < end && !isColumnConstraintWord(at(i))) i = at(i).isOperator("(") ? pastParentheses(i) : i + 1;
    c.declared = source(typeFirst, i - 1);
    QString unreadable;
    QString constraintName;
    int constraintFirst = -1;
    while (i < end) {
        // Where this constraint's text begins: at CONSTRAINT when it was named, so that a check is
        // kept together with its name.
        const int first = constraintFirst >= 0 ? constraintFirst : i;
        // Only notes the name and goes round again; the constraint that follows picks it up.
        if (at(i).isWord("CONSTRAINT")) {
            if (!at(i + 1).isName()) expected("el nombre de una restricción");
            constraintName = at(i + 1).name();
            constraintFirst = i;
            i += 2;
            continue;
        }
        if (at(i).isWord("NOT") && at(i + 1).isWord("NULL")) {
            c.notNull = true;
            i += 2;
        } else if (at(i).isWord("NULL")) {
            // A bare NULL states the default, so there is nothing to record.
            ++i;
        } else if (at(i).isWord("DEFAULT")) {
            // A default takes one of three shapes: an expression in parentheses, a signed number
            // of two tokens such as -1, or a single token. The text is kept as written,
            // parentheses included.
            const int valueFirst = ++i;
            if (at(i).isOperator("(")) i = pastParentheses(i);
            else if (at(i).isOperator("-") || at(i).isOperator("+")) i += 2;
            else ++i;
            c.hasDefault = true;
            c.defaultText = source(valueFirst, i - 1);
        } else if (at(i).isWord("COLLATE")) {
            c.collation = at(i + 1).text;
            i += 2;
        } else if (at(i).isWord("CHECK")) {
            const int open = i + 1;
            if (!at(open).isOperator("(")) expected("(");
            // "(length([C]) <= 20)" is eight tokens, from "(" at open to ")" at open + 7, so i
            // ends at open + 8 and the number stands at open + 6. The count rules out longer
            // conditions that merely start the same way.
            i = pastParentheses(open);
            // The bridge's length check: CHECK (length([C]) <= n), named after the column.
            const bool lengthCheck = i - open == 8 && at(open + 1).isWord("length") && at(open + 2).isOperator("(") &&
                                     at(open + 3).isName() && sameName(at(open + 3).name(), c.name) &&
                                     at(open + 4).isOperator(")") && at(open + 5).isOperator("<=") &&
                                     at(open + 6).is(Token::Kind::Number) &&
                                     (constraintName.isEmpty() || sameName(constraintName, c.name));
            // A recognised check lives on only as `length`, and text() writes it anew. Any other,
            // including a length check under a different name, is kept word for word.
            if (lengthCheck) c.length = at(open + 6).text.toInt();
            else c.checks << source(first, i - 1);
        } else if (at(i).isWord("PRIMARY") && at(i + 1).isWord("KEY")) {
            i += 2;
            if (at(i).isWord("ASC") || at(i).isWord("DESC")) ++i;
            // An inline key becomes the table's key, so createText() writes it as a separate
            // constraint after the columns.
            if (table) {
                PrimaryKeyDefinition key;
                if (!constraintName.isEmpty()) key.name = constraintName;
                key.columns = {c.name};
                table->primaryKey = key;
            }
        } else if (at(i).isWord("REFERENCES")) {
            ++i;
            // Runs to the next constraint of the column.
            int stop = i;
            while (stop < end && !at(stop).isWord("CONSTRAINT") && !at(stop).isWord("NOT") &&
                   !at(stop).isWord("DEFAULT") && !at(stop).isWord("CHECK") && !at(stop).isWord("COLLATE"))
                stop = at(stop).isOperator("(") ? pastParentheses(stop) : stop + 1;
            // The derived name of an unnamed relation needs table->name, so table() must set the
            // name before it reads the columns.
            const ForeignKeyDefinition fk =
                references(i, stop, constraintName, table ? table->name : QString(), {c.name}, unreadable);
            if (table) table->foreignKeys.push_back(fk);
        } else {
            // UNIQUE, AUTOINCREMENT, ON CONFLICT, GENERATED...
            if (unreadable.isEmpty()) unreadable = at(i).text.toUpper();
            // Parentheses are skipped as a unit, so words inside an expression are not taken for
            // constraints of the column.
            i = at(i).isOperator("(") ? pastParentheses(i) : i + 1;
        }
        // Cleared after each constraint; otherwise the name would pass to the next, unnamed one.
        constraintName.clear();
        constraintFirst = -1;
    }
    // The first unreadable construct of the table wins. The text reads like "UNIQUE en el campo
    // 'Codigo'".
    if (!unreadable.isEmpty() && table && table->unreadable.isEmpty())
        table->unreadable = unreadable + QStringLiteral(" en el campo '") + c.name + QLatin1Char('\'');
    return c;
}

// Reads one constraint standing on its own in the table's list into `table`, whose name must
// already be set for unnamed relations.
void DdlReader::tableConstraint(int i, int end, TableDefinition& table) {
    QString name;
    const int first = i;
    if (at(i).isWord("CONSTRAINT")) {
        if (!at(i + 1).isName()) expected("el nombre de una restricción");
        name = at(i + 1).name();
        i += 2;
    }
    if (at(i).isWord("PRIMARY") && at(i + 1).isWord("KEY")) {
        i += 2;
        PrimaryKeyDefinition key;
        if (!name.isEmpty()) key.name = name;
        key.columns = names(i);
        table.primaryKey = key;
    } else if (at(i).isWord("FOREIGN") && at(i + 1).isWord("KEY")) {
        i += 2;
        const QStringList columns = names(i);
        if (!at(i).isWord("REFERENCES")) expected("REFERENCES");
        ++i;
        table.foreignKeys.push_back(references(i, end, name, table.name, columns, table.unreadable));
    } else if (at(i).isWord("CHECK") && at(i + 1).isOperator("(")) {
        // The expression keeps its outer parentheses, and CheckDefinition::text() adds none.
        table.checks.push_back({name, source(i + 1, pastParentheses(i + 1) - 1)});
    } else if (table.unreadable.isEmpty()) {
        // Quotes up to the word that was not understood: "CONSTRAINT u UNIQUE (a)" gives
        // "CONSTRAINT U UNIQUE". The minimum keeps it inside this item when nothing follows the
        // name.
        table.unreadable = source(first, std::min(i, end - 1)).toUpper();
    }
}

TableDefinition DdlReader::table() {
    TableDefinition t;
    int i = 0;
    if (!at(i).isWord("CREATE")) expected("CREATE TABLE");
    ++i;
    if (at(i).isWord("TEMP") || at(i).isWord("TEMPORARY")) ++i;
    if (!at(i).isWord("TABLE")) expected("CREATE TABLE");
    ++i;
    // Skips the three words IF NOT EXISTS.
    if (at(i).isWord("IF")) i += 3;
    if (!at(i).isName()) expected("el nombre de la tabla");
    t.name = at(i++).name();
    // In "main.Pedidos" the first name was the schema; only the table's own name is kept.
    if (at(i).isOperator(".") && at(i + 1).isName()) {
        t.name = at(i + 1).name();
        i += 2;
    }
    const int close = eachItem(i, [&](int item, int end) {
        const Token& head = at(item);
        // Most of these words count only with the token that must follow them, so a column named
        // Check with a type after it is still read as a column.
        const bool constraint = head.isWord("CONSTRAINT") || (head.isWord("PRIMARY") && at(item + 1).isWord("KEY")) ||
                                (head.isWord("FOREIGN") && at(item + 1).isWord("KEY")) ||
                                (head.isWord("UNIQUE") && at(item + 1).isOperator("(")) ||
                                (head.isWord("CHECK") && at(item + 1).isOperator("("));
        if (constraint) tableConstraint(item, end, t);
        else t.columns.push_back(column(item, end, &t));
    });
    // What follows the list, such as WITHOUT ROWID. The leading space lets createText() append it
    // directly after the ")".
    t.tail = source(close + 1, size() - 1);
    if (!t.tail.isEmpty()) t.tail.prepend(QLatin1Char(' '));
    return t;
}

IndexDefinition DdlReader::index() {
    IndexDefinition x;
    int i = 0;
    if (!at(i).isWord("CREATE")) expected("CREATE INDEX");
    ++i;
    if (at(i).isWord("UNIQUE")) {
        x.unique = true;
        ++i;
    }
    if (!at(i).isWord("INDEX")) expected("CREATE INDEX");
    ++i;
    if (at(i).isWord("IF")) i += 3;
    if (!at(i).isName()) expected("el nombre del índice");
    x.stored = at(i++).name();
    if (!at(i).isWord("ON") || !at(i + 1).isName()) expected("ON");
    i += 2;
    const int close = eachItem(i, [&](int item, int end) {
        if (!at(item).isName()) expected("el nombre de un campo");
        // Each entry is the quoted name plus whatever followed it, as written: "Fecha DESC" keeps
        // its DESC. Entries must start with a name, which columnNames() relies on.
        QString column = quoteName(at(item).name());
        if (end - item > 1) column += QLatin1Char(' ') + source(item + 1, end - 1);
        x.columns << column;
    });
    // The condition is stored without the word WHERE, which text() puts back.
    if (at(close + 1).isWord("WHERE")) x.where = source(close + 2, size() - 1);
    return x;
}

}  // namespace

QString joinQuoted(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) quoted << quoteName(n);
    return quoted.join(QStringLiteral(", "));
}

QString ColumnDefinition::text() const {
    const QString quoted = quoteName(name);
    QString d = quoted + QLatin1Char(' ') + declared;
    if (notNull) d += QStringLiteral(" NOT NULL");
    if (hasDefault) d += QStringLiteral(" DEFAULT ") + defaultText;
    if (!collation.isEmpty()) d += QStringLiteral(" COLLATE ") + collation;
    // The same form column() recognises, named after the column, so a length read from the file
    // and written again stays a length.
    if (length > 0) d += QStringLiteral(" CONSTRAINT %1 CHECK (length(%1) <= %2)").arg(quoted).arg(length);
    // These texts already carry their own CONSTRAINT name, if they had one.
    for (const QString& check : checks) d += QLatin1Char(' ') + check;
    return d;
}

QString PrimaryKeyDefinition::text() const {
    return QStringLiteral("CONSTRAINT ") + quoteName(name) + QStringLiteral(" PRIMARY KEY (") + joinQuoted(columns) +
           QLatin1Char(')');
}

QString ForeignKeyDefinition::text() const {
    QString t = QStringLiteral("CONSTRAINT ") + quoteName(name) + QStringLiteral(" FOREIGN KEY (") + joinQuoted(columns) +
                QStringLiteral(") REFERENCES ") + quoteName(parent);
    if (!parentColumns.isEmpty()) t += QStringLiteral(" (") + joinQuoted(parentColumns) + QLatin1Char(')');
    if (!onUpdate.isEmpty()) t += QStringLiteral(" ON UPDATE ") + onUpdate;
    if (!onDelete.isEmpty()) t += QStringLiteral(" ON DELETE ") + onDelete;
    return t;
}

QString CheckDefinition::text() const {
    return (name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + quoteName(name) + QLatin1Char(' ')) +
           QStringLiteral("CHECK ") + expression;
}

QStringList IndexDefinition::columnNames() const {
    QStringList out;
    // Drops a trailing order or collation by taking only the first token of the entry.
    for (const QString& c : columns) out << tokenize(c).front().name();
    return out;
}

QString IndexDefinition::text(const QString& table) const {
    return QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
           quoteName(stored) + QStringLiteral(" ON ") + quoteName(table) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')') + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// Compares the stored name and not `name`, along with uniqueness, columns in order and condition.
// Differences in letter case and in the spacing of the condition do not count.
bool IndexDefinition::sameAs(const IndexDefinition& other) const {
    // An explicit ASC is the default order.
    auto normal = [](const QStringList& columns) {
        QStringList out;
        for (QString c : columns) {
            // Four characters are the space and ASC, so "Fecha ASC" equals "Fecha", while DESC
            // still makes a difference.
            if (c.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) c.chop(4);
            out << c.toLower();
        }
        return out;
    };
    return unique == other.unique && sameName(stored, other.stored) && normal(columns) == normal(other.columns) &&
           where.simplified().compare(other.where.simplified(), Qt::CaseInsensitive) == 0;
}

// Columns come first because SQLite accepts table constraints only after them. Indexes are not
// part of this text and need their own statements. `unreadable` is not looked at here, so the
// caller must check it before using the result.
QString TableDefinition::createText() const {
    QStringList parts;
    for (const ColumnDefinition& c : columns) parts << c.text();
    if (primaryKey) parts << primaryKey->text();
    for (const ForeignKeyDefinition& fk : foreignKeys) parts << fk.text();
    for (const CheckDefinition& check : checks) parts << check.text();
    return QStringLiteral("CREATE TABLE ") + quoteName(name) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')') + tail;
}

// The pointer goes into `columns`, so it is good only until columns are added or removed. Null
// when there is no such column.
ColumnDefinition* TableDefinition::column(const QString& name) {
    for (ColumnDefinition& c : columns)
        if (sameName(c.name, name)) return &c;
    return nullptr;
}

const ColumnDefinition* TableDefinition::column(const QString& name) const {
    // The cast only shares the search, which changes nothing.
    return const_cast<TableDefinition*>(this)->column(name);
}

// Searches by the name without the table prefix, not by the stored one.
const IndexDefinition* TableDefinition::index(const QString& name) const {
    for (const IndexDefinition& x : indexes)
        if (sameName(x.name, name)) return &x;
    return nullptr;
}

const ForeignKeyDefinition* TableDefinition::foreignKey(const QString& name) const {
    for (const ForeignKeyDefinition& fk : foreignKeys)
        if (sameName(fk.name, name)) return &fk;
    return nullptr;
}

TableDefinition parseCreateTable(const QString& sql) { return DdlReader(sql).table(); }

ColumnDefinition parseColumnText(const QString& text) {
    DdlReader reader(text);
    return reader.column(0, reader.size(), nullptr);
}

// Reads into a scratch table that bears the real table's name, so an unnamed relation gets its
// usual derived name. One constraint is read, so at most one member of the result is set.
ConstraintDefinition parseConstraintText(const QString& table, const QString& text) {
    DdlReader reader(text);
    TableDefinition t;
    t.name = table;
    reader.tableConstraint(0, reader.size(), t);
    // Unlike parseCreateTable, which returns the definition marked, an unsupported constraint is
    // refused here at once.
    if (!t.unreadable.isEmpty()) throw syntaxError(t.unreadable);
    ConstraintDefinition out;
    out.primaryKey = t.primaryKey;
    if (!t.foreignKeys.empty()) out.foreignKey = t.foreignKeys.front();
    if (!t.checks.empty()) out.check = t.checks.front();
    return out;
}

IndexDefinition parseCreateIndex(const QString& table, const QString& sql) {
    IndexDefinition x = DdlReader(sql).index();
    // Index names are stored with the table in front: for table Pedidos, "Pedidos.Fecha" has the
    // name "Fecha". A stored name without that prefix is used whole.
    const QString prefix = table + QLatin1Char('.');
    x.name = x.stored.startsWith(prefix, Qt::CaseInsensitive) ? x.stored.mid(prefix.size()) : x.stored;
    return x;
}

}  // namespace orvalda::jet
