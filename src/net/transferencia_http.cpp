/*
 * Drives one GET over the caller's socket and words its outcome in Catalan. The socket's events
 * come in through connectat, dadesArribades, tancat and errorSocol; received bytes go to
 * resposta_, and revisa turns its verdict into an ending. The pace timer and atura can also end
 * the transfer at another moment. Each ending passes through acaba, which keeps the first one and
 * ignores later ones.
 */
#include "net/transferencia_http.h"

#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace orvalda {
namespace {

const QString kSenseResposta = QStringLiteral("No s'ha rebut resposta del servidor: %1");
const QString kInterrompuda = QStringLiteral("La descàrrega s'ha interromput abans d'acabar: %1");
const QString kTancada = QStringLiteral("el servidor ha tancat la connexió");
const QString kIncorrecta = QStringLiteral("La resposta del servidor no és correcta: %1");
const QString kTancadaEnLaCapcalera = QStringLiteral("el servidor ha tancat la connexió abans del final de la capçalera");

// The longest piece of a server's text (a status's words) put in a message.
constexpr qsizetype kMaximTextServidor = 80;

// Whole seconds rounded down, but at least 1: 30000 gives "30", 1999 gives "1", and a period of
// 200 ms gives "1" rather than "0".
QString segons(int ms) { return QString::number(std::max(1, ms / 1000)); }

QString ambMajuscula(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Lets a description that starts a sentence follow a colon in a longer message; the check for
// empty text keeps text[0] in range.
QString ambMinuscula(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// The socket's failure, said as the clause that follows a colon.
QString clausulaErrorSocol(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("el servidor ha refusat la connexió");
    case QAbstractSocket::RemoteHostClosedError: return kTancada;
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("no s'ha trobat el servidor");
    case QAbstractSocket::SocketAccessError: return QStringLiteral("el sistema no permet la connexió");
    case QAbstractSocket::SocketResourceError: return QStringLiteral("el sistema no té recursos per a la connexió");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("s'ha esgotat el temps de la connexió");
    case QAbstractSocket::NetworkError: return QStringLiteral("error de la xarxa");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("no s'ha pogut establir una connexió segura amb el servidor");
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QStringLiteral("error de la connexió segura");
    default: return QStringLiteral("error de la connexió");
    }
}

}  // namespace

// MB is used only for exact multiples, so 16777216 reads "16 MB" but 1572864 (one and a half)
// reads "1536 KB". KB rounds down: 2047 bytes read "1 KB".
QString TextMida(qint64 bytes) {
    constexpr qint64 kMB = qint64(1) << 20;
    if (bytes >= kMB && bytes % kMB == 0) return QStringLiteral("%1 MB").arg(bytes / kMB);
    if (bytes >= 1024) return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString TextRitmeMassaLent(const RitmeMinim& ritme, bool res) {
    if (res)
        return QStringLiteral("El servidor no ha enviat res en %1 segons: s'ha interromput la descàrrega")
            .arg(segons(ritme.periodeMs));
    return QStringLiteral("El servidor envia massa a poc a poc (menys de %1 en %2 segons): s'ha interromput la "
                          "descàrrega")
        .arg(TextMida(ritme.bytesPerPeriode), segons(ritme.periodeMs));
}

QString TextErrorSocol(QAbstractSocket::SocketError error, const QString& textSocol) {
    const QString nostre = ambMajuscula(clausulaErrorSocol(error));
    return textSocol.isEmpty() ? nostre : nostre + QStringLiteral(": ") + textSocol;
}

// Both parts go in as given, so `cami` must already be escaped and `host` in plain ASCII form.
// "Connection: close" makes the server's close mark the end of a body that announces no length,
// which tancat relies on.
QByteArray PeticioHttp(const QString& host, const QByteArray& cami) {
    return "GET " + cami + " HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\nConnection: close\r\nAccept: */*\r\n\r\n";
}

// Each timeout takes the counters and zeroes them, so a fast period earns no credit: with 16384
// bytes per 30 s, 40000 bytes and then 10000 end the transfer at the second timeout.
VigilaRitme::VigilaRitme(const RitmeMinim& ritme, std::function<void(bool res)> massaLent) {
    QObject::connect(&rellotge_, &QTimer::timeout, &rellotge_, [this, ritme, massaLent = std::move(massaLent)] {
        const qint64 cos = std::exchange(cos_, 0);
        const qint64 bytes = std::exchange(bytes_, 0);
        if (cos >= ritme.bytesPerPeriode) return;
        // Stopped before the call so that the repeating timer cannot report twice. `bytes` tells a
        // silent server from one that sent only header bytes or too little body.
        rellotge_.stop();
        massaLent(bytes == 0);
    });
    rellotge_.start(ritme.periodeMs);
}

// The pace starts here, so time spent connecting counts too. The timer fires only from the event
// loop, by which time the members declared after ritme_ are initialised.
TransferenciaHttp::TransferenciaHttp(QTcpSocket& socol, QByteArray peticio, RespostaHttp::Destinacio cos,
                                     qint64 midaMaxima, const RitmeMinim& ritme, std::function<void()> acabada)
    : socol_(socol),
      peticio_(std::move(peticio)),
      resposta_(std::move(cos), midaMaxima),
      midaMaxima_(midaMaxima),
      acabada_(std::move(acabada)),
      ritme_(ritme, [this, ritme](bool res) { acaba(Fi::Fallada, TextRitmeMassaLent(ritme, res)); }) {}

// fi_ is set before the abort because abort can bring socket events back into this object, and
// they must find it ended. `acabada_` comes last, when the result is complete.
void TransferenciaHttp::acaba(Fi fi, const QString& motiu) {
    if (acabada()) return;
    fi_ = fi;
    motiu_ = motiu;
    ritme_.atura();
    // The server is no longer listened to, whatever it still sends; the
    // socket's own events that this brings are ignored.
    socol_.abort();
    if (acabada_) acabada_();
}

void TransferenciaHttp::atura(const QString& motiu) { acaba(Fi::Fallada, motiu); }

void TransferenciaHttp::connectat() {
    if (!acabada()) socol_.write(peticio_);
}

void TransferenciaHttp::dadesArribades() {
    if (acabada()) return;
    const QByteArray dades = socol_.readAll();
    if (dades.isEmpty()) return;
    bytes_ += dades.size();
    // The growth of the body count over this piece is what the pace weighs: 300 header bytes
    // followed by 700 of plain body give 700 for the body and 1000 in all.
    const qint64 cosAbans = resposta_.bytesRebuts();
    try {
        resposta_.rep(dades);
    } catch (...) {
        // Ending first stops the timer and the socket and tells the caller. The reason stays empty
        // because the exception carries it.
        acaba(Fi::Fallada, QString());
        throw;
    }
    // Only the body keeps the pace: a header never holds a transfer open.
    ritme_.rep(resposta_.bytesRebuts() - cosAbans, dades.size());
    revisa();
}

// With no failure and an unfinished answer nothing happens, and the next piece is awaited.
void TransferenciaHttp::revisa() {
    switch (resposta_.falla()) {
    case RespostaHttp::Falla::Cap:
        if (resposta_.acabada()) acaba(Fi::Rebuda, QString());
        return;
    case RespostaHttp::Falla::CapcaleraLlarga:
        return acaba(Fi::Fallada, QStringLiteral("El servidor envia una capçalera de més de %1: s'ha interromput la "
                                                 "descàrrega")
                                      .arg(TextMida(RespostaHttp::kMidaMaximaCapcalera)));
    case RespostaHttp::Falla::Estat: return acaba(Fi::Estat, textEstat());
    case RespostaHttp::Falla::Excedida:
        return acaba(Fi::Fallada, QStringLiteral("El servidor envia més de %1: s'ha interromput la descàrrega")
                                      .arg(TextMida(midaMaxima_)));
    case RespostaHttp::Falla::Format:
        return acaba(Fi::Fallada, kIncorrecta.arg(resposta_.error()));
    }
}

// "El servidor ha respost amb l'estat 500", and the words of its status line.
QString TransferenciaHttp::textEstat() const {
    const QByteArray& capcalera = resposta_.capcalera();
    const qsizetype finalLinia = capcalera.indexOf('\r');
    const QByteArray linia = finalLinia < 0 ? capcalera : capcalera.left(finalLinia);
    // The status line: "HTTP/1.1 500 Internal Server Error".
    const qsizetype blanc = linia.indexOf(' ');
    QString paraules;
    // Skips the blank, three digits and another blank: in "HTTP/1.1 500 Internal" the first blank
    // is at 8, so the words start at 13. A line without words gives just the number.
    if (blanc >= 0) {
        // Keeps printable ASCII only, so control characters and bytes from 0x80 up never reach the
        // message.
        for (const char c : linia.mid(blanc + 5, kMaximTextServidor))
            if (c >= 0x20 && c < 0x7f) paraules += QLatin1Char(c);
        paraules = paraules.trimmed();
    }
    const QString text = QStringLiteral("El servidor ha respost amb l'estat %1").arg(resposta_.codiEstat());
    return paraules.isEmpty() ? text : text + QStringLiteral(": ") + paraules;
}

void TransferenciaHttp::tancat() {
    if (acabada()) return;
    // What arrived with the close is part of the answer.
    if (socol_.bytesAvailable() > 0) dadesArribades();
    if (acabada()) return;
    // Bytes that never made a header are an answer all the same, one we cannot read.
    if (!resposta_.capcaleraRebuda())
        return acaba(Fi::Fallada, bytes_ == 0 ? kSenseResposta.arg(kTancada) : kIncorrecta.arg(kTancadaEnLaCapcalera));
    // A body with neither length nor last chunk can be judged whole only now, at the close.
    if (resposta_.completa()) return acaba(Fi::Rebuda, QString());
    // The total is given only when known: "rebuts 500 de 2000 bytes", else "rebuts 500 bytes".
    const QString rebuts = resposta_.longitud() > 0 ? QStringLiteral("rebuts %1 de %2 bytes")
                                                          .arg(resposta_.bytesCos())
                                                          .arg(resposta_.longitud())
                                                    : QStringLiteral("rebuts %1 bytes").arg(resposta_.bytesCos());
    acaba(Fi::Fallada, kInterrompuda.arg(kTancada + QStringLiteral(" (") + rebuts + QStringLiteral(")")));
}

void TransferenciaHttp::errorSocol(QAbstractSocket::SocketError error) {
    if (acabada()) return;
    // The server's close is the end of an answer, whole or not.
    if (error == QAbstractSocket::RemoteHostClosedError) return tancat();
    // Stored before acaba, which aborts the socket and calls `acabada_`, where the caller may read
    // them.
    errorSocol_ = error;
    descripcioErrorSocol_ = TextErrorSocol(error, socol_.errorString());
    // Once a header has come, the failure broke off a download; before that, the server never
    // properly answered.
    const QString& marc = resposta_.capcaleraRebuda() ? kInterrompuda : kSenseResposta;
    acaba(Fi::ErrorSocol, marc.arg(ambMinuscula(descripcioErrorSocol_)));
}

}  // namespace orvalda
