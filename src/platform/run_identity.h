// Which run of a program on this computer wrote something, so that a later
// run can tell work left by a run that died from work a live run is doing.
// A run is named by the computer's boot, its process number and the moment
// that process started: a number the system gives again to a later process,
// or a computer started again, never names the same run.
#pragma once

#include <QString>

namespace orvalda {

// This process's run, as text of at most 80 characters.
QString CurrentRunId();
// The run of another process of this computer; "" when there is none.
QString RunIdOfProcess(qint64 pid);

// True when the run is over on this computer: the computer has been started
// again since, or no process of that number and start lives (a process that
// ended and waits to be reaped counts as over). A process of that number that
// lives but cannot be read (another user's, where /proc hides it) counts as
// running. A text that names no run counts as over. Only meaningful for runs
// of this computer.
bool RunHasEnded(const QString& runId);

}  // namespace orvalda
