/*
 * Cuts a name to its last component both on storing and on restoring, with either slash as
 * separator, so that a folder written inside an archive does not decide where the file goes.
 */
#include "archive/archive_paths.h"

#include "archive/archive_errors.h"
#include "platform/windows1252.h"

namespace orvalda::archive_paths {
namespace {

qsizetype lastSeparator(const QString& path) {
    // -1 when there is no separator, so the callers' + 1 starts at 0 and keeps the whole text.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

}  // namespace

QByteArray storedNameOf(const QString& sourcePath) {
    return windows1252::encode(sourcePath.mid(lastSeparator(sourcePath) + 1));
}

bool namesFolder(const QString& target) {
    return target.endsWith(QLatin1Char('/')) || target.endsWith(QLatin1Char('\\'));
}

QString restoredNameOf(const QByteArray& storedName) {
    const QString whole = windows1252::decode(storedName);
    const QString name = whole.mid(lastSeparator(whole) + 1);
    // Tested after the cut: "a/.." has become ".." by now and "a/" is empty.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        throw archive_errors::badStoredName(whole);
    return name;
}

QString inFolder(const QString& folder, const QString& name) {
    QString path = folder;
    if (path.endsWith(QLatin1Char('\\'))) path[path.size() - 1] = QLatin1Char('/');
    return path + name;
}

}  // namespace orvalda::archive_paths
