// A read-only grid model over one query, as the original's bound grids over a
// data control. The query is prepared to read only and its rows are read a
// page at a time as the grid scrolls to them, so a list over millions of rows
// opens at once. Between pages no statement is left running, so the model
// never holds the data file against other stations' writes.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/statement.h"
#include "data/value.h"
#include "forms/consulta_llista.h"

namespace orvalda {

class Connection;

class ModelConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFilesPerPagina = 200;

    explicit ModelConsulta(Connection& connexio, QObject* parent = nullptr);
    ~ModelConsulta() override;

    // Prepares the query to read only and reads its first page. The values
    // of its "?" placeholders are bound in order. On failure throws the
    // engine's Error and keeps showing what it showed before.
    void obre(const QString& sql, const std::vector<Value>& parametres = {});
    // Runs the same query again from its first page.
    void requery() { obre(sql_, parametres_); }
    const QString& sql() const { return sql_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column captions; a column without one shows its field name.
    void setTitol(int column, const QString& titol);
    // How a column's values read, in place of the default display.
    void setFormat(int column, std::function<QString(const Value&)> format);

    const std::vector<CampConsulta>& camps() const { return camps_; }
    Value valor(int row, int column) const;
    QString text(int row, int column) const;  // as the grid shows it
    bool totLlegit() const { return atEnd_; }
    // The failure of the last page read as the grid scrolled, if any.
    const QString& darrerError() const { return lastError_; }

    // The default display of a value: money "#,##0.00 " (with a closing
    // blank), dates "dd/mm/yyyy" with the time when it has one, Yes/No
    // fields "Sí"/"No", decimals with ",".
    static QString textValor(const Value& value);

private:
    std::vector<std::vector<Value>> llegeixPagina(Statement& pagina, const std::vector<Value>& parametres,
                                                  qsizetype offset, bool& final) const;

    Connection& connexio_;
    QString sql_;
    std::vector<Value> parametres_;
    std::unique_ptr<Statement> pagina_;  // the query with LIMIT and OFFSET, reset after each page
    std::vector<CampConsulta> camps_;
    std::vector<std::vector<Value>> rows_;
    bool atEnd_ = true;
    QString lastError_;
    std::vector<QString> titols_;
    std::vector<std::function<QString(const Value&)>> formats_;
};

}  // namespace orvalda
