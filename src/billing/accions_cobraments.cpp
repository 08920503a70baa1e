#include "billing/accions_cobraments.h"

#include <sqlite3.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>

#include "billing/recorre_files.h"
#include "billing/remesa.h"
#include "forms/text_helpers.h"
#include "platform/dialog_port.h"

namespace orvalda {
namespace {

// Keys are written a batch at a time: one statement over one series and up
// to this many of its numbers, bound as an "In" list (the engine binds at
// most 999 values to a statement).
constexpr size_t kClausPerLot = 500;
// Reading a key of the list costs about a quarter of looking one up.
constexpr int64_t kLlistatsPerSeleccionat = 4;

// The keys grouped by series (the series in the order they first appear, the
// numbers in the keys' order) and cut into batches.
struct LotClaus {
    QString Serie;
    std::vector<QString> numeros;
};

std::vector<LotClaus> Lots(const std::vector<ClauRebut>& claus) {
    std::vector<LotClaus> series;
    QHash<QString, size_t> posicio;
    for (const ClauRebut& clau : claus) {
        auto trobada = posicio.constFind(clau.Serie);
        if (trobada == posicio.constEnd()) {
            trobada = posicio.insert(clau.Serie, series.size());
            series.push_back({clau.Serie, {}});
        }
        series[*trobada].numeros.push_back(clau.NumFactura);
    }
    std::vector<LotClaus> lots;
    for (LotClaus& serie : series) {
        for (size_t i = 0; i < serie.numeros.size(); i += kClausPerLot) {
            const auto primer = serie.numeros.begin() + static_cast<std::ptrdiff_t>(i);
            const auto darrer = serie.numeros.begin() +
                                static_cast<std::ptrdiff_t>(std::min(i + kClausPerLot, serie.numeros.size()));
            lots.push_back({serie.Serie, std::vector<QString>(primer, darrer)});
        }
    }
    return lots;
}

// One statement whose text holds "%1" where the batch's key condition goes:
// prepared once for a full batch and once for the last, shorter one.
class SentenciaPerLots {
public:
    SentenciaPerLots(Connection& connexio, QString sql) : connexio_(connexio), sql_(std::move(sql)) {}

    // Runs it over the batch, the values `abans` bound first; calls `fila`
    // for each row it gives. Returns the rows it changed.
    int executa(const LotClaus& lot, const std::vector<Value>& abans,
                const std::function<bool(const Statement&)>& fila = {}) {
        std::vector<Value> valors = abans;
        valors.emplace_back(lot.Serie);
        for (const QString& numero : lot.numeros) valors.emplace_back(numero);
        RecorreFiles(sentencia(lot.numeros.size()), valors, fila);
        return sqlite3_changes(connexio_.handle());
    }

private:
    Statement& sentencia(size_t quants) {
        auto trobada = preparades_.find(quants);
        if (trobada != preparades_.end()) return trobada->second;
        QStringList llocs;
        for (size_t i = 0; i < quants; ++i) llocs << QStringLiteral("?");
        const QString condicio = QStringLiteral("Rebuts.Serie=? And Rebuts.NumFactura In (") +
                                 llocs.join(QLatin1Char(',')) + QLatin1Char(')');
        return preparades_.emplace(quants, connexio_.prepare(sql_.arg(condicio))).first->second;
    }

