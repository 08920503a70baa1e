// One document fetched over http or https and waited for on the user-interface
// thread: the window system keeps running in a nested event loop until the
// answer is in, the server fails, or the time runs out. Certificates are
// checked against the system's store; redirections are followed only to an
// address as safe as the one asked (never from https to http). The body is
// held in memory, so it has a maximum: a server that announces or sends more
// is stopped there, and the fetch fails.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvalda {

struct RespostaWeb {
    bool correcta = false;  // status 200 and the whole body received
    int estat = 0;          // the HTTP status, 0 when no answer came
    QByteArray cos;
    QByteArray tipusContingut;  // the response's Content-Type as sent, "" when absent
    QString error;          // why it failed, for the log of a test or a report
    bool excedida = false;  // the server announced or sent more than the maximum
};

// How long a fetch may take before it is given up.
inline constexpr int kTempsMaximWebMs = 30000;
// The largest document read from a server (the address list, the update
// list, the remote-support address).
inline constexpr qint64 kMidaMaximaDocumentWeb = qint64(2) << 20;

// What a fetch holds from the network before the body takes it.
inline constexpr qint64 kBufferDescarregaWeb = qint64(256) << 10;

// `tempsMaximMs` 0 or less: no limit on the whole fetch (a large file on a slow
// line), but one that receives nothing for kTempsMaximWebMs is given up, so a
// stalled server never holds the window for ever. `midaMaxima`: the largest
// body taken.
RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs = kTempsMaximWebMs,
                          qint64 midaMaxima = kMidaMaximaDocumentWeb);

}  // namespace orvalda
