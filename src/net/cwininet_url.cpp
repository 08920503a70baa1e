#include "net/cwininet_url.h"

#include <QUrl>
#include <array>

namespace orvalda {
namespace {

struct EsquemaConegut {
    const char* nom;
    int numero;
    int port;  // 0: the scheme has no default port
};

constexpr std::array<EsquemaConegut, 11> kEsquemes{{
    {"ftp", esquema_url::Ftp, 21},
    {"gopher", esquema_url::Gopher, 70},
    {"http", esquema_url::Http, 80},
    {"https", esquema_url::Https, 443},
    {"file", esquema_url::Arxiu, 0},
    {"news", esquema_url::News, 0},
    {"mailto", esquema_url::Mailto, 0},
    {"socks", esquema_url::Socks, 1080},
    {"javascript", esquema_url::JavaScript, 0},
    {"vbscript", esquema_url::VBScript, 0},
    {"res", esquema_url::Res, 0},
}};

const EsquemaConegut* perNom(const QString& nom) {
    for (const auto& e : kEsquemes)
        if (nom.compare(QLatin1String(e.nom), Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

const EsquemaConegut* perNumero(int numero) {
    for (const auto& e : kEsquemes)
        if (e.numero == numero) return &e;
    return nullptr;
}

// A result as the fixed buffer holds it: the text, or "" when it does not fit
// (its bytes and the closing NUL).
QString dinsDelBuffer(const QString& text) {
    return text.toUtf8().size() < CWinInet_URL::kMidaResultat ? text : QString();
}

}  // namespace

QString CWinInet_URL::CombineUrl(const QString& strBaseUrl, const QString& strRelativeUrl, qint32 /*Style*/) {
    if (strBaseUrl.isEmpty() || strRelativeUrl.isEmpty()) return {};
    const QUrl base(strBaseUrl, QUrl::StrictMode);
    const QUrl relativa(strRelativeUrl, QUrl::StrictMode);
    if (!base.isValid() || base.isRelative() || !relativa.isValid()) return {};
    return dinsDelBuffer(base.resolved(relativa).toString(QUrl::FullyEncoded));
}

QString CWinInet_URL::CanonicalizeUrl(const QString& strSourceURL, qint32 /*Style*/) {
    if (strSourceURL.isEmpty()) return {};
    // Unsafe characters (a blank) are escaped rather than refused.
    const QUrl url(strSourceURL, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) return {};
    // Resolving the address's own path against it removes its dot segments
    // the standard way, keeping empty segments as they are.
    QUrl cami = url;
    cami.setScheme(QString());
    cami.setAuthority(QString());
    return dinsDelBuffer(url.resolved(cami).toString(QUrl::FullyEncoded));
}

bool CWinInet_URL::CrackUrl(const QString& strSourceURL) {
    // The parts are the call's buffers: a failed split leaves them blank.
    const QString blancs(kMidaPart, QLatin1Char(' '));
    hostName_ = userName_ = password_ = urlPath_ = extraInfo_ = blancs;

    const QUrl url(strSourceURL.trimmed(), QUrl::StrictMode);
    if (strSourceURL.trimmed().isEmpty() || !url.isValid() || url.isRelative()) return false;
    QString extra;
    if (url.hasQuery()) extra += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment()) extra += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    const QString parts[] = {url.host(QUrl::FullyEncoded), url.userName(QUrl::FullyEncoded),
                             url.password(QUrl::FullyEncoded), url.path(QUrl::FullyEncoded), extra};
    for (const QString& part : parts)
        if (part.size() >= kMidaPart) return false;

    const EsquemaConegut* esquema = perNom(url.scheme());
    scheme_ = esquema ? esquema->numero : esquema_url::Desconegut;
    port_ = url.port(esquema ? esquema->port : 0);
    hostName_ = parts[0];
    userName_ = parts[1];
    password_ = parts[2];
    urlPath_ = parts[3];
    extraInfo_ = parts[4];
    return true;
}

QString CWinInet_URL::CreateURL() {
    const EsquemaConegut* esquema = perNumero(scheme_);
    if (!esquema) return {};
    QString url = QLatin1String(esquema->nom) + QLatin1Char(':');
    if (!hostName_.isEmpty()) {
        url += QStringLiteral("//");
        if (!userName_.isEmpty()) {
            url += userName_;
            if (!password_.isEmpty()) url += QLatin1Char(':') + password_;
            url += QLatin1Char('@');
        }
        url += hostName_;
        if (port_ != 0 && port_ != esquema->port) url += QLatin1Char(':') + QString::number(port_);
        if (!urlPath_.isEmpty() && !urlPath_.startsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    }
    url += urlPath_ + extraInfo_;
    url.remove(QChar(u'\0'));
    return url;
}

}  // namespace orvalda
