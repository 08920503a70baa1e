// One document fetched over http or https and waited for on the user-interface
// thread: the window system keeps running in a nested event loop until the
// answer is in, the server fails, the time runs out, the transfer falls below
// its minimum pace, or the caller stops it. Certificates are checked against
// the system's store; redirections are followed only to an address as safe as
// the one asked (never from https to http). The body is held in memory, so it
// has a maximum: a server that announces or sends more is stopped there, and
// the fetch fails.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace orvalda {

struct RespostaWeb {
    bool correcta = false;  // status 200 and the whole body received
    int estat = 0;          // the HTTP status, 0 when no answer came
    QByteArray cos;
    QByteArray tipusContingut;  // the response's Content-Type as sent, "" when absent
    QString error;          // why it failed, in words the user can be shown
    bool excedida = false;  // the server announced or sent more than the maximum
    // The transfer broke off on the way (the network, too slow, too much, or
    // stopped), rather than ending with a status that is not 200.
    bool interrompuda = false;
    bool aturada = false;  // the caller's progress asked to stop
};

// How long a fetch may take before it is given up.
inline constexpr int kTempsMaximWebMs = 30000;
// The largest document read from a server (the address list, the update
// list, the remote-support address).
inline constexpr qint64 kMidaMaximaDocumentWeb = qint64(2) << 20;

// What a fetch holds from the network before the body takes it.
inline constexpr qint64 kBufferDescarregaWeb = qint64(256) << 10;

// The slowest transfer kept going: in every period at least so many bytes
// arrive, or the transfer is given up. A server that answers nothing, or
// drips a byte every few seconds, never holds the program for long; a slow
// line still brings a large file in time. Downloads without a bound on their
// whole time (an update file, the remote-support program) rely on it.
struct RitmeMinim {
    int periodeMs = 30000;
    qint64 bytesPerPeriode = qint64(16) << 10;
};

// What the user is told of a transfer given up by its pace: `res` when
// nothing at all arrived in the period.
QString TextRitmeMassaLent(const RitmeMinim& ritme, bool res);

// Weighs, period after period, what a transfer received against its minimum
// pace, and calls `massaLent` (with whether nothing at all came) once, at the
// first period that falls short. It runs from its construction to its end or
// `atura()`.
class VigilaRitme {
public:
    VigilaRitme(const RitmeMinim& ritme, std::function<void(bool res)> massaLent);
    VigilaRitme(const VigilaRitme&) = delete;
    VigilaRitme& operator=(const VigilaRitme&) = delete;

    // `bytes` more arrived.
    void rep(qint64 bytes) { rebuts_ += bytes; }
    void atura() { rellotge_.stop(); }

private:
    QTimer rellotge_;
    qint64 rebuts_ = 0;
};

// Told as a fetch goes, a few times a second, of the body's bytes received
// and its announced length (-1 when not announced); returns false to stop the
// fetch. It may let the window's events run.
using ProgresDescarrega = std::function<bool(qint64 rebuts, qint64 total)>;

// `tempsMaximMs` 0 or less: no limit on the whole fetch (a large file on a slow
// line), but the minimum pace `ritme` holds for every fetch, so a stalled or
// dripping server never holds the window for ever. `midaMaxima`: the largest
// body taken. `progres`, when given, is how the user follows and stops it.
RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs = kTempsMaximWebMs,
                          qint64 midaMaxima = kMidaMaximaDocumentWeb, const RitmeMinim& ritme = {},
                          const ProgresDescarrega& progres = {});

}  // namespace orvalda
