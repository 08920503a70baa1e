// The hourglass pointer for the length of a long operation; the normal
// pointer comes back however the operation ends.
#pragma once

#include <QApplication>

namespace orvalda {

class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { restaura(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
    // Back to the normal pointer before a message is shown.
    void restaura() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

}  // namespace orvalda
