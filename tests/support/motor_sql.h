// Bulk statements in the engine's own SQL, past the Jet dialect: test and
// benchmark data made in one statement (recursive row generators, pragmas).
#pragma once

#include <QString>
#include <sqlite3.h>

#include "data/connection.h"

namespace orvalda::test {

// Runs the statements; throws Error with the engine's message.
inline void ExecutaMotor(Connection& db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw Error(error_numbers::kUnspecified, text);
    }
}

}  // namespace orvalda::test
