// Jet's data definition carried over to the engine:
// - column types are written in one canonical form whose affinity is right
//   and which reads back as the ADO type Jet reports (Memo becomes LongText,
//   never Memo, whose numeric affinity would turn '0012' into 12; Integer
//   and Int become Long, never INTEGER, so no key becomes the row id);
// - a sized text column gets a CHECK on its length, so the database itself
//   refuses what does not fit, and every text column compares without regard
//   to case (COLLATE NOCASE), as Jet's text does;
// - key columns are NOT NULL, as Jet keeps them; a primary key is named
//   "PrimaryKey" unless the statement names it;
// - index names are per table in Jet and per file in the engine: index I of
//   table T is stored as "T.I"; a UNIQUE constraint becomes such an index;
// - what the engine cannot do in place (altering or dropping a column, adding
//   or dropping keys and constraints) becomes a TableChange, which the
//   connection's handler carries out by rebuilding the table; creating and
//   dropping indexes go to the handler too, as Jet drops a primary key by its
//   index name and the upgrade may hold index changes until its end.
#include <QSet>

#include "data/jet_translator_impl.h"

namespace orvalda::jet {
namespace {

bool oneOf(const QString& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower == QLatin1String(w)) return true;
    return false;
}

// The unique index a UNIQUE constraint makes, as the engine reads it.
QString uniqueIndex(const QString& table, const QString& name, const QStringList& columns) {
    IndexDefinition index;
    index.name = name;
    index.stored = storedIndexName(table, name);
    index.unique = true;
    for (const QString& c : columns) index.columns << quoteName(c);
    return index.text(table);
}

}  // namespace

std::optional<CanonicalType> canonicalType(const QString& typeName, const std::vector<int>& args) {
    const QString t = typeName.toLower();
    if (oneOf(t, {"text", "varchar", "char", "character", "nvarchar", "nchar", "string", "alphanumeric"})) {
        const int n = args.empty() ? 255 : args.front();
        if (n < 1 || n > 255) return std::nullopt;
        return CanonicalType{QStringLiteral("Text (%1)").arg(n), n, true};
    }
    if (!args.empty() && !oneOf(t, {"decimal", "numeric", "dec"})) return std::nullopt;
    if (oneOf(t, {"memo", "longtext", "longchar", "note", "ntext"})) return CanonicalType{QStringLiteral("LongText"), 0, true};
    if (oneOf(t, {"long", "integer", "int", "integer4", "int4"})) return CanonicalType{QStringLiteral("Long"), 0, false};
    if (oneOf(t, {"smallint", "short", "integer2"})) return CanonicalType{QStringLiteral("SmallInt"), 0, false};
    if (oneOf(t, {"byte", "tinyint", "integer1"})) return CanonicalType{QStringLiteral("Byte"), 0, false};
    if (oneOf(t, {"single", "real", "float4", "ieeesingle"})) return CanonicalType{QStringLiteral("Single"), 0, false};
    if (oneOf(t, {"double", "float", "number", "float8", "ieeedouble"}))
        return CanonicalType{QStringLiteral("Double"), 0, false};
    if (oneOf(t, {"currency", "money"})) return CanonicalType{QStringLiteral("Currency"), 0, false};
    if (oneOf(t, {"datetime", "date", "time", "timestamp"})) return CanonicalType{QStringLiteral("DateTime"), 0, false};
    if (oneOf(t, {"logical", "bit", "yesno", "boolean", "logical1"}))
        return CanonicalType{QStringLiteral("Logical"), 0, false};
    if (oneOf(t, {"image", "longbinary", "oleobject", "general", "binary", "varbinary", "blob"}))
        return CanonicalType{QStringLiteral("image"), 0, false};
    if (oneOf(t, {"decimal", "numeric", "dec"})) {
        const int precision = args.empty() ? 18 : args[0];
        const int scale = args.size() > 1 ? args[1] : 0;
        if (precision < 1 || precision > 28 || scale < 0 || scale > precision) return std::nullopt;
        return CanonicalType{QStringLiteral("Decimal (%1,%2)").arg(precision).arg(scale), 0, false};
    }
    return std::nullopt;
}

QString Translator::tableName() {
    if (!peek().isName()) unexpected();
    QString name = next().name();
    while (peek().isOperator(".") && peek(1).isName()) {
        next();
        name = next().name();
    }
    return name;
}

