#include "platform/run_identity.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace orvalda {
namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(4096);
}

QString bootId() {
    static const QString id =
        QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
    return id;
}

// The process's start, in clock ticks since boot, and its state letter, from
// /proc/<pid>/stat; empty when there is no such process. The command name in
// parentheses may hold blanks and parentheses: the fields follow the last ")".
struct ProcessFacts {
    QByteArray start;
    char state = 0;
};

ProcessFacts factsOf(qint64 pid) {
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // Fields from the third on: state is the first of them, starttime (the 22nd) the 20th.
    constexpr int kState = 0;
    constexpr int kStart = 19;
    if (fields.size() <= kStart || fields[kState].isEmpty()) return {};
    return {fields[kStart], fields[kState].at(0)};
}

}  // namespace

QString CurrentRunId() {
    static const QString id = RunIdOfProcess(::getpid());
    return id;
}

QString RunIdOfProcess(qint64 pid) {
    const QByteArray start = factsOf(pid).start;
    if (start.isEmpty()) return QString();
    return bootId() + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QString::fromLatin1(start);
}

bool RunHasEnded(const QString& runId) {
    const QStringList parts = runId.split(QLatin1Char('/'));
    if (parts.size() != 3) return true;
    if (parts[0] != bootId()) return true;
    bool numeric = false;
    const qint64 pid = parts[1].toLongLong(&numeric);
    if (!numeric || pid <= 0) return true;
    const ProcessFacts facts = factsOf(pid);
    // A process whose facts cannot be read may still live: /proc mounted with
    // hidepid hides other users' processes, and a start that took such a
    // remittance for ended would settle it while it is being written. Only a
    // number the system no longer knows counts as over then.
    if (facts.start.isEmpty()) return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (QString::fromLatin1(facts.start) != parts[2]) return true;
    // A zombie has ended; it only waits for its parent.
    return facts.state == 'Z' || facts.state == 'X' || facts.state == 'x';
}

}  // namespace orvalda
