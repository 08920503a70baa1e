// The desk reader simulator of tests/peers/desk_reader_simulator.py on one
// end of a socat pseudo-terminal pair; the console opens the other end
// (`dispositiu`) as its reader's port.
#pragma once

#include <QString>

#include "access/proces_simulador.h"

namespace orvalda::test {

class SimuladorLector {
public:
    SimuladorLector() : proces_(QStringLiteral("desk_reader_simulator.py")) {}

    QString dispositiu() const { return proces_.dispositiu(); }
    // One command of the simulator; what it writes has left when this returns.
    void ordre(const QString& linia) { proces_.ordre(linia); }
    // A whole ticket: entry moment "YYMMDDHHMM", internal number of 7 characters.
    void tiquet(const QString& moment, const QString& NumIntern) { ordre(QStringLiteral("ticket %1 %2").arg(moment, NumIntern)); }
    // The 33 characters the simulator sends for that ticket.
    static QString registreTiquet(const QString& moment, const QString& NumIntern) {
        return QStringLiteral("%B1;0") + moment + QStringLiteral("4471209") + NumIntern + QStringLiteral("000?");
    }

private:
    ProcesSimulador proces_;
};

}  // namespace orvalda::test
