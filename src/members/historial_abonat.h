// The member's history as the member window's two grids show it: the
// member's receipts and turnstile passages, each narrowed by the filter
// option chosen below its grid. The member's code is the query's one
// parameter.
#pragma once

#include <QString>

class QTableView;

namespace orvalda {

class ModelConsulta;

// The options of `optRebuts` and `optRegistre`, in their order.
enum class FiltreRebuts { Tots = 0, Cobrats = 1, Impagats = 2, Pendents = 3 };
enum class FiltreRegistre { Tots = 0, Correctes = 1, Incorrectes = 2 };

// Charged: a charge date and no return date. Returned: a return date,
// charged or not. Pending: neither date. Ordered by series, then number
// from the newest.
QString ConsultaRebuts(FiltreRebuts filtre);
// Passages, newest first.
QString ConsultaRegistre(FiltreRegistre filtre);

// Captions, hidden columns and widths of the grids, once their query is open.
void PreparaGridRebuts(QTableView& grid, ModelConsulta& model);
void PreparaGridRegistre(QTableView& grid, ModelConsulta& model);

}  // namespace orvalda
