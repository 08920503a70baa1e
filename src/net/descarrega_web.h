// One document or file fetched over http or https and waited for on the
// user-interface thread: the window system keeps running in a nested event
// loop until the answer is in, the server fails, the time runs out, the
// transfer falls below its minimum pace, or the caller stops it. Each request
// is one TransferenciaHttp, so these fetches keep the rules of the update
// window's own transfer (a bounded header, the pace counted on the body, the
// reasons in Catalan). Certificates are checked against the system's store;
// redirections are followed, at most kMaximRedireccionsWeb of them, only to a
// web address as safe as the one asked (never from https to http). The body
// is held in memory, so it has a maximum: a server that announces or sends
// more is stopped there, and the fetch fails.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

#include "net/transferencia_http.h"

namespace orvalda {

struct RespostaWeb {
    bool correcta = false;  // status 200 and the whole body received
    int estat = 0;          // the HTTP status of the last answer, 0 when none came
    QByteArray cos;
    QByteArray tipusContingut;  // the answer's Content-Type as sent, "" when absent
    QString error;              // why it failed, in words the user can be shown
    bool aturada = false;       // the caller's progress asked to stop
};

// How long a fetch may take before it is given up.
inline constexpr int kTempsMaximWebMs = 30000;
// The largest document read from a server (the address list, the update
// list, the remote-support address).
inline constexpr qint64 kMidaMaximaDocumentWeb = qint64(2) << 20;
// What a fetch holds from the network before the body takes it.
inline constexpr qint64 kBufferDescarregaWeb = qint64(256) << 10;
// The most redirections a fetch follows.
inline constexpr int kMaximRedireccionsWeb = 5;

// Told as a fetch goes, a few times a second, of the body's bytes received
// and its announced length (-1 when not announced); returns false to stop the
// fetch. It may let the window's events run.
using ProgresDescarrega = std::function<bool(qint64 rebuts, qint64 total)>;

// `tempsMaximMs` 0 or less: no limit on the whole fetch (a large file on a slow
// line), but the minimum pace `ritme` holds for every request, so a stalled or
// dripping server never holds the window for ever. `midaMaxima`: the largest
// body taken. `progres`, when given, is how the user follows and stops it.
RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs = kTempsMaximWebMs,
                          qint64 midaMaxima = kMidaMaximaDocumentWeb, const RitmeMinim& ritme = {},
                          const ProgresDescarrega& progres = {});

}  // namespace orvalda
