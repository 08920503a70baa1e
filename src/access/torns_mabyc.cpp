/*
 * Polls the turnstiles one after another over a single serial line and answers each card read. A
 * pass is a chain of callbacks: `interroga` sends a poll, `tractaResposta` decides on the answer,
 * `ordre` sends commands and `recupera` moves to the next turnstile. Each step runs through
 * `executa`, which ends the pass if the step fails. `enPas_` marks a pass under way and
 * `engegada_` tells whether another should follow. `IniciaTornsMabyc` must come before
 * `EngegaInterrogacio`, as it opens the line and fills in which turnstiles are served.
 */
#include "access/torns_mabyc.h"

#include <algorithm>

#include "access/decisio_pas.h"
#include "access/inicia_concentrador.h"
#include "access/ordre_mabyc.h"
#include "platform/error.h"
#include "platform/serial_ports.h"
#include "moc_torns_mabyc.cpp"

namespace orvalda {
TornsMabyc::TornsMabyc(Context& context, QTimer& timerInterrogarMabyc, std::array<bool, kNumTorns>& TornActiu,
                       DecisioPas& decisio, QObject* parent)
    : QObject(parent), context_(context), linia_(this), timer_(timerInterrogarMabyc), TornActiu_(TornActiu),
      decisio_(decisio) {
    // Single shot, so a tick cannot repeat during a pass; `acabaPas` arms the timer again.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TornsMabyc::timerInterrogarMabyc_Timer);
}

void TornsMabyc::IniciaTornsMabyc() {
    // If the port does not open, all entries stay false and `EngegaInterrogacio` then starts
    // nothing.
    TornActiu_.fill(false);
    DialogPort& dialogs = context_.dialogs;
    try {
        linia_.ObrePort(serialDevicePath(context_.settings, context_.Parametres.PortComunicacions));
    } catch (const Error& error) {
        MostraErrorPortTorns(dialogs, error);
        return;
    }
    try {
        for (int i = 0; i < kNumTorns && linia_.obert(); ++i) {
            const auto index = static_cast<size_t>(i);
            if (!context_.Parametres.UtilitzarTorns[index]) continue;
            // Repeats for one turnstile until it acknowledges the command or the user gives up;
            // giving up leaves only that turnstile unserved.
            for (;;) {
                TornActiu_[index] = true;
                linia_.ErrorComunicacio = false;
                linia_.EnviaOrdreMabyc(mabyc::kInicia, i);
                linia_.RebRespostaMabyc(false);
                if (!linia_.ErrorComunicacio) break;
                // The line is tested first, so no question is asked once it has been closed.
                const bool reintenta =
                    linia_.obert() && dialogs.messageBox(kPreguntaReintent.arg(i + 1), msg::YesNo | msg::Question,
                                                         QString()) == msg::Yes;
                if (!reintenta) {
                    TornActiu_[index] = false;
                    linia_.ErrorComunicacio = false;
                    break;
                }
            }
        }
    } catch (const Error& error) {
        // The line failed while writing: nothing further can be served.
        TornActiu_.fill(false);
        MostraErrorPortTorns(dialogs, error);
    }
}

void TornsMabyc::EngegaInterrogacio() {
    if (std::find(TornActiu_.begin(), TornActiu_.end(), true) == TornActiu_.end()) return;
    engegada_ = true;
    // The interval stays at 1 ms for later passes too, since `acabaPas` starts the timer without
    // setting another.
    timer_.setInterval(1);
    timer_.start();
}

void TornsMabyc::Atura() noexcept {
    engegada_ = false;
    timer_.stop();
    linia_.Tanca();
    // With the flag down, `executa` ignores any reply that still arrives for the abandoned pass.
    enPas_ = false;
}

void TornsMabyc::timerInterrogarMabyc_Timer() {
    timer_.stop();
    if (enPas_) return;
    InterrogaTornsMabyc();
}

void TornsMabyc::InterrogaTornsMabyc() {
    enPas_ = true;
    executa([this] { interroga(0); });
}

// Skips the turnstiles not served; running past the last one, or finding the line closed, ends the
// pass.
void TornsMabyc::interroga(int IndexTorn) {
    while (IndexTorn < kNumTorns && !TornActiu_[static_cast<size_t>(IndexTorn)]) ++IndexTorn;
    if (IndexTorn >= kNumTorns || !linia_.obert()) {
        acabaPas();
        return;
    }
    linia_.EnviaInterrogacio(IndexTorn);
    linia_.RebRespostaMabyc(true, [this, IndexTorn](const QString& resposta) {
        executa([&] { tractaResposta(IndexTorn, resposta); });
    });
}

void TornsMabyc::tractaResposta(int IndexTorn, const QString& resposta) {
    // Failed exchanges with no reading also come this way: `recupera` looks at the error flag and
    // either resets the turnstile or just goes on.
    if (resposta.size() <= mabyc::kPrefixLectura) {
        recupera(IndexTorn);
        return;
    }
    const QString Lectura = resposta.mid(mabyc::kPrefixLectura);
    // Another site's member number is refused before any decision, as the
    // hub's reading loop refuses it: nothing is recorded for it.
    const bool permes =
        Lectura.left(5) == context_.Parametres.IdParking && decisio_.ValidaPas(Lectura, IndexTorn, false);
    if (permes) {
        // The second command goes out only from the reply step of the first, so two exchanges
        // never overlap on the shared line.
        ordre(IndexTorn, mabyc::kDeixaPassar,
              [this, IndexTorn] { ordre(IndexTorn, mabyc::kDeixaPassar, [this, IndexTorn] { recupera(IndexTorn); }); });
    } else {
        ordre(IndexTorn, mabyc::kRefusa, [this, IndexTorn] { recupera(IndexTorn); });
    }
}

void TornsMabyc::ordre(int IndexTorn, const QString& TextOrdre, std::function<void()> despres) {
    // A failure earlier in this exchange leaves `ErrorComunicacio` set, so
    // this wait returns at once: the command is still sent.
    linia_.EnviaOrdreMabyc(TextOrdre, IndexTorn);
    // `despres` is moved into the callback because the reply may come after this method has
    // returned.
    linia_.RebRespostaMabyc(false, [this, despres = std::move(despres)](const QString&) { executa(despres); });
}

void TornsMabyc::recupera(int IndexTorn) {
    if (!linia_.ErrorComunicacio) {
        interroga(IndexTorn + 1);
        return;
    }
    // Cleared before sending, or the wait for the reply would return at once.
    linia_.ErrorComunicacio = false;
    linia_.EnviaOrdreMabyc(mabyc::kInicia, IndexTorn);
    linia_.RebRespostaMabyc(false, [this, IndexTorn](const QString&) {
        // A failed reset is forgotten here, so it does not count against the next turnstile. This
        // one stays served and is polled again in the next pass.
        linia_.ErrorComunicacio = false;
        executa([this, IndexTorn] { interroga(IndexTorn + 1); });
    });
}

void TornsMabyc::executa(const std::function<void()>& pas) {
    if (!enPas_) return;
    bool acabat = false;
    // `cos` refers to local variables, so `guarda` must run it before returning. If `guarda`
    // swallows a failure, `acabat` stays false and the pass is ended below.
    const auto cos = [&] {
        pas();
        acabat = true;
    };
    if (guarda) guarda(cos);
    else {
        try {
            cos();
        } catch (const Error&) {
            // Without a guard nobody is told; the pass ends all the same.
        }
    }
    if (!acabat) acabaPas();
}

void TornsMabyc::acabaPas() {
    // Lets `pasAcabat` be emitted once per pass even when two steps try to end it.
    if (!enPas_) return;
    enPas_ = false;
    emit pasAcabat();
    // A stop is looked for only here, between passes, when no exchange is under way.
    if (aturar && aturar()) {
        engegada_ = false;
        if (descarrega) descarrega();
        return;
    }
    // After `Atura`, or for a pass run without `EngegaInterrogacio`, the timer stays off.
    if (engegada_ && linia_.obert()) timer_.start();
}

}  // namespace orvalda
