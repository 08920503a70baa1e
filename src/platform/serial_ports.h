// Serial port numbers and the devices they stand for. The settings keep a
// port as a number, 0 for none and 1 to 4 for "COM1" to "COM4"; each station
// says which of its devices each number is (by default /dev/ttyS0 to
// /dev/ttyS3), so a station whose hub hangs on a USB adapter names that.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvalda {

class SettingsStore;

constexpr int kSerialPortCount = 4;

// "/dev/ttyS0" for port 1, and so on; "" outside 1..4.
QString defaultSerialDevice(int port);

// The device this station uses for the port number: its setting (per-user,
// application "Orvalda", section "Ports", value "COM<n>") or the default.
// "" for 0 (no port) and for numbers outside 1..4.
QString serialDevicePath(const SettingsStore& settings, int port);

// Stores the device for the port number; false when the store cannot be
// written or the number is outside 1..4.
bool setSerialDevicePath(SettingsStore& settings, int port, const QString& device);

// The device stored for the port number, nothing when none is (the default
// serves), and its putting back: that device, or no value at all.
std::optional<QString> storedSerialDevicePath(const SettingsStore& settings, int port);
bool restoreSerialDevicePath(SettingsStore& settings, int port, const std::optional<QString>& stored);

// The serial devices this machine has, by path, in name order.
QStringList availableSerialDevices();

}  // namespace orvalda
