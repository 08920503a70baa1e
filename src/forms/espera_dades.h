// A step of the program's start that takes the data file (opening it, taking
// its write lock) while another station holds it. The engine's own wait
// blocks the window thread for as long as a command waits on a busy file,
// and at start-up there may be no window yet: the user saw nothing for ten
// seconds and started the program again. Here the step is first tried without
// waiting; when the file is held, the wait is said on the screen (a small
// window of its own, or a label of the window in front) and the step is tried
// again in short turns, the screen repainted between them, for as long as a
// command would have waited.
#pragma once

#include <QString>
#include <functional>

class QLabel;

namespace orvalda {

class Connection;

namespace missatges_espera {
inline const QString EsperantDades =
    QStringLiteral("Una altra estació està fent servir les dades. Esperi mentre les deixa lliures...");
}  // namespace missatges_espera

// Runs `pas` on `connexio` until it passes, the file staying held for the
// connection's busy wait, or it fails otherwise. `pas` must be one that can
// run again after a failure (it undoes itself, as a transaction does). While
// it waits `avis` shows missatges_espera::EsperantDades (its text is given
// back at the end); without it a small window "frmEsperaDades" says it. The
// connection's busy wait is as it was afterwards. Throws the step's Error:
// the engine's "busy" (esFitxerOcupat) when the file stayed held.
void EsperaDades(Connection& connexio, const std::function<void()>& pas, QLabel* avis = nullptr);

}  // namespace orvalda
