// Paths as a Linux user types or picks them in the windows. A relative path is
// taken from a folder the caller names (the user's home for the user's own
// files, the program folder for the data file), never from the folder the
// program happened to be started in; "~" is the home folder, and so is "C:\",
// the Windows default that settings written elsewhere still hold. A folder is
// the same folder with or without its closing "/".
#pragma once

#include <QString>

namespace orvalda::user_paths {

// The path made absolute and clean ("a//b/./c/../d" from /base is
// "/base/a/b/d"); "" stays "" (nothing typed). The text is otherwise taken as
// typed: no blanks are trimmed and letter case is kept.
QString absolutePath(const QString& typed, const QString& base);

// A folder: absolutePath ending in exactly one "/", so "out", "out/" and
// "./out//" are one folder; "" stays "".
QString folderPath(const QString& typed, const QString& base);

// The user's home folder, without a closing "/".
QString homeFolder();

}  // namespace orvalda::user_paths
