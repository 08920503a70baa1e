// What the collections window lists: the receipts joined to their member,
// billing bank and payment form, narrowed by issue date, collection state,
// printed flag, payment form and billing bank. The filter's values are bound
// as parameters; the grid's ordering comes only from its own columns. The
// count and sum run over the same join and condition as the list, so the
// label always describes the rows shown.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "data/money.h"
#include "data/value.h"
#include "forms/llista_per_clau.h"

namespace orvalda {

enum class EstatFiltre { Tots, Pendents, Cobrats, Impagats };  // `optEstat`(0..3)
enum class ImpresFiltre { Tots, Si, No };                      // `optImpres`(0..2)

struct FiltreCobraments {
    QDate desde;
    QDate finsA;
    EstatFiltre estat = EstatFiltre::Tots;
    ImpresFiltre impres = ImpresFiltre::Tots;
    std::optional<int64_t> formaPagament;  // `optForma`(1) with an entry chosen
    std::optional<QString> bancFact;       // `optQuin`(1) with an entry chosen
    friend bool operator==(const FiltreCobraments&, const FiltreCobraments&) = default;
};

// One column of the grid: its caption, the field name it is known by (what
// `CampOrdenacio` holds) and the expression that selects and orders it.
struct ColumnaCobraments {
    const char* titol;
    const char* camp;
    const char* expressio;
    int ampladaTwips;
};

// The fifteen columns in their order; after them the grid's query carries
// the receipt's billing bank code (hidden), which the remittance reads.
const std::vector<ColumnaCobraments>& ColumnesCobraments();
inline constexpr int kColumnaSerie = 2;
inline constexpr int kColumnaNumFactura = 3;
inline constexpr int kColumnaCodiSoci = 4;
inline constexpr int kColumnaDataCobrament = 8;
inline constexpr int kColumnaDataImpagament = 9;
inline constexpr int kColumnaCodiBancFact = 15;

// Whether the field name is one of the grid's columns (only those may order it).
bool EsCampOrdenable(const QString& camp);

struct ConsultaCobraments {
    QString sql;
    std::vector<Value> parametres;
};

// How the engine reaches the filter's receipts. Through the issue-date index
// when the period is short; when it covers most of the receipts' dates that
// index narrows nothing, and reading the receipts in the grid's order (which
// stops at the first page) or straight through the table is far quicker than
// gathering nearly all of them by date to sort them.
enum class CamiRebuts { PerData, PerOrdre };
CamiRebuts TriaCami(Connection& connexio, const FiltreCobraments& filtre);

// The condition after "Where" and its values. It is written in the words
// the system's dialect and the engine's SQL share, so the count and sum run
// it as the engine's own.
ConsultaCobraments CondicioCobraments(const FiltreCobraments& filtre, CamiRebuts cami = CamiRebuts::PerData);
// The grid's list, ordered by `campOrdenacio` (a grid field; anything else
// orders by number) and then by the receipt's key, so each row has a place of
// its own and the grid reads it page by page from the rows next to each page.
// Its count is left to the caller.
LlistaPerClau LlistaGraellaCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio, bool descendent,
                                      CamiRebuts cami = CamiRebuts::PerData);
// The same list as one query.
ConsultaCobraments ConsultaGraellaCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                             bool descendent, CamiRebuts cami = CamiRebuts::PerData);
// The receipts' keys in the grid's order, for actions on the whole filter,
// then each one's row number in the data file, payment and return dates.
ConsultaCobraments ConsultaClausCobraments(const FiltreCobraments& filtre, const QString& campOrdenacio,
                                           bool descendent, CamiRebuts cami = CamiRebuts::PerData);
// The row numbers of the receipts the filter lists that are not charged
// (pending or returned), in no order, in the engine's own SQL.
ConsultaCobraments ConsultaNoCobrats(const FiltreCobraments& filtre, CamiRebuts cami = CamiRebuts::PerData);

// The keys of the receipts the filter lists among some: `condicioClaus` is a
// condition on `Rebuts`' keys, joined to the filter's (its values bound after
// the filter's).
ConsultaCobraments ConsultaClausLlistades(const FiltreCobraments& filtre, const QString& condicioClaus);

struct SumaCobraments {
    int64_t quants = 0;
    std::optional<Money> suma;  // none when no receipt is in the filter
    // The highest and lowest amount (the grid's amount column is sized for
    // both); a receipt whose member is gone may count here.
    std::optional<Money> maxim, minim;
};

// The query of the count and sum, in the engine's own SQL: one row, the sum
// in whole ten-thousandths, the count, the highest and the lowest amount.
ConsultaCobraments ConsultaSumaCobraments(const FiltreCobraments& filtre, CamiRebuts cami = CamiRebuts::PerData);
// The count and exact sum of the receipts the grid lists.
SumaCobraments SumaFiltre(Connection& connexio, const FiltreCobraments& filtre);
SumaCobraments SumaFiltre(Connection& connexio, const FiltreCobraments& filtre, CamiRebuts cami);

// `lblSuma`: the count "#,##0", " / ", the sum "#,##0.00 €"; "0 / " when empty.
QString TextSuma(const SumaCobraments& suma);

}  // namespace orvalda
