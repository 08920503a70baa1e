#include "data/schema_rowsets.h"

#include <QHash>
#include <algorithm>

#include "data/connection.h"
#include "data/jet_tokenizer.h"
#include "data/jet_translator.h"

namespace orvalda {
namespace {

// OLE DB types of the schema rowsets' own fields.
constexpr int kWText = 130, kUShort = 18, kUInt = 19, kShort = 2, kBool = 11, kDate = 7;

// The three integer codes share the Long value class, and a code without a branch here, such as
// kWText, stays Text. The ADO code itself is kept in the declared type, so the width the rowset
// promises is not lost.
FieldInfo field(const char* name, int adoType) {
    FieldInfo f;
    f.name = QString::fromLatin1(name);
    Value::Type type = Value::Type::Text;
    if (adoType == kUShort || adoType == kUInt || adoType == kShort) type = Value::Type::Long;
    else if (adoType == kBool) type = Value::Type::Bool;
    else if (adoType == kDate) type = Value::Type::Date;
    f.type = DeclaredType{type, adoType, 0};
    return f;
}

std::vector<FieldInfo> fields(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<FieldInfo> out;
    for (const auto& [name, type] : list) out.push_back(field(name, type));
    return out;
}

QString engineName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Strictly less, as std::sort requires: names that differ only in case count as equal, and their
// order among themselves is unspecified.
bool lessNoCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

struct TableInfo {
    QString name;
    QString type;  // "table" or "view"
    // The CREATE statement as the engine stores it, which constraintNames parses.
    QString sql;
};

// The query returns the type before the name while the struct holds the name first, hence the
// crossed column numbers. The sort is done here because SQLite's default order compares bytes and
// would put "Zona" before "albarans".
std::vector<TableInfo> tables(Connection& connection) {
    std::vector<TableInfo> out;
    Statement s = connection.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view')"));
    while (s.step()) out.push_back({s.column(1).toString(), s.column(0).toString(), s.column(2).toString()});
    std::sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) { return lessNoCase(a.name, b.name); });
    return out;
}

// SQLite reserves this prefix for its own tables, such as sqlite_sequence, and refuses it to user
// tables.
bool isSystemTable(const QString& name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

// The names the table's CREATE statement gives its primary key and foreign keys.
struct ConstraintNames {
    // Stands when the CREATE text gives the key no name or cannot be read.
    QString primaryKey = QStringLiteral("PrimaryKey");
    struct ForeignKey {
        // `name` is empty when no CONSTRAINT stands before the clause; foreignKeysRowset then
        // makes up a name.
        QString name, parent;
        // The child's columns in the order written, to be compared with the engine's own list.
        QStringList columns;
    };
    std::vector<ForeignKey> foreignKeys;
};

// Scans the tokens at bracket depth 1, where the column and constraint definitions stand. A
// CONSTRAINT name waits in `pending` until PRIMARY or FOREIGN claims it. From CREATE TABLE F (Id
// Long, C Long, CONSTRAINT FK1 FOREIGN KEY (C) REFERENCES Clients (Id)) comes the key FK1 with
// parent Clients and column C, while the primary key stays "PrimaryKey". A REFERENCES written on a
// column itself adds no entry.
ConstraintNames constraintNames(const QString& createSql) {
    ConstraintNames names;
    std::vector<jet::Token> tokens;
    try {
        tokens = jet::tokenize(createSql);
    } catch (const Error&) {
        // Text the tokenizer rejects does not stop the rowset: the default names are used and the
        // listing goes on.
        return names;
    }
    int depth = 0;
    QString pending;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const jet::Token& t = tokens[i];
        if (t.isOperator("(")) ++depth;
        else if (t.isOperator(")")) --depth;
        // Depth 0 is the text around the definitions; depth 2 and more is inside a size, a key's
        // column list or a check. A comma there, as in Decimal (10,2), must not be taken for the
        // end of a definition.
        if (depth != 1) continue;
        if (t.isWord("CONSTRAINT") && i + 1 < tokens.size()) {
            pending = tokens[i + 1].name();
            // Steps over the name, so that it is not itself tested as a keyword.
            ++i;
        } else if (t.isWord("PRIMARY") && !pending.isEmpty()) {
            names.primaryKey = pending;
            pending.clear();
        } else if (t.isWord("FOREIGN")) {
            ConstraintNames::ForeignKey fk{pending, {}, {}};
            pending.clear();
            // `k` looks ahead while `i` stays put. The main loop then passes over the same tokens
            // and counts their brackets, so `depth` remains right after the clause.
            size_t k = i + 1;
            while (k < tokens.size() && !tokens[k].isOperator("(")) ++k;
            for (++k; k < tokens.size() && !tokens[k].isOperator(")"); ++k)
                if (tokens[k].isName()) fk.columns << tokens[k].name();
            while (k < tokens.size() && !tokens[k].isWord("REFERENCES")) ++k;
            if (k + 1 < tokens.size()) fk.parent = tokens[k + 1].name();
            names.foreignKeys.push_back(fk);
        } else if (t.isOperator(",")) {
            // The definition ends here. A name that belonged to a UNIQUE or CHECK constraint is
            // dropped, or the next key would inherit it.
            pending.clear();
        }
    }
    return names;
}

