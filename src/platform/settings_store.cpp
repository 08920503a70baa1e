/*
 * Keeps settings in INI files through QSettings: one file per application for user values, and a
 * registry.ini per root for values addressed by registry-style key paths. The folders are fixed at
 * construction, and each call opens its own QSettings on the file it needs. Writers make the
 * folder first, then sync and report the resulting status, so true means that the value reached
 * the file.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace orvalda {
namespace {

// Registry key paths use "\"; QSettings groups use "/".
QString groupOf(const QString& keyPath) {
    // For example "Software\Orvalda\" becomes "Software/Orvalda"; the trailing separators go so
    // that both spellings name the same group.
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/'))) group.chop(1);
    return group;
}

bool folderWritable(const QString& folder) {
    // The result is not looked at because the next line tests what counts: that a folder is there
    // and this user may write in it.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

}  // namespace

SettingsStore SettingsStore::forCurrentUser() {
    return forUser(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Orvalda",
                   QStringLiteral("/etc/xdg/Orvalda"));
}

SettingsStore SettingsStore::forUser(const QString& userFolder, const QString& systemFolder,
                                     QStringList machineIdFiles) {
    // Without write access to the system folder, machine-wide values go to a "machine" folder
    // under the user's own, where they are seen only by stores with that same user folder. The
    // subfolder keeps the two registry.ini files apart.
    return SettingsStore(userFolder, folderWritable(systemFolder) ? systemFolder : userFolder + "/machine",
                         std::move(machineIdFiles));
}

SettingsStore::SettingsStore(QString userFolder, QString machineFolder, QStringList machineIdFiles)
    : userFolder_(std::move(userFolder)),
      machineFolder_(std::move(machineFolder)),
      machineIdFiles_(std::move(machineIdFiles)) {}

QStringList SettingsStore::systemMachineIdFiles() {
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString SettingsStore::userFile(const QString& application) const {
    return userFolder_ + "/" + application + ".ini";
}

QString SettingsStore::registryFile(Root root) const {
    return (root == Root::LocalMachine ? machineFolder_ : userFolder_) + "/registry.ini";
}

QString SettingsStore::userValue(const QString& application, const QString& section, const QString& name,
                                 const QString& fallback) const {
    QSettings settings(userFile(application), QSettings::IniFormat);
    settings.beginGroup(section);
    const QVariant value = settings.value(name);
    // Only a missing value gives the fallback; a stored empty text is returned as it is.
    return value.isValid() ? value.toString() : fallback;
}

bool SettingsStore::setUserValue(const QString& application, const QString& section, const QString& name,
                                 const QString& value) {
    if (!QDir().mkpath(userFolder_)) return false;
    QSettings settings(userFile(application), QSettings::IniFormat);
    settings.beginGroup(section);
    settings.setValue(name, value);
    settings.endGroup();
    // Forces the write now, so that status() covers it; left to the destructor, a failure could
    // not be reported.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SettingsStore::hasUserValue(const QString& application, const QString& section, const QString& name) const {
    QSettings settings(userFile(application), QSettings::IniFormat);
    settings.beginGroup(section);
    return settings.contains(name);
}

bool SettingsStore::removeUserValue(const QString& application, const QString& section, const QString& name) {
    QSettings settings(userFile(application), QSettings::IniFormat);
    settings.beginGroup(section);
    // Nothing to remove is a success, and the file is not rewritten for it.
    if (!settings.contains(name)) return true;
    settings.remove(name);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QVariant SettingsStore::registryValue(Root root, const QString& keyPath, const QString& name) const {
    QSettings settings(registryFile(root), QSettings::IniFormat);
    settings.beginGroup(groupOf(keyPath));
    return settings.value(name);
}

QVariant SettingsStore::registryValueOnDisk(Root root, const QString& keyPath, const QString& name) const {
    const QString file = registryFile(root);
    // Tested first, so a missing file gives an invalid QVariant rather than going on to the
    // failed-copy branch below.
    if (!QFileInfo::exists(file)) return QVariant();
    // A copy under a name never read before has nothing kept of it to trust.
    QTemporaryDir copyFolder;
    const QString copy = copyFolder.filePath(QStringLiteral("registry.ini"));
    // When no copy can be made the ordinary read answers, which may draw on what QSettings already
    // holds in memory for that file.
    if (!copyFolder.isValid() || !QFile::copy(file, copy)) return registryValue(root, keyPath, name);
    QSettings settings(copy, QSettings::IniFormat);
    settings.beginGroup(groupOf(keyPath));
    // The value is taken out before copyFolder goes out of scope and deletes the copy.
    return settings.value(name);
}

bool SettingsStore::setRegistryValue(Root root, const QString& keyPath, const QString& name,
                                     const QString& value) {
    const QString file = registryFile(root);
    // The parent is made from the file's own path because it differs by root, and the "machine"
    // fallback folder may not exist yet.
    if (!QDir().mkpath(QFileInfo(file).path())) return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(groupOf(keyPath));
    settings.setValue(name, value);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace orvalda
