#include "platform/installation_id.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>

namespace orvalda {
namespace {

constexpr int kDigits = 16;
constexpr int kMachineIdDigits = 32;
// This program's own name for the digest of the machine id: the digest names
// the computer to this program alone and cannot be turned back into the
// machine id.
constexpr char kApplicationKey[] = "\xf8\x9b\x1c\xf8\xfe\x88\x4f\x26\x8d\x6c\x86\xeb\x85\x1e\x8d\x85";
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

bool isLowerHex(const QString& text, qsizetype digits) {
    if (text.size() != digits) return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

}  // namespace

bool IsInstallationId(const QString& text) { return isLowerHex(text, kDigits); }

QString MachineId(const QStringList& files) {
    for (const QString& path : files) {
        // Only a plain file: a device or a pipe there would never end a read.
        if (!QFileInfo(path).isFile()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString id = QString::fromLatin1(file.read(kMachineIdDigits + 2).trimmed()).toLower();
        if (isLowerHex(id, kMachineIdDigits) && id != QString(kMachineIdDigits, QLatin1Char('0'))) return id;
    }
    return QString();
}

QString StationId(SettingsStore& settings) {
    const QString machine = MachineId(settings.machineIdFiles());
    if (machine.isEmpty()) return InstallationId(settings);
    // HMAC-SHA-256 keyed with the machine id, the way the system derives
    // application-specific ids from it.
    const QByteArray digest =
        QMessageAuthenticationCode::hash(QByteArray(kApplicationKey, sizeof kApplicationKey - 1),
                                         QByteArray::fromHex(machine.toLatin1()), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(kDigits / 2).toHex());
}

QString StoredInstallationId(const SettingsStore& settings) {
    const QString id = storedId(settings);
    return IsInstallationId(id) ? id : QString();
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
