// The model database the upgrade reads: the empty database shipped in the
// program folder, which phases 2 and 4 compare the working file with.
#pragma once

#include <QString>

namespace orvalda {

class Connection;

// Opens `model` on `connexio` for reading alone. The model is this
// program's own file, not one stations share, so its lock file goes when
// the connection closes. Throws the connection's Error for a file that is
// missing or not a database.
void ObreModel(Connection& connexio, const QString& model);

}  // namespace orvalda
