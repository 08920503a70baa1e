// The collections window's actions on the receipts the user selected: mark
// them paid or returned, move them to another billing bank, clear their
// members' first-debit mark, and mark them for the receipt print. Each action
// reads the receipts as they are stored now, by key, and writes them all in
// one write-locked transaction: a failure leaves every receipt as it was.
// Nothing here shows a message or waits for the user.
#pragma once

#include <QDate>
#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <optional>
#include <utility>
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

// A receipt's charge as the grid showed it: its payment and return days
// (invalid for Null), as the columns "Cobrat" and "Impagat" read.
struct EstatMostrat {
    QDate DataCobrament;
    QDate DataImpagament;
    // Paid (charged) and not returned.
    bool cobrat() const { return DataCobrament.isValid() && !DataImpagament.isValid(); }
    friend bool operator==(const EstatMostrat&, const EstatMostrat&) = default;
};
EstatMostrat EstatDe(const Value& DataCobrament, const Value& DataImpagament);
// Charged now (`ara`) and not as it was shown: shown pending or returned, or
// shown charged on another day. Another station charged it since (its
// remittance, "Cobrar", its return read and a charge after it), and charging
// it again from this selection would charge it twice.
bool CobratDesDeMostrat(const EstatMostrat& mostrat, const EstatMostrat& ara);
// Changed at another station since it was shown, for an action that changes
// the receipts charged ("Impagar", `accioSobreCobrats`) or those not charged
// ("Cobrar"): the action would change it now, or would have as it was shown,
// and either way it would not do what the user saw (pay a receipt the bank
// has charged, return a charge or pay a return no one saw).
bool CanviatDesDeMostrat(const EstatMostrat& mostrat, const EstatMostrat& ara, bool accioSobreCobrats);

// What "Marcar Tots" keeps of the list shown: the row numbers in the data
// file, in order, of the receipts the filter lists that are not charged
// (pending or returned), and the highest row number of any receipt (those
// added since were not shown). Nothing known: every receipt as it is now.
struct NoCobratsFiltre {
    std::vector<int64_t> files;
    std::optional<int64_t> darreraFila;
};
NoCobratsFiltre NoCobratsDelFiltre(Connection& connexio, const FiltreCobraments& filtre);

// The grid's selection, kept by receipt key in the order the user chose the
// rows, or the whole of a filter ("Marcar Tots"), whose keys are read only
// when an action needs them. Each receipt keeps its charge as the grid showed
// it when it was chosen, or when the grid last read its row again (a refresh
// after an action, a page read again as the grid scrolls), so a remittance
// tells a receipt another station charged since from one the user chose
// charged. A whole filter keeps which of its receipts were not charged when
// it was chosen (their row numbers in the data file: a list of a million
// receipts is chosen at once) and the charge of the rows the grid had read.
class SeleccioRebuts {
public:
    struct TotElFiltre {
        FiltreCobraments filtre;
        QString campOrdenacio;
        bool descendent = true;
    };

    // `mostrat`: the receipt's charge as its row shows it (none where no
    // grid shows it: nothing is then known to have changed since).
    void afegeix(const ClauRebut& clau, std::optional<EstatMostrat> mostrat = std::nullopt);
    void treu(const ClauRebut& clau);
    void buida();
    // `noCobrats`: the filter's receipts not charged now (NoCobratsDelFiltre).
    void seleccionaTot(TotElFiltre tot, int64_t quants, NoCobratsFiltre noCobrats = {});
    // The grid shows the receipt's row with this charge: a selected receipt keeps it as shown.
    void mostra(const ClauRebut& clau, const EstatMostrat& estat);
    // The charge the selected receipt was shown with; none when not known.
    std::optional<EstatMostrat> mostrat(const ClauRebut& clau) const;
    // The whole filter becomes its list of keys (before an action, or before
    // the user changes it row by row), each with the charge it was shown with.
    // Its receipts charged since they were shown stay in the list, after the
    // filter's, even where the filter no longer lists them; they are returned.
    std::vector<ClauRebut> concreta(Connection& connexio);
    // After the list is read again: the selection keeps only the receipts the
    // filter still lists (`quants` of them), so none stays selected unseen.
    void nomesLlistats(Connection& connexio, const FiltreCobraments& filtre, int64_t quants);

