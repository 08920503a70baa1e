#include "net/resposta_http.h"

namespace orvalda {
namespace {

constexpr qsizetype kMidaMaximaLinia = 4096;  // a chunk-size or trailer line

bool esHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The chunk size of a size line (without its CRLF): hex digits before any
// extension; -1 when there are none or too many to hold.
qint64 midaFragment(const QByteArray& linia) {
    QByteArray mida = linia;
    const qsizetype extensio = mida.indexOf(';');
    if (extensio >= 0) mida.truncate(extensio);
    mida = mida.trimmed();
    if (mida.isEmpty() || mida.size() > 15) return -1;
    for (const char c : mida)
        if (!esHex(c)) return -1;
    return mida.toLongLong(nullptr, 16);
}

// An interim answer's header: a status 1xx but 101, whose switch of
// protocols no request of ours asks for.
bool esRespostaProvisional(const QByteArray& capcalera) {
    const qint16 codi = CodiEstat(capcalera);
    return capcalera.startsWith("HTTP/1.") && codi >= 100 && codi < 200 && codi != 101;
}

}  // namespace

qint16 CodiEstat(const QByteArray& capcalera) {
    const qsizetype blanc = capcalera.indexOf(' ');
    if (blanc < 0) return 0;
    const QByteArray codi = capcalera.mid(blanc + 1, 3);
    if (codi.size() != 3) return 0;
    for (const char c : codi)
        if (c < '0' || c > '9') return 0;
    return qint16(codi.toInt());
}

QString ValorCapcalera(const QByteArray& capcalera, const QString& nom) {
    return ValorsCapcalera(capcalera, nom).value(0);
}

QStringList ValorsCapcalera(const QByteArray& capcalera, const QString& nom) {
    const QByteArray cercat = nom.toLatin1().toLower() + ':';
    const QList<QByteArray> linies = capcalera.split('\n');
    QStringList valors;
    // The first line is the status line, never a field.
    for (qsizetype i = 1; i < linies.size(); ++i) {
        const QByteArray linia = linies[i].endsWith('\r') ? linies[i].chopped(1) : linies[i];
        if (linia.size() >= cercat.size() && linia.left(cercat.size()).toLower() == cercat)
            valors << QString::fromLatin1(linia.mid(cercat.size()).trimmed());
    }
    return valors;
}

RespostaHttp::RespostaHttp(Destinacio cos, qint64 midaMaxima) : cos_(std::move(cos)), midaMaxima_(midaMaxima) {}

void RespostaHttp::falla(Falla tipus, const QString& motiu) {
    if (!error_.isEmpty()) return;
    error_ = motiu;
    falla_ = tipus;
}

void RespostaHttp::excedeix() {
    excedida_ = true;
    falla(Falla::Excedida, QStringLiteral("el cos passa de %1 bytes").arg(midaMaxima_));
}

void RespostaHttp::rep(const char* bytes, qint64 size) {
    if (size <= 0) return;
    // After the header every byte counts against the maximum, even of a
    // response already refused.
    if (capcaleraRebuda_) {
        repCos(bytes, size);
        return;
    }
    if (!error_.isEmpty()) return;
    qsizetype desDe = qMax<qsizetype>(inici_, capcalera_.size() - 3);
    capcalera_.append(bytes, size);
    qsizetype final;
    for (;;) {
        final = capcalera_.indexOf("\r\n\r\n", desDe);
        // The bound holds however the bytes came: an end found past it, in the
        // same piece as the bytes before it, is past it all the same. Interim
        // answers before this header count towards it too.
        if (final < 0 ? capcalera_.size() > kMidaMaximaCapcalera : final + 4 > kMidaMaximaCapcalera) {
            capcalera_.clear();
            falla(Falla::CapcaleraLlarga, QStringLiteral("capçalera de més de %1 bytes").arg(kMidaMaximaCapcalera));
            return;
        }
        if (final < 0) return;
        if (!esRespostaProvisional(capcalera_.mid(inici_, final - inici_))) break;
        // An interim answer (100 Continue, 103 Early Hints) may come before
        // the answer, unasked: HTTP/1.1 has a client pass over it.
        inici_ = desDe = final + 4;
    }
    const QByteArray resta = capcalera_.mid(final + 4);
    capcalera_ = capcalera_.mid(inici_, final - inici_);
    capcaleraRebuda_ = true;
    llegeixCapcalera();
    if (!resta.isEmpty()) repCos(resta.constData(), resta.size());
}

void RespostaHttp::llegeixCapcalera() {
    if (!capcalera_.startsWith("HTTP/1.")) return falla(Falla::Format, QStringLiteral("no és una resposta HTTP/1.1"));
    codiEstat_ = CodiEstat(capcalera_);
    if (codiEstat_ != 200) return falla(Falla::Estat, QStringLiteral("estat %1").arg(codiEstat_));

    // A field sent on several lines is one list, its lines in order: a second
    // line may add a coding, or say another length, that the first hides.
    const QString codificacio = ValorsCapcalera(capcalera_, QStringLiteral("Transfer-Encoding")).join(u", ");
    if (!codificacio.isEmpty()) {
        // We ask for no compression; chunked is the only coding a server may add.
        if (codificacio.compare(QStringLiteral("chunked"), Qt::CaseInsensitive) != 0)
            return falla(Falla::Format, QStringLiteral("codificació desconeguda: %1").arg(codificacio));
        fragmentada_ = true;
        return;
    }
    const QStringList longituds = ValorsCapcalera(capcalera_, QStringLiteral("Content-Length"));
    if (longituds.count(longituds.value(0)) != longituds.size())
        return falla(Falla::Format, QStringLiteral("Content-Length amb valors diferents: %1").arg(longituds.join(u", ")));
    const QString longitud = longituds.value(0);
    if (longitud.isEmpty()) return;
    bool numero = false;
    longitud_ = longitud.toLongLong(&numero);
    for (const QChar c : longitud)
        if (!c.isDigit()) numero = false;
    if (!numero || longitud_ < 0) {
        longitud_ = 0;
        return falla(Falla::Format, QStringLiteral("Content-Length no és un nombre: %1").arg(longitud));
    }
    teLongitud_ = true;
    if (longitud_ > midaMaxima_) excedeix();
}

void RespostaHttp::repCos(const char* bytes, qint64 size) {
    // What follows the announced length is no part of the body, as what
    // follows the last chunk is not: the answer is whole however the server's
    // bytes were cut, whether the rest comes in the same read or after it.
    if (teLongitud_) size = qMin(size, longitud_ - bytesCos_);
    if (size <= 0) return;
    bytesRebuts_ += size;
    // As it travels: chunk sizes count too, and so does a refused body.
    if (bytesRebuts_ > midaMaxima_) excedeix();
    if (!error_.isEmpty()) return;
    if (fragmentada_) return repFragments(bytes, size);
    cos_(bytes, size);
    bytesCos_ += size;
}

void RespostaHttp::repFragments(const char* bytes, qint64 size) {
    qint64 i = 0;
    while (i < size && error_.isEmpty()) {
        switch (fragment_) {
        case Fragment::Mida:
        case Fragment::Trailer: {
            const char c = bytes[i++];
            linia_ += c;
            if (linia_.size() > kMidaMaximaLinia)
                return falla(Falla::Format, QStringLiteral("línia de fragment massa llarga"));
            if (c != '\n') break;
            if (!linia_.endsWith("\r\n")) return falla(Falla::Format, QStringLiteral("línia de fragment sense CR LF"));
            const QByteArray linia = linia_.chopped(2);
            linia_.clear();
            if (fragment_ == Fragment::Trailer) {
                if (linia.isEmpty()) fragment_ = Fragment::Acabat;
                break;
            }
            restant_ = midaFragment(linia);
            if (restant_ < 0)
                return falla(Falla::Format,
                             QStringLiteral("mida de fragment incorrecta: %1").arg(QString::fromLatin1(linia)));
            fragment_ = restant_ == 0 ? Fragment::Trailer : Fragment::Dades;
            break;
        }
        case Fragment::Dades: {
            const qint64 n = qMin(restant_, size - i);
            cos_(bytes + i, n);
            bytesCos_ += n;
            restant_ -= n;
            i += n;
            if (restant_ == 0) fragment_ = Fragment::FinalDades;
            break;
        }
        case Fragment::FinalDades:
            linia_ += bytes[i++];
            if (linia_.size() < 2) break;
            if (linia_ != "\r\n") return falla(Falla::Format, QStringLiteral("fragment sense CR LF final"));
            linia_.clear();
            fragment_ = Fragment::Mida;
            break;
        case Fragment::Acabat:
            return;  // whatever follows the last chunk is no part of the body
        }
    }
}

bool RespostaHttp::acabada() const {
    if (!error_.isEmpty() || !capcaleraRebuda_ || codiEstat_ != 200) return false;
    return fragmentada_ ? fragment_ == Fragment::Acabat : teLongitud_ && bytesCos_ == longitud_;
}

bool RespostaHttp::completa() const {
    if (!error_.isEmpty() || !capcaleraRebuda_ || codiEstat_ != 200) return false;
    if (fragmentada_) return fragment_ == Fragment::Acabat;
    return !teLongitud_ || bytesCos_ == longitud_;
}

}  // namespace orvalda
