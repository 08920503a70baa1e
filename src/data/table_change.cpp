#include "data/table_change.h"

#include "data/connection.h"
#include "data/jet_tokenizer.h"

namespace orvalda {

void applyTableChange(Connection& connection, const jet::TableChange& change) {
    if (change.kind == jet::TableChange::Kind::DropConstraint) {
        // A UNIQUE constraint lives as the index "Table.Name".
        const QString index = jet::storedIndexName(change.table, change.name);
        const Value found = connection.scalar(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
            {index});
        if (found.toLong() > 0) {
            connection.execute(QStringLiteral("DROP INDEX ") + jet::quoteName(index));
            return;
        }
    }
    throw jet::untranslatable(change.construct + QStringLiteral(" (hace falta reconstruir la tabla '%1')").arg(change.table));
}

}  // namespace orvalda
