#include "platform/installation_id.h"

#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>

namespace orvalda {
namespace {

constexpr int kDigits = 16;
// Two starts at once wait for each other this long at most.
constexpr int kLockWaitMs = 10000;

QString storedId(const SettingsStore& settings) {
    const QVariant value = settings.registryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio);
    return value.isValid() ? value.toString() : QString();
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
    if (!lock.tryLock(kLockWaitMs)) return QString();
    if (const QString id = storedId(settings); IsInstallationId(id)) return id;
    const QString made = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), kDigits, 16, QLatin1Char('0'));
    if (!settings.setRegistryValue(SettingsStore::Root::LocalMachine, kClauInstalacio, kValorInstalacio, made))
        return QString();
    const QString id = storedId(settings);
    return id == made ? id : QString();
}

}  // namespace orvalda
