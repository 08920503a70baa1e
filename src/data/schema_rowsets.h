// The structure of a data file as OLE DB schema rowsets list it, with their
// field names: tables, columns, indexes and foreign keys. The database
// upgrade compares the working file with the model through them, and the
// report export copies tables with them.
//  - Tables: TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW", "SYSTEM TABLE")...
//  - Columns: TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE (130 for
//    text and memo, 128 for binary, else the column's ADO type),
//    CHARACTER_MAXIMUM_LENGTH (Null for columns that are not text, 0 for
//    memo), COLUMN_FLAGS (0x20 when the column may hold Null), IS_NULLABLE...;
//    rows by table and column name, not by position.
//  - Indexes: TABLE_NAME, INDEX_NAME (as Jet names it: "PrimaryKey" or the
//    constraint's name for the key, the name without its table otherwise),
//    PRIMARY_KEY, UNIQUE, ORDINAL_POSITION, COLUMN_NAME, COLLATION...; the rows
//    of one index together and in key order.
//  - Foreign keys: PK_TABLE_NAME, PK_COLUMN_NAME, FK_TABLE_NAME, FK_COLUMN_NAME,
//    ORDINAL, UPDATE_RULE, DELETE_RULE, PK_NAME, FK_NAME...; the rows of one
//    key together and in key order.
#pragma once

#include <vector>

#include "data/recordset.h"

namespace orvalda {

class Connection;

// The schema numbers of ADO.
constexpr int adSchemaColumns = 4;
constexpr int adSchemaIndexes = 12;
constexpr int adSchemaTables = 20;
constexpr int adSchemaForeignKeys = 27;

struct SchemaRowset {
    std::vector<FieldInfo> fields;
    std::vector<std::vector<Value>> rows;
};

// Throws Error for a schema number it does not know.
SchemaRowset schemaRowset(Connection& connection, int schema);

// The ADO type a column's declared type reports in the columns rowset
// (130 for text and memo, 128 for binary) and its maximum length in
// characters (Null for columns that are not text).
int schemaDataType(const QString& declaredType);

}  // namespace orvalda
