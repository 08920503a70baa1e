// The turnstiles of hub kind "Mabyc", served by the turnstile console: each
// served turnstile is polled in turn; a member number it read is decided by
// the passage decision, and the turnstile is told to let the member through
// ("P1", twice) or to refuse ("N"). A turnstile whose exchange failed is put
// back in its initial state ("A") and polling goes on with the next one.
//
// One pass runs on the line's events; when it ends the polling timer is armed
// again for the next. With no turnstile served the timer stays off: the desk
// reader is read as its characters arrive and needs no polling.
//
// Two faults of the earlier console are mended here. A read whose member
// number does not begin with this site's code (`IdParking`) is refused with
// "N" without any decision, as the hub's path does, so another site's card
// cannot open a turnstile here. And nothing waits in a loop of its own: a
// stop the user confirms ends the console at once.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

#include "access/linia_mabyc.h"
#include "data/context.h"

namespace orvalda {

class DecisioPas;

class TornsMabyc : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreguntaReintent =
        QStringLiteral("ATENCIO: Error de comunicacions en el torn %1\r¿Reintentem la inicialització?");

    TornsMabyc(Context& context, QTimer& timerInterrogarMabyc, std::array<bool, kNumTorns>& TornActiu,
               DecisioPas& decisio, QObject* parent = nullptr);

    LiniaMabyc& commTorns() { return linia_; }

    // Opens the line on the turnstile port of the settings and sends "A" to
    // each turnstile in use, asking whether to try again when one does not
    // acknowledge it; `TornActiu` says which are served. Shows its own
    // messages and never throws.
    void IniciaTornsMabyc();

    // Starts the polling (its first tick at once) when a turnstile is served.
    void EngegaInterrogacio();
    // Stops the polling and the pass under way. Never fails.
    void Atura() noexcept;
    // The tick of the polling timer: one pass, then the timer again, or the
    // console's end when the user has confirmed the stop.
    void timerInterrogarMabyc_Timer();
    // One pass over the served turnstiles, in order; `pasAcabat` when it ends.
    void InterrogaTornsMabyc();
    bool enPas() const { return enPas_; }

    // The console's `Aturar`, and its unload once a pass finds it set.
    std::function<bool()> aturar;
    std::function<void()> descarrega;
    // Runs each step of a pass; the console passes its slot guard, so a
    // failure is shown, the pass ends and polling goes on.
    std::function<void(const std::function<void()>&)> guarda;

signals:
    void pasAcabat();

private:
    void interroga(int IndexTorn);
    void tractaResposta(int IndexTorn, const QString& resposta);
    void ordre(int IndexTorn, const QString& TextOrdre, std::function<void()> despres);
    void recupera(int IndexTorn);
    void executa(const std::function<void()>& pas);
    void acabaPas();

    Context& context_;
    LiniaMabyc linia_;
    QTimer& timer_;
    std::array<bool, kNumTorns>& TornActiu_;
    DecisioPas& decisio_;
    bool engegada_ = false;
    bool enPas_ = false;
};

}  // namespace orvalda