    bool esTotElFiltre() const { return tot_.has_value(); }
    bool esBuida() const { return tot_ ? quantsTot_ == 0 : claus_.empty(); }
    bool conte(const ClauRebut& clau) const;
    // The keys in order; the whole filter's as the data file holds them now.
    std::vector<ClauRebut> claus(Connection& connexio) const;

private:
    using Mostrat = std::optional<EstatMostrat>;
    // The keys as a set with their charge as shown, made when first looked up
    // (an action on the whole filter only walks them), so many thousand rows
    // are looked up at once.
    void fesConjunt() const;

    std::vector<ClauRebut> claus_;
    // Beside `claus_` until the set is made: the charge each was shown with.
    mutable std::vector<Mostrat> mostratsPerFer_;
    mutable QHash<ClauRebut, Mostrat> conjunt_;
    mutable bool conjuntFet_ = true;
    std::optional<TotElFiltre> tot_;
    int64_t quantsTot_ = 0;
    // A whole filter: its receipts not charged when it was chosen, and the
    // charge of the rows the grid shows.
    NoCobratsFiltre noCobratsTot_;
    QHash<ClauRebut, EstatMostrat> mostratsTot_;
};

// Runs `sql`, whose "%1" stands where the receipts' key condition goes, over
// the receipts a batch of keys at a time (the values `abans` bound before each
// batch's keys), inside the caller's transaction. Returns the rows changed.
int EscriuPerLots(Connection& connexio, const std::vector<ClauRebut>& claus, const QString& sql,
                  const std::vector<Value>& abans);

// The receipts an action changed, with the charge it left them with.
using RebutsCanviats = std::vector<std::pair<ClauRebut, EstatMostrat>>;

// A selected receipt "Cobrar" or "Impagar" left as it is because another
// station changed its charge after the list showed it
// (SeleccioRebuts::mostrat, CanviatDesDeMostrat), so the action would no
// longer do to it what the user saw: named as the user is told
// ("A/0000000001 (soci 00001 Núria Puig Sàez)").
struct RebutNoTocat {
    ClauRebut clau;
    QString descripcio;
    friend bool operator==(const RebutNoTocat&, const RebutNoTocat&) = default;
};
using RebutsNoTocats = std::vector<RebutNoTocat>;
// What the user is told of them, each on its own line.
QString MissatgeNoTocats(const RebutsNoTocats& noTocats);
inline const QString kNoTocats = QStringLiteral(
    "Una altra estació ha canviat aquests rebuts després que la llista els mostrés: no s'han tocat. S'han tret de "
    "la selecció i la llista els mostra com estan ara:");

// Both judge each receipt, inside their write's transaction, against its
// charge as shown; those another station changed since in a way that
// changes what the action does to them (CanviatDesDeMostrat) are left as
// they are and go to `noTocats`, in the selection's order. A receipt with no
// charge shown is taken as it is stored.
//
// "Cobrar": receipts pending or returned are paid on `avui` and lose their
// return date; a paid receipt that was not returned is left as it is, as is
// one shown pending or returned and charged since, or shown charged and
// returned since.
// Returns how many receipts changed; `canviats`, when given, gets them.
int CobraRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui,
                RebutsCanviats* canviats = nullptr, RebutsNoTocats* noTocats = nullptr);
// "Impagar": paid receipts not yet returned are returned on `avui`; the
// payment date stays. Pending and returned receipts are left as they are,
// and so is one charged since it was shown (shown pending or returned, or
// charged on another day): its return would be of a charge the user never
// saw; one shown charged and returned since is left and told too.
int ImpagaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui,
                 RebutsCanviats* canviats = nullptr, RebutsNoTocats* noTocats = nullptr);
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
