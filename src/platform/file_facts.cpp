/*
 * Answers questions about files on disk by asking the file system at each call; nothing is kept
 * between calls.
 */
#include "platform/file_facts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

namespace orvalda::file_facts {

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    // Inode numbers are unique only within one file system, so the device must match too. A path
    // that cannot be reached gives false even against itself.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString creationText(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QString();
    QDateTime when = info.birthTime();
    if (!when.isValid()) when = info.lastModified();
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace orvalda::file_facts
