// Both modes share one session: it holds the changes per table, answers what
// a table will be by replaying them over the file's definition, and makes
// them real at the end. Immediate mode is a session of one change.
#include "data/table_change.h"

#include <QHash>

#include "data/connection.h"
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
        if (!file) throw refusal(QStringLiteral("No existe la tabla '%1'.").arg(change.table));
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
            for (const QString& key : order_) {
                const std::optional<TableDefinition> file = schema_.table(key);
                if (!file) throw refusal(QStringLiteral("No existe la tabla '%1'.").arg(key));
                if (realizeTable(connection_, *file, *pending(key))) rebuilt << file->name;
            }
            for (const QString& name : rebuilt) checkForeignKeys(connection_, name);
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
    : connection_(connection), session_(std::make_unique<TableChangeSession>(connection)) {
    if (!connection.inTransaction())
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("Los cambios de estructura retenidos necesitan una transacción abierta."));
    connection_.setTableChangeHandler([session = session_.get()](Connection&, const TableChange& change) { session->hold(change); });
}

DeferredTableChanges::~DeferredTableChanges() { connection_.setTableChangeHandler(applyTableChange); }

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
