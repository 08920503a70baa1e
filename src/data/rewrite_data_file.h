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

// How thoroughly a new file is checked before it replaces the data file.
enum class FileCheck {
    Integrity,  // PRAGMA integrity_check: every page, index and constraint
    Quick       // PRAGMA quick_check: every page, without matching indexes to their tables
};

// Puts `newFile` in the data file's place once it proves sound: it must open
// with `password`, hold the table `requiredTable` (when one is named) and pass
// `check`. Journals left beside the data file are removed first, so none is
// played back into the new file. The caller holds the data file alone (its
// lock file taken exclusively). On any failure `newFile` is removed and the
// data file is exactly as it was. Throws Error: 0x80040E4D when `newFile`
// does not open with the password or is no database of the program, 11 (the
// engine's "corrupt") when it fails the check, 0x80004005 when it cannot be
// written or renamed.
void ReplaceDataFile(const QString& dataFile, const QString& newFile, const QString& password, FileCheck check,
                     const QString& requiredTable = QString());

// Opens the data file once and closes it again, under sole use held by the
// caller: a journal that a station left when it stopped mid-write is played
// back, so the file read next is whole. Also proves the password. Throws
// Error as opening a connection does.
void SettleDataFile(const QString& dataFile, const QString& password);

}  // namespace orvalda
