// Readable grids, checked against the font's own measures: every column shown
// is wide enough for its caption and for the text of each row its model has
// at hand, rows keep to one line and the last column is not stretched. A text
// wider than the grids' cap may be cut (its tool tip shows it whole).
#pragma once

#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>

#include "forms/amplada_columnes.h"
#include "forms/model_graella.h"

namespace orvalda::test {

// The room a cell's text takes: the text, the margin the style leaves on
// each side, a check box when the cell has one, and the grid line.
inline int AmpladaText(const QTableView& grid, const QString& text, bool casella = false) {
    const int marge = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    int amplada = grid.fontMetrics().horizontalAdvance(text) + 2 * marge + (grid.showGrid() ? 1 : 0);
    if (casella) amplada += grid.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &grid) + 2 * marge;
    return amplada;
}

// The room a caption takes in the header.
inline int AmpladaTitol(const QTableView& grid, const QString& titol) {
    const QHeaderView* capcalera = grid.horizontalHeader();
    return capcalera->fontMetrics().horizontalAdvance(titol) +
           2 * capcalera->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, capcalera);
}

inline ::testing::AssertionResult ColumnesLlegibles(const QTableView& grid) {
    QStringList faltes;
    if (grid.wordWrap()) faltes << QStringLiteral("cells wrap");
    if (grid.horizontalHeader()->stretchLastSection()) faltes << QStringLiteral("the last column stretches");
    const QAbstractItemModel* model = grid.model();
    if (!model) return ::testing::AssertionFailure() << "no model";
    const auto* graella = qobject_cast<const ModelGraella*>(model);
    const int sostre = AmpladaColumnes::kMaximCaracters * grid.fontMetrics().averageCharWidth();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const int amplada = grid.columnWidth(c);
        const QString titol = model->headerData(c, Qt::Horizontal).toString();
        if (amplada < AmpladaTitol(grid, titol))
            faltes << QStringLiteral("caption '%1' needs %2, has %3").arg(titol).arg(AmpladaTitol(grid, titol)).arg(amplada);
        std::vector<std::pair<int, int>> trams;
        if (graella) trams = graella->tramsLlegits(0, model->rowCount() - 1);
        else if (model->rowCount() > 0) trams.emplace_back(0, model->rowCount() - 1);
        for (const auto& [primera, darrera] : trams) {
            for (int fila = primera; fila <= darrera; ++fila) {
                const QModelIndex index = model->index(fila, c);
                const QString text = model->data(index, Qt::DisplayRole).toString();
                const int cal = AmpladaText(grid, text, model->flags(index) & Qt::ItemIsUserCheckable);
                if (amplada < std::min(cal, sostre))
                    faltes << QStringLiteral("'%1' in column '%2' needs %3, has %4").arg(text, titol).arg(cal).arg(amplada);
            }
        }
    }
    if (faltes.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << grid.objectName().toStdString() << ": "
                                         << faltes.mid(0, 10).join(QStringLiteral("; ")).toStdString();
}

}  // namespace orvalda::test
