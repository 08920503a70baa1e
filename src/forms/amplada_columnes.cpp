/*
 * Sizes a grid's columns from its model and keeps them sized as the model changes. Model signals
 * lead either to modelReiniciat, which measures afresh, or to mesuraFiles, which only raises the
 * widest cell recorded per column in contingut_; both end in aplica, which sets one column's
 * width. Widths dragged by the user are caught from the header, kept in usuari_, and win over
 * computed ones. Two flags tell the sizer's own resizes from the user's, and an event filter
 * maintains the dragging flag and shows tool tips for cut cells.
 */
#include "forms/amplada_columnes.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "forms/model_graella.h"
#include "moc_amplada_columnes.cpp"

namespace orvalda {

// The sizer is found again by its type among the grid's direct children, where the constructor
// puts it. A new sizer has no model yet, so a grid that already has one goes through enllacaModel,
// which also sizes the columns.
AmpladaColumnes& AmpladaColumnes::de(QTableView& graella) {
    auto* sizer = graella.findChild<AmpladaColumnes*>(QString(), Qt::FindDirectChildrenOnly);
    if (!sizer) sizer = new AmpladaColumnes(graella);
    if (sizer->model_ != graella.model()) sizer->enllacaModel();
    else sizer->ajusta();
    return *sizer;
}

AmpladaColumnes::AmpladaColumnes(QTableView& graella) : QObject(&graella), graella_(graella) {
    // One line a row: a text that does not fit is cut, never wrapped into a
    // row too low to show it.
    graella_.setWordWrap(false);
    QHeaderView* capcalera = graella_.horizontalHeader();
    capcalera->setStretchLastSection(false);
    // Only resizes made while the mouse is down, and not by aplica, count as the user's. The
    // column count is stored with them so that modelReiniciat can tell whether they still apply.
    connect(capcalera, &QHeaderView::sectionResized, this, [this](int columna, int, int amplada) {
        if (aplicant_ || !arrossegant_) return;
        usuari_[columna] = amplada;
        columnesUsuari_ = graella_.horizontalHeader()->count();
    });
    // The filters go on the viewports because mouse and tool tip events arrive there, not at the
    // header or the grid itself.
    capcalera->viewport()->installEventFilter(this);
    graella_.viewport()->installEventFilter(this);
}

// The old connections must go first, or the previous model, if still alive, would keep resizing
// this grid. The user's widths belong to that model's columns and are dropped; the designed
// minimums in minims_ stay.
void AmpladaColumnes::enllacaModel() {
    for (const QMetaObject::Connection& connexio : connexions_) disconnect(connexio);
    connexions_.clear();
    model_ = graella_.model();
    usuari_.clear();
    columnesUsuari_ = -1;
    if (model_) {
        QAbstractItemModel* m = model_;
        connexions_ = {
            connect(m, &QAbstractItemModel::modelReset, this, &AmpladaColumnes::modelReiniciat),
            connect(m, &QAbstractItemModel::layoutChanged, this, &AmpladaColumnes::modelReiniciat),
            connect(m, &QAbstractItemModel::columnsInserted, this, &AmpladaColumnes::modelReiniciat),
            connect(m, &QAbstractItemModel::columnsRemoved, this, &AmpladaColumnes::modelReiniciat),
            connect(m, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex& pare, int primera, int darrera) {
                        if (!pare.isValid() && !unCopPerLectura_) mesuraFiles(primera, darrera);
                    }),
            connect(m, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& dalt, const QModelIndex& baix) {
                        // Changed cells are measured even when widths are set once per read. A
                        // value that got shorter does not narrow its column, since mesuraFiles
                        // only raises the recorded width.
                        mesuraFiles(dalt.row(), baix.row(), dalt.column(), baix.column());
                    }),
            connect(m, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation orientacio, int primera, int darrera) {
                        if (orientacio != Qt::Horizontal) return;
                        for (int c = primera; c <= darrera; ++c) aplica(c);
                    }),
        };
        if (auto* graella = qobject_cast<ModelGraella*>(m))
            connexions_.push_back(connect(graella, &ModelGraella::filesLlegides, this,
                                          [this](int primera, int darrera) {
                                              if (!unCopPerLectura_) mesuraFiles(primera, darrera);
                                          }));
    }
    modelReiniciat();
}

// Starts measuring from zero, so columns can also become narrower here.
void AmpladaColumnes::modelReiniciat() {
    const int columnes = model_ ? model_->columnCount() : 0;
    contingut_.assign(static_cast<size_t>(columnes), 0);
    // The user's widths stay for the same columns read again.
    if (columnes != columnesUsuari_) usuari_.clear();
    if (model_) mesuraFiles(0, model_->rowCount() - 1);
    // Still needed after mesuraFiles, which applies only the columns whose measured content
    // changed: a column with no cells to measure must still get its caption or minimum width, and
    // one whose content is gone must shrink.
    ajusta();
}

// A minimum may be set before the model has the column: aplica then does nothing, and the stored
// value is used once the column exists.
void AmpladaColumnes::setMinim(int columna, int pixels) {
    minims_[columna] = std::max(pixels, 0);
    aplica(columna);
}

void AmpladaColumnes::setMinimTwips(int columna, int twips) {
    // A twip is 1/1440 of an inch, so at 96 dpi 1000 twips are 66.67 pixels, rounded to 67.
    setMinim(columna, static_cast<int>(std::lround(twips * graella_.logicalDpiX() / 1440.0)));
}

