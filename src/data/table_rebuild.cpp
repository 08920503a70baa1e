#include "data/table_rebuild.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "data/column_conversion.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/jet_tokenizer.h"
#include "data/table_edit.h"
#include "data/table_schema.h"

namespace orvalda {

using jet::ColumnDefinition;
using jet::ForeignKeyDefinition;
using jet::IndexDefinition;
using jet::TableDefinition;
using jet::quoteName;
using jet::sameName;

namespace {

bool hasRowId(const TableDefinition& t) { return !t.tail.contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive); }

// A name no table, index or view of the file has.
QString freeName(Connection& connection, const QString& wanted) {
    QSet<QString> taken;
    Statement s = engineStatement(connection, QStringLiteral("SELECT lower(name) FROM sqlite_master"));
    while (s.step()) taken.insert(s.column(0).toString());
    QString name = wanted;
    for (int n = 2; taken.contains(name.toLower()); ++n) name = wanted + QString::number(n);
    return name;
}

// The name the row id is read by: one no column of either table shadows.
QString rowIdName(const TableDefinition& file, const TableDefinition& target) {
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        const QString name = QString::fromLatin1(candidate);
        if (!file.column(name) && !target.column(name)) return name;
    }
    return {};
}

// Engine settings for the length of a rebuild, put back afterwards, so that
// memory does not grow with the table:
//  - the sorting that builds the new indexes spills to temporary files once
//    past the page cache (the engine keeps them in memory by default, and
//    must for a keyed file, as temporary files are not encrypted);
//  - the pages the old table and indexes free are not overwritten with zeros:
//    inside a transaction each overwritten page is first kept in a statement
//    journal, in memory, as large as the table. The rows they held are the
//    rows just copied; compacting the file clears free pages, as Jet's did.
class RebuildSettings {
public:
    explicit RebuildSettings(Connection& connection) : connection_(connection) {
        if (ConnectionString::parse(connection.connectionString()).password.isEmpty())
            set(QStringLiteral("temp_store"), QStringLiteral("FILE"));
        set(QStringLiteral("secure_delete"), QStringLiteral("0"));
    }
    ~RebuildSettings() {
        for (const auto& [pragma, value] : before_) {
            try {
                engineExecute(connection_, QStringLiteral("PRAGMA %1 = %2").arg(pragma).arg(value));
            } catch (const Error&) {
            }
        }
    }

private:
    void set(const QString& pragma, const QString& value) {
        try {
            Statement s = engineStatement(connection_, QStringLiteral("PRAGMA ") + pragma);
            const int64_t before = s.step() ? s.column(0).toLong() : 0;
            s.reset();
            engineExecute(connection_, QStringLiteral("PRAGMA %1 = %2").arg(pragma, value));
            before_.emplace_back(pragma, before);
        } catch (const Error&) {
            // Temporary tables already open in this transaction: as before.
        }
    }

    Connection& connection_;
    std::vector<std::pair<QString, int64_t>> before_;
};

// The views and triggers of the file, in the order they were made, as their
// stored text. A table's own triggers go with it when it is dropped.
struct SchemaObject {
    QString type, name, sql;
};

std::vector<SchemaObject> viewsAndTriggers(Connection& connection) {
    std::vector<SchemaObject> objects;
    Statement s = engineStatement(connection, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN "
                                                             "('view', 'trigger') AND sql IS NOT NULL ORDER BY rowid"));
    while (s.step()) objects.push_back({s.column(0).toString(), s.column(1).toString(), s.column(2).toString()});
    return objects;
}

// The order the engine's documentation gives for any change of a table:
// the new table under a free name, the rows copied, the old table dropped,
// the new one renamed, the indexes made. The old table is never renamed:
// newer engines carry a rename into every relation, view and trigger that
// names the table, and they would all be left naming the table dropped.
// Those engines also check every view and trigger of the file when a table
// is renamed, and fail on one that names a table missing at that moment (the
// one just dropped, or one long gone): the views and triggers are taken out
// around the rename and made again, as they were, afterwards.
void rebuild(Connection& connection, const TableDefinition& file, const TableDefinition& target) {
    // With the engine enforcing relations, dropping the old table would act
    // on the rows that refer to it; the data layer never turns that on.
    {
        Statement s = engineStatement(connection, QStringLiteral("PRAGMA foreign_keys"));
        if (s.step() && s.column(0).toLong() != 0)
            throw refusal(QStringLiteral("No se puede reconstruir la tabla '%1' mientras se hacen cumplir las relaciones.")
                              .arg(target.name));
    }
    const std::vector<SchemaObject> objects = viewsAndTriggers(connection);
    const RebuildSettings settings(connection);

    TableDefinition fresh = target;
    fresh.name = freeName(connection, target.name + QStringLiteral("~nova"));
    engineExecute(connection, fresh.createText());
    QStringList into, values;
    const QString rowId = hasRowId(file) && hasRowId(target) ? rowIdName(file, target) : QString();
    if (!rowId.isEmpty()) {
        // Row ids kept: the rows keep their order and whatever refers to them.
        into << rowId;
        values << rowId;
    }
    for (const ColumnDefinition& column : target.columns) {
        if (column.source.isEmpty()) continue;  // a new column takes its default
        into << quoteName(column.name);
        values << valueExpression(column, file);
    }
    engineExecute(connection, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                                  .arg(quoteName(fresh.name), into.join(QStringLiteral(", ")),
                                       values.join(QStringLiteral(", ")), quoteName(file.name)));

    // Triggers first: a view's own go with the view.
    for (const SchemaObject& object : objects)
        if (object.type == QLatin1String("trigger"))
            engineExecute(connection, QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteName(object.name));
    for (const SchemaObject& object : objects)
        if (object.type == QLatin1String("view"))
            engineExecute(connection, QStringLiteral("DROP VIEW IF EXISTS ") + quoteName(object.name));
    engineExecute(connection, QStringLiteral("DROP TABLE ") + quoteName(file.name));
    engineExecute(connection,
                  QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(fresh.name), quoteName(target.name)));
    for (const IndexDefinition& index : target.indexes) engineExecute(connection, index.text(target.name));
    for (const SchemaObject& object : objects) engineExecute(connection, object.sql);
}

}  // namespace

