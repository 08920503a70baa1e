// Test programs run with a QApplication on the offscreen platform, so windows
// can be built and shown without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "platform/window_rules.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings written by a test never reach the real user's folders.
    qputenv("XDG_CONFIG_HOME", QByteArray("/nonexistent-orvalda-test-config"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Windows are tested under the rules they run under.
    orvalda::installWindowRules();
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
