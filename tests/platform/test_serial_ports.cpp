#include <gtest/gtest.h>

#include <QFile>

#include "platform/serial_ports.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"

using namespace orvalda;
using orvalda::test::TempFolder;

TEST(SerialPorts, EachPortNumberNamesADeviceOfThisStation) {
    TempFolder temp;
    SettingsStore settings(temp.file("user"), temp.file("machine"));
    struct Case {
        int port;
        QString device;
    } defaults[] = {{0, ""}, {1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {3, "/dev/ttyS2"}, {4, "/dev/ttyS3"},
                    {5, ""}, {-1, ""}};
    for (const auto& c : defaults) EXPECT_EQ(serialDevicePath(settings, c.port), c.device) << c.port;

    EXPECT_TRUE(setSerialDevicePath(settings, 2, " /dev/ttyUSB0 "));
    EXPECT_EQ(serialDevicePath(settings, 2), "/dev/ttyUSB0");
    EXPECT_EQ(settings.userValue("Orvalda", "Ports", "COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(settings, 1), "/dev/ttyS0");
    EXPECT_FALSE(setSerialDevicePath(settings, 0, "/dev/ttyUSB1"));
    EXPECT_FALSE(setSerialDevicePath(settings, 5, "/dev/ttyUSB1"));
    // Clearing the setting gives the default back.
    EXPECT_TRUE(setSerialDevicePath(settings, 2, ""));
    EXPECT_EQ(serialDevicePath(settings, 2), "/dev/ttyS1");
}

TEST(SerialPorts, AFailedWriteIsReported) {
    TempFolder temp;
    // The user folder cannot be made: a file stands in its place.
    QFile blocker(temp.file("user"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore settings(temp.file("user"), temp.file("machine"));
    EXPECT_FALSE(setSerialDevicePath(settings, 1, "/dev/ttyUSB0"));
    EXPECT_EQ(serialDevicePath(settings, 1), "/dev/ttyS0");
}

TEST(SerialPorts, TheMachinesDevicesComeByPathInOrder) {
    const QStringList devices = availableSerialDevices();
    QStringList sorted = devices;
    sorted.sort();
    sorted.removeDuplicates();
    EXPECT_EQ(devices, sorted);
    for (const QString& device : devices) EXPECT_TRUE(device.startsWith("/dev/")) << device.toStdString();
}
