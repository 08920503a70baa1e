// The reading loop of the "Quimbra" hub: every card or ticket read that a
// turnstile reports is checked, decided and answered. A card code ("*"
// first) and a site-prefixed member number go to the passage decision, the
// master card opens at once, a 33-character ticket goes to the exit check;
// the open command and the follow-up commands answer the turnstile.
//
// It runs on the events of the hub line: nothing polls, and between two reads
// it holds nothing open on the data file.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "data/dades_parametres.h"

namespace orvalda {

class DecisioPas;
class LiniaConcentrador;
class MostradorPassos;

// The exit check of a paid visitor ticket (the pay desk's); true when the
// turnstile `IndexTorn` is to open. Without one every ticket is refused.
class ComprovadorTiquets {
public:
    virtual ~ComprovadorTiquets() = default;
    virtual bool ValidaTiquetSortida(const QString& Lectura, int IndexTorn) = 0;
};

class BuclePrincipal : public QObject {
    Q_OBJECT
public:
    // Commands to a turnstile.
    static inline const QString kObre = QStringLiteral("5102000A");
    static inline const QString kSeguiment = QStringLiteral("6000");
    static inline const QString kTancaLectura = QStringLiteral("5900");
    // Names shown on the rolling list for the passages without a member.
    static inline const QString kNomTarjaClau = QStringLiteral("Tarja clau");
    static inline const QString kNomTiquet = QStringLiteral("Tiquet");
    static constexpr int kLlargadaTiquet = 33;

    BuclePrincipal(LiniaConcentrador& linia, const DadesParametres& parametres, DecisioPas& decisio,
                   MostradorPassos& llista, QObject* parent = nullptr);

    void setComprovadorTiquets(ComprovadorTiquets* comprovador) { tiquets_ = comprovador; }
    // Shows the last text read (the console's `lblDarrera`).
    std::function<void(const QString&)> mostraDarrera;
    // Runs each frame's handling; the console passes its slot guard, so a
    // failure is shown and the loop goes on. By default the handling runs as is.
    std::function<void(const std::function<void()>&)> guarda;

    // Starts and stops taking the frames the hub line receives.
    void Engega();
    void Atura();
    bool engegat() const { return engegat_; }

    // One frame from the hub (STX to ETX): dropped unless it is a read from a
    // turnstile 01..20 with a right checksum; otherwise decided and answered.
    void TractaTrama(const QByteArray& trama);
    // The read text (upper-cased) of the turnstile `IndexTorn`, decided and answered.
    void Decideix(int IndexTorn, const QString& text);

private:
    void envia(int IndexTorn, const QString& ordre);

    LiniaConcentrador& linia_;
    const DadesParametres& parametres_;
    DecisioPas& decisio_;
    MostradorPassos& llista_;
    ComprovadorTiquets* tiquets_ = nullptr;
    QMetaObject::Connection connexio_;
    bool engegat_ = false;
};

}  // namespace orvalda
