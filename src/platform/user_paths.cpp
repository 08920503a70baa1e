#include "platform/user_paths.h"

#include <QDir>
#include <QRegularExpression>

namespace orvalda::user_paths {
namespace {

// "C:\", "c:/" or "C:": a drive root, as stored settings and definitions
// name the default folder; here it means the user's home folder.
bool isDriveRoot(const QString& text) {
    static const QRegularExpression root(QStringLiteral("^[A-Za-z]:[\\\\/]?$"));
    return root.match(text).hasMatch();
}

}  // namespace

QString homeFolder() { return QDir::homePath(); }

QString absolutePath(const QString& typed, const QString& base) {
    if (typed.isEmpty()) return QString();
    QString path = typed;
    if (isDriveRoot(path)) {
        path = homeFolder();
    } else if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = homeFolder() + path.mid(1);
    } else if (!path.startsWith(QLatin1Char('/'))) {
        path = base + QLatin1Char('/') + path;
    }
    return QDir::cleanPath(path);
}

QString folderPath(const QString& typed, const QString& base) {
    const QString path = absolutePath(typed, base);
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;  // "" or the root "/"
    return path + QLatin1Char('/');
}

}  // namespace orvalda::user_paths
