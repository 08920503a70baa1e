// What a process run as another system user needs from the build tree (its
// program, a library it preloads) is given to that user as a copy in a folder
// of its own that every user may enter and read. The build tree itself may
// sit where only its owner may enter (a clone under /root, mode 700): the
// other user then reaches nothing there, and what a test asks of that user
// would fail for a reason that is not the test's.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvalda::test {

// The copy of `file` (a program or a library of the build tree) that other
// users reach, made at the first call in a folder of the system's temporary
// folder that lives as long as the test program; "" when it cannot be made.
inline QString forOtherUsers(const QString& file) {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvalda-other-user-XXXXXX"));
    static QMap<QString, QString> copies;
    if (!folder.isValid()) return QString();
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (const auto made = copies.constFind(absolute); made != copies.constEnd()) return made.value();
    constexpr auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(folder.path(), everyone);
    // One folder per file: two files of one name (a program of two build folders) never meet.
    const QString own = folder.path() + QLatin1Char('/') + QString::number(copies.size());
    const QString copy = own + QLatin1Char('/') + QFileInfo(file).fileName();
    if (!QDir().mkpath(own) || !QFile::setPermissions(own, everyone) || !QFile::copy(absolute, copy) ||
        !QFile::setPermissions(copy, everyone))
        return QString();
    copies.insert(absolute, copy);
    return copy;
}

// Why `user` (in `group`, with no other group) cannot read and run each of
// `files`, tried as that user; "" when it can. For the skip's reason.
inline QString unreachableBy(const QString& user, const QString& group, const QStringList& files) {
    for (const QString& file : files) {
        if (file.isEmpty()) return QStringLiteral("no copy of the build tree's files could be made for other users");
        QProcess test;
        test.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + group,
                                               QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                               QStringLiteral("test"), QStringLiteral("-r"), file,
                                               QStringLiteral("-a"), QStringLiteral("-x"), file});
        if (!test.waitForFinished(30000) || test.exitStatus() != QProcess::NormalExit || test.exitCode() != 0)
            return QStringLiteral("the user %1 cannot read or run %2, copied for it into the temporary folder")
                .arg(user, file);
    }
    return QString();
}

}  // namespace orvalda::test
