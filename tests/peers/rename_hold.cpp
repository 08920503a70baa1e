// Holds a process at one rename, for a test to kill it exactly there: loaded
// with LD_PRELOAD, and told by ORVALDA_RETEN_RENAME=<when>:<ending>, where
// <when> is "abans" (before the file is renamed) or "despres" (just after)
// and <ending> the end of the destination path. At the first rename
// (rename or renameat2) whose destination ends so, it writes "retingut" and
// a line feed on its standard output and stops itself (SIGSTOP); every other
// rename goes through untouched.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

bool held = false;

// 1 before the rename, 2 after it, 0 when this rename is not the one.
int moment(const char* destination) {
    const char* order = std::getenv("ORVALDA_RETEN_RENAME");
    if (held || !order || !destination) return 0;
    const char* colon = std::strchr(order, ':');
    if (!colon) return 0;
    const char* ending = colon + 1;
    const size_t n = std::strlen(ending), m = std::strlen(destination);
    if (n == 0 || m < n || std::strcmp(destination + m - n, ending) != 0) return 0;
    if (std::strncmp(order, "abans:", 6) == 0) return 1;
    if (std::strncmp(order, "despres:", 8) == 0) return 2;
    return 0;
}

void hold() {
    static const char line[] = "retingut\n";
    held = true;
    (void)!write(STDOUT_FILENO, line, sizeof line - 1);
    std::raise(SIGSTOP);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int when = moment(to);
    if (when == 1) hold();
    const int result = real(from, to);
    if (when == 2 && result == 0) hold();
    return result;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    const int when = moment(to);
    if (when == 1) hold();
    const int result = real(fromDir, from, toDir, to, flags);
    if (when == 2 && result == 0) hold();
    return result;
}
