#include "platform/installation_id.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

namespace orvalda {
namespace {

constexpr int kDigits = 16;
// Two starts at once wait for each other this long at most.
constexpr int kLockWaitMs = 10000;
constexpr int kLockPauseMs = 10;

QString storedId(const SettingsStore& settings) {
    return settings.registryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio).toString();
}

// Under the lock: another start may have stored its id while this one made its
// first read, which this process would otherwise keep taking for "no id".
QString storedIdOnDisk(const SettingsStore& settings) {
    return settings.registryValueOnDisk(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio).toString();
}

// QLockFile's own wait doubles its pause up to seconds, so a run that starts
// just after another would sit idle long after the lock is free.
bool takeLock(QLockFile& lock) {
    const QDeadlineTimer deadline(kLockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired()) return false;
        QThread::msleep(kLockPauseMs);
    }
    return true;
}

}  // namespace

bool IsInstallationId(const QString& text) {
    if (text.size() != kDigits) return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString InstallationId(SettingsStore& settings) {
    if (const QString id = storedId(settings); IsInstallationId(id)) return id;
    // Made under a lock and read back, so that two runs starting at once do
    // not each keep an id of their own while only one is stored.
    if (!QDir().mkpath(settings.machineFolder())) return QString();
    QLockFile lock(settings.machineFolder() + QStringLiteral("/IdInstalacio.lock"));
    if (!takeLock(lock)) return QString();
    if (const QString id = storedIdOnDisk(settings); IsInstallationId(id)) return id;
    const QString made = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), kDigits, 16, QLatin1Char('0'));
    if (!settings.setRegistryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio, made))
        return QString();
    const QString id = storedIdOnDisk(settings);
    return id == made ? id : QString();
}

}  // namespace orvalda