// The engine's foreign key list tells the parent table but not how the parent names its key, so
// the name is read from the parent's own CREATE text.
QString primaryKeyName(Connection& connection, const QString& table) {
    const Value sql = connection.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    return constraintNames(sql.toString()).primaryKey;
}

// ---------------------------------------------------------------- tables

SchemaRowset tablesRowset(Connection& connection) {
    SchemaRowset r;
    r.fields = fields({{"TABLE_CATALOG", kWText}, {"TABLE_SCHEMA", kWText}, {"TABLE_NAME", kWText}, {"TABLE_TYPE", kWText},
                       {"TABLE_GUID", kWText}, {"DESCRIPTION", kWText}, {"TABLE_PROPID", kUInt},
                       {"DATE_CREATED", kDate}, {"DATE_MODIFIED", kDate}});
    for (const TableInfo& t : tables(connection)) {
        // The view test comes first; the reserved prefix is looked at for tables alone.
        const QString type = t.type == QLatin1String("view") ? QStringLiteral("VIEW")
                             : isSystemTable(t.name)           ? QStringLiteral("SYSTEM TABLE")
                                                               : QStringLiteral("TABLE");
        // SQLite records no creation or change dates, descriptions or GUIDs, so those fields are
        // Null.
        r.rows.push_back({Value(), Value(), t.name, type, Value(), Value(), Value(), Value(), Value()});
    }
    return r;
}

// ---------------------------------------------------------------- columns

struct ColumnInfo {
    // Counted from 1, while table_info counts from 0.
    int ordinal;
    QString name;
    QString declared;
    bool notNull;
    // The default as the SQL text the engine keeps, so a text default comes with its quotes; Null
    // when the column has none.
    Value defaultValue;
    bool primaryKey;
};

// Returns the columns in table order, for views too. The fields of table_info are position, name,
// type, not-null flag, default and place in the primary key. That last one is 0 outside the key
// and 1, 2 and so on within it, hence the test for more than 0.
std::vector<ColumnInfo> columnsOf(Connection& connection, const QString& table) {
    std::vector<ColumnInfo> out;
    Statement s = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(engineName(table)));
    while (s.step())
        out.push_back({static_cast<int>(s.column(0).toLong()) + 1, s.column(1).toString(), s.column(2).toString(),
                       s.column(3).toLong() != 0, s.column(4), s.column(5).toLong() > 0});
    return out;
}

// "Decimal (p,s)": precision and scale.
std::pair<int, int> decimalDigits(const QString& declared) {
    // "Decimal (10,2)" gives 10 and 2. "Decimal (10)" gives 10 and 0, because value(1) past the
    // end of the list is an empty string, which reads as 0. Without brackets the result is 18 and
    // 0.
    const qsizetype open = declared.indexOf(QLatin1Char('(')), close = declared.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return {18, 0};
    const QStringList parts = declared.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    return {parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt()};
}