    Connection& connexio_;
    QString sql_;
    std::map<size_t, Statement> preparades_;
};

// Runs one write over every selected receipt, a batch of keys at a time, in
// one write-locked transaction, and counts the rows it changed.
int PerLotsDeRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QString& sql,
                    const std::vector<Value>& abans) {
    Transaction transaccio(connexio, true);
    const int canviats = EscriuPerLots(connexio, seleccio.claus(connexio), sql, abans);
    transaccio.commit();
    return canviats;
}

// The key as the engine compares it (text without regard to case).
ClauRebut ClauComparada(const QString& serie, const QString& numero) {
    return {serie.toCaseFolded(), numero.toCaseFolded()};
}

ClauRebut ClauDe(const Statement& fila) { return {fila.column(0).toString(), fila.column(1).toString()}; }

// What "Cobrar" or "Impagar" does: its write (ending "Where %1") on the
// receipts `condicio` takes, and the charge it leaves them with.
struct MarcaCobrament {
    QString sql;
    QString condicio;
    // `condicio` takes the receipts charged now (paid, not returned), or else
    // exactly those not charged.
    bool canviaCobrats = false;
    std::vector<Value> abans;
    std::function<EstatMostrat(const EstatMostrat&)> estat;
};

// How the user is told of each of `claus` (read now; a receipt whose
// member is gone is named by the member's code alone), as the engine
// compares keys.
QHash<ClauRebut, QString> Descripcions(Connection& connexio, const std::vector<ClauRebut>& claus) {
    QHash<ClauRebut, QString> descripcions;
    SentenciaPerLots llegeix(connexio,
                             QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.CodiSoci, Socis.Nom, "
                                            "Socis.Cognom1, Socis.Cognom2 From Rebuts Left Join Socis On "
                                            "Socis.CodiSoci=Rebuts.CodiSoci Where %1"));
    for (const LotClaus& lot : Lots(claus)) {
        llegeix.executa(lot, {}, [&](const Statement& fila) {
            // Named as a remittance's faults name a receipt (Null reads as "").
            RebutRemesa rebut;
            rebut.Serie = fila.column(0).toString();
            rebut.NumFactura = fila.column(1).toString();
            rebut.CodiSoci = fila.column(2).toString();
            rebut.Nom = fila.column(3).toString();
            rebut.Cognom1 = fila.column(4).toString();
            rebut.Cognom2 = fila.column(5).toString();
            descripcions.insert(ClauComparada(rebut.Serie, rebut.NumFactura), rebut.descripcio());
            return true;
        });
    }
    return descripcions;
}

// Runs the action over every selected receipt, a batch of keys at a time, in
// one write-locked transaction. Each receipt is read in it and judged
// against its charge as shown, so no other station's write falls between
// the judgement and the write.
int MarcaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const MarcaCobrament& accio,
                RebutsCanviats* canviats, RebutsNoTocats* noTocats) {
    const QString escriptura = accio.sql + QStringLiteral(" And ") + accio.condicio;
    // The selection's lookup of the charges shown is made before the write
    // lock is taken: for a million receipts it takes a second.
    static_cast<void>(seleccio.mostrat({}));
    Transaction transaccio(connexio, true);
    std::vector<ClauRebut> claus = seleccio.claus(connexio);
    QSet<ClauRebut> deixats;  // as the engine compares keys
    RebutsCanviats canviatsAra;
    SentenciaPerLots llegeix(connexio, QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura, DataCobrament, "
                                                      "DataImpagament From Rebuts Where %1"));
    for (const LotClaus& lot : Lots(claus)) {
        llegeix.executa(lot, {}, [&](const Statement& fila) {
            // Charged (paid, not returned) as the write's condition reads it.
            const auto nul = [&](int columna) { return sqlite3_column_type(fila.handle(), columna) == SQLITE_NULL; };
            const bool cobrat = !nul(2) && nul(3);
            const bool canvia = canviats && cobrat == accio.canviaCobrats;
            const ClauRebut clau = ClauDe(fila);
            const EstatMostrat ara = EstatDe(fila.column(2), fila.column(3));
            const std::optional<EstatMostrat> mostrat = seleccio.mostrat(clau);
            if (mostrat && CanviatDesDeMostrat(*mostrat, ara, accio.canviaCobrats)) {
                deixats.insert(ClauComparada(clau.Serie, clau.NumFactura));
                return true;
            }
            if (canvia) canviatsAra.emplace_back(clau, accio.estat(ara));
            return true;
        });
    }
    RebutsNoTocats noTocatsAra;
    if (!deixats.isEmpty()) {
        std::vector<ClauRebut> ordre;  // as chosen
        std::erase_if(claus, [&](const ClauRebut& clau) {
            if (!deixats.contains(ClauComparada(clau.Serie, clau.NumFactura))) return false;
            ordre.push_back(clau);
            return true;
        });
        const QHash<ClauRebut, QString> descripcions = Descripcions(connexio, ordre);
        for (const ClauRebut& clau : ordre)
            noTocatsAra.push_back({clau, descripcions.value(ClauComparada(clau.Serie, clau.NumFactura))});
    }
    const int fets = EscriuPerLots(connexio, claus, escriptura, accio.abans);
    transaccio.commit();
    if (canviats) canviats->insert(canviats->end(), canviatsAra.begin(), canviatsAra.end());
    if (noTocats) *noTocats = std::move(noTocatsAra);
    return fets;
}

}  // namespace

