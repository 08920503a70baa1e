#include "net/descarrega_web.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace orvalda {

RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs, qint64 midaMaxima) {
    RespostaWeb resposta;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTempsMaximWebMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // What the reply holds before it is read: without a bound, a fast server
    // fills memory before the body's maximum is seen.
    reply->setReadBufferSize(kBufferDescarregaWeb);

    QEventLoop loop;
    QTimer rellotge;
    rellotge.setSingleShot(true);
    bool esgotat = false;
    QByteArray cos;
    // The body is taken as it comes, never more than one byte past the maximum.
    const auto llegeix = [&] {
        if (resposta.excedida) return;
        const int estat = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estat >= 300 && estat < 400) return;  // a redirection's body is no part of it
        cos += reply->read(midaMaxima - cos.size() + 1);
        if (cos.size() > midaMaxima) {
            resposta.excedida = true;
            cos.clear();
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, llegeix);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // A redirection's own length says nothing of the body to come.
        const int estat = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estat >= 300 && estat < 400) return;
        bool numero = false;
        const qint64 longitud = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&numero);
        if (numero && longitud > midaMaxima && !resposta.excedida) {
            resposta.excedida = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&rellotge, &QTimer::timeout, &loop, [&] {
        esgotat = true;
        reply->abort();
    });
    if (tempsMaximMs > 0) rellotge.start(tempsMaximMs);
    if (!reply->isFinished()) loop.exec();
    rellotge.stop();
    if (!resposta.excedida && reply->error() == QNetworkReply::NoError) llegeix();

    resposta.estat = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    resposta.tipusContingut = reply->rawHeader("Content-Type");
    if (resposta.excedida) {
        resposta.error = QStringLiteral("El servidor envia més de %1 MB: s'ha interromput la descàrrega")
                             .arg(midaMaxima / (1 << 20));
    } else if (esgotat) {
        resposta.error = QStringLiteral("no answer within %1 ms").arg(tempsMaximMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        resposta.error = reply->errorString();
    } else if (resposta.estat != 200) {
        resposta.error = QStringLiteral("status %1").arg(resposta.estat);
    } else {
        resposta.cos = cos;
        resposta.correcta = true;
    }
    return resposta;
}

}  // namespace orvalda
