// The collections window's actions on the receipts the user selected: mark
// them paid or returned, move them to another billing bank, clear their
// members' first-debit mark, and mark them for the receipt print. Each action
// reads the receipts as they are stored now, by key, and writes them all in
// one write-locked transaction: a failure leaves every receipt as it was.
// Nothing here shows a message or waits for the user.
#pragma once

#include <QDate>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "billing/filtre_cobraments.h"
#include "data/connection.h"

namespace orvalda {

struct ClauRebut {
    QString Serie;
    QString NumFactura;
    friend bool operator==(const ClauRebut&, const ClauRebut&) = default;
};

inline size_t qHash(const ClauRebut& clau, size_t seed = 0) { return qHashMulti(seed, clau.Serie, clau.NumFactura); }

// The grid's selection, kept by receipt key in the order the user chose the
// rows, or the whole of a filter ("Marcar Tots"), whose keys are read only
// when an action needs them.
class SeleccioRebuts {
public:
    struct TotElFiltre {
        FiltreCobraments filtre;
        QString campOrdenacio;
        bool descendent = true;
    };

    void afegeix(const ClauRebut& clau);
    void treu(const ClauRebut& clau);
    void buida();
    void seleccionaTot(TotElFiltre tot, int64_t quants);
    // The whole filter becomes its list of keys (before the user changes it row by row).
    void concreta(Connection& connexio);
    // After the list is read again: the selection keeps only the receipts the
    // filter still lists (`quants` of them), so none stays selected unseen.
    void nomesLlistats(Connection& connexio, const FiltreCobraments& filtre, int64_t quants);

    bool esTotElFiltre() const { return tot_.has_value(); }
    bool esBuida() const { return tot_ ? quantsTot_ == 0 : claus_.empty(); }
    bool conte(const ClauRebut& clau) const;
    // The keys in order; the whole filter's as the data file holds them now.
    std::vector<ClauRebut> claus(Connection& connexio) const;

private:
    // The keys as a set, made when first looked up (an action on the whole
    // filter only walks them), so many thousand rows are looked up at once.
    const QSet<ClauRebut>& conjunt() const;

    std::vector<ClauRebut> claus_;
    mutable QSet<ClauRebut> conjunt_;
    mutable bool conjuntFet_ = true;
    std::optional<TotElFiltre> tot_;
    int64_t quantsTot_ = 0;
};

// Runs `sql`, whose "%1" stands where the receipts' key condition goes, over
// the receipts a batch of keys at a time (the values `abans` bound before each
// batch's keys), inside the caller's transaction. Returns the rows changed.
int EscriuPerLots(Connection& connexio, const std::vector<ClauRebut>& claus, const QString& sql,
                  const std::vector<Value>& abans);

// "Cobrar": receipts pending or returned are paid on `avui` and lose their
// return date; a paid receipt that was not returned is left as it is.
// Returns how many receipts changed.
int CobraRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui);
// "Impagar": paid receipts not yet returned are returned on `avui`; the
// payment date stays. Pending and returned receipts are left as they are.
int ImpagaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui);
// "Canviar el Banc": receipts with a billing bank move to `banc`; receipts
// without one (not collected by direct debit) keep none.
int CanviaBancRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QString& banc);
// "Borrar marca de primer rebut": the receipts' members lose their
// first-debit mark. Returns how many members changed.
int BorraPrimerRebut(Connection& connexio, const SeleccioRebuts& seleccio);

// The receipt print's selection: the condition on `Rebuts` that selects the
// rows marked with the user's code, the code's quotes doubled.
QString FiltreImpressioRebuts(const QString& usuari);

struct MarquesImpressio {
    int marcats = 0;
    // The receipts this print set `Impres` on (they were not printed before).
    std::vector<ClauRebut> nousImpresos;
};

// "Imprimir": the user's earlier marks cleared, then the selection marked
// with the user's code and set printed, all in one transaction, so the print
// selects exactly the selection.
MarquesImpressio MarcaPerImprimir(Connection& connexio, const SeleccioRebuts& seleccio, const QString& usuari);
// A print that failed: `Impres` put back on the receipts it set it on.
void DesfesImpres(Connection& connexio, const std::vector<ClauRebut>& claus);
// The user's print marks cleared (the window does it each time it comes to the front).
void BorraMarquesUsuari(Connection& connexio, const QString& usuari);

}  // namespace orvalda
