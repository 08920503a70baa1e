/*
 * Maps port numbers to device paths through the per-user settings, with a fixed default where
 * nothing is stored. Every function that takes a port number checks its range before touching the
 * store, so an invalid number neither reads nor writes a value.
 */
#include "platform/serial_ports.h"

#include <QSerialPortInfo>
#include <algorithm>

#include "platform/settings_store.h"

namespace orvalda {
namespace {

const QString kApplication = QStringLiteral("Orvalda");
const QString kSection = QStringLiteral("Ports");

QString valueName(int port) { return QStringLiteral("COM%1").arg(port); }

bool inRange(int port) { return port >= 1 && port <= kSerialPortCount; }

}  // namespace

QString defaultSerialDevice(int port) {
    // Ports count from 1 and devices from 0, so port 3 gives /dev/ttyS2.
    return inRange(port) ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : QString();
}

QString serialDevicePath(const SettingsStore& settings, int port) {
    if (!inRange(port)) return QString();
    const QString stored = settings.userValue(kApplication, kSection, valueName(port)).trimmed();
    // A stored blank counts as no choice and yields the default.
    return stored.isEmpty() ? defaultSerialDevice(port) : stored;
}

bool setSerialDevicePath(SettingsStore& settings, int port, const QString& device) {
    if (!inRange(port)) return false;
    return settings.setUserValue(kApplication, kSection, valueName(port), device.trimmed());
}

std::optional<QString> storedSerialDevicePath(const SettingsStore& settings, int port) {
    if (!inRange(port) || !settings.hasUserValue(kApplication, kSection, valueName(port))) return std::nullopt;
    // Returned untrimmed and without the default, so that restoreSerialDevicePath can put back
    // exactly what was there, even an empty text.
    return settings.userValue(kApplication, kSection, valueName(port));
}

bool restoreSerialDevicePath(SettingsStore& settings, int port, const std::optional<QString>& stored) {
    if (!inRange(port)) return false;
    return stored ? settings.setUserValue(kApplication, kSection, valueName(port), *stored)
                  : settings.removeUserValue(kApplication, kSection, valueName(port));
}

QStringList availableSerialDevices() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        // A path listed twice is kept once.
        if (!path.isEmpty() && !devices.contains(path)) devices << path;
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}

}  // namespace orvalda
