#include "forms/combo_llistes.h"

#include <QAbstractItemView>

namespace orvalda {

QString CellaActual(QAbstractItemView* grid, int columna) {
    if (!grid || !grid->model() || !grid->currentIndex().isValid()) return {};
    const QModelIndex index = grid->model()->index(grid->currentIndex().row(), columna);
    return grid->model()->data(index).toString();
}

void OmpleComboLlistes(Context& context, QComboBox& combo, const QString& sql) {
    combo.clear();
    try {
        Statement noms = context.Connexio.prepare(sql);
        while (noms.step()) combo.addItem(noms.column(0).toString());
    } catch (const Error& error) {
        context.dialogs.messageBox(error.numberAndDescription(), msg::Critical, QString());
    }
    // No name is chosen until the user chooses one.
    combo.setCurrentIndex(-1);
}

void TriaLlista(QComboBox& combo, const QString& llista) {
    if (combo.findText(llista, Qt::MatchFixedString) < 0) combo.addItem(llista);
    combo.setCurrentIndex(combo.findText(llista, Qt::MatchFixedString));
}

}  // namespace orvalda
