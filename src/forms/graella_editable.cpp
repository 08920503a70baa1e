#include "forms/graella_editable.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "forms/model_taula.h"
#include "moc_graella_editable.cpp"

namespace orvalda {
namespace {

// A cell's editor closes, handing its text to the row, when the user leaves
// it, but not when the focus only goes away with its window or to the menu
// bar or a menu: the cell then comes back in edit with its text, caret and
// selection, where a closed cell would come back selected and the next key
// would replace what was typed.
class DelegatCella : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && !DeixaElUsuari(*static_cast<QFocusEvent*>(event))) return false;
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

}  // namespace

GraellaEditable::GraellaEditable(Context& context, QWidget* parent) : QTableView(parent), context_(context) {
    setItemDelegate(new DelegatCella(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The record selector selects its whole row, which Delete then removes.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, &GraellaEditable::seleccionaFila);
}

void GraellaEditable::seleccionaFila(int row) {
    if (!model_ || row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) return;
    setCurrentIndex(model_->index(row, std::max(currentIndex().column(), 0)));
    if (currentIndex().row() != row) return;  // the row left was refused
    selectionModel()->select(QItemSelection(model_->index(row, 0), model_->index(row, model_->columnCount() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void GraellaEditable::setModelTaula(ModelTaula* model) {
    model_ = model;
    setModel(model);
    // Connected after the view's own handler, so the view is done with the
    // move before a refused row takes the cursor back.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GraellaEditable::filaCanviada);
}

bool GraellaEditable::executa(const std::function<void()>& feina) {
    // A refusal is the grid's own message, shown once the guard is done (no
    // transaction is open by then); anything else goes through the windows'
    // guard as number and description.
    std::optional<QString> refus;
    const bool fet = GuardaFinestra(context_, [&] {
        try {
            feina();
        } catch (const RefusFila& r) {
            refus = r.missatge();
        }
    });
    if (refus) context_.dialogs.messageBox(*refus, msg::OKOnly | msg::Critical, QString());
    return fet && !refus;
}

bool GraellaEditable::desaPendent() {
    if (!model_) return true;
    // A cell still open hands its text to the row first: the first cell typed
    // in a row is all the row's change until it does (the window closed by a
    // button that takes no focus, with the cell open, would drop it).
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
    }
    if (!model_->enEdicio()) return true;
    if (executa([this] { model_->desa(); })) return true;
    tornaAFilaEnEdicio(currentIndex().column());
    return false;
}

bool GraellaEditable::esborraFila(int row) {
    if (!model_) return false;
    return executa([this, row] { model_->esborra(row); });
}

void GraellaEditable::filaCanviada(const QModelIndex& actual, const QModelIndex& anterior) {
    if (!model_ || !model_->enEdicio() || !anterior.isValid()) return;
    if (actual.isValid() && actual.row() == model_->filaEnEdicio()) return;
    if (executa([this] { model_->desa(); })) return;
    // Back to the refused row once the move that left it is over.
    const int column = anterior.column();
    QTimer::singleShot(0, this, [this, column] { tornaAFilaEnEdicio(column); });
}

void GraellaEditable::tornaAFilaEnEdicio(int column) {
    if (!model_ || !model_->enEdicio()) return;
    const QModelIndex index = model_->index(model_->filaEnEdicio(), std::max(column, 0));
    if (!index.isValid()) return;
    setCurrentIndex(index);
    scrollTo(index);
}

bool GraellaEditable::desaLiniaNova() {
    const int row = currentIndex().row();
    if (!model_ || !model_->enEdicio() || model_->filaEnEdicio() != row || !model_->esLiniaNova(row)) return false;
    // The open cell hands its text to the row and closes first, so it is not
    // left over the add line that takes the row's place.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    if (!desaPendent()) return true;
    // The row saved now stands where the add line was; the new add line follows it.
    int column = 0;
    while (column < model_->columnCount() - 1 && isColumnHidden(column)) ++column;
    const QModelIndex seguent = model_->index(row + 1, column);
    if (seguent.isValid()) {
        setCurrentIndex(seguent);
        scrollTo(seguent);
    }
    return true;
}

void GraellaEditable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Enter in a cell closes it asking for the row to be submitted; on the
    // add line that writes the new row. A move to another row asks the same,
    // but the current row has changed by then and the move writes the row.
    if (hint == QAbstractItemDelegate::SubmitModelCache) desaLiniaNova();
}

void GraellaEditable::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState) {
        // A click on the current cell opens it once a double click can no
        // longer follow, and until then the view drops every key, so a quick
        // clerk lost a code's first letters. The key is the user's next step:
        // the waiting edit is dropped (a trigger the grid does not edit on
        // stops it) and the key does what it does on the grid, opening the
        // cell with what it types.
        edit(currentIndex(), QAbstractItemView::CurrentChanged, nullptr);
    }
    const bool endavant = event->key() == Qt::Key_Down || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool senseModificadors = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Down reaches the grid from an open cell too; Enter there is the cell's own.
    if (endavant && senseModificadors && (event->key() == Qt::Key_Down || state() != QAbstractItemView::EditingState) &&
        desaLiniaNova()) {
        event->accept();
        return;
    }
    if (model_ && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Escape && model_->enEdicio()) {
            model_->cancellaEdicio();
            event->accept();
            return;
        }
        const int row = currentIndex().row();
        if (event->key() == Qt::Key_Delete && row >= 0 && selectionModel()->isRowSelected(row, QModelIndex())) {
            esborraFila(row);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace orvalda