QString valueExpression(const ColumnDefinition& column, const TableDefinition& file, const QString& qualifier) {
    const ColumnDefinition* stored = column.source.isEmpty() ? nullptr : file.column(column.source);
    if (!stored) return column.hasDefault ? column.defaultText : QStringLiteral("NULL");
    const QString old = (qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.')) + quoteName(stored->name);
    return valueConversion(stored->declared, column.declared, old).copy;
}

bool needsRebuild(const TableDefinition& file, const TableDefinition& target) {
    if (file.createText() != target.createText()) return true;
    for (const ColumnDefinition& column : target.columns)
        if (!sameName(column.source, column.name)) return true;
    return false;
}

void checkDefinition(Connection& connection, const TableDefinition& target) {
    TableDefinition trial = target;
    trial.name = freeName(connection, target.name + QStringLiteral("~prova"));
    engineStatement(connection, trial.createText());
}

bool realizeTable(Connection& connection, const TableDefinition& file, const TableDefinition& target) {
    if (needsRebuild(file, target)) {
        rebuild(connection, file, target);
        return true;
    }
    // Only indexes differ: an index dropped and created again unchanged stays.
    auto among = [](const IndexDefinition& index, const std::vector<IndexDefinition>& list) {
        return std::any_of(list.begin(), list.end(), [&](const IndexDefinition& x) { return x.sameAs(index); });
    };
    for (const IndexDefinition& index : file.indexes)
        if (!among(index, target.indexes)) engineExecute(connection, QStringLiteral("DROP INDEX ") + quoteName(index.stored));
    for (const IndexDefinition& index : target.indexes)
        if (!among(index, file.indexes)) engineExecute(connection, index.text(target.name));
    return false;
}

void checkForeignKeys(Connection& connection, const TableDefinition& file, const TableDefinition& target) {
    // A relation the file held unchanged keeps the rows it had: the rebuild
    // copied them value for value, and the engine never enforced it, so rows
    // without a related row may predate it. Only new or changed relations
    // must find every related row.
    auto isNew = [&](const ForeignKeyDefinition& fk) {
        const ForeignKeyDefinition* held = file.foreignKey(fk.name);
        return !held || held->text() != fk.text();
    };
    if (std::none_of(target.foreignKeys.begin(), target.foreignKeys.end(), isNew)) return;

    // The engine numbers a table's relations itself: read which is which.
    QHash<int64_t, std::pair<QString, QStringList>> relations;  // id: parent and columns
    {
        Statement s = engineStatement(connection, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoteName(target.name)));
        while (s.step()) {
            auto& relation = relations[s.column(0).toLong()];
            relation.first = s.column(2).toString();
            relation.second << s.column(3).toString();
        }
    }
    Statement s = engineStatement(connection, QStringLiteral("PRAGMA foreign_key_check(%1)").arg(quoteName(target.name)));
    while (s.step()) {
        const auto& [parent, columns] = relations.value(s.column(3).toLong());
        for (const ForeignKeyDefinition& fk : target.foreignKeys) {
            if (!isNew(fk) || !sameName(fk.parent, parent) || fk.columns.size() != columns.size()) continue;
            bool same = true;
            for (qsizetype i = 0; i < columns.size(); ++i) same = same && sameName(fk.columns[i], columns[i]);
            if (same)
                throw refusal(QStringLiteral("No se puede crear la relación '%1' de la tabla '%2': hay registros sin registro "
                                             "relacionado en la tabla '%3'.")
                                  .arg(fk.name, target.name, fk.parent));
        }
    }
}

}  // namespace orvalda
