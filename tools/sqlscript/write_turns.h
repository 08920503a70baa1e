// Taking turns at the data file's write lock with the other stations while a
// script runs.
//
// A station that wants to write while the script holds the lock waits in its
// busy handler, trying again every few milliseconds. A script that takes the
// lock again the moment it commits wins nearly every time, and the
// turnstile's passage waits for seconds. So the script keeps the file for
// short stretches only; after each it leaves the file alone for longer than a
// waiting writer can take to wake on a loaded machine, and begins its next
// group only when no one else holds the lock, giving way again while someone
// does.
// A passage that arrives while the script writes is thus decided after at
// most one stretch and one pause.
#pragma once

#include <QElapsedTimer>

#include "data/grouped_commands.h"

namespace orvalda::ferrundo {

class WriteTurns : public CommandTurns {
public:
    // The longest stretch the script keeps the file before giving way.
    static constexpr int kStretchMs = 200;
    // How long it leaves the file free: time enough for a waiting writer,
    // asleep for a few milliseconds, to wake and take the lock.
    static constexpr int kPauseMs = 120;
    // After this long giving way the script waits for the lock as every
    // station does.
    static constexpr int kGiveWayMs = 2000;

    explicit WriteTurns(Connection& connection) : connection_(connection) {}

    // The script held the file for a stretch and should give way now.
    bool due() const override { return holding_ && stretch_.elapsed() >= kStretchMs; }
    // The script let go of the write lock (it committed or rolled back): when
    // its stretch is over, the file is left free for a pause.
    void released() override;
    // Before a command that runs on its own (committing by itself): the
    // stretch starts or goes on.
    void beforeCommand() override;
    // Begins a transaction holding the write lock, taken on the script's turn:
    // after the pause, and only while no one else holds it. Throws Error when
    // the lock cannot be had within the busy timeout.
    void beginGroup(Connection& connection) override;
    // The run is over. Its stretch ends too: a run started straight after it
    // (a script run again and again) gives way first, or it would keep the
    // file from one run into the next.
    void endRun();

private:
    void pause(int ms);
    void owePause();
    void payPause();
    void startStretch();

    Connection& connection_;
    QElapsedTimer stretch_;
    QElapsedTimer freed_;  // since the script last gave the file up
    bool holding_ = false;
    bool pauseOwed_ = false;
};

}  // namespace orvalda::ferrundo
