#include "sqlscript/write_turns.h"

#include <QThread>
#include <sqlite3.h>

#include "data/connection.h"

namespace orvalda::ferrundo {

void WriteTurns::pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void WriteTurns::startStretch() {
    if (pauseOwed_) {
        pause(kPauseMs);
        pauseOwed_ = false;
    }
    if (!holding_) {
        holding_ = true;
        stretch_.start();
    }
}

void WriteTurns::released() {
    // The pause is owed, not taken: after the script's last command there is
    // no one to give way to.
    if (due()) {
        holding_ = false;
        pauseOwed_ = true;
    }
}

void WriteTurns::beforeCommand() { startStretch(); }

void WriteTurns::beginGroup(Connection&) {
    if (pauseOwed_) {
        pause(kPauseMs);
        pauseOwed_ = false;
    }
    // Tried without waiting: a busy file means another station is writing,
    // and others may be queued behind it asleep, so the script gives way for
    // a whole pause again.
    const int busyWait = connection_.busyWait();
    QElapsedTimer givingWay;
    givingWay.start();
    while (givingWay.elapsed() < kGiveWayMs) {
        connection_.setBusyWait(0);
        const int rc = sqlite3_exec(connection_.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        connection_.setBusyWait(busyWait);
        if (rc == SQLITE_OK) {
            startStretch();
            return;
        }
        if ((rc & 0xFF) != SQLITE_BUSY) break;
        pause(kPauseMs);
    }
    // Long enough given way (or another failure): wait for the lock as every
    // station does; its error, if any, goes to the caller.
    connection_.begin(true);
    startStretch();
}

}  // namespace orvalda::ferrundo
