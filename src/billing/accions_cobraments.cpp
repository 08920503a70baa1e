#include "billing/accions_cobraments.h"

#include <sqlite3.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <map>

#include "billing/recorre_files.h"
#include "forms/text_helpers.h"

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

}  // namespace

int EscriuPerLots(Connection& connexio, const std::vector<ClauRebut>& claus, const QString& sql,
                  const std::vector<Value>& abans) {
    SentenciaPerLots escriptura(connexio, sql);
    int canviats = 0;
    for (const LotClaus& lot : Lots(claus)) canviats += escriptura.executa(lot, abans);
    return canviats;
}

void SeleccioRebuts::afegeix(const ClauRebut& clau) {
    if (conjunt().contains(clau)) return;
    conjunt_.insert(clau);
    claus_.push_back(clau);
}

void SeleccioRebuts::treu(const ClauRebut& clau) {
    if (!conjunt().contains(clau)) return;
    conjunt_.remove(clau);
    claus_.erase(std::remove(claus_.begin(), claus_.end(), clau), claus_.end());
}

void SeleccioRebuts::buida() {
    claus_.clear();
    conjunt_.clear();
    tot_.reset();
    quantsTot_ = 0;
}

void SeleccioRebuts::seleccionaTot(TotElFiltre tot, int64_t quants) {
    claus_.clear();
    conjunt_.clear();
    tot_ = std::move(tot);
    quantsTot_ = quants;
}

void SeleccioRebuts::concreta(Connection& connexio) {
    if (!tot_) return;
    std::vector<ClauRebut> claus = this->claus(connexio);
    tot_.reset();
    quantsTot_ = 0;
    claus_ = std::move(claus);
    conjunt_.clear();
    conjuntFet_ = false;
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
    std::erase_if(claus_, [&](const ClauRebut& clau) { return !hiSon.contains(ClauComparada(clau.Serie, clau.NumFactura)); });
    conjunt_.clear();
    conjuntFet_ = false;
}

bool SeleccioRebuts::conte(const ClauRebut& clau) const {
    if (tot_) return true;
    return conjunt().contains(clau);
}

const QSet<ClauRebut>& SeleccioRebuts::conjunt() const {
    if (!conjuntFet_) {
        conjunt_ = QSet<ClauRebut>(claus_.begin(), claus_.end());
        conjuntFet_ = true;
    }
    return conjunt_;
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

int CobraRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui) {
    return PerLotsDeRebuts(connexio, seleccio,
                           QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=Null Where %1 And "
                                       "(DataCobrament Is Null Or DataImpagament Is Not Null)"),
                        {Value(avui)});
}

int ImpagaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui) {
    return PerLotsDeRebuts(connexio, seleccio,
                           QStringLiteral("Update Rebuts Set DataImpagament=? Where %1 And "
                                       "DataImpagament Is Null And DataCobrament Is Not Null"),
                        {Value(avui)});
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
