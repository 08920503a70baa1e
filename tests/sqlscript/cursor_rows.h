// Every row a query cursor still has, read to the end, for checks on a whole
// result.
#pragma once

#include <QVariant>
#include <vector>

#include "sqlscript/sql_source.h"

namespace orvalda::test {

inline std::vector<std::vector<QVariant>> allRows(ferrundo::QueryCursor& cursor) {
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> row;
    while (cursor.next(row)) rows.push_back(row);
    return rows;
}

}  // namespace orvalda::test
