// A read-only grid model over one query, as the original's bound grids over a
// data control. The query is prepared to read only and its rows are read a
// page at a time as the grid scrolls to them, so a list over millions of rows
// opens at once. Between pages no statement is left running, so the model
// never holds the data file against other stations' writes.
//
// A model that shows a query a user wrote is given a stop watch: each read
// then runs under a guard the user can stop and that bounds its memory.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "data/statement.h"
#include "data/value.h"
#include "forms/consulta_llista.h"
#include "forms/model_graella.h"

class QTableView;
class QWidget;

namespace orvalda {

class Connection;
class Error;
class QueryStopWatch;
class UserQueryGuard;

// A grid over such a model as the list and report windows show it: whole
// rows selected one at a time, no row numbers, nothing edited in place (rows
// are added, changed and deleted through the windows' editors and buttons).
QTableView* GraellaConsulta(QWidget* parent, const QString& nom);

class ModelConsulta : public ModelGraella {
    Q_OBJECT
public:
    static constexpr int kFilesPerPagina = 200;

    explicit ModelConsulta(Connection& connexio, QObject* parent = nullptr);
    ~ModelConsulta() override;

    // Prepares the query to read only and reads its first page. The values
    // of its "?" placeholders are bound in order. On failure throws the
    // engine's Error and keeps showing what it showed before.
    void obre(const QString& sql, const std::vector<Value>& parametres = {});
    // The query is a user's: reads run guarded, asking `watch` (may be null:
    // the bounds alone) whether to stop.
    void setConsultaUsuari(QueryStopWatch* watch) {
        usuari_ = true;
        watch_ = watch;
    }
    // Runs the same query again from its first page.
    void requery() { obre(sql_, parametres_); }
    const QString& sql() const { return sql_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<CampConsulta>& camps() const { return camps_; }
    Value valor(int row, int column) const override;
    bool totLlegit() const { return atEnd_; }
    // The failure of the last page read as the grid scrolled, if any.
    const QString& darrerError() const { return lastError_; }
    // A page is being read (the guard may let the window's events run meanwhile).
    bool llegint() const { return llegint_; }

protected:
    QString nomColumna(int column) const override { return camps_[static_cast<size_t>(column)].nom; }
    int tipusAdo(int column) const override { return camps_[static_cast<size_t>(column)].tipus.adoType; }

signals:
    // A further page could not be read as the grid scrolled (a stop
    // included): the rows shown stay and no more are read.
    void lecturaFallida(long number, const QString& description);

private:
    template <typename Read>
    void llegeix(Read&& read);

    std::vector<std::vector<Value>> llegeixPagina(Statement& pagina, const std::vector<Value>& parametres,
                                                  qsizetype offset, bool& final, UserQueryGuard* guard) const;

    Connection& connexio_;
    QString sql_;
    std::vector<Value> parametres_;
    std::unique_ptr<Statement> pagina_;  // the query with LIMIT and OFFSET, reset after each page
    std::vector<CampConsulta> camps_;
    std::vector<std::vector<Value>> rows_;
    bool atEnd_ = true;
    QString lastError_;
    bool usuari_ = false;
    QueryStopWatch* watch_ = nullptr;
    bool llegint_ = false;
};

}  // namespace orvalda
