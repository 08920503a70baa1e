#include "net/descarrega_web.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace orvalda {

RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs) {
    RespostaWeb resposta;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTempsMaximWebMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer rellotge;
    rellotge.setSingleShot(true);
    bool esgotat = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&rellotge, &QTimer::timeout, &loop, [&] {
        esgotat = true;
        reply->abort();
    });
    if (tempsMaximMs > 0) rellotge.start(tempsMaximMs);
    if (!reply->isFinished()) loop.exec();
    rellotge.stop();

    resposta.estat = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    resposta.tipusContingut = reply->rawHeader("Content-Type");
    if (esgotat) {
        resposta.error = QStringLiteral("no answer within %1 ms").arg(tempsMaximMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        resposta.error = reply->errorString();
    } else if (resposta.estat != 200) {
        resposta.error = QStringLiteral("status %1").arg(resposta.estat);
    } else {
        resposta.cos = reply->readAll();
        resposta.correcta = true;
    }
    return resposta;
}

}  // namespace orvalda
