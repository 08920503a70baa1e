// The programs hold the database password and the key file's contents in
// memory; a core dump would write them to disk for anyone who can read it. So
// each program turns core dumps off before anything else at its start.
#pragma once

namespace orvalda {

// No core file for this process (its core size limit set to 0, hard limit
// too, so nothing in the process can raise it again), and the process marked
// not dumpable, which also keeps other processes of the same user from
// reading its memory. True when both took effect. Async-signal-safe: makes
// system calls only.
bool disableCoreDumps();

}  // namespace orvalda
