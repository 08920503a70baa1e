// The engine's failures as the system's errors: the SQLite extended result
// code is the number, and the description the engine's message in the
// system's language, since it reaches the users as it is (a save refused for
// a repeated key, a file locked by another station, a list's query naming a
// column its table lacks).
#pragma once

#include <QString>

#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvalda {

// The failure of the last call on `db`. Given the statement that failed, a
// text column's length check it broke says that the value is too long for
// that column, with the column's size and the value's length.
Error engineError(sqlite3* db, int resultCode, sqlite3_stmt* stmt = nullptr);

// The engine's message for an extended result code, in Catalan. The names it
// carries (tables, columns, the text near a syntax error) are kept as they
// are; a message of the system's own (a trigger's or a function's refusal)
// and a rare shape of a refused statement come back unchanged.
QString textDelMotor(int code, const QString& text);

// Whether the failure is the data file staying locked by another station for
// the whole busy wait (the engine's "busy", with or without its extended
// part), as a counter or a batch run that gives up tells its user.
bool esFitxerOcupat(const Error& error);

}  // namespace orvalda