int AmpladaColumnes::minim(int columna) const {
    const auto trobat = minims_.find(columna);
    return trobat == minims_.end() ? 0 : trobat->second;
}

int AmpladaColumnes::maxim() const { return kMaximCaracters * graella_.fontMetrics().averageCharWidth(); }

// Callers make sure that model_ is set; it is not tested here.
int AmpladaColumnes::mesuraCella(int fila, int columna) const {
    const QModelIndex index = model_->index(fila, columna);
    // As the grid measures a column for its own resizing: the cell's size and the grid line.
    return graella_.sizeHintForIndex(index).width() + (graella_.showGrid() ? 1 : 0);
}

void AmpladaColumnes::mesuraFiles(int primera, int darrera, int primeraColumna, int darreraColumna) {
    if (!model_) return;
    const int columnes = static_cast<int>(contingut_.size());
    // The default of -1, or a column past the end, means up to the last column. Without columns
    // the range turns out empty and the next test returns.
    if (darreraColumna < 0 || darreraColumna >= columnes) darreraColumna = columnes - 1;
    primeraColumna = std::max(primeraColumna, 0);
    if (primeraColumna > darreraColumna) return;
    const auto* graella = qobject_cast<const ModelGraella*>(model_.data());
    std::vector<std::pair<int, int>> trams;
    if (graella) {
        // A ModelGraella tells which parts of the range it has read, and just those are measured.
        trams = graella->tramsLlegits(primera, darrera);
    } else {
        primera = std::max(primera, 0);
        darrera = std::min(darrera, model_->rowCount() - 1);
        if (primera <= darrera) trams.emplace_back(primera, darrera);
    }
    // The widths from before are kept so that only columns that grew are applied. With 80
    // recorded, a cell of 95 raises the column to 95 and resizes it; a cell of 70 changes nothing.
    std::vector<int> abans(contingut_.begin(), contingut_.end());
    for (const auto& [desDe, finsA] : trams)
        for (int fila = desDe; fila <= finsA; ++fila)
            for (int c = primeraColumna; c <= darreraColumna; ++c) {
                int& mida = contingut_[static_cast<size_t>(c)];
                mida = std::max(mida, mesuraCella(fila, c));
            }
    for (int c = primeraColumna; c <= darreraColumna; ++c)
        if (contingut_[static_cast<size_t>(c)] != abans[static_cast<size_t>(c)]) aplica(c);
}

int AmpladaColumnes::ampladaText(const QString& text) const {
    // As the style measures a cell of text alone: the text and a margin on each side.
    const int marge = graella_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &graella_) + 1;
    return graella_.fontMetrics().horizontalAdvance(text) + 2 * marge + (graella_.showGrid() ? 1 : 0);
}

int AmpladaColumnes::ampladaNecessaria(int columna) const {
    const QHeaderView* capcalera = graella_.horizontalHeader();
    const int contingut =
        columna >= 0 && static_cast<size_t>(columna) < contingut_.size() ? contingut_[static_cast<size_t>(columna)] : 0;
    // The cap limits the cells' content alone, so a minimum or caption may exceed it. With a cap
    // of 420, content of 500 counts as 420: a minimum of 100 gives 420, one of 450 gives 450, if
    // the caption needs less.
    return std::max({minim(columna), capcalera->minimumSectionSize(), capcalera->sectionSizeHint(columna),
                     std::min(contingut, maxim())});
}

void AmpladaColumnes::aplica(int columna) {
    if (!model_ || columna < 0 || columna >= model_->columnCount()) return;
    const auto donada = usuari_.find(columna);
    const int amplada = donada != usuari_.end() ? donada->second : ampladaNecessaria(columna);
    if (graella_.columnWidth(columna) == amplada) return;
    // setColumnWidth emits sectionResized before it returns. Without the flag, a column sized
    // while the mouse is down on the header would be recorded as the user's width.
    aplicant_ = true;
    graella_.setColumnWidth(columna, amplada);
    aplicant_ = false;
}

void AmpladaColumnes::ajusta() {
    if (!model_) return;
    // The count differs when the columns changed without a measurement. modelReiniciat brings
    // contingut_ to the model's count before it calls back here, so the second pass goes on to the
    // loop.
    if (static_cast<int>(contingut_.size()) != model_->columnCount()) {
        modelReiniciat();
        return;
    }
    for (int c = 0; c < model_->columnCount(); ++c) aplica(c);
}

bool AmpladaColumnes::eventFilter(QObject* objecte, QEvent* event) {
    if (objecte == graella_.horizontalHeader()->viewport()) {
        // Widths changed between the press and the release are the user's.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            arrossegant_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { arrossegant_ = false; });
        return false;
    }
    if (objecte == graella_.viewport() && event->type() == QEvent::ToolTip && model_) {
        // A cut text shows whole in its tool tip.
        const auto* ajuda = static_cast<QHelpEvent*>(event);
        const QModelIndex index = graella_.indexAt(ajuda->pos());
        if (!index.isValid()) return false;
        // A tool tip supplied by the model takes precedence: returning false leaves the event to
        // the grid, which shows it.
        if (model_->data(index, Qt::ToolTipRole).isValid()) return false;
        if (mesuraCella(index.row(), index.column()) <= graella_.columnWidth(index.column())) return false;
        QToolTip::showText(ajuda->globalPos(), model_->data(index, Qt::DisplayRole).toString(), graella_.viewport(),
                           graella_.visualRect(index));
        // Stops the event here, so that the grid does not handle it as well and replace the tip
        // just shown.
        return true;
    }
    return false;
}

}  // namespace orvalda
