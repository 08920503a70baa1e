// Time and processor measures that the console's benchmarks share.
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <sys/resource.h>

namespace orvalda::banc {

// The processor time this process has used, user and system, in seconds.
inline double cpuSegons() {
    rusage us{};
    ::getrusage(RUSAGE_SELF, &us);
    return static_cast<double>(us.ru_utime.tv_sec + us.ru_stime.tv_sec) +
           static_cast<double>(us.ru_utime.tv_usec + us.ru_stime.tv_usec) / 1e6;
}

// Serves the event loop for `ms` without using the processor itself.
inline void serveix(int ms) {
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// $ORVALDA_BENCH_SEGONS, or `perDefecte` when it is not set.
inline int segonsDemanats(int perDefecte) {
    bool ok = false;
    const int n = qEnvironmentVariable("ORVALDA_BENCH_SEGONS").toInt(&ok);
    return ok && n > 0 ? n : perDefecte;
}

}  // namespace orvalda::banc