EstatMostrat EstatDe(const Value& DataCobrament, const Value& DataImpagament) {
    const auto dia = [](const Value& v) { return v.isNull() ? QDate() : v.toDateTime().date(); };
    return {dia(DataCobrament), dia(DataImpagament)};
}

bool CobratDesDeMostrat(const EstatMostrat& mostrat, const EstatMostrat& ara) {
    return ara.cobrat() && (!mostrat.cobrat() || mostrat.DataCobrament != ara.DataCobrament);
}

bool CanviatDesDeMostrat(const EstatMostrat& mostrat, const EstatMostrat& ara, bool accioSobreCobrats) {
    return mostrat != ara && (mostrat.cobrat() == accioSobreCobrats || ara.cobrat() == accioSobreCobrats);
}

NoCobratsFiltre NoCobratsDelFiltre(Connection& connexio, const FiltreCobraments& filtre) {
    const ConsultaCobraments c = ConsultaNoCobrats(filtre, TriaCami(connexio, filtre));
    NoCobratsFiltre noCobrats;
    // Both as of one moment (inside a caller's transaction they are already).
    std::optional<Transaction> lectura;
    if (!connexio.inTransaction()) lectura.emplace(connexio);
    Statement consulta = connexio.prepareQuery(c.sql, Connection::QueryText::Engine);
    // A row number a row: read as the engine gives it (a list may hold a million).
    RecorreFiles(consulta, c.parametres, [&](const Statement& fila) {
        noCobrats.files.push_back(sqlite3_column_int64(fila.handle(), 0));
        return true;
    });
    const Value darrera = connexio.scalar(QStringLiteral("Select Max(rowid) From Rebuts"));
    noCobrats.darreraFila = darrera.isNull() ? 0 : darrera.toLong();
    if (lectura) lectura->commit();
    std::sort(noCobrats.files.begin(), noCobrats.files.end());
    return noCobrats;
}

int EscriuPerLots(Connection& connexio, const std::vector<ClauRebut>& claus, const QString& sql,
                  const std::vector<Value>& abans) {
    SentenciaPerLots escriptura(connexio, sql);
    int canviats = 0;
    for (const LotClaus& lot : Lots(claus)) canviats += escriptura.executa(lot, abans);
    return canviats;
}

void SeleccioRebuts::afegeix(const ClauRebut& clau, std::optional<EstatMostrat> mostrat) {
    fesConjunt();
    if (conjunt_.contains(clau)) return;
    conjunt_.insert(clau, mostrat);
    claus_.push_back(clau);
}

void SeleccioRebuts::treu(const ClauRebut& clau) {
    fesConjunt();
    if (!conjunt_.remove(clau)) return;
    claus_.erase(std::remove(claus_.begin(), claus_.end(), clau), claus_.end());
}

void SeleccioRebuts::buida() {
    claus_.clear();
    mostratsPerFer_.clear();
    conjunt_.clear();
    conjuntFet_ = true;
    tot_.reset();
    quantsTot_ = 0;
    noCobratsTot_ = {};
    mostratsTot_.clear();
}

void SeleccioRebuts::seleccionaTot(TotElFiltre tot, int64_t quants, NoCobratsFiltre noCobrats) {
    buida();
    tot_ = std::move(tot);
    quantsTot_ = quants;
    noCobratsTot_ = std::move(noCobrats);
}

void SeleccioRebuts::mostra(const ClauRebut& clau, const EstatMostrat& estat) {
    if (tot_) {
        mostratsTot_.insert(clau, estat);
        return;
    }
    fesConjunt();
    if (const auto trobat = conjunt_.find(clau); trobat != conjunt_.end()) *trobat = estat;
}

std::optional<EstatMostrat> SeleccioRebuts::mostrat(const ClauRebut& clau) const {
    if (tot_) {
        const auto trobat = mostratsTot_.constFind(clau);
        return trobat == mostratsTot_.cend() ? std::nullopt : std::optional<EstatMostrat>(*trobat);
    }
    fesConjunt();
    return conjunt_.value(clau);
}

