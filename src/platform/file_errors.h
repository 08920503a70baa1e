// The failures of files that the program writes or reads itself (archives,
// received program files, bank files): a file that cannot be found, a folder
// where a file is wanted, an operating-system refusal. Numbers follow the
// run-time error numbers the system always used.
#pragma once

#include <QString>

#include "platform/error.h"

namespace orvalda::file_errors {

constexpr long kFileNotFound = 53;
constexpr long kDiskFull = 61;
constexpr long kPathFileAccess = 75;     // cannot open, read or write; a folder where a file is wanted
constexpr long kPathNotFound = 76;       // the target's folder does not exist

Error fileNotFound(const QString& path);
Error notAFile(const QString& path);
// An operating-system failure (errno) while doing `what` ("llegir", "escriure"...) on path.
Error fromErrno(int error, const QString& what, const QString& path);
// The reason of an operating-system failure (errno) as the user reads it: in
// Catalan, then the system's own text, which may come in another language
// ("el disc és ple (No space left on device)").
QString systemReason(int error);

}  // namespace orvalda::file_errors