QStringList Translator::nameList() {
    QStringList names;
    expectOperator("(");
    do {
        if (!peek().isName()) unexpected();
        names << next().name();
        if (!acceptWord("ASC")) acceptWord("DESC");
    } while (acceptOperator(","));
    expectOperator(")");
    return names;
}

QStringList Translator::indexColumns() {
    QStringList columns;
    expectOperator("(");
    do {
        if (!peek().isName()) unexpected();
        QString column = quoteName(next().name());
        if (acceptWord("ASC")) column += QStringLiteral(" ASC");
        else if (acceptWord("DESC")) column += QStringLiteral(" DESC");
        columns << column;
    } while (acceptOperator(","));
    expectOperator(")");
    return columns;
}

QString Translator::parseDefault() {
    const Token& t = peek();
    if (t.isWord("YES") || t.isWord("ON")) {
        next();
        return QStringLiteral("-1");
    }
    if (t.isWord("NO") || t.isWord("OFF")) {
        next();
        return QStringLiteral("0");
    }
    const Expr e = parseUnary();
    const QString text = textOf(e);
    if (e.kind == Expr::Kind::Number || e.kind == Expr::Kind::String || e.kind == Expr::Kind::Null) return text;
    if (text.startsWith(QLatin1Char('('))) return text;
    return QLatin1Char('(') + text + QLatin1Char(')');
}

QString Translator::parseReferences(const QString& table, const QString& name, const QStringList& columns) {
    const QString referenced = tableName();
    QStringList keys;
    if (peek().isOperator("(")) keys = nameList();
    ForeignKeyDefinition fk;
    while (peek().isWord("ON") && (peek(1).isWord("UPDATE") || peek(1).isWord("DELETE"))) {
        next();
        const bool update = next().isWord("UPDATE");
        QString action;  // NO ACTION is the engine's default and is not written
        if (acceptWord("CASCADE")) action = QStringLiteral("CASCADE");
        else if (acceptWord("RESTRICT")) action = QStringLiteral("RESTRICT");
        else if (acceptWord("NO")) {
            expectWord("ACTION");
        } else if (acceptWord("SET")) {
            if (acceptWord("NULL")) action = QStringLiteral("SET NULL");
            else {
                expectWord("DEFAULT");
                action = QStringLiteral("SET DEFAULT");
            }
        } else {
            unexpected();
        }
        (update ? fk.onUpdate : fk.onDelete) = action;
    }
    // Jet names an unnamed relation after its two tables.
    fk.name = name.isEmpty() ? referenced + table : name;
    fk.columns = columns;
    fk.parent = referenced;
    fk.parentColumns = keys;
    return fk.text();
}

