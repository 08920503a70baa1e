// A simulator of tests/peers (python, standard library only) on the peer end
// of a socat pseudo-terminal pair; the code under test opens the other end
// (`dispositiu`). Commands go one a line; "echo N" answered with "ECHO N"
// tells that every command before it is done. Other output lines are handed
// to the owner.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#include "support/pty_pair.h"

namespace orvalda::test {

class ProcesSimulador {
public:
    // `script`: the simulator's file name in tests/peers; `arguments` go
    // before the device.
    ProcesSimulador(const QString& script, std::function<void(const QString&)> linia = {},
                    const QStringList& arguments = {});
    ~ProcesSimulador();
    ProcesSimulador(const ProcesSimulador&) = delete;
    ProcesSimulador& operator=(const ProcesSimulador&) = delete;

    QString dispositiu() const { return pty_.programEnd(); }

    // One command; the simulator has taken it when this returns.
    void ordre(const QString& linia);
    // Waits until every command sent before is done.
    void sincronitza();
    // Hands on the output lines waiting.
    void llegeix();

private:
    QString nom_;
    PtyPair pty_;
    QProcess process_;
    std::function<void(const QString&)> linia_;
    int ecos_ = 0;
    int ecosRebuts_ = 0;
};

}  // namespace orvalda::test
