// The member passage decision of the turnstile console: `ValidaPas` finds the
// member of a card or member number, applies the checks in their fixed order,
// prices the time outside the member type's access window, records the
// outcome in `RegistreEntrades`, keeps the member's inside flag `Dins` and
// shows the passage on the rolling list. The console holds one for as long as
// it drives turnstiles; the hub loop and the polling timer call it.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>

#include "access/llista_passos.h"
#include "data/context.h"
#include "data/recordset.h"

namespace orvalda {

class DecisioPas {
public:
    // Refusal texts, as recorded in `Perque` and shown on the list.
    static const QString kTarjaInexistent;
    static const QString kTarjaIncorrecte;
    static const QString kSociIncorrecte;
    static const QString kSociInexistent;
    static const QString kTarjaAnullada;
    static const QString kRebutsPendents;
    static const QString kSociDeBaixa;
    static const QString kSentitIncorrecte;
    static const QString kPassiPerRecepcio;
    static const QString kDiaHoraNoPermes;

    DecisioPas(Context& context, MostradorPassos& llista);

    // As the console loads, and again once the data file was put back from a
    // copy: resets the repeat filter to "now" and opens the members with
    // their types, the returned receipts and today's correct passages. Throws
    // the data layer's error when they cannot be read; what was open before
    // then stays.
    void Carrega();
    // The refresh command: members and receipts changed elsewhere reach the
    // decision. `HiHaRebutsPendents` keeps the value it took at load.
    void Refresca();
    // As the console ends: the recordsets are closed; later reads are refused
    // and keep the turnstile closed.
    void Tanca();

    // True when the turnstile `IndexTorn` (0..19) is to open for `Lectura`, a
    // card code (`PerTarja`) or a site-prefixed member number. Never throws:
    // a member changed or removed at another station since the members were
    // read is read again and the presentation decided once more on it; any
    // other database failure, or a second such refusal, keeps the turnstile
    // closed and is shown on the list, and after a failed write the members
    // are read again, as the refresh reads them. A transaction another caller
    // left open on the shared connection is never joined: the passage is
    // refused instead.
    bool ValidaPas(const QString& Lectura, int IndexTorn, bool PerTarja);

    // A member code is five characters, each a digit or a letter A-Z/a-z.
    static bool ValidaCodiSoci(const QString& codi);

    // The console's recordsets (the inside-flag correction searches rsSocis).
    Recordset& rsSocis() { return *rsSocis_; }
    Recordset& rsRebuts() { return *rsRebuts_; }
    Recordset& rsRegistre() { return *rsRegistre_; }
    bool carregat() const { return rsSocis_ && rsSocis_->isOpen(); }

    bool HiHaRebutsPendents() const { return hiHaRebutsPendents_; }
    const QString& DarrerSoci() const { return darrerSoci_; }
    const QDate& DarreraData() const { return darreraData_; }
    const QTime& DarreraHora() const { return darreraHora_; }
    bool DarrerResultat() const { return darrerResultat_; }
    int DarrerTorn() const { return darrerTorn_; }

private:
    struct Decisio;

    bool decideix(Decisio& d, const QString& Lectura, int IndexTorn, bool PerTarja);
    void identifica(Decisio& d, const QString& Lectura, bool PerTarja);
    void aplicaDiaIHora(Decisio& d, int tipusTorn);
    void registra(Decisio& d, int IndexTorn, int tipusTorn);
    void desfesIntent(Decisio& d);
    void rellegeixSoci(Decisio& fallida);

    Context& context_;
    MostradorPassos& llista_;

    std::unique_ptr<Recordset> rsSocis_;
    std::unique_ptr<Recordset> rsRebuts_;
    std::unique_ptr<Recordset> rsRegistre_;
    bool hiHaRebutsPendents_ = false;

    // The repeat filter: the last recorded decision.
    QString darrerSoci_ = QStringLiteral("0");
    QDate darreraData_;
    QTime darreraHora_;
    bool darrerResultat_ = false;
    int darrerTorn_ = 0;
};

}  // namespace orvalda
