// A file written beside another and renamed over it takes the other's place
// whole: its permission bits and, where the system allows it, its owner and
// group. A data file shared with a group (0660) must not come back 0644 after
// a compaction or a restore, or the other stations' users lose it.
#pragma once

#include <QString>

namespace orvalda {

// Gives the open file `replacementFd` the mode of `replaced`, and its owner
// and group as far as this user may. Nothing when `replaced` does not exist
// (a new file keeps the mode it was made with). No permission bit outside
// `allowed` is given. Returns 0, or the errno of a mode that could not be
// set; an owner or group that may not be given is no failure.
int KeepModeOfReplaced(const QString& replaced, int replacementFd, unsigned allowed = 0777);
// The same for a file named by its path.
int KeepModeOfReplaced(const QString& replaced, const QString& replacement);

}  // namespace orvalda