SchemaRowset columnsRowset(Connection& connection) {
    SchemaRowset r;
    r.fields = fields({{"TABLE_CATALOG", kWText}, {"TABLE_SCHEMA", kWText}, {"TABLE_NAME", kWText},
                       {"COLUMN_NAME", kWText}, {"COLUMN_GUID", kWText}, {"COLUMN_PROPID", kUInt},
                       {"ORDINAL_POSITION", kUInt}, {"COLUMN_HASDEFAULT", kBool}, {"COLUMN_DEFAULT", kWText},
                       {"COLUMN_FLAGS", kUInt}, {"IS_NULLABLE", kBool}, {"DATA_TYPE", kUShort}, {"TYPE_GUID", kWText},
                       {"CHARACTER_MAXIMUM_LENGTH", kUInt}, {"CHARACTER_OCTET_LENGTH", kUInt},
                       {"NUMERIC_PRECISION", kUShort}, {"NUMERIC_SCALE", kShort}, {"DATETIME_PRECISION", kUInt},
                       {"CHARACTER_SET_CATALOG", kWText}, {"CHARACTER_SET_SCHEMA", kWText},
                       {"CHARACTER_SET_NAME", kWText}, {"COLLATION_CATALOG", kWText}, {"COLLATION_SCHEMA", kWText},
                       {"COLLATION_NAME", kWText}, {"DOMAIN_CATALOG", kWText}, {"DOMAIN_SCHEMA", kWText},
                       {"DOMAIN_NAME", kWText}, {"DESCRIPTION", kWText}});
    // Views and system tables are listed here along with the user's tables; the index and foreign
    // key rowsets leave views out.
    for (const TableInfo& t : tables(connection)) {
        std::vector<ColumnInfo> columns = columnsOf(connection, t.name);
        // After this sort the table's own order survives only in the ordinal, which SQLCrearTaula
        // uses to restore it.
        std::sort(columns.begin(), columns.end(),
                  [](const ColumnInfo& a, const ColumnInfo& b) { return lessNoCase(a.name, b.name); });
        for (const ColumnInfo& c : columns) {
            const DeclaredType type = DeclaredType::of(c.declared);
            const int dataType = schemaDataType(c.declared);
            const bool text = dataType == 130;
            // schemaDataType has folded Text and memo into 130, so the ADO type 203 is what still
            // tells a memo apart.
            const bool memo = text && type.adoType == 203;
            const bool nullable = !c.notNull;
            Value length, octets, precision, scale, datetime;
            if (text) {
                // Octets count two bytes a character: Text (50) gives 50 and 100. A memo has no
                // set limit and gives 0 for both; for the other types both stay Null.
                length = static_cast<int64_t>(memo ? 0 : type.definedSize);
                octets = static_cast<int64_t>(memo ? 0 : 2 * type.definedSize);
            }
            // Precision is in decimal digits and fixed by the type, as 3 for a Byte, whose largest
            // value is 255. Type 131 alone takes its digits, and a scale, from the declaration.
            switch (dataType) {
            case 2: precision = int64_t{5}; break;
            case 3: precision = int64_t{10}; break;
            case 4: precision = int64_t{7}; break;
            case 5: precision = int64_t{15}; break;
            case 6: precision = int64_t{19}; break;
            case 17: precision = int64_t{3}; break;
            case 131: {
                const auto [p, s] = decimalDigits(c.declared);
                precision = static_cast<int64_t>(p);
                scale = static_cast<int64_t>(s);
                break;
            }
            case 7: datetime = int64_t{0}; break;
            default: break;
            }
            // OLE DB column flags: may defer, write-unknown, may be Null
            // always; 0x20 is-nullable, 0x10 fixed length, 0x80 long data.
            int64_t flags = 0x2 | 0x8 | 0x40;
            // The base is 0x4A. A nullable Long ends as 0x4A + 0x20 + 0x10 = 0x7A, a nullable memo
            // as 0x4A + 0x20 + 0x80 = 0xEA. SQLCrearTaula decides between NULL and NOT NULL by the
            // 0x20 bit.
            if (nullable) flags |= 0x20;
            if (!text && dataType != 128) flags |= 0x10;
            if (memo || dataType == 128) flags |= 0x80;
            r.rows.push_back({Value(), Value(), t.name, c.name, Value(), Value(), static_cast<int64_t>(c.ordinal),
                              !c.defaultValue.isNull(), c.defaultValue.isNull() ? Value() : Value(c.defaultValue.toString()),
                              flags, nullable, static_cast<int64_t>(dataType), Value(), length, octets, precision,
                              scale, datetime, Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                              Value(), Value()});
        }
    }
    return r;
}

