#include "upgrade/obre_model.h"

#include <sqlite3.h>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/engine_error.h"

namespace orvalda {

void ObreModel(Connection& connexio, const QString& model) {
    connexio.open(FormaCadenaConnexio(model, QString()), Connection::FileUse::ThisConnectionOnly);
    const int rc = sqlite3_exec(connexio.handle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw engineError(connexio.handle(), rc);
}

}  // namespace orvalda
