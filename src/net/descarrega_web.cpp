#include "net/descarrega_web.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/adreca_web.h"

namespace orvalda {
namespace {

// How often the caller's progress is told, and asked whether to stop.
constexpr int kMsProgres = 100;
// The longest address a message names.
constexpr qsizetype kMaximAdrecaEnMissatge = 200;

bool esRedireccio(int codi) { return codi == 301 || codi == 302 || codi == 303 || codi == 307 || codi == 308; }

bool esSegura(const QUrl& url) { return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0; }

// The request's target: the path and query as the address holds them, "/"
// for none.
QByteArray cami(const QUrl& url) {
    QByteArray cami = url.path(QUrl::FullyEncoded).toLatin1();
    if (!cami.startsWith('/')) cami.prepend('/');
    if (url.hasQuery()) cami += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return cami;
}

// One request and how it ended.
struct Salt {
    TransferenciaHttp::Fi fi = TransferenciaHttp::Fi::EnCurs;
    int estat = 0;
    QString motiu;
    QString ubicacio;  // a redirection's Location
    QByteArray tipus;  // Content-Type
    QByteArray cos;
    bool aturada = false;
};

Salt demana(const QUrl& adreca, const QDeadlineTimer& limit, int tempsMaximMs, qint64 midaMaxima,
            const RitmeMinim& ritme, const ProgresDescarrega& progres) {
    Salt salt;
    QEventLoop bucle;
    const bool segura = esSegura(adreca);
    const std::unique_ptr<QTcpSocket> socol = segura ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    // What the socket holds before it is read: without a bound, a fast server
    // fills memory before the body's maximum is seen.
    socol->setReadBufferSize(kBufferDescarregaWeb);
    const QString host = adreca.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded);
    TransferenciaHttp transferencia(
        *socol, PeticioHttp(host, cami(adreca)),
        [&salt](const char* bytes, qint64 size) { salt.cos.append(bytes, size); }, midaMaxima, ritme,
        [&bucle] { bucle.quit(); });
    // The socket outlives the transfer: none of its last events may reach it.
    const auto desconnecta = qScopeGuard([&] { socol->disconnect(); });

    if (segura)
        QObject::connect(static_cast<QSslSocket*>(socol.get()), &QSslSocket::encrypted, &bucle,
                         [&] { transferencia.connectat(); });
    else
        QObject::connect(socol.get(), &QTcpSocket::connected, &bucle, [&] { transferencia.connectat(); });
    QObject::connect(socol.get(), &QTcpSocket::readyRead, &bucle, [&] { transferencia.dadesArribades(); });
    QObject::connect(socol.get(), &QTcpSocket::disconnected, &bucle, [&] { transferencia.tancat(); });
    QObject::connect(socol.get(), &QTcpSocket::errorOccurred, &bucle,
                     [&](QAbstractSocket::SocketError error) { transferencia.errorSocol(error); });

    QTimer rellotge;
    rellotge.setSingleShot(true);
    QObject::connect(&rellotge, &QTimer::timeout, &bucle, [&] {
        transferencia.atura(
            QStringLiteral("El servidor no ha respost en %1 segons").arg(std::max(1, tempsMaximMs / 1000)));
    });
    if (tempsMaximMs > 0) rellotge.start(int(std::max<qint64>(0, limit.remainingTime())));

    QTimer avisos;
    if (progres) {
        QObject::connect(&avisos, &QTimer::timeout, &bucle, [&] {
            if (transferencia.acabada()) return;
            const qint64 longitud = transferencia.resposta().longitud();
            const bool continua = progres(transferencia.resposta().bytesCos(), longitud > 0 ? longitud : -1);
            // The progress may have let the transfer end meanwhile.
            if (continua || transferencia.acabada()) return;
            salt.aturada = true;
            transferencia.atura(QStringLiteral("S'ha aturat la descàrrega"));
        });
        avisos.start(kMsProgres);
    }

    const quint16 port = quint16(adreca.port(segura ? 443 : 80));
    if (segura)
        static_cast<QSslSocket*>(socol.get())->connectToHostEncrypted(adreca.host(), port);
    else
        socol->connectToHost(adreca.host(), port);
    if (!transferencia.acabada()) bucle.exec();

    salt.fi = transferencia.fi();
    salt.estat = transferencia.codiEstat();
    salt.motiu = transferencia.motiu();
    salt.ubicacio = transferencia.capcalera(QStringLiteral("Location"));
    salt.tipus = transferencia.capcalera(QStringLiteral("Content-Type")).toLatin1();
    if (salt.fi != TransferenciaHttp::Fi::Rebuda) salt.cos.clear();
    return salt;
}

}  // namespace

RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs, qint64 midaMaxima, const RitmeMinim& ritme,
                          const ProgresDescarrega& progres) {
    RespostaWeb resposta;
    const QDeadlineTimer limit =
        tempsMaximMs > 0 ? QDeadlineTimer(tempsMaximMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    QUrl adreca = url;
    for (int redireccions = 0;; ++redireccions) {
        Salt salt = demana(adreca, limit, tempsMaximMs, midaMaxima, ritme, progres);
        resposta.estat = salt.estat;
        resposta.tipusContingut = salt.tipus;
        resposta.aturada = salt.aturada;
        if (salt.fi == TransferenciaHttp::Fi::Rebuda) {
            resposta.cos = std::move(salt.cos);
            resposta.correcta = true;
            return resposta;
        }
        if (salt.fi != TransferenciaHttp::Fi::Estat || !esRedireccio(salt.estat) || salt.ubicacio.isEmpty()) {
            resposta.error = salt.motiu;
            return resposta;
        }
        if (redireccions == kMaximRedireccionsWeb) {
            resposta.error =
                QStringLiteral("El servidor redirigeix la descàrrega més de %1 vegades: s'ha interromput la descàrrega")
                    .arg(kMaximRedireccionsWeb);
            return resposta;
        }
        const QString seguent = adreca.resolved(QUrl(salt.ubicacio)).toString(QUrl::FullyEncoded);
        const auto web = AdrecaWeb(seguent);
        // Only to a web page, and never from https down to http.
        if (!web || (esSegura(adreca) && !esSegura(*web))) {
            resposta.error = QStringLiteral("El servidor redirigeix la descàrrega a una adreça no permesa: %1")
                                 .arg(seguent.left(kMaximAdrecaEnMissatge));
            return resposta;
        }
        adreca = *web;
    }
}

}  // namespace orvalda