Translator::ColumnDef Translator::parseColumnDef(const QString& table) {
    ColumnDef c;
    if (!peek().isName()) unexpected();
    c.name = next().name();
    if (!peek().is(Token::Kind::Word) || isClauseWord(peek()))
        throw syntaxError(QStringLiteral("falta el tipo del campo '%1'").arg(c.name));
    QString typeName = next().text;
    if (typeName.compare(QLatin1String("double"), Qt::CaseInsensitive) == 0 && acceptWord("PRECISION")) {
    }
    if (typeName.compare(QLatin1String("long"), Qt::CaseInsensitive) == 0 && peek().is(Token::Kind::Word) &&
        (peek().isWord("BINARY") || peek().isWord("TEXT") || peek().isWord("CHAR"))) {
        typeName += next().text;
    }
    std::vector<int> args;
    if (acceptOperator("(")) {
        do {
            if (!peek().is(Token::Kind::Number)) unexpected();
            args.push_back(next().text.toInt());
        } while (acceptOperator(","));
        expectOperator(")");
    }
    const QString lowerType = typeName.toLower();
    if (oneOf(lowerType, {"counter", "autoincrement", "identity", "autonumber"}))
        throw untranslatable(QStringLiteral("el tipo %1 (los números los pone el programa)").arg(typeName.toUpper()));
    const auto type = canonicalType(typeName, args);
    if (!type) throw syntaxError(QStringLiteral("tipo de datos no válido en el campo '%1': %2").arg(c.name, typeName));

    c.declared = type->declared;
    c.length = type->length;
    if (type->isText) c.collation = QStringLiteral("NOCASE");
    QString constraintName;
    for (;;) {
        if (acceptWord("CONSTRAINT")) {
            if (!peek().isName()) unexpected();
            constraintName = next().name();
            continue;
        }
        if (peek().isWord("NOT") && peek(1).isWord("NULL")) {
            next();
            next();
            c.notNull = true;
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            if (!acceptWord("ASC")) acceptWord("DESC");
            c.primary = true;
            c.primaryName = constraintName;
        } else if (acceptWord("UNIQUE")) {
            c.uniqueNames << (constraintName.isEmpty() ? c.name : constraintName);
        } else if (acceptWord("DEFAULT")) {
            c.defaultText = parseDefault();
            c.hasDefault = true;
        } else if (acceptWord("CHECK")) {
            const Expr e = parseParenthesized();
            c.checks << CheckDefinition{constraintName, textOf(e)}.text();
        } else if (acceptWord("REFERENCES")) {
            c.foreignKey = parseReferences(table, constraintName, {c.name});
        } else if (acceptWord("COLLATE")) {
            next();  // text columns always compare without regard to case
        } else if (acceptWord("WITH")) {
            // Jet's Unicode compression: nothing to keep.
            if (!acceptWord("COMPRESSION")) expectWord("COMP");
        } else if (peek().isWord("AUTOINCREMENT") || peek().isWord("IDENTITY")) {
            throw untranslatable(peek().text.toUpper());
        } else {
            break;
        }
        constraintName.clear();
    }
    // A key column never holds Null, as Jet keeps it.
    if (c.primary) c.notNull = true;
    return c;
}

Translator::TableConstraint Translator::parseTableConstraint(const QString& table) {
    TableConstraint k;
    if (acceptWord("CONSTRAINT")) {
        if (!peek().isName()) unexpected();
        k.name = next().name();
    }
    if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        k.kind = TableConstraint::Kind::PrimaryKey;
        k.columns = nameList();
        if (k.name.isEmpty()) k.name = QStringLiteral("PrimaryKey");
        k.definition = PrimaryKeyDefinition{k.name, k.columns}.text();
    } else if (acceptWord("UNIQUE")) {
        k.kind = TableConstraint::Kind::Unique;
        k.columns = nameList();
        if (k.name.isEmpty()) k.name = k.columns.join(QLatin1Char('_'));
    } else if (acceptWord("FOREIGN")) {
        expectWord("KEY");
        k.kind = TableConstraint::Kind::ForeignKey;
        k.columns = nameList();
        expectWord("REFERENCES");
        k.definition = parseReferences(table, k.name, k.columns);
    } else if (acceptWord("CHECK")) {
        k.kind = TableConstraint::Kind::Check;
        const Expr e = parseParenthesized();
        k.definition = CheckDefinition{k.name, textOf(e)}.text();
    } else {
        unexpected();
    }
    return k;
}

