// The serial line to the "Quimbra" hub and the exchanges on it: sending a
// frame, waiting for a reply, waiting a fixed time, and bringing a
// turnstile's configuration to the one wanted. The turnstile console and the
// offline programming window each hold one, on their own port.
//
// Waits serve the window system while they last and use no processor: they
// sleep in an event loop that wakes when characters arrive or a timer runs
// out. Outside an exchange, complete frames are handed on through
// `tramaRebuda` once `LliuraTrames` is switched on (the console's reading
// loop); until then they stay in the line's buffer, as they would in the
// device's.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "access/trama_concentrador.h"
#include "platform/serial_line.h"

class QEventLoop;

namespace orvalda {

class LiniaConcentrador : public QObject {
    Q_OBJECT
public:
    // The line's settings and buffers.
    static inline const QString kConfiguracioPort = QStringLiteral("9600,n,8,1");
    static constexpr int kBufferEntrada = 1024;
    static constexpr int kBufferSortida = 512;
    // A reply must begin to come within this window; a frame of another
    // address or command opens a new one...
    static constexpr int kFinestraRecepcioMs = 300;
    // ...but one exchange never waits longer than this in all, so steady card
    // traffic cannot keep a silent turnstile's exchange alive.
    static constexpr int kTerminiRespostaMs = 2000;
    // After a configuration write, and how many writes a turnstile gets.
    static constexpr int kEsperaConfiguracioMs = 1000;
    static constexpr int kEscripturesConfiguracio = 3;
    // The probe of the hub and of a turnstile, and its reply.
    static inline const QString kSonda = QStringLiteral("0000");
    static inline const QString kRespostaSonda = QStringLiteral("8000");
    static constexpr int kIndexConcentrador = -1;

    explicit LiniaConcentrador(QObject* parent = nullptr);
    ~LiniaConcentrador() override;

    SerialLine& commTorns() { return linia_; }

    // Closes the line, sets the device, the settings and the buffers, and
    // opens it. Throws Error with the line's number and description.
    void ObrePort(const QString& device);
    // Closes the line; a wait under way ends as a failed one. Never fails.
    void Tanca() noexcept;
    bool obert() const { return linia_.isOpen(); }

    // Set by a receive window that ran out or a reply with a wrong checksum;
    // cleared only by the callers, before an exchange. A wait started while
    // it is set fails at once.
    bool ErrorComunicacio = false;

    // Sends one frame to the turnstile (or the hub, index -1); nothing waits
    // for it to leave. Throws Error when the line is closed or the write fails.
    void EnviaTrama(int IndexTorn, const QString& TextOrdre);
    // The reply whose code is `Codi` from that address, the whole frame from
    // STX to ETX, upper-cased; "" on a time-out (`ErrorComunicacio` set). A
    // reply with a wrong checksum is returned with `ErrorComunicacio` set.
    // Frames of other addresses or commands that arrive meanwhile are dropped.
    QString EsperaResposta(int IndexTorn, const QString& Codi);
    // One exchange: clears `ErrorComunicacio`, sends, waits. "" when it failed.
    QString Pregunta(int IndexTorn, const QString& TextOrdre, const QString& Codi);
    // Waits that long while serving the window system.
    void Espera(int Milisegons);

    // Reads the turnstile's six configuration bytes (12 hexadecimal digits)
    // and, while they differ from `configuracio`, writes it, waits and reads
    // again, up to `kEscripturesConfiguracio` writes.
    enum class ResultatConfiguracio { Configurat, SenseResposta, NoLaPren };
    ResultatConfiguracio ConfiguraTorn(int IndexTorn, const QString& configuracio);

    // Frames outside an exchange are handed on through `tramaRebuda` (those
    // already waiting, at once). Switched off, they wait in the buffer.
    void LliuraTrames(bool lliura);

    // The receive window and the limit of one exchange; a machine too busy
    // to answer within the protocol's times (a test machine) may widen them.
    void setTerminis(int finestraMs, int totalMs) {
        finestraMs_ = finestraMs;
        terminiMs_ = totalMs;
    }

signals:
    // A frame (STX to ETX, as received) that arrived outside an exchange.
    void tramaRebuda(const QByteArray& trama);

private:
    enum class Despertar { Temps = 1, Dades = 2, Tancada = 3 };
    // One received frame within `ms`; nothing when the time ran out, the line
    // closed or the program is ending.
    std::optional<QByteArray> rebTrama(int ms);
    // Moves what the line holds into the frame cutter.
    void recull();
    // Sleeps in an event loop until characters arrive, the line closes or `ms` pass.
    Despertar dorm(int ms);
    void lliura();

    SerialLine linia_;
    SeparadorTrames separador_;
    QEventLoop* dormint_ = nullptr;  // the wait under way, woken when the line closes
    bool lliurant_ = false;
    bool lliurantAra_ = false;
    bool enExercici_ = false;  // an exchange or a wait is under way
    int finestraMs_ = kFinestraRecepcioMs;
    int terminiMs_ = kTerminiRespostaMs;
};

}  // namespace orvalda
