// Backing the data file up into an archive and putting it back from one: the
// work behind the backup window (frm_backup.h), apart from its controls. The
// caller holds the data file alone (its lock file taken exclusively) for the
// whole of each step, so no station opens it meanwhile.
#pragma once

#include <QString>

namespace orvalda {

class clsCryptoAPIandCompression;

// Writes the data file into the archive `target` at compression `level`.
// The file is opened and closed once first, so that a journal left by a
// station that stopped mid-write is played back before its bytes are read.
// Returns the archive class's result (archive_result::EmptyFile, after the
// class's own warning, for a 0-byte data file). An existing archive is
// replaced only by a whole new one. Throws Error when the data file does not
// open or a file cannot be read or written.
int FesCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& dataFile, const QString& password,
                      const QString& target, int level);

// Puts the data file back from `archive`. The archive is restored into a
// hidden file beside the data file (FitxerRecuperacio), which takes the data
// file's place only once it opens with the current password, holds
// `Configuracio` and passes the engine's quick check. Returns the archive
// class's result; on any result but 0, and on any Error, the data file is
// exactly as it was. Throws Error as ReplaceDataFile does: 0x80040E4D for a
// file that does not open with the password or is no data file of the
// program, 11 for a damaged one.
int RecuperaCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& archive, const QString& dataFile,
                           const QString& password);

// The hidden file a restore writes beside the data file (".<name>.recuperant").
QString FitxerRecuperacio(const QString& dataFile);

}  // namespace orvalda
