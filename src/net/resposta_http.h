// One HTTP/1.1 response read as it arrives over a connection that the server
// closes after the body (the update download asks with "Connection: close").
// The header is gathered until its empty line (interim 1xx answers before it
// are passed over); the body then goes, decoded
// from the chunked coding when the server used it, to the caller's sink piece
// by piece, so a large file never sits whole in memory.
//
// Only a whole body of status 200 counts as received: its length must be the
// one `Content-Length` announced, or the chunked coding must have reached its
// last chunk; a body without either ends where the server closes. Anything
// else (another status, a body cut short, a bad chunk size, a transfer
// coding we cannot read) is a failed reception, never a saved file. Bytes
// past the body's end (its length, its last chunk) are no part of it.
// A body larger than the reader's maximum, announced or sent, whatever its
// status, is refused as soon as it shows (excedida()), and so is a header
// whose end does not come within kMidaMaximaCapcalera, so that the caller can
// stop a server that would send for ever.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvalda {

// The three characters after the first blank of a response header, as a
// number; 0 when they are not one.
qint16 CodiEstat(const QByteArray& capcalera);
// The value of a header field (name in any case): what follows the first line
// "name:" up to the line's end, without the blanks around it; "" when absent.
QString ValorCapcalera(const QByteArray& capcalera, const QString& nom);
// Every value of a header field, one per line that names it, in order.
QStringList ValorsCapcalera(const QByteArray& capcalera, const QString& nom);

class RespostaHttp {
public:
    using Destinacio = std::function<void(const char* bytes, qint64 size)>;

    // What kept the response from being received, the first fault found.
    enum class Falla {
        Cap,              // nothing so far
        CapcaleraLlarga,  // no end of the header within kMidaMaximaCapcalera
        Estat,            // a status other than 200
        Excedida,         // a body larger than the maximum
        Format,           // not HTTP, a bad length or chunk, an unknown coding
    };

    // The body of a 200 response goes to `cos`; other bodies are dropped. No
    // more than `midaMaxima` body bytes are taken.
    RespostaHttp(Destinacio cos, qint64 midaMaxima);

    // Bytes as they arrive. Throws nothing: a fault is kept (error()) and the
    // rest of the response is ignored.
    void rep(const char* bytes, qint64 size);
    void rep(const QByteArray& bytes) { rep(bytes.constData(), bytes.size()); }

    bool capcaleraRebuda() const { return capcaleraRebuda_; }
    const QByteArray& capcalera() const { return capcalera_; }  // up to its empty line, without it
    qint16 codiEstat() const { return codiEstat_; }
    // `Content-Length`, 0 when not given (or when the body is chunked).
    qint64 longitud() const { return longitud_; }
    // Body bytes received so far, as they travel (chunk sizes included).
    qint64 bytesRebuts() const { return bytesRebuts_; }
    // Body bytes handed to the sink so far (decoded).
    qint64 bytesCos() const { return bytesCos_; }
    bool fragmentada() const { return fragmentada_; }

    // After the server's close: a status-200 body received whole.
    bool completa() const;
    // A status-200 body has reached the end its length or its last chunk
    // marks, so it is whole without waiting for the close.
    bool acabada() const;
    Falla falla() const { return falla_; }
    // Why the response cannot be complete; "" while nothing is wrong.
    const QString& error() const { return error_; }
    // The body is, or was announced, larger than the maximum.
    bool excedida() const { return excedida_; }

    // A header larger than this is no update server's.
    static constexpr qsizetype kMidaMaximaCapcalera = 64 * 1024;

private:
    void llegeixCapcalera();
    void repCos(const char* bytes, qint64 size);
    void repFragments(const char* bytes, qint64 size);
    void falla(Falla tipus, const QString& motiu);
    void excedeix();

    Destinacio cos_;
    qint64 midaMaxima_;
    bool excedida_ = false;
    QByteArray capcalera_;
    qsizetype inici_ = 0;  // where in capcalera_ the header after any interim answers begins
    bool capcaleraRebuda_ = false;
    qint16 codiEstat_ = 0;
    qint64 longitud_ = 0;
    bool teLongitud_ = false;
    qint64 bytesRebuts_ = 0;
    qint64 bytesCos_ = 0;  // decoded body bytes handed on
    bool fragmentada_ = false;
    QString error_;
    Falla falla_ = Falla::Cap;

    // The chunked coding's reader.
    enum class Fragment { Mida, Dades, FinalDades, Trailer, Acabat };
    Fragment fragment_ = Fragment::Mida;
    QByteArray linia_;    // a size or trailer line being gathered
    qint64 restant_ = 0;  // bytes left of the current chunk
};

}  // namespace orvalda
