// The grid that edits a table through a `ModelTaula`: the row in edit is
// written when the user moves to another row;
// on the add line Enter or Down writes the new row and moves to the next add
// line; Escape drops the edit; Delete removes the row selected with the record
// selector. A refusal is shown (a column's message, or a database error's
// number and description) and the cursor goes back to the row in edit, which
// keeps what was typed. A cell being typed in stays open while the focus goes
// away with its window (another window comes forward, the menu bar) and comes
// back as it was; a key typed just after a click on the current cell opens
// the cell with it. No exception leaves the grid's handlers.
#pragma once

#include <QTableView>
#include <functional>

#include "data/context.h"

namespace orvalda {

class ModelTaula;

class GraellaEditable : public QTableView {
    Q_OBJECT
public:
    explicit GraellaEditable(Context& context, QWidget* parent = nullptr);

    void setModelTaula(ModelTaula* model);
    ModelTaula* modelTaula() const { return model_; }

    // Writes the row in edit, as leaving it does. False when it was refused
    // (the refusal shown, the row still in edit and current).
    bool desaPendent();
    // Deletes a row, as Delete does on a selected row. False when refused.
    bool esborraFila(int row);
    // Runs a piece of the window's work as the grid's own handlers run:
    // refusals and errors shown, never thrown. False when it failed.
    bool executa(const std::function<void()>& feina);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Enter or Down on the add line with a new row in edit: the row is
    // written and the cursor goes to the next add line. False when the
    // current row is no such row.
    bool desaLiniaNova();
    void seleccionaFila(int row);
    void filaCanviada(const QModelIndex& actual, const QModelIndex& anterior);
    void tornaAFilaEnEdicio(int column);

    Context& context_;
    ModelTaula* model_ = nullptr;
};

}  // namespace orvalda
