// The polled turnstile line ("Mabyc") and one exchange on it: a command or a
// poll sent, and its answer received within its window (300 ms after a poll,
// 1000 ms after a command). The turnstile console holds one.
//
// Receiving is event driven: the wait is a timer and the characters are taken
// as they arrive, so nothing sleeps or spins; the caller is told the answer
// when the wait ends. Initialisation, which asks the user between exchanges,
// waits for that in an event loop that serves the window system.
//
// After a poll, ACK alone ends the wait with nothing read; STX starts the read
// text and ETX ends it, and the read is acknowledged with ACK at once. After a
// command only ACK counts. Whatever is still waiting when the wait ends is
// discarded.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "platform/serial_line.h"

class QEventLoop;

namespace orvalda {

class LiniaMabyc : public QObject {
    Q_OBJECT
public:
    static inline const QString kConfiguracioPort = QStringLiteral("1200,o,7,1");
    static constexpr int kBufferEntrada = 1024;
    static constexpr int kBufferSortida = 512;
    static constexpr int kEsperaInterrogacioMs = 300;
    static constexpr int kEsperaOrdreMs = 1000;
    // A read text never runs longer than this; more without an ETX is noise.
    static constexpr int kLlargadaMaximaResposta = 1024;

    explicit LiniaMabyc(QObject* parent = nullptr);
    ~LiniaMabyc() override;

    SerialLine& commTorns() { return linia_; }
    QTimer timerRebreDades;

    // Closes the line, sets the device, settings and buffers, and opens it.
    // Throws Error with the line's number and description.
    void ObrePort(const QString& device);
    // Closes the line; a wait under way ends without telling its caller
    // (a waiting initialisation returns as failed). Never fails.
    void Tanca() noexcept;
    bool obert() const { return linia_.isOpen(); }

    // Set when a receive window ran out; cleared only by the callers. A wait
    // started while it is set returns at once with nothing.
    bool ErrorComunicacio = false;

    // Send one frame; nothing waits for it to leave. Throw Error when the
    // line is closed or the write fails.
    void EnviaOrdreMabyc(const QString& TextOrdre, int IndexTorn);
    void EnviaInterrogacio(int IndexTorn);

    // Receives one answer: after a poll (`ModeInterrogacio`) the read text,
    // "" for ACK alone; after a command "" in every case. "" and
    // `ErrorComunicacio` set when the window ran out. `fet` is called once,
    // possibly before this returns (an earlier failure not cleared, or the
    // answer already waiting), and never when the line closes meanwhile.
    using Resposta = std::function<void(const QString&)>;
    void RebRespostaMabyc(bool ModeInterrogacio, Resposta fet);
    // The same, waiting for the answer while serving the window system.
    QString RebRespostaMabyc(bool ModeInterrogacio);
    bool esperant() const { return static_cast<bool>(fet_); }

    // The two receive windows; a machine too busy to answer within the
    // protocol's times (a test machine) may widen them.
    void setTerminis(int interrogacioMs, int ordreMs) {
        interrogacioMs_ = interrogacioMs;
        ordreMs_ = ordreMs;
    }

private:
    void llegeix();
    void tempsEsgotat();
    void acaba(const QString& resposta);
    void descartaPendents() noexcept;

    SerialLine linia_;
    Resposta fet_;  // the caller of the wait under way
    bool modeInterrogacio_ = false;
    QByteArray resposta_;
    QEventLoop* dormint_ = nullptr;
    int interrogacioMs_ = kEsperaInterrogacioMs;
    int ordreMs_ = kEsperaOrdreMs;
};

}  // namespace orvalda
