/*
 * Turns each frame from the hub line into a read text and a turnstile index, then into the
 * commands sent back to that turnstile. Between Engega and Atura, frames arrive through a signal
 * connection and pass through TractaTrama to Decideix, inside guarda when one is set. Decideix
 * tries the kinds of read in a fixed order, and the first that matches ends the handling.
 */
#include "access/bucle_principal.h"

#include "access/decisio_pas.h"
#include "access/linia_concentrador.h"
#include "access/llista_passos.h"
#include "access/tarja_directe.h"
#include "access/trama_concentrador.h"
#include "moc_bucle_principal.cpp"

namespace orvalda {

BuclePrincipal::BuclePrincipal(LiniaConcentrador& linia, const DadesParametres& parametres, DecisioPas& decisio,
                               MostradorPassos& llista, QObject* parent)
    : QObject(parent), linia_(linia), parametres_(parametres), decisio_(decisio), llista_(llista) {}

void BuclePrincipal::Engega() {
    // A second connection would handle and answer every frame twice.
    if (engegat_) return;
    engegat_ = true;
    connexio_ = connect(&linia_, &LiniaConcentrador::tramaRebuda, this, [this](const QByteArray& trama) {
        if (guarda) guarda([&] { TractaTrama(trama); });
        else TractaTrama(trama);
    });
    linia_.LliuraTrames(true);
}

void BuclePrincipal::Atura() {
    if (!engegat_) return;
    engegat_ = false;
    linia_.LliuraTrames(false);
    disconnect(connexio_);
}

void BuclePrincipal::TractaTrama(const QByteArray& trama) {
    const std::optional<LecturaTorn> lectura = LlegeixLecturaTorn(trama);
    if (!lectura) return;  // noise, another frame, another address: no answer
    Decideix(lectura->IndexTorn, lectura->text);
}

void BuclePrincipal::envia(int IndexTorn, const QString& ordre) { linia_.EnviaTrama(IndexTorn, ordre); }

void BuclePrincipal::Decideix(int IndexTorn, const QString& text) {
    if (mostraDarrera) mostraDarrera(text);
    const auto index = static_cast<size_t>(IndexTorn);

    // A proximity card: "*" and the code, decided at any turnstile.
    if (text.startsWith(QLatin1Char('*'))) {
        // The zero takes the place of the star, so "*1234" is decided as "01234".
        const QString Lectura = QLatin1Char('0') + text.mid(1);
        if (decisio_.ValidaPas(Lectura, IndexTorn, true)) envia(IndexTorn, kObre);
        return;
    }

    // A magnetic read: its first character is the reader's own.
    const QString Lectura = text.mid(1);
    // Tested after the proximity branch, so a turnstile with this off still answers "*" reads,
    // while a magnetic one gets no reply.
    if (!parametres_.TornsTarges[index]) return;

    if (ComprovaTarjaDirecte(Lectura, parametres_.TarjaDirecte)) {
        envia(IndexTorn, kObre);
        envia(IndexTorn, kSeguiment);
        llista_.MostraPas(kNomTarjaClau, QString(), QString(), QString(), IndexTorn, QString(), true);
        return;
    }

    // Length alone decides: a 33-character read never reaches the member check below, even when
    // refused.
    if (Lectura.size() == kLlargadaTiquet) {
        if (tiquets_ && tiquets_->ValidaTiquetSortida(Lectura, IndexTorn)) {
            envia(IndexTorn, kObre);
            envia(IndexTorn, kSeguiment);
            llista_.MostraPas(kNomTiquet, QString(), QString(), QString(), IndexTorn, QString(), true);
        } else {
            envia(IndexTorn, kTancaLectura);
        }
        return;
    }

    // The prefix is compared first, so ValidaPas never runs for another prefix. kTancaLectura
    // follows either way, after kObre when the passage is accepted.
    if (Lectura.left(5) == parametres_.IdParking && decisio_.ValidaPas(Lectura, IndexTorn, false))
        envia(IndexTorn, kObre);
    envia(IndexTorn, kTancaLectura);
}

}  // namespace orvalda