std::vector<ClauRebut> SeleccioRebuts::concreta(Connection& connexio) {
    if (!tot_) return {};
    const ConsultaCobraments c = ConsultaClausCobraments(tot_->filtre, tot_->campOrdenacio, tot_->descendent,
                                                         TriaCami(connexio, tot_->filtre));
    // The filter's receipts and those it no longer lists, as of one moment
    // (inside a caller's transaction they are already).
    std::optional<Transaction> lectura;
    if (!connexio.inTransaction()) lectura.emplace(connexio);
    std::vector<ClauRebut> claus;
    std::vector<Mostrat> mostrats;
    std::vector<ClauRebut> cobrats;  // since they were shown
    claus.reserve(static_cast<size_t>(quantsTot_));
    mostrats.reserve(static_cast<size_t>(quantsTot_));
    // The receipts of `noCobratsTot_` the filter still lists.
    const std::vector<int64_t>& noCobrats = noCobratsTot_.files;
    std::vector<bool> llistats(noCobrats.size());
    QSet<ClauRebut> ambFila;  // those of `mostratsTot_` the filter still lists
    const auto pren = [&](const ClauRebut& clau, int64_t fila, const EstatMostrat& ara) {
        EstatMostrat mostrat = ara;
        const auto noCobrat = std::lower_bound(noCobrats.begin(), noCobrats.end(), fila);
        const bool eraNoCobrat = noCobrat != noCobrats.end() && *noCobrat == fila;
        if (eraNoCobrat) llistats[static_cast<size_t>(noCobrat - noCobrats.begin())] = true;
        if (const auto vist = mostratsTot_.constFind(clau); vist != mostratsTot_.cend()) {
            mostrat = *vist;
            ambFila.insert(clau);
        } else if ((eraNoCobrat || (noCobratsTot_.darreraFila && fila > *noCobratsTot_.darreraFila)) &&
                   ara.cobrat()) {
            // Not charged when it was chosen, or added since: any charge is
            // since. (One still not charged is taken as it is now.)
            mostrat = EstatMostrat{};
        }
        if (CobratDesDeMostrat(mostrat, ara)) cobrats.push_back(clau);
        claus.push_back(clau);
        mostrats.emplace_back(mostrat);
    };
    {
        Statement consulta = connexio.prepare(c.sql);
        RecorreFiles(consulta, c.parametres, [&](const Statement& fila) {
            pren(ClauDe(fila), fila.column(2).toLong(), EstatDe(fila.column(3), fila.column(4)));
            return true;
        });
    }
    // Receipts the filter no longer lists that were shown not charged, and
    // are charged now: they were chosen, and another station charged them
    // meanwhile, so they stay to be told.
    const auto deixat = [&](const ClauRebut& clau, const EstatMostrat& mostrat, const EstatMostrat& ara) {
        if (!CobratDesDeMostrat(mostrat, ara)) return;
        cobrats.push_back(clau);
        claus.push_back(clau);
        mostrats.emplace_back(mostrat);
    };
    std::vector<Value> files;
    for (size_t i = 0; i < noCobrats.size(); ++i)
        if (!llistats[i]) files.emplace_back(noCobrats[i]);
    for (size_t inici = 0; inici < files.size(); inici += kClausPerLot) {
        const size_t quants = std::min(kClausPerLot, files.size() - inici);
        QStringList llocs;
        for (size_t i = 0; i < quants; ++i) llocs << QStringLiteral("?");
        Statement consulta = connexio.prepare(QStringLiteral("Select Serie, NumFactura, DataCobrament, DataImpagament "
                                                             "From Rebuts Where rowid In (") +
                                              llocs.join(QLatin1Char(',')) + QLatin1Char(')'));
        RecorreFiles(consulta,
                     std::vector<Value>(files.begin() + static_cast<std::ptrdiff_t>(inici),
                                        files.begin() + static_cast<std::ptrdiff_t>(inici + quants)),
                     [&](const Statement& fila) {
                         const ClauRebut clau = ClauDe(fila);
                         // The grid's rows say how they were shown.
                         if (!mostratsTot_.contains(clau))
                             deixat(clau, EstatMostrat{}, EstatDe(fila.column(2), fila.column(3)));
                         return true;
                     });
    }
    std::vector<ClauRebut> vistos;
    for (auto it = mostratsTot_.cbegin(); it != mostratsTot_.cend(); ++it)
        if (!ambFila.contains(it.key())) vistos.push_back(it.key());
    SentenciaPerLots llegeix(connexio, QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura, DataCobrament, "
                                                      "DataImpagament From Rebuts Where %1"));
    for (const LotClaus& lot : Lots(vistos)) {
        llegeix.executa(lot, {}, [&](const Statement& fila) {
            const ClauRebut clau = ClauDe(fila);
            if (const auto vist = mostratsTot_.constFind(clau); vist != mostratsTot_.cend())
                deixat(clau, *vist, EstatDe(fila.column(2), fila.column(3)));
            return true;
        });
    }
    if (lectura) lectura->commit();
    tot_.reset();
    quantsTot_ = 0;
    noCobratsTot_ = {};
    mostratsTot_.clear();
    claus_ = std::move(claus);
    mostratsPerFer_ = std::move(mostrats);
    conjunt_.clear();
    conjuntFet_ = false;
    return cobrats;
}

