// HOME pointed at a folder of the test's for the guard's length: paths the
// user types relative or from "~" are taken from there.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvalda::test {

class HomeFolder {
public:
    explicit HomeFolder(const QString& path) : previous_(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(path)); }
    ~HomeFolder() { qputenv("HOME", previous_); }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray previous_;
};

}  // namespace orvalda::test
