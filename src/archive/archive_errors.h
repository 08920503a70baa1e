// The failures that the archive operations raise to their callers: files that
// cannot be found, read or written, sizes the format cannot hold, bad stored
// names. Numbers follow the run-time error numbers the system always used.
#pragma once

#include <QString>

#include "platform/error.h"
#include "platform/file_errors.h"

namespace orvalda::archive_errors {

constexpr long kOverflow = 6;            // a size the format cannot hold
constexpr long kOutOfRange = 9;          // an empty byte array
constexpr long kBadFileName = 52;        // a stored name that is no file name
// The failures of files in general are the platform's, under the same names.
using file_errors::kDiskFull;
using file_errors::kFileNotFound;
using file_errors::kPathFileAccess;
using file_errors::kPathNotFound;
using file_errors::fileNotFound;
using file_errors::fromErrno;
using file_errors::notAFile;

Error sourceTooLarge(const QString& path);
Error nameTooLong(const QString& name);
Error emptyArray();
Error badStoredName(const QString& name);

}  // namespace orvalda::archive_errors
