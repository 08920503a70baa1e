// Both modes share one session: it holds the changes per table, answers what
// a table will be by replaying them over the file's definition, and makes
// them real at the end. Immediate mode is a session of one change.
#include "data/table_change.h"

#include <QHash>

#include "data/connection.h"
#include "data/jet_tokenizer.h"
#include "data/table_edit.h"
#include "data/table_rebuild.h"
#include "data/table_schema.h"

namespace orvalda {

using jet::TableChange;
using jet::TableDefinition;

class TableChangeSession {
public:
    explicit TableChangeSession(Connection& connection) : connection_(connection), schema_(connection) {}

    // Checks the change against the file and what is held; holds it.
    void hold(const TableChange& change) {
        schema_.refresh();
        const std::optional<TableDefinition> file = schema_.table(change.table);
        if (!file) {
            if (indexOfTemporaryTable(change)) return;
            throw refusal(QStringLiteral("No existe la tabla '%1'.").arg(change.table));
        }
        TableDefinition target = *pending(change.table);
        const TableEditChecks checks{connection_, *file, [this](const QString& name) { return pending(name); },
                                     [this](const QString& name) { return schema_.table(name); }, schema_.tableNames()};
        editTable(target, change, &checks);
        if (needsRebuild(*file, target)) checkDefinition(connection_, target);

        const QString key = file->name.toLower();
        if (!held_.contains(key)) order_ << key;
        held_[key].push_back(change);
        replayed_[key] = {schema_.signature(file->name), held_[key].size(), target};
    }

    std::optional<TableDefinition> table(const QString& name) {
        schema_.refresh();
        return pending(name);
    }

    QStringList apply() {
        QStringList rebuilt;
        engineExecute(connection_, QStringLiteral("SAVEPOINT table_changes"));
        try {
            schema_.refresh();
            std::vector<std::pair<TableDefinition, TableDefinition>> changed;  // as the file had it, as it is now
            for (const QString& key : order_) {
                const std::optional<TableDefinition> file = schema_.table(key);
                if (!file) throw refusal(QStringLiteral("No existe la tabla '%1'.").arg(key));
                const TableDefinition target = *pending(key);
                if (!realizeTable(connection_, *file, target)) continue;
                rebuilt << file->name;
                changed.emplace_back(*file, target);
            }
            // Once every table is rebuilt, as a relation may point at a table rebuilt after its own.
            for (const auto& [file, target] : changed) checkForeignKeys(connection_, file, target);
            engineExecute(connection_, QStringLiteral("RELEASE table_changes"));
        } catch (...) {
            try {
                engineExecute(connection_, QStringLiteral("ROLLBACK TO table_changes"));
                engineExecute(connection_, QStringLiteral("RELEASE table_changes"));
            } catch (...) {
                // The failure itself is what the caller must see.
            }
            throw;
        }
        held_.clear();
        replayed_.clear();
        order_.clear();
        return rebuilt;
    }

private:
    // A temporary table is one connection's own, never rebuilt or held: its
    // indexes are made and dropped at once, as written.
    bool indexOfTemporaryTable(const TableChange& change) {
        if (change.kind != TableChange::Kind::CreateIndex && change.kind != TableChange::Kind::DropIndex) return false;
        {
            Statement s = engineStatement(connection_, QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' "
                                                                      "AND name = ? COLLATE NOCASE"));
            s.bind(1, change.table);
            if (!s.step()) return false;
        }
        QString sql;
        if (change.kind == TableChange::Kind::CreateIndex) {
            sql = change.definition;
            if (change.ifExists) sql.insert(sql.indexOf(QLatin1String("INDEX ")) + 6, QLatin1String("IF NOT EXISTS "));
        } else {
            sql = QStringLiteral("DROP INDEX ") + (change.ifExists ? QStringLiteral("IF EXISTS ") : QString()) +
                  jet::quoteName(jet::storedIndexName(change.table, change.name));
        }
        engineExecute(connection_, sql);
        return true;
    }

    // The file's table with the held changes replayed (they were checked when
    // they came); kept while the file's text and the changes stay the same.
    std::optional<TableDefinition> pending(const QString& name) {
        std::optional<TableDefinition> file = schema_.table(name);
        if (!file) return std::nullopt;
        const QString key = file->name.toLower();
        const auto found = held_.constFind(key);
        if (found == held_.constEnd()) return file;
        const std::vector<TableChange>& changes = *found;
        const QString signature = schema_.signature(file->name);
        const auto cached = replayed_.constFind(key);
        if (cached != replayed_.constEnd() && cached->signature == signature && cached->changes == changes.size())
            return cached->definition;
        for (const TableChange& change : changes) editTable(*file, change, nullptr);
        replayed_[key] = {signature, changes.size(), *file};
        return file;
    }

    struct Replayed {
        QString signature;
        size_t changes = 0;
        TableDefinition definition;
    };
    Connection& connection_;
    FileSchema schema_;
    QHash<QString, std::vector<TableChange>> held_;  // by lower-case table name
    QHash<QString, Replayed> replayed_;
    QStringList order_;  // tables in the order their first change came
};

void applyTableChange(Connection& connection, const TableChange& change) {
    // Outside the caller's transaction, one of its own takes the write lock
    // before the rows are checked, so nothing changes between check and copy.
    const bool own = !connection.inTransaction();
    if (own) engineExecute(connection, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        TableChangeSession session(connection);
        session.hold(change);
        session.apply();
        if (own) engineExecute(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        if (own && connection.inTransaction()) {
            try {
                engineExecute(connection, QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}

DeferredTableChanges::DeferredTableChanges(Connection& connection)
    : connection_(connection), before_(connection.tableChangeHandler()), session_(std::make_unique<TableChangeSession>(connection)) {
    if (!connection.inTransaction())
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("Los cambios de estructura retenidos necesitan una transacción abierta."));
    connection_.setTableChangeHandler([session = session_.get()](Connection&, const TableChange& change) { session->hold(change); });
}

DeferredTableChanges::~DeferredTableChanges() { connection_.setTableChangeHandler(before_); }

std::optional<TableDefinition> DeferredTableChanges::table(const QString& name) { return session_->table(name); }

std::optional<bool> DeferredTableChanges::columnNullable(const QString& table, const QString& column) {
    const std::optional<TableDefinition> t = session_->table(table);
    if (!t) return std::nullopt;
    const jet::ColumnDefinition* c = t->column(column);
    if (!c) return std::nullopt;
    return !c->notNull;
}

QStringList DeferredTableChanges::apply() { return session_->apply(); }

}  // namespace orvalda
