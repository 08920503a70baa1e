// The hub simulator of tests/peers/hub_simulator.py on one end of a socat
// pseudo-terminal pair; the console under test opens the other end
// (`dispositiu`). Tests script its answers, make it send card and ticket
// reads, and read back every frame and every byte it received. As the polled
// turnstiles of hub kind "Mabyc" it reports exchanges ("ENQ 1",
// "CMD 4 P1 OK", "ACK") in place of frames.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "access/proces_simulador.h"

namespace orvalda::test {

class SimuladorConcentrador {
public:
    enum class Tipus { Quimbra, Mabyc };
    explicit SimuladorConcentrador(Tipus tipus = Tipus::Quimbra);

    // The device the console opens.
    QString dispositiu() const { return proces_.dispositiu(); }

    // One command of the simulator (see hub_simulator.py); it has taken it
    // when this returns (what it writes may still be on its way).
    void ordre(const QString& linia) { proces_.ordre(linia); }
    // A read of `text` at turnstile number `torn` (1..20).
    void targeta(int torn, const QString& text, bool minuscules = false);

    // Every frame received so far, without STX and ETX ("0000002004"...),
    // after everything asked of it before is done.
    QStringList rebudes();
    // Every byte received so far, as it came.
    QByteArray bytes();
    // A card read of `text` at turnstile `torn` (one with a magnetic reader),
    // then a read that is no card, which the console answers by ending the
    // reading: true when the answers are the open command and then that end.
    // A refused card is answered with nothing, so the end alone tells it.
    // Returns once the end has arrived, every answer of the exchange taken;
    // any other answer, or no end within the wait, is a test failure.
    bool obre(int torn, const QString& text);
    // Serves the event loop until the simulator has received `n` frames in
    // all (true) or `ms` pass (false).
    bool esperaRebudes(int n, int ms = 5000);
    // Forgets the frames received so far.
    void oblida();

private:
    QStringList rebudes_;
    QByteArray bytes_;
    ProcesSimulador proces_;
};

// A frame body as the simulator prints it: address, command, checksum.
QString cosTrama(int IndexTorn, const QString& TextOrdre);

}  // namespace orvalda::test
