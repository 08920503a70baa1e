// What every grid of the system shows the same way, whether it only reads a
// query (`ModelConsulta`) or edits a table (`ModelTaula`): the column
// captions, a display format per column, the default display of a value, and
// amounts aligned to the right.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <utility>
#include <vector>

#include "data/value.h"

namespace orvalda {

class ModelGraella : public QAbstractTableModel {
    Q_OBJECT
public:
    using Format = std::function<QString(const Value&)>;

    // Column captions; a column without one shows its field name.
    void setTitol(int column, const QString& titol);
    // How a column's values read, in place of the default display.
    void setFormat(int column, Format format);

    // The stored value of a cell; Null outside the grid.
    virtual Value valor(int row, int column) const = 0;
    // The rows of [primera, darrera] whose values are at hand, as spans of
    // rows in order. A model that reads only the pages shown has not read the
    // others: what measures or walks the rows looks at these alone.
    virtual std::vector<std::pair<int, int>> tramsLlegits(int primera, int darrera) const;
    // A cell as the grid shows it.
    QString text(int row, int column) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The default display of a value: money "#,##0.00 " (with a closing
    // blank), dates "dd/mm/yyyy" with the time when it has one, Yes/No
    // fields "Sí"/"No", decimals with ",".
    static QString textValor(const Value& value);

signals:
    // Rows that were in the grid unread now hold their values (a page read
    // where the user went).
    void filesLlegides(int primera, int darrera);

protected:
    explicit ModelGraella(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The field name a column shows when it has no caption, and its ADO type.
    virtual QString nomColumna(int column) const = 0;
    virtual int tipusAdo(int column) const = 0;

    // The display text and the alignment of a cell; nothing for other roles.
    QVariant dadaComuna(const QModelIndex& index, int role) const;
    // A value shown through its column's format.
    QString textFormatat(int column, const Value& value) const;
    // Called as the columns are read: captions and formats stay while the
    // number of columns does, so the same query read again keeps them.
    void ajustaColumnes(size_t count);

private:
    bool columnaValida(int column) const { return column >= 0 && static_cast<size_t>(column) < titols_.size(); }

    std::vector<QString> titols_;
    std::vector<Format> formats_;
};

}  // namespace orvalda
