// One Jet table change applied to a table's definition, with the checks that
// keep every value: a change the rows cannot take is refused with an error
// numbered 0x80004005 (the number of a refused data-definition command),
// whose description names the table, the column or key and the reason, and
// nothing is changed. The definition is then made real by a rebuild
// (table_rebuild.h), at once or at the end of a run of held changes.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "data/jet_translator.h"
#include "data/table_definition.h"
#include "platform/error.h"

namespace orvalda {

class Connection;

// What an edit consults to check a change against the rows and the other
// tables. Changes held earlier are replayed without it: they were checked
// when they came.
struct TableEditChecks {
    Connection& connection;
    const jet::TableDefinition& file;  // the table as the file holds it
    // Any table as the held changes leave it (nothing when there is none),
    // and as the file holds it.
    std::function<std::optional<jet::TableDefinition>(const QString&)> table;
    std::function<std::optional<jet::TableDefinition>(const QString&)> fileTable;
    QStringList tableNames;
};

void editTable(jet::TableDefinition& target, const jet::TableChange& change, const TableEditChecks* checks);

// A refused change.
Error refusal(const QString& description);

}  // namespace orvalda