void SeleccioRebuts::nomesLlistats(Connection& connexio, const FiltreCobraments& filtre, int64_t quants) {
    if (tot_) {
        // The whole filter is what it lists.
        quantsTot_ = quants;
        return;
    }
    if (claus_.empty()) return;
    QSet<ClauRebut> hiSon;
    const auto llistat = [&hiSon](const Statement& fila) {
        hiSon.insert(ClauComparada(fila.column(0).toString(), fila.column(1).toString()));
        return true;
    };
    if (quants <= kLlistatsPerSeleccionat * static_cast<int64_t>(claus_.size())) {
        // A list not much longer than the selection is read whole.
        const ConsultaCobraments consulta = ConsultaClausCobraments(filtre, QString(), true, TriaCami(connexio, filtre));
        Statement sentencia = connexio.prepare(consulta.sql);
        RecorreFiles(sentencia, consulta.parametres, llistat);
    } else {
        // Otherwise the selection's keys are looked up in it, a batch at a
        // time; the statement's "%1" is where each batch's key condition goes.
        const ConsultaCobraments consulta = ConsultaClausLlistades(filtre, QStringLiteral("%1"));
        SentenciaPerLots llistats(connexio, consulta.sql);
        for (const LotClaus& lot : Lots(claus_)) llistats.executa(lot, consulta.parametres, llistat);
    }
    const auto fora = [&](const ClauRebut& clau) {
        return !hiSon.contains(ClauComparada(clau.Serie, clau.NumFactura));
    };
    if (conjuntFet_) {
        for (const ClauRebut& clau : claus_)
            if (fora(clau)) conjunt_.remove(clau);
        std::erase_if(claus_, fora);
        return;
    }
    // The charges shown go with their keys.
    size_t queden = 0;
    for (size_t i = 0; i < claus_.size(); ++i) {
        if (fora(claus_[i])) continue;
        claus_[queden] = std::move(claus_[i]);
        mostratsPerFer_[queden] = mostratsPerFer_[i];
        ++queden;
    }
    claus_.resize(queden);
    mostratsPerFer_.resize(queden);
}

bool SeleccioRebuts::conte(const ClauRebut& clau) const {
    if (tot_) return true;
    fesConjunt();
    return conjunt_.contains(clau);
}

void SeleccioRebuts::fesConjunt() const {
    if (conjuntFet_) return;
    conjunt_.clear();
    conjunt_.reserve(static_cast<qsizetype>(claus_.size()));
    for (size_t i = 0; i < claus_.size(); ++i)
        conjunt_.insert(claus_[i], i < mostratsPerFer_.size() ? mostratsPerFer_[i] : std::nullopt);
    mostratsPerFer_.clear();
    conjuntFet_ = true;
}

std::vector<ClauRebut> SeleccioRebuts::claus(Connection& connexio) const {
    if (!tot_) return claus_;
    const ConsultaCobraments c = ConsultaClausCobraments(tot_->filtre, tot_->campOrdenacio, tot_->descendent,
                                                         TriaCami(connexio, tot_->filtre));
    Statement consulta = connexio.prepare(c.sql);
    std::vector<ClauRebut> claus;
    claus.reserve(static_cast<size_t>(quantsTot_));
    RecorreFiles(consulta, c.parametres, [&](const Statement& fila) {
        claus.push_back({fila.column(0).toString(), fila.column(1).toString()});
        return true;
    });
    return claus;
}

int CobraRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui, RebutsCanviats* canviats,
                RebutsNoTocats* noTocats) {
    return MarcaRebuts(connexio, seleccio,
                       {QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=Null Where %1"),
                        QStringLiteral("(DataCobrament Is Null Or DataImpagament Is Not Null)"),
                        false,
                        {Value(avui)},
                        [&](const EstatMostrat&) { return EstatMostrat{avui, {}}; }},
                       canviats, noTocats);
}

int ImpagaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui, RebutsCanviats* canviats,
                 RebutsNoTocats* noTocats) {
    return MarcaRebuts(connexio, seleccio,
                       {QStringLiteral("Update Rebuts Set DataImpagament=? Where %1"),
                        QStringLiteral("DataImpagament Is Null And DataCobrament Is Not Null"),
                        true,
                        {Value(avui)},
                        [&](const EstatMostrat& abans) { return EstatMostrat{abans.DataCobrament, avui}; }},
                       canviats, noTocats);
}

QString MissatgeNoTocats(const RebutsNoTocats& noTocats) {
    QStringList linies;
    for (const RebutNoTocat& rebut : noTocats) linies << rebut.descripcio;
    return LlistaLimitada(kNoTocats, linies);
}

int CanviaBancRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QString& banc) {
    return PerLotsDeRebuts(connexio, seleccio,
                           QStringLiteral("Update Rebuts Set CodiBancFact=? Where %1 And "
                                       "CodiBancFact Is Not Null And Trim(CodiBancFact)<>''"),
                        {Value(banc)});
}

int BorraPrimerRebut(Connection& connexio, const SeleccioRebuts& seleccio) {
    return PerLotsDeRebuts(connexio, seleccio,
                           QStringLiteral("Update Socis Set PrimerRebut=0 Where PrimerRebut<>0 And CodiSoci In (Select "
                                       "Rebuts.CodiSoci From Rebuts Where %1)"),
                        {});
}

QString FiltreImpressioRebuts(const QString& usuari) {
    return QStringLiteral("(((Rebuts.Marca)='") + DoblaCometes(usuari.trimmed()) + QStringLiteral("'))");
}

void BorraMarquesUsuari(Connection& connexio, const QString& usuari) {
    connexio.execute(QStringLiteral("Update Rebuts Set Marca='' Where Marca=?"), {Value(usuari.trimmed())});
}

MarquesImpressio MarcaPerImprimir(Connection& connexio, const SeleccioRebuts& seleccio, const QString& usuari) {
    const QString marca = usuari.trimmed();
    MarquesImpressio resultat;
    Transaction transaccio(connexio, true);
    // Earlier marks would print again with this selection.
    BorraMarquesUsuari(connexio, marca);
    const std::vector<ClauRebut> claus = seleccio.claus(connexio);
    SentenciaPerLots impres(connexio, QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.Impres From "
                                                     "Rebuts Where %1"));
    SentenciaPerLots marcat(connexio, QStringLiteral("Update Rebuts Set Marca=?, Impres=? Where %1"));
    // The receipts not printed before, as the engine compares keys.
    QSet<ClauRebut> nous;
    for (const LotClaus& lot : Lots(claus)) {
        // Receipts deleted by another station meanwhile are not there.
        impres.executa(lot, {}, [&](const Statement& fila) {
            if (!fila.column(2).toBool()) nous.insert(ClauComparada(fila.column(0).toString(), fila.column(1).toString()));
            return true;
        });
        resultat.marcats += marcat.executa(lot, {marca, true});
    }
    for (const ClauRebut& clau : claus)
        if (nous.contains(ClauComparada(clau.Serie, clau.NumFactura))) resultat.nousImpresos.push_back(clau);
    transaccio.commit();
    return resultat;
}

void DesfesImpres(Connection& connexio, const std::vector<ClauRebut>& claus) {
    if (claus.empty()) return;
    Transaction transaccio(connexio, true);
    SentenciaPerLots escriptura(connexio, QStringLiteral("Update Rebuts Set Impres=? Where %1"));
    for (const LotClaus& lot : Lots(claus)) escriptura.executa(lot, {false});
    transaccio.commit();
}

}  // namespace orvalda
