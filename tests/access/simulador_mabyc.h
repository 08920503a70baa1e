// The polled turnstiles of tests/peers/hub_simulator.py (--mabyc) on one end
// of a socat pseudo-terminal pair; the console under test opens the other end
// (`dispositiu`). Tests script the turnstiles' answers and read back every
// byte and every exchange the turnstiles received.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "access/proces_simulador.h"

namespace orvalda::test {

class SimuladorMabyc {
public:
    SimuladorMabyc();

    QString dispositiu() const { return proces_.dispositiu(); }

    // One command of the simulator (see hub_simulator.py).
    void ordre(const QString& linia) { proces_.ordre(linia); }

    // What the turnstiles received so far, after everything asked of them
    // before is done: the bytes as they came, and the exchanges as the
    // simulator read them ("ENQ 1", "CMD 4 P1 OK", "ACK").
    QByteArray bytes();
    QStringList rebudes();
    // Serves the event loop until `n` exchanges in all have been received
    // (true) or `ms` pass (false).
    bool esperaRebudes(int n, int ms = 5000);
    void oblida();

private:
    QByteArray bytes_;
    QStringList rebudes_;
    ProcesSimulador proces_;
};

}  // namespace orvalda::test