void Translator::translateCreateTable() {
    next();  // CREATE
    QString head = QStringLiteral("CREATE ");
    if (acceptWord("TEMP") || acceptWord("TEMPORARY")) head += QStringLiteral("TEMP ");
    expectWord("TABLE");
    head += QStringLiteral("TABLE ");
    if (acceptWord("IF")) {
        expectWord("NOT");
        expectWord("EXISTS");
        head += QStringLiteral("IF NOT EXISTS ");
    }
    const QString table = tableName();
    head += quoteName(table);
    if (acceptWord("AS")) {
        const int first = pos_;
        const int last = parseSelect();
        result_.statements = {head + QStringLiteral(" AS ") + textOf(first, last)};
        return;
    }
    expectOperator("(");
    std::vector<ColumnDef> columns;
    QStringList primary;
    QString primaryName = QStringLiteral("PrimaryKey");
    QStringList constraints;
    QStringList indexes;
    auto addUnique = [&](const QString& name, const QStringList& columns) { indexes << uniqueIndex(table, name, columns); };
    do {
        const bool constraint = peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") ||
                                (peek().isWord("UNIQUE") && peek(1).isOperator("(")) || peek().isWord("FOREIGN") ||
                                (peek().isWord("CHECK") && peek(1).isOperator("("));
        if (constraint) {
            const TableConstraint k = parseTableConstraint(table);
            switch (k.kind) {
            case TableConstraint::Kind::PrimaryKey:
                if (!primary.isEmpty()) throw syntaxError(QStringLiteral("la tabla '%1' tiene más de una clave principal").arg(table));
                primary = k.columns;
                primaryName = k.name;
                break;
            case TableConstraint::Kind::Unique: addUnique(k.name, k.columns); break;
            case TableConstraint::Kind::ForeignKey:
            case TableConstraint::Kind::Check: constraints << k.definition; break;
            }
            continue;
        }
        const ColumnDef c = parseColumnDef(table);
        columns.push_back(c);
        if (c.primary) {
            if (!primary.isEmpty()) throw syntaxError(QStringLiteral("la tabla '%1' tiene más de una clave principal").arg(table));
            primary << c.name;
            if (!c.primaryName.isEmpty()) primaryName = c.primaryName;
        }
        for (const QString& unique : c.uniqueNames) addUnique(unique, {c.name});
        if (!c.foreignKey.isEmpty()) constraints << c.foreignKey;
    } while (acceptOperator(","));
    expectOperator(")");
    QString tail;
    if (acceptWord("WITHOUT")) {
        expectWord("ROWID");
        tail = QStringLiteral(" WITHOUT ROWID");
    }

    // Key columns named in a table constraint are NOT NULL too.
    QStringList parts;
    for (ColumnDef& c : columns) {
        if (primary.contains(c.name, Qt::CaseInsensitive)) c.notNull = true;
        parts << c.text();
    }
    if (!primary.isEmpty()) parts << PrimaryKeyDefinition{primaryName, primary}.text();
    parts << constraints;
    result_.statements = {head + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')') + tail};
    for (const QString& index : indexes) result_.statements.push_back(index);
}

void Translator::translateCreateIndex() {
    next();  // CREATE
    IndexDefinition index;
    index.unique = acceptWord("UNIQUE");
    expectWord("INDEX");
    bool ifNotExists = false;
    if (acceptWord("IF")) {
        expectWord("NOT");
        expectWord("EXISTS");
        ifNotExists = true;
    }
    if (!peek().isName()) unexpected();
    index.name = next().name();
    expectWord("ON");
    const QString table = tableName();
    index.stored = storedIndexName(table, index.name);
    index.columns = indexColumns();
    TableChange change;
    change.table = table;
    change.name = index.name;
    if (acceptWord("WITH")) {
        if (acceptWord("PRIMARY")) {
            change.kind = TableChange::Kind::AddConstraint;
            change.primaryKey = true;
            change.columns = index.columnNames();
            change.definition = PrimaryKeyDefinition{index.name, change.columns}.text();
            change.construct = QStringLiteral("CREATE INDEX ... WITH PRIMARY");
            result_.tableChange = change;
            return;
        }
        if (acceptWord("IGNORE")) {
            // Rows whose key is Null stay out of the index.
            expectWord("NULL");
            QStringList conditions;
            for (const QString& c : index.columnNames()) conditions << quoteName(c) + QStringLiteral(" IS NOT NULL");
            index.where = conditions.join(QStringLiteral(" AND "));
        } else if (peek().isWord("DISALLOW")) {
            throw untranslatable(QStringLiteral("WITH DISALLOW NULL"));
        } else {
            unexpected();
        }
    }
    // The table-change handler creates it, or holds it with the changes it holds.
    change.kind = TableChange::Kind::CreateIndex;
    change.definition = index.text(table);
    change.ifExists = ifNotExists;
    change.construct = QStringLiteral("CREATE INDEX");
    result_.tableChange = change;
}

void Translator::translateDropIndex() {
    next();  // DROP
    next();  // INDEX
    bool ifExists = false;
    if (acceptWord("IF")) {
        expectWord("EXISTS");
        ifExists = true;
    }
    if (!peek().isName()) unexpected();
    const QString index = next().name();
    if (!acceptWord("ON")) {
        // The engine's own form, one name for the whole file.
        while (!atEnd()) next();
        return;
    }
    // Jet drops a primary key this way too: the table-change handler decides.
    TableChange change;
    change.kind = TableChange::Kind::DropIndex;
    change.table = tableName();
    change.name = index;
    change.ifExists = ifExists;
    change.construct = QStringLiteral("DROP INDEX ... ON");
    result_.tableChange = change;
}

