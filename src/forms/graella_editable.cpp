#include "forms/graella_editable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <optional>

#include "forms/guarda_finestra.h"
#include "forms/model_taula.h"
#include "moc_graella_editable.cpp"

namespace orvalda {

GraellaEditable::GraellaEditable(Context& context, QWidget* parent) : QTableView(parent), context_(context) {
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
    if (!model_ || !model_->enEdicio()) return true;
    // A cell still open hands its text to the row first.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
    }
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

void GraellaEditable::keyPressEvent(QKeyEvent* event) {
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
