// A value refused for being longer than its text column. The data file
// enforces a Text (n) column's size with a CHECK on its length named after
// the column (see jet_ddl.cpp), and the engine names only that check when it
// fails; what the user needs (the column, its size, the value's length) is
// read back from the statement that failed and the table's definition.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace orvalda {

// The characters of a text as the data file counts a column's size (the
// engine's length() of the text as stored): a character outside the basic
// plane (an emoji), two UTF-16 units in a QString, is one.
qsizetype Caracters(QStringView text);
// The first `caracters` characters of a text, counted as `Caracters` counts
// them: a character of two UTF-16 units is never cut in half.
QString PrimersCaracters(const QString& text, qsizetype caracters);

struct LengthCheckFailure {
    QString table;   // as the file names it
    QString column;  // as the table names it
    int limit = 0;   // characters the column holds
    // Characters of the value refused, when the statement wrote it as one
    // text (a bound or written value) to that column of one row.
    std::optional<qsizetype> valueLength;
};

// When the failed check `checkName` of the statement `stmt`, an INSERT or
// UPDATE of one table, is that table's length check of a column: what it
// refused. Nothing for any other check, or when the statement does not say
// which table it writes. Runs one read of the file's schema and never throws.
std::optional<LengthCheckFailure> lengthCheckFailure(sqlite3* db, sqlite3_stmt* stmt, const QString& checkName);

}  // namespace orvalda
