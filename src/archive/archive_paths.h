// Paths and names at the edges of an archive: the name stored from a source
// path, a target that names a folder, and the one safe file name that a stored
// name may be restored under.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda::archive_paths {

// The source's file name without its folder (after the last "/" or "\"), in
// Windows-1252.
QByteArray storedNameOf(const QString& sourcePath);

// A target that ends in "/" or "\" names a folder that receives the stored name.
bool namesFolder(const QString& target);

// The file name a stored name is restored under: its last path component only.
// "", "." and ".." and names holding a NUL are refused (archive_errors::badStoredName).
QString restoredNameOf(const QByteArray& storedName);

// folder (ending in "/" or "\") + name, with a closing "\" read as "/".
QString inFolder(const QString& folder, const QString& name);

}  // namespace orvalda::archive_paths
