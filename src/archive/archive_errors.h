// The failures that the archive operations raise to their callers: files that
// cannot be found, read or written, sizes the format cannot hold, bad stored
// names. Numbers follow the run-time error numbers the system always used.
#pragma once

#include <QString>

#include "platform/error.h"

namespace orvalda::archive_errors {

constexpr long kOverflow = 6;            // a size the format cannot hold
constexpr long kOutOfRange = 9;          // an empty byte array
constexpr long kBadFileName = 52;        // a stored name that is no file name
constexpr long kFileNotFound = 53;
constexpr long kDiskFull = 61;
constexpr long kPathFileAccess = 75;     // cannot open, read or write; a folder where a file is wanted
constexpr long kPathNotFound = 76;       // the target's folder does not exist

Error fileNotFound(const QString& path);
Error notAFile(const QString& path);
// An operating-system failure (errno) while doing `what` ("llegir", "escriure"...) on path.
Error fromErrno(int error, const QString& what, const QString& path);
Error sourceTooLarge(const QString& path);
Error nameTooLong(const QString& name);
Error emptyArray();
Error badStoredName(const QString& name);

}  // namespace orvalda::archive_errors
