// Taking turns at the data file's write lock with the other stations while a
// script runs: the one rule of the SQL tool's runs and of the one-time script
// at start-up.
//
// A station that wants to write while the script holds the lock waits in its
// busy handler, trying again every few milliseconds (a program outside the
// system, every tenth of a second). A script that takes the lock again the
// moment it commits wins nearly every time, and the turnstile's passage waits
// until the script ends, or fails after its ten seconds. So the script keeps
// the file for stretches only; after each it leaves the file alone for longer
// than a waiting writer can take to wake on a loaded machine, and begins its
// next group only when no one else holds the lock, giving way again while
// someone does.
//
// While another station has the data file open (it holds the lock file), a
// stretch is one group: a passage that arrives while the script writes is
// decided after at most one group and one pause. While none has, the pause
// comes seldom, for a program outside the system that may write to the file
// (it holds no lock file): it still gets in within a few seconds, and a run
// with no one beside it takes hardly longer than one that never gives way.
#pragma once

#include <QElapsedTimer>

namespace orvalda {

class Connection;

class WriteTurns {
public:
    // How long a group of the script's commands stays uncommitted.
    static constexpr int kGroupMs = 250;
    // The longest the script keeps the file before giving way, while another
    // station has it open, and while none has.
    static constexpr int kSharedStretchMs = kGroupMs;
    static constexpr int kAloneStretchMs = 2000;
    // How long it leaves the file free: time enough for a waiting writer,
    // asleep for a tenth of a second at most, to wake and take the lock.
    static constexpr int kPauseMs = 120;
    // After this long giving way the script waits for the lock as every
    // station does.
    static constexpr int kGiveWayMs = 2000;

    explicit WriteTurns(Connection& connection) : connection_(connection) {}

    // Begins a transaction holding the write lock, taken on the script's turn:
    // after the pause it owes, and only while no one else holds it. Throws
    // Error when the lock cannot be had within the busy timeout.
    void beginGroup();
    // The group begun last has run its time and should be committed.
    bool due() const { return group_.isValid() && group_.elapsed() >= kGroupMs; }
    // Before a command that takes the lock by itself (one that commits on its
    // own, or the script's own BEGIN): the owed pause is taken and the
    // stretch starts or goes on.
    void beforeCommand();
    // The script let go of the write lock (it committed or rolled back): when
    // its stretch is over, the file is left free for a pause before the next.
    void released();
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
    QElapsedTimer group_;
    QElapsedTimer freed_;  // since the script last gave the file up
    bool holding_ = false;
    bool pauseOwed_ = false;
};

}  // namespace orvalda
