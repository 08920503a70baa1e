/*
 * Compiles and runs the engine's own SQL, and keeps a snapshot of the file's tables and indexes as
 * their stored CREATE texts. Lookups answer from the last refresh, so it must run first and again
 * after any schema change. Parsing waits until a table is asked for, and its result is cached
 * under the texts it came from, so a changed text misses the cache.
 */
#include "data/table_schema.h"

#include <sqlite3.h>

#include "data/connection.h"
#include "data/engine_error.h"

namespace orvalda {

Statement engineStatement(Connection& connection, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is compiled, so each call carries one statement.
    const int rc = sqlite3_prepare_v2(connection.handle(), text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) throw engineError(connection.handle(), rc);
    return Statement(connection.handle(), stmt, connection.opening());
}

void engineExecute(Connection& connection, const QString& sql) {
    Statement statement = engineStatement(connection, sql);
    // Rows are thrown away, but a statement that returns some must still be stepped to its end to
    // finish.
    while (statement.step()) {
    }
}

void FileSchema::refresh() {
    tables_.clear();
    // Tables first, so each index finds its table.
    Statement s = engineStatement(connection_, QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL "
        "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY type = 'index', rowid"));
    // Indexes the engine makes itself for a key or UNIQUE have no sql and are left out by the
    // query.
    while (s.step()) {
        const QString type = s.column(0).toString();
        if (type == QLatin1String("table")) {
            const QString name = s.column(1).toString();
            tables_.insert(name.toLower(), {name, s.column(3).toString(), {}});
        } else {
            const auto t = tables_.find(s.column(2).toString().toLower());
            if (t != tables_.end()) t->indexes << s.column(3).toString();
        }
    }
}

QStringList FileSchema::tableNames() const {
    QStringList names;
    for (const Entry& e : tables_) names << e.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString FileSchema::signature(const QString& name) const {
    const auto t = tables_.constFind(name.toLower());
    if (t == tables_.constEnd()) return {};
    return t->sql + QLatin1Char('\n') + t->indexes.join(QLatin1Char('\n'));
}

std::optional<jet::TableDefinition> FileSchema::table(const QString& name) const {
    const auto t = tables_.constFind(name.toLower());
    if (t == tables_.constEnd()) return std::nullopt;
    const QString key = signature(name);
    const auto cached = parsed_.constFind(key);
    if (cached != parsed_.constEnd()) return cached.value();
    jet::TableDefinition definition;
    try {
        definition = jet::parseCreateTable(t->sql);
        for (const QString& index : t->indexes) definition.indexes.push_back(jet::parseCreateIndex(t->name, index));
    } catch (const Error& error) {
        definition = {};
        definition.name = t->name;
        definition.unreadable = error.description();
    }
    definition.name = t->name;
    parsed_.insert(key, definition);
    return definition;
}

}  // namespace orvalda
