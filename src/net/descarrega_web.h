// One document fetched over http or https and waited for on the user-interface
// thread: the window system keeps running in a nested event loop until the
// answer is in, the server fails, or the time runs out. Certificates are
// checked against the system's store; redirections are followed only to an
// address as safe as the one asked (never from https to http).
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
};

// How long a fetch may take before it is given up.
inline constexpr int kTempsMaximWebMs = 30000;

// `tempsMaximMs` 0 or less: no limit on the whole fetch (a large file on a slow
// line), but one that receives nothing for kTempsMaximWebMs is given up, so a
// stalled server never holds the window for ever.
RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs = kTempsMaximWebMs);

}  // namespace orvalda