void Translator::translateAlterTable() {
    next();  // ALTER
    next();  // TABLE
    const QString table = tableName();
    TableChange change;
    change.table = table;

    if (acceptWord("ADD")) {
        const bool constraint = peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE") ||
                                peek().isWord("FOREIGN") || (peek().isWord("CHECK") && peek(1).isOperator("("));
        if (constraint) {
            const TableConstraint k = parseTableConstraint(table);
            change.name = k.name;
            change.columns = k.columns;
            if (k.kind == TableConstraint::Kind::Unique) {
                change.kind = TableChange::Kind::CreateIndex;
                change.definition = uniqueIndex(table, k.name, k.columns);
                change.construct = QStringLiteral("ALTER TABLE ... ADD CONSTRAINT ... UNIQUE");
                result_.tableChange = change;
                return;
            }
            change.kind = TableChange::Kind::AddConstraint;
            change.primaryKey = k.kind == TableConstraint::Kind::PrimaryKey;
            change.definition = k.definition;
            change.construct = QStringLiteral("ALTER TABLE ... ADD CONSTRAINT");
            result_.tableChange = change;
            return;
        }
        acceptWord("COLUMN");
        QStringList statements;
        do {
            const ColumnDef c = parseColumnDef(table);
            QStringList uniques;
            for (const QString& unique : c.uniqueNames) uniques << uniqueIndex(table, unique, {c.name});
            // The engine adds a column in place only when existing rows can
            // take it as it is: not a key, not required without a default,
            // not tied to another table.
            if (c.primary || (c.notNull && !c.hasDefault) || !c.foreignKey.isEmpty()) {
                if (!statements.isEmpty() || peek().isOperator(","))
                    throw untranslatable(QStringLiteral("ALTER TABLE ... ADD de varios campos con claves o NOT NULL"));
                change.kind = TableChange::Kind::AddColumn;
                change.name = c.name;
                change.definition = c.text();
                change.extra = uniques;
                if (c.primary) {
                    change.primaryKey = true;
                    change.columns = {c.name};
                    if (!c.primaryName.isEmpty()) change.extra.prepend(PrimaryKeyDefinition{c.primaryName, {c.name}}.text());
                }
                if (!c.foreignKey.isEmpty()) change.extra.prepend(c.foreignKey);
                change.construct = QStringLiteral("ALTER TABLE ... ADD");
                result_.tableChange = change;
                return;
            }
            statements << QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" ADD COLUMN ") + c.text();
            statements << uniques;
        } while (acceptOperator(","));
        result_.statements.assign(statements.begin(), statements.end());
        return;
    }
    if (acceptWord("ALTER")) {
        acceptWord("COLUMN");
        const ColumnDef c = parseColumnDef(table);
        if (c.primary || !c.uniqueNames.isEmpty() || !c.foreignKey.isEmpty())
            throw untranslatable(QStringLiteral("ALTER COLUMN con claves"));
        change.kind = TableChange::Kind::AlterColumn;
        change.name = c.name;
        change.definition = c.text();
        change.construct = QStringLiteral("ALTER TABLE ... ALTER COLUMN");
        result_.tableChange = change;
        return;
    }
    if (acceptWord("DROP")) {
        if (acceptWord("CONSTRAINT")) {
            if (!peek().isName()) unexpected();
            change.kind = TableChange::Kind::DropConstraint;
            change.name = next().name();
            // "Drop Constraint [PrimaryKey] PrimaryKey": Jet reads the second word too.
            if (peek().is(Token::Kind::Word) && !peek().isOperator(";")) next();
            change.construct = QStringLiteral("ALTER TABLE ... DROP CONSTRAINT");
            result_.tableChange = change;
            return;
        }
        acceptWord("COLUMN");
        if (!peek().isName()) unexpected();
        change.kind = TableChange::Kind::DropColumn;
        change.name = next().name();
        change.construct = QStringLiteral("ALTER TABLE ... DROP COLUMN");
        result_.tableChange = change;
        return;
    }
    // RENAME TO and the engine's other forms pass as written.
    while (!atEnd()) next();
}

}  // namespace orvalda::jet
