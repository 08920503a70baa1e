// A dialog port for programs the tests start (fuzz replays, child processes)
// where no one answers: every message gets OK, every question nothing.
#pragma once

#include "platform/dialog_port.h"

namespace orvalda::test {

class SilentDialogs : public DialogPort {
public:
    int messageBox(const QString&, int, const QString&) override { return msg::OK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }
};

}  // namespace orvalda::test
