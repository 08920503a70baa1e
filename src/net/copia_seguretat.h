// Backing the data file up into an archive and putting it back from one: the
// work behind the backup window (frm_backup.h), apart from its controls. The
// caller holds the data file alone (its lock file taken exclusively) for the
// whole of each step, so no station opens it meanwhile.
#pragma once

#include <QString>
#include <QStringList>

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
// What a restore that was killed had left beside the data file is removed
// first (EsborraRestesRecuperacio), and what the user is told of it is added
// to `avisos` when one is given.
int RecuperaCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& archive, const QString& dataFile,
                           const QString& password, QStringList* avisos = nullptr);

// The hidden file a restore writes beside the data file (".<name>.recuperant").
QString FitxerRecuperacio(const QString& dataFile);

// Removes what a restore that was killed left beside the data file: its
// restored copy (FitxerRecuperacio) and the temporary files no run is writing
// in the data file's folder, except those `keep` names (a remittance's on its
// way). The caller holds the data file, shared or alone, so no restore of it
// is running. Returns what the user is told, one text per file removed.
QStringList EsborraRestesRecuperacio(const QString& dataFile, const QStringList& keep = {});

inline const QString kRestaRecuperacioEsborrada =
    QStringLiteral("S'ha esborrat %1, la còpia que havia deixat una recuperació de dades interrompuda.");

}  // namespace orvalda
