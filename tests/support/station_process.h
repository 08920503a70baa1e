// Another station of the car park in a process of its own (the station driver
// of tests/peers), driven one command at a time: each command waits for the
// station's one-line answer. Optionally run as another user of the system,
// as a station logged in elsewhere would be.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/other_user.h"

namespace orvalda::test {

class StationProcess {
public:
    // `asUser`: run under that account (the caller must be the superuser),
    // from a copy of the driver it may reach (support/other_user.h); empty
    // for this process's own.
    explicit StationProcess(const QString& driver, const QString& asUser = QString()) {
        if (asUser.isEmpty()) {
            process_.start(driver, {});
        } else {
            process_.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + asUser,
                                                       QStringLiteral("--regid=") + groupOf(asUser),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                       forOtherUsers(driver)});
        }
        process_.waitForStarted(10000);
    }
    ~StationProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(1000);
    }
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Sends the command and waits for its answer ("" when the station died).
    QString command(const QString& line, int timeoutMs = 60000) {
        send(line);
        return answer(timeoutMs);
    }
    // Sends without waiting, so another station can act meanwhile.
    void send(const QString& line) {
        process_.write((line + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(1000);
    }
    QString answer(int timeoutMs = 60000) {
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(timeoutMs)) {
                if (!process_.canReadLine()) return QString();
            }
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

    // The whole number after `word` in an answer ("ok saved 10 failed 0 ..."), -1 when absent.
    static long long figure(const QString& answer, const QString& word) {
        const QStringList words = answer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const auto at = words.indexOf(word);
        return at >= 0 && at + 1 < words.size() ? words[at + 1].toLongLong() : -1;
    }

    static QString groupOf(const QString& user) {
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-g"), user});
        id.waitForFinished(5000);
        return QString::fromUtf8(id.readAllStandardOutput()).trimmed();
    }

private:
    QProcess process_;
};

}  // namespace orvalda::test
