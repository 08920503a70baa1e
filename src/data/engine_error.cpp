#include "data/engine_error.h"

#include <sqlite3.h>

namespace orvalda {

Error engineError(sqlite3* db, int resultCode) {
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    return Error(code, QString::fromUtf8(text));
}

// The engine's numbers are positive; the system's own are negative, and one
// of them (0x80004005) ends in the same byte as "busy".
bool esFitxerOcupat(const Error& error) { return error.number() > 0 && (error.number() & 0xFF) == SQLITE_BUSY; }

}  // namespace orvalda
