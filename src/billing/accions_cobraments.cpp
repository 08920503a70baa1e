#include "billing/accions_cobraments.h"

#include <sqlite3.h>

#include <algorithm>

#include "billing/recorre_files.h"
#include "forms/text_helpers.h"

namespace orvalda {
namespace {

// Runs one write per selected receipt in one write-locked transaction and
// counts the rows it changed.
int PerCadaRebut(Connection& connexio, const SeleccioRebuts& seleccio, const QString& sql,
                 const std::vector<Value>& abans) {
    Transaction transaccio(connexio, true);
    const std::vector<ClauRebut> claus = seleccio.claus(connexio);
    Statement escriptura = connexio.prepare(sql);
    int canviats = 0;
    for (const ClauRebut& clau : claus) {
        std::vector<Value> valors = abans;
        valors.emplace_back(clau.Serie);
        valors.emplace_back(clau.NumFactura);
        RecorreFiles(escriptura, valors);
        canviats += sqlite3_changes(connexio.handle());
    }
    transaccio.commit();
    return canviats;
}

}  // namespace

void SeleccioRebuts::afegeix(const ClauRebut& clau) {
    if (std::find(claus_.begin(), claus_.end(), clau) == claus_.end()) claus_.push_back(clau);
}

void SeleccioRebuts::treu(const ClauRebut& clau) { claus_.erase(std::remove(claus_.begin(), claus_.end(), clau), claus_.end()); }

void SeleccioRebuts::buida() {
    claus_.clear();
    tot_.reset();
    quantsTot_ = 0;
}

void SeleccioRebuts::seleccionaTot(TotElFiltre tot, int64_t quants) {
    claus_.clear();
    tot_ = std::move(tot);
    quantsTot_ = quants;
}

void SeleccioRebuts::concreta(Connection& connexio) {
    if (!tot_) return;
    std::vector<ClauRebut> claus = this->claus(connexio);
    tot_.reset();
    quantsTot_ = 0;
    claus_ = std::move(claus);
}

bool SeleccioRebuts::conte(const ClauRebut& clau) const {
    if (tot_) return true;
    return std::find(claus_.begin(), claus_.end(), clau) != claus_.end();
}

std::vector<ClauRebut> SeleccioRebuts::claus(Connection& connexio) const {
    if (!tot_) return claus_;
    const ConsultaCobraments c = ConsultaClausCobraments(tot_->filtre, tot_->campOrdenacio, tot_->descendent);
    Statement consulta = connexio.prepare(c.sql);
    std::vector<ClauRebut> claus;
    RecorreFiles(consulta, c.parametres, [&](const Statement& fila) {
        claus.push_back({fila.column(0).toString(), fila.column(1).toString()});
        return true;
    });
    return claus;
}

int CobraRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui) {
    return PerCadaRebut(connexio, seleccio,
                        QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=Null Where Serie=? And "
                                       "NumFactura=? And (DataCobrament Is Null Or DataImpagament Is Not Null)"),
                        {Value(avui)});
}

int ImpagaRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QDate& avui) {
    return PerCadaRebut(connexio, seleccio,
                        QStringLiteral("Update Rebuts Set DataImpagament=? Where Serie=? And NumFactura=? And "
                                       "DataImpagament Is Null And DataCobrament Is Not Null"),
                        {Value(avui)});
}

int CanviaBancRebuts(Connection& connexio, const SeleccioRebuts& seleccio, const QString& banc) {
    return PerCadaRebut(connexio, seleccio,
                        QStringLiteral("Update Rebuts Set CodiBancFact=? Where Serie=? And NumFactura=? And "
                                       "CodiBancFact Is Not Null And Trim(CodiBancFact)<>''"),
                        {Value(banc)});
}

int BorraPrimerRebut(Connection& connexio, const SeleccioRebuts& seleccio) {
    return PerCadaRebut(connexio, seleccio,
                        QStringLiteral("Update Socis Set PrimerRebut=0 Where PrimerRebut<>0 And CodiSoci=(Select "
                                       "CodiSoci From Rebuts Where Serie=? And NumFactura=?)"),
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
    Statement impres = connexio.prepare(QStringLiteral("Select Impres From Rebuts Where Serie=? And NumFactura=?"));
    Statement marcat = connexio.prepare(
        QStringLiteral("Update Rebuts Set Marca=?, Impres=? Where Serie=? And NumFactura=?"));
    for (const ClauRebut& clau : claus) {
        std::optional<bool> jaImpres;
        RecorreFiles(impres, {clau.Serie, clau.NumFactura}, [&](const Statement& fila) {
            jaImpres = fila.column(0).toBool();
            return false;
        });
        if (!jaImpres) continue;  // deleted by another station meanwhile
        RecorreFiles(marcat, {marca, true, clau.Serie, clau.NumFactura});
        ++resultat.marcats;
        if (!*jaImpres) resultat.nousImpresos.push_back(clau);
    }
    transaccio.commit();
    return resultat;
}

void DesfesImpres(Connection& connexio, const std::vector<ClauRebut>& claus) {
    if (claus.empty()) return;
    Transaction transaccio(connexio, true);
    Statement escriptura = connexio.prepare(QStringLiteral("Update Rebuts Set Impres=? Where Serie=? And NumFactura=?"));
    for (const ClauRebut& clau : claus) RecorreFiles(escriptura, {false, clau.Serie, clau.NumFactura});
    transaccio.commit();
}

}  // namespace orvalda
