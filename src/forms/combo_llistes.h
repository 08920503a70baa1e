// What the list windows share: their area in the user's rights, the cells of
// the grid row being edited, and the list-name combo that both list editors
// show, filled from a query's first column and set to a stored name even when
// the query no longer offers it.
#pragma once

#include <QComboBox>
#include <QString>

#include "data/context.h"

class QAbstractItemView;

namespace orvalda {

// The lists' area in the rights string.
inline constexpr int kPosicioLlistes = 7;

// The text in column `columna` of the grid's current row; empty when the grid
// has no current row.
QString CellaActual(QAbstractItemView* grid, int columna);

// Fills the combo from the first column of `sql`, leaving nothing chosen; a
// failed query is shown with its number and description.
void OmpleComboLlistes(Context& context, QComboBox& combo, const QString& sql);

// Chooses `llista`, adding it first when the combo does not hold it.
void TriaLlista(QComboBox& combo, const QString& llista);

}  // namespace orvalda