// ---------------------------------------------------------------- indexes

SchemaRowset indexesRowset(Connection& connection) {
    SchemaRowset r;
    r.fields = fields({{"TABLE_CATALOG", kWText}, {"TABLE_SCHEMA", kWText}, {"TABLE_NAME", kWText},
                       {"INDEX_CATALOG", kWText}, {"INDEX_SCHEMA", kWText}, {"INDEX_NAME", kWText},
                       {"PRIMARY_KEY", kBool}, {"UNIQUE", kBool}, {"CLUSTERED", kBool}, {"TYPE", kUShort},
                       {"FILL_FACTOR", kUInt}, {"INITIAL_SIZE", kUInt}, {"NULLS", kUInt}, {"SORT_BOOKMARKS", kBool},
                       {"AUTO_UPDATE", kBool}, {"NULL_COLLATION", kUInt}, {"ORDINAL_POSITION", kUInt},
                       {"COLUMN_NAME", kWText}, {"COLUMN_GUID", kWText}, {"COLUMN_PROPID", kUInt},
                       {"COLLATION", kShort}, {"CARDINALITY", kUInt}, {"PAGES", kUInt},
                       {"FILTER_CONDITION", kWText}, {"INTEGRATED", kBool}});
    for (const TableInfo& t : tables(connection)) {
        if (t.type != QLatin1String("table")) continue;
        struct Index {
            // `stored` is the engine's name, still needed to ask for the index's columns; `name`
            // is the one listed and sorted by.
            QString stored, name;
            bool unique, primary;
        };
        std::vector<Index> indexes;
        {
            Statement s = connection.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(engineName(t.name)));
            while (s.step()) {
                // index_list gives a sequence number, the name, the unique flag and the origin,
                // where "pk" marks the index built for the primary key.
                Index index{s.column(1).toString(), {}, s.column(2).toLong() != 0,
                            s.column(3).toString() == QLatin1String("pk")};
                if (index.primary) {
                    index.name = constraintNames(t.sql).primaryKey;
                } else {
                    // "Table.Index" is index Index of Table.
                    const QString prefix = t.name + QLatin1Char('.');
                    // Index names in SQLite are shared by the whole database, so the table prefix
                    // keeps equal names apart. "Clients.Nom" on table Clients is listed as Nom; a
                    // name without the prefix is listed as stored.
                    index.name = index.stored.startsWith(prefix, Qt::CaseInsensitive) ? index.stored.mid(prefix.size())
                                                                                      : index.stored;
                }
                indexes.push_back(index);
            }
        }
        std::sort(indexes.begin(), indexes.end(), [](const Index& a, const Index& b) { return lessNoCase(a.name, b.name); });
        for (const Index& index : indexes) {
            // index_xinfo is asked rather than index_info because it also reports each column's
            // direction. Its additional rows, for columns outside the key, are skipped below.
            Statement s = connection.prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(engineName(index.stored)));
            while (s.step()) {
                if (s.column(5).toLong() == 0) continue;  // the row id the engine adds
                const int64_t ordinal = s.column(0).toLong() + 1;
                // COLLATION carries the direction: 1 ascending, 2 descending.
                const bool descending = s.column(3).toLong() != 0;
                r.rows.push_back({Value(), Value(), t.name, Value(), Value(), index.name, index.primary, index.unique,
                                  false, int64_t{1}, int64_t{100}, int64_t{4096}, int64_t{1}, false, true, int64_t{4},
                                  ordinal, s.column(2).toString(), Value(), Value(),
                                  int64_t{descending ? 2 : 1}, Value(), Value(), Value(), false});
            }
        }
    }
    return r;
}

// ---------------------------------------------------------------- foreign keys

