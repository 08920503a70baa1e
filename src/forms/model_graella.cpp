/*
 * Turns stored values into the text, alignment and headers a grid shows, leaving the values and
 * the row count to the derived model. A cell goes from `valor` through `textFormatat`, which takes
 * the column's own format or else `textValor`. Captions and formats sit in two vectors of equal
 * length, sized by `ajustaColumnes`; until that runs no column is valid and the setters do
 * nothing.
 */
#include "forms/model_graella.h"

#include <algorithm>

#include "moc_model_graella.cpp"

namespace orvalda {

// A different count drops every caption and format, so they are set after this call.
void ModelGraella::ajustaColumnes(size_t count) {
    if (count == titols_.size()) return;
    titols_.assign(count, QString());
    formats_.assign(count, nullptr);
}

std::vector<std::pair<int, int>> ModelGraella::tramsLlegits(int primera, int darrera) const {
    // With 10 rows, -3 to 50 becomes 0 to 9; an empty grid gives a last row of -1 and so no span.
    primera = std::max(primera, 0);
    darrera = std::min(darrera, rowCount() - 1);
    if (primera > darrera) return {};
    return {{primera, darrera}};
}

void ModelGraella::setTitol(int column, const QString& titol) {
    if (!columnaValida(column)) return;
    // A null caption is stored as empty text, because `headerData` takes null to mean that none
    // was set.
    titols_[static_cast<size_t>(column)] = titol.isNull() ? QStringLiteral("") : titol;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ModelGraella::setFormat(int column, Format format) {
    if (!columnaValida(column)) return;
    formats_[static_cast<size_t>(column)] = std::move(format);
    // An empty grid has no last cell to name in the signal.
    if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QString ModelGraella::textFormatat(int column, const Value& value) const {
    if (!columnaValida(column)) return {};
    const Format& format = formats_[static_cast<size_t>(column)];
    return format ? format(value) : textValor(value);
}

QString ModelGraella::text(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return textFormatat(column, valor(row, column));
}

QVariant ModelGraella::dadaComuna(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        if (tipusAdo(index.column()) == 6) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModelGraella::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!columnaValida(section)) return {};
    const QString& titol = titols_[static_cast<size_t>(section)];
    return titol.isNull() ? nomColumna(section) : titol;
}

QString ModelGraella::textValor(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Money: return value.toMoney().formatPlain() + QLatin1Char(' ');
    case Value::Type::Date: {
        const QDateTime when = value.toDateTime();
        // Tested before midnight, so 00:00:00 on the zero date still reads as a time, not as a
        // date.
        if (when.date() == Value::zeroDate()) return when.time().toString(QStringLiteral("HH:mm:ss"));
        if (when.time() == QTime(0, 0)) return when.date().toString(QStringLiteral("dd/MM/yyyy"));
        return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case Value::Type::Bool: return value.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case Value::Type::Double: return value.toString().replace(QLatin1Char('.'), QLatin1Char(','));
    case Value::Type::Bytes: return {};
    default: return value.toString();
    }
}

}  // namespace orvalda
