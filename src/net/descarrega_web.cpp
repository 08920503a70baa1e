#include "net/descarrega_web.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <memory>
#include <utility>

namespace orvalda {
namespace {

// How often the caller's progress is told, and asked whether to stop.
constexpr int kMsProgres = 100;

QString segons(int ms) { return QString::number(std::max(1, ms / 1000)); }

// Errors that only repeat the answer's status (404, 500...): the transfer
// itself ended well.
bool errorDeLEstat(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

QString TextRitmeMassaLent(const RitmeMinim& ritme, bool res) {
    if (res)
        return QStringLiteral("El servidor no ha enviat res en %1 segons: s'ha interromput la descàrrega")
            .arg(segons(ritme.periodeMs));
    const QString minim = ritme.bytesPerPeriode >= 1024 ? QStringLiteral("%1 KB").arg(ritme.bytesPerPeriode / 1024)
                                                        : QStringLiteral("%1 bytes").arg(ritme.bytesPerPeriode);
    return QStringLiteral("El servidor envia massa a poc a poc (menys de %1 en %2 segons): s'ha interromput la "
                          "descàrrega")
        .arg(minim, segons(ritme.periodeMs));
}

VigilaRitme::VigilaRitme(const RitmeMinim& ritme, std::function<void(bool res)> massaLent) {
    QObject::connect(&rellotge_, &QTimer::timeout, &rellotge_, [this, ritme, massaLent = std::move(massaLent)] {
        const qint64 rebuts = std::exchange(rebuts_, 0);
        if (rebuts >= ritme.bytesPerPeriode) return;
        rellotge_.stop();
        massaLent(rebuts == 0);
    });
    rellotge_.start(ritme.periodeMs);
}

RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs, qint64 midaMaxima, const RitmeMinim& ritme,
                          const ProgresDescarrega& progres) {
    RespostaWeb resposta;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // What the reply holds before it is read: without a bound, a fast server
    // fills memory before the body's maximum is seen.
    reply->setReadBufferSize(kBufferDescarregaWeb);

    QEventLoop loop;
    QTimer rellotge;
    rellotge.setSingleShot(true);
    bool esgotat = false;
    QString massaLent;
    QByteArray cos;
    qint64 rebuts = 0;
    qint64 total = -1;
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

    // The pace counts the body as it arrives; before the answer, nothing
    // arrives, so a server that never answers is given up after one period.
    VigilaRitme ritmeMinim(ritme, [&](bool res) {
        massaLent = TextRitmeMassaLent(ritme, res);
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 fet, qint64 delTot) {
        // A redirection starts the count again.
        ritmeMinim.rep(fet >= rebuts ? fet - rebuts : fet);
        rebuts = fet;
        total = delTot;
    });
    QTimer avisos;
    if (progres) {
        QObject::connect(&avisos, &QTimer::timeout, &loop, [&] {
            if (reply->isFinished() || resposta.aturada) return;
            if (!progres(rebuts, total)) {
                resposta.aturada = true;
                reply->abort();
            }
        });
        avisos.start(kMsProgres);
    }

    if (tempsMaximMs > 0) rellotge.start(tempsMaximMs);
    if (!reply->isFinished()) loop.exec();
    rellotge.stop();
    avisos.stop();
    ritmeMinim.atura();
    if (!resposta.excedida && reply->error() == QNetworkReply::NoError) llegeix();

    resposta.estat = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    resposta.tipusContingut = reply->rawHeader("Content-Type");
    resposta.interrompuda = true;
    if (resposta.aturada) {
        resposta.error = QStringLiteral("S'ha aturat la descàrrega");
    } else if (resposta.excedida) {
        resposta.error = QStringLiteral("El servidor envia més de %1 MB: s'ha interromput la descàrrega")
                             .arg(midaMaxima / (1 << 20));
    } else if (esgotat) {
        resposta.error = QStringLiteral("El servidor no ha respost en %1 segons").arg(segons(tempsMaximMs));
    } else if (!massaLent.isEmpty()) {
        resposta.error = massaLent;
    } else if (reply->error() != QNetworkReply::NoError && !errorDeLEstat(reply->error())) {
        resposta.error = resposta.estat == 0
                             ? QStringLiteral("No s'ha rebut resposta del servidor: %1").arg(reply->errorString())
                             : QStringLiteral("La descàrrega s'ha interromput abans d'acabar: %1")
                                   .arg(reply->errorString());
    } else {
        resposta.interrompuda = false;
        if (resposta.estat != 200) {
            resposta.error = QStringLiteral("El servidor ha respost amb l'estat %1").arg(resposta.estat);
        } else {
            resposta.cos = cos;
            resposta.correcta = true;
        }
    }
    return resposta;
}

}  // namespace orvalda