SchemaRowset foreignKeysRowset(Connection& connection) {
    SchemaRowset r;
    r.fields = fields({{"PK_TABLE_CATALOG", kWText}, {"PK_TABLE_SCHEMA", kWText}, {"PK_TABLE_NAME", kWText},
                       {"PK_COLUMN_NAME", kWText}, {"PK_COLUMN_GUID", kWText}, {"PK_COLUMN_PROPID", kUInt},
                       {"FK_TABLE_CATALOG", kWText}, {"FK_TABLE_SCHEMA", kWText}, {"FK_TABLE_NAME", kWText},
                       {"FK_COLUMN_NAME", kWText}, {"FK_COLUMN_GUID", kWText}, {"FK_COLUMN_PROPID", kUInt},
                       {"ORDINAL", kUInt}, {"UPDATE_RULE", kWText}, {"DELETE_RULE", kWText}, {"PK_NAME", kWText},
                       {"FK_NAME", kWText}, {"DEFERRABILITY", kShort}});
    for (const TableInfo& t : tables(connection)) {
        if (t.type != QLatin1String("table")) continue;
        struct Key {
            QString parent, onUpdate, onDelete;
            QStringList from, to;
        };
        // foreign_key_list gives one row for each pair of columns, and rows with the same id form
        // one key. A key of two columns thus adds two names to `from` and two to `to` under a
        // single entry.
        std::map<int64_t, Key> keys;
        {
            Statement s = connection.prepare(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(engineName(t.name)));
            while (s.step()) {
                Key& k = keys[s.column(0).toLong()];
                k.parent = s.column(2).toString();
                k.from << s.column(3).toString();
                k.to << s.column(4).toString();
                k.onUpdate = s.column(5).toString();
                k.onDelete = s.column(6).toString();
            }
        }
        const ConstraintNames names = constraintNames(t.sql);
        struct Named {
            QString name;
            Key key;
        };
        std::vector<Named> named;
        for (auto& [id, key] : keys) {
            Q_UNUSED(id);
            // The fallback name is parent then child: a key from Factures to Clients is
            // ClientsFactures. A name from the CREATE text replaces it when the parent agrees,
            // ignoring case, and the columns are the same in order and spelling.
            QString name = key.parent + t.name;
            for (const auto& fk : names.foreignKeys)
                if (fk.parent.compare(key.parent, Qt::CaseInsensitive) == 0 && fk.columns == key.from && !fk.name.isEmpty())
                    name = fk.name;
            // A reference to the parent's key names no columns: take the key's.
            if (std::any_of(key.to.begin(), key.to.end(), [](const QString& c) { return c.isEmpty(); })) {
                QStringList pk;
                for (const ColumnInfo& c : columnsOf(connection, key.parent))
                    if (c.primaryKey) pk << c.name;
                key.to = pk;
            }
            named.push_back({name, key});
        }
        std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return lessNoCase(a.name, b.name); });
        for (const Named& n : named) {
            const QString pkName = primaryKeyName(connection, n.key.parent);
            // The rows are added after the sort, so a key's columns stay together. value(i) gives
            // an empty name, where an index would fail, if the parent shows fewer key columns than
            // the child refers with.
            for (int i = 0; i < n.key.from.size(); ++i)
                r.rows.push_back({Value(), Value(), n.key.parent, n.key.to.value(i), Value(), Value(), Value(), Value(),
                                  t.name, n.key.from[i], Value(), Value(), static_cast<int64_t>(i + 1), n.key.onUpdate,
                                  n.key.onDelete, pkName, n.name, Value()});
        }
    }
    return r;
}

}  // namespace

// "Text (50)" and "Memo" both give 130 and "Image" gives 128, while "Long" keeps its ADO type 3.
int schemaDataType(const QString& declaredType) {
    const int ado = DeclaredType::of(declaredType).adoType;
    if (ado == 202 || ado == 203) return 130;
    if (ado == 205) return 128;
    return ado;
}

// The number is checked before the connection is used, so an unknown one fails without a query.
SchemaRowset schemaRowset(Connection& connection, int schema) {
    switch (schema) {
    case adSchemaTables: return tablesRowset(connection);
    case adSchemaColumns: return columnsRowset(connection);
    case adSchemaIndexes: return indexesRowset(connection);
    case adSchemaForeignKeys: return foreignKeysRowset(connection);
    default:
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("El proveedor no admite el esquema %1.").arg(schema));
    }
}

}  // namespace orvalda
