#include "data/write_turns.h"

#include <QThread>
#include <sqlite3.h>

#include "data/connection.h"

namespace orvalda {

void WriteTurns::pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void WriteTurns::owePause() {
    holding_ = false;
    pauseOwed_ = true;
    freed_.start();
}

// Only what is left of the pause: the file may have been free for a while.
void WriteTurns::payPause() {
    if (!pauseOwed_) return;
    const qint64 left = kPauseMs - freed_.elapsed();
    if (left > 0) pause(static_cast<int>(left));
    pauseOwed_ = false;
}

void WriteTurns::startStretch() {
    payPause();
    if (!holding_) {
        holding_ = true;
        stretch_.start();
    }
}

void WriteTurns::released() {
    group_.invalidate();
    if (!holding_) return;
    // The pause is owed, not taken: after the script's last command there is
    // no one to give way to. Who else has the file open is asked only once
    // the shorter stretch is over.
    const qint64 held = stretch_.elapsed();
    if (held >= kAloneStretchMs || (held >= kSharedStretchMs && connection_.othersHaveFileOpen())) owePause();
}

void WriteTurns::endRun() {
    group_.invalidate();
    if (holding_) owePause();
}

void WriteTurns::beforeCommand() { startStretch(); }

void WriteTurns::beginGroup() {
    payPause();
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
            group_.start();
            return;
        }
        if ((rc & 0xFF) != SQLITE_BUSY) break;
        pause(kPauseMs);
    }
    // Long enough given way (or another failure): wait for the lock as every
    // station does; its error, if any, goes to the caller.
    connection_.begin(true);
    startStretch();
    group_.start();
}

}  // namespace orvalda
