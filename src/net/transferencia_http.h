// One HTTP/1.1 GET over a socket its caller owns and connects, read by the
// rules every download of the program keeps: the update window's files, the
// remote-support program, and the documents (address list, update list,
// remote-support address) through DescarregaWeb.
//
// - The answer's header must end within RespostaHttp::kMidaMaximaCapcalera; a
//   server that sends a longer one (one header line without end) is stopped
//   there.
// - The body has a maximum, announced or sent.
// - The minimum pace (RitmeMinim) counts the body: a header, however fast it
//   comes, never keeps a transfer going.
// - A body whose length or last chunk says it is whole ends the transfer
//   without waiting for the server's close; a body without either ends at it.
// - Every way it can end is said in Catalan (motiu()); where the socket gave a
//   reason of its own, its text follows ours.
//
// The caller passes its socket's events on (connectat, dadesArribades,
// tancat, errorSocol) and learns of the end through `acabada`.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "net/resposta_http.h"

class QTcpSocket;

namespace orvalda {

// The slowest transfer kept going: in every period at least so many body
// bytes arrive, or the transfer is given up. A server that answers nothing,
// or drips a byte every few seconds, never holds the program for long; a slow
// line still brings a large file in time. Downloads without a bound on their
// whole time (an update file, the remote-support program) rely on it.
struct RitmeMinim {
    int periodeMs = 30000;
    qint64 bytesPerPeriode = qint64(16) << 10;
};

// A size as the user reads it: "64 KB", "16 MB", "100 bytes".
QString TextMida(qint64 bytes);

// What the user is told of a transfer given up by its pace: `res` when
// nothing at all arrived in the period.
QString TextRitmeMassaLent(const RitmeMinim& ritme, bool res);

// A socket's failure in Catalan, followed by the socket's own text.
QString TextErrorSocol(QAbstractSocket::SocketError error, const QString& textSocol);

// The request the update server is asked with: "GET <cami> HTTP/1.1", the
// host, "Connection: close" and "Accept: */*", with CR LF line ends.
QByteArray PeticioHttp(const QString& host, const QByteArray& cami);

// Weighs, period after period, the body bytes a transfer received against its
// minimum pace, and calls `massaLent` (with whether nothing at all came, not
// even a header byte) once, at the first period that falls short. It runs
// from its construction to its end or `atura()`.
class VigilaRitme {
public:
    VigilaRitme(const RitmeMinim& ritme, std::function<void(bool res)> massaLent);
    VigilaRitme(const VigilaRitme&) = delete;
    VigilaRitme& operator=(const VigilaRitme&) = delete;

    // `cos` body bytes arrived among `bytes` bytes.
    void rep(qint64 cos, qint64 bytes) {
        cos_ += cos;
        bytes_ += bytes;
    }
    void atura() { rellotge_.stop(); }

private:
    QTimer rellotge_;
    qint64 cos_ = 0;
    qint64 bytes_ = 0;
};

class TransferenciaHttp {
public:
    enum class Fi {
        EnCurs,
        Rebuda,      // a whole status-200 body
        Estat,       // the server answered with another status
        ErrorSocol,  // the socket failed (errorSocol() says how)
        Fallada,     // anything else: header, body, pace, close, or stopped
    };

    // The body of a status-200 answer goes to `cos`, never more than
    // `midaMaxima` bytes. `acabada` is called once, at the end, and must not
    // destroy the transfer. The pace runs from here on.
    TransferenciaHttp(QTcpSocket& socol, QByteArray peticio, RespostaHttp::Destinacio cos, qint64 midaMaxima,
                      const RitmeMinim& ritme, std::function<void()> acabada);
    TransferenciaHttp(const TransferenciaHttp&) = delete;
    TransferenciaHttp& operator=(const TransferenciaHttp&) = delete;

    // The socket's events. They do nothing once the transfer has ended. A
    // sink that throws ends the transfer, and the exception goes on.
    void connectat();
    void dadesArribades();
    void tancat();
    void errorSocol(QAbstractSocket::SocketError error);

    // Ends it from outside (the user's stop, a bound on the whole time), with
    // what the user is told.
    void atura(const QString& motiu);

    Fi fi() const { return fi_; }
    bool acabada() const { return fi_ != Fi::EnCurs; }
    // Why it did not end as Rebuda, in Catalan; "" otherwise.
    const QString& motiu() const { return motiu_; }
    // The socket's failure and its description, when it ended as ErrorSocol.
    std::optional<QAbstractSocket::SocketError> errorSocol() const { return errorSocol_; }
    const QString& descripcioErrorSocol() const { return descripcioErrorSocol_; }

    const RespostaHttp& resposta() const { return resposta_; }
    qint16 codiEstat() const { return resposta_.codiEstat(); }
    // A field of the answer's header (name in any case), "" when absent.
    QString capcalera(const QString& nom) const { return ValorCapcalera(resposta_.capcalera(), nom); }

private:
    void acaba(Fi fi, const QString& motiu);
    void revisa();
    QString textEstat() const;

    QTcpSocket& socol_;
    QByteArray peticio_;
    RespostaHttp resposta_;
    qint64 midaMaxima_;
    std::function<void()> acabada_;
    VigilaRitme ritme_;
    qint64 bytes_ = 0;  // every byte received, header included
    Fi fi_ = Fi::EnCurs;
    QString motiu_;
    std::optional<QAbstractSocket::SocketError> errorSocol_;
    QString descripcioErrorSocol_;
};

}  // namespace orvalda
