// What the windows tell of a file the user chose: whether two paths reach
// one file, and when a file was made, as the user reads dates.
#pragma once

#include <QString>

namespace orvalda::file_facts {

// True when both paths reach the same existing file on the same device,
// whatever the texts ("./a", links, another spelling of the folder).
bool sameFile(const QString& a, const QString& b);

// When the file was created, in the system's short date and the time with
// seconds; the last change where the file system keeps no creation time.
// "" when the file does not exist.
QString creationText(const QString& path);

}  // namespace orvalda::file_facts
