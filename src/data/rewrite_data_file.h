// Rewriting the data file as a whole: compaction and repair, and setting,
// changing or removing its password. The file is exported into a new file
// beside it (keyed with the new password, or plain without one), the new file
// is checked, and only then does it take the data file's place in one rename.
// On any failure the data file is left exactly as it was and the error says
// why.
#pragma once

#include <QString>

namespace orvalda {

// Rewrites the data file, opened with `password`, into one keyed with
// `newPassword` ("" for a plain file), while holding the file alone (its lock
// file taken exclusively for the whole operation). Throws Error: 0x80004005
// when another connection has the file open or a file cannot be written,
// 0x80040E4D when the password does not open it, the engine's error otherwise.
void RewriteDataFile(const QString& dataFile, const QString& password, const QString& newPassword);

// The hidden copy a rewrite writes beside the data file (".<name>.compactant").
QString RewriteCopyPath(const QString& dataFile);
// Removes a copy left by a rewrite that was killed, when the file can be had
// alone for a moment (a rewrite running now holds it, so its copy stays).
// Opening a connection calls it.
void RemoveStaleRewriteCopy(const QString& dataFile);

}  // namespace orvalda
