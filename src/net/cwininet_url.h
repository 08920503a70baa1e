// `CWinInet_URL`: the parts of an internet address, and the four conversions
// between an address and its parts (split, build, join, canonicalize). The
// update download splits each file's address with it and reads `HostHame` and
// `URLPath`. Scheme numbers and default ports are those of the internet
// functions the program was first written against, so stored or exchanged
// numbers keep their meaning; results are limited to 256 bytes as theirs were.
#pragma once

#include <QString>

namespace orvalda {

// Scheme numbers as the address functions number them.
namespace esquema_url {
constexpr int Parcial = -2, Desconegut = -1, PerDefecte = 0, Ftp = 1, Gopher = 2, Http = 3, Https = 4,
              Arxiu = 5, News = 6, Mailto = 7, Socks = 8, JavaScript = 9, VBScript = 10, Res = 11;
}

class CWinInet_URL {
public:
    // Joins a relative address to a base address; "" when either is empty,
    // when they do not join, or when the result would not fit in 256 bytes.
    // `Style` is accepted for its callers and otherwise not looked at.
    QString CombineUrl(const QString& strBaseUrl, const QString& strRelativeUrl, qint32 Style);
    // The canonical form of an address (dot segments resolved, unsafe
    // characters escaped); "" as for `CombineUrl`.
    QString CanonicalizeUrl(const QString& strSourceURL, qint32 Style);
    // Splits an address into the properties; false when it is no absolute
    // address, and then the five text properties hold 1,024 blanks.
    bool CrackUrl(const QString& strSourceURL);
    // The address the properties describe; "" when the scheme is not one
    // that can be written.
    QString CreateURL();

    void setExtraInfo(const QString& vData) { extraInfo_ = vData; }
    QString ExtraInfo() const { return extraInfo_; }
    void setURLPath(const QString& vData) { urlPath_ = vData; }
    QString URLPath() const { return urlPath_; }
    void setPassword(const QString& vData) { password_ = vData; }
    QString Password() const { return password_; }
    void setUserName(const QString& vData) { userName_ = vData; }
    QString UserName() const { return userName_; }
    void setPort(qint32 vData) { port_ = vData; }
    qint32 Port() const { return port_; }
    void setHostHame(const QString& vData) { hostName_ = vData; }
    QString HostHame() const { return hostName_; }
    void setScheme(qint32 vData) { scheme_ = vData; }
    qint32 Scheme() const { return scheme_; }

    // Size of the result buffers of `CombineUrl` and `CanonicalizeUrl`, and of
    // each part `CrackUrl` can return.
    static constexpr int kMidaResultat = 256;
    static constexpr int kMidaPart = 1024;

private:
    QString extraInfo_, urlPath_, password_, userName_, hostName_;
    qint32 port_ = 0;
    qint32 scheme_ = 0;
};

}  // namespace orvalda
