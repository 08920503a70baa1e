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
    QString error;          // why it failed, for the log of a test or a report
};

// How long a fetch may take before it is given up.
inline constexpr int kTempsMaximWebMs = 30000;

RespostaWeb DescarregaWeb(const QUrl& url, int tempsMaximMs = kTempsMaximWebMs);

}  // namespace orvalda
