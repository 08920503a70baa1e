// A read-only grid model over one query. The query is prepared to read only
// and its rows are read a
// page at a time as the grid scrolls to them, so a list over millions of rows
// opens at once. Between pages no statement is left running, so the model
// never holds the data file against other stations' writes.
//
// Opened plain, the grid grows by a page each time it is scrolled past its
// last row read. Opened with the same rows in the opposite order and their
// number (`Inversa`), the grid holds every row from the start and reads only
// the pages the user goes to: a page in the first half from the beginning, a
// page in the second half from the end, so the last row is one short read
// away however long the list is. Pages read so are kept up to a bound and
// read again when shown after being let go.
//
// A model that shows a query a user wrote is given a stop watch: each read
// then runs under a guard the user can stop and that bounds its memory.
#pragma once

#include <QStringList>
#include <map>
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
    // Pages kept of a list whose length is known; the farthest go first.
    static constexpr int kPaginesGuardades = 100;

    // The grid's rows in the opposite order (the same rows, each order term
    // reversed) and how many rows there are.
    struct Inversa {
        QString sql;
        qint64 files = 0;
    };

    explicit ModelConsulta(Connection& connexio, QObject* parent = nullptr);
    ~ModelConsulta() override;

    // Prepares the query to read only and reads its first page. The values
    // of its "?" placeholders are bound in order (the same for `inversa`).
    // On failure throws the engine's Error and keeps showing what it showed
    // before.
    void obre(const QString& sql, const std::vector<Value>& parametres = {});
    void obre(const QString& sql, const std::vector<Value>& parametres, const Inversa& inversa);
    // The query is a user's: reads run guarded, asking `watch` (may be null:
    // the bounds alone) whether to stop.
    void setConsultaUsuari(QueryStopWatch* watch) {
        usuari_ = true;
        watch_ = watch;
    }
    // Runs the same query again from its first page (a list of known length
    // counts its rows again).
    void requery();
    const QString& sql() const { return sql_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Looks only among the rows read: a search never reads a long list through.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    const std::vector<CampConsulta>& camps() const { return camps_; }
    // A cell's value; in a list of known length its page is read first when
    // it is not at hand.
    Value valor(int row, int column) const override;
    std::vector<std::pair<int, int>> tramsLlegits(int primera, int darrera) const override;
    // Reads the pages of [primera, darrera] not at hand (the rows a grid is
    // about to show).
    void llegeixFiles(int primera, int darrera) const;
    // The values of `columnes` for every row of [primera, darrera], in order:
    // from the pages at hand, else in one read of the whole span, which keeps
    // no page (a selection over many thousand rows).
    std::vector<std::vector<Value>> valors(int primera, int darrera, const std::vector<int>& columnes) const;
    bool totLlegit() const { return llargadaSabuda_ || atEnd_; }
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
    using Fila = std::vector<Value>;

    template <typename Read>
    void llegeix(Read&& read) const;

    // The paged form of `motor` in `consulta`, prepared again when the
    // connection closed since (a backup or a repair reopens it).
    Statement& vigent(std::unique_ptr<Statement>& consulta, const QString& motor) const;
    // Up to `limit` rows of `consulta` from `offset` on.
    std::vector<Fila> llegeixTram(Statement& consulta, const std::vector<Value>& parametres, qint64 offset, qint64 limit,
                                  UserQueryGuard* guard) const;
    // Rows [primera, primera + quantes) of a list of known length, read from
    // the nearer end; a list that shrank meanwhile leaves empty rows.
    std::vector<Fila> llegeixDeLlargadaSabuda(qint64 primera, qint64 quantes) const;
    // Reads page `pagina` of a list of known length and keeps it.
    void llegeixPagina(qsizetype pagina) const;
    const Fila* fila(int row) const;

    Connection& connexio_;
    QString sql_;
    QString motor_;      // the query as the engine runs it, without paging
    QString sqlInvers_;  // the reversed query as given, when the length is known
    std::vector<Value> parametres_;
    QString motorInvers_;  // the reversed query as the engine runs it, when the length is known
    // The query with LIMIT and OFFSET, reset after each page, and the same
    // from the end when the length is known; prepared again when the
    // connection has been opened again since.
    mutable std::unique_ptr<Statement> pagina_;
    mutable std::unique_ptr<Statement> inversa_;
    std::vector<CampConsulta> camps_;
    // The rows read, by page number. Read as the grid shows them, so filled
    // in from const calls too.
    mutable std::map<qsizetype, std::vector<Fila>> pagines_;
    qint64 files_ = 0;  // rows in the grid: those read, or all of them when the length is known
    bool llargadaSabuda_ = false;
    bool atEnd_ = true;
    mutable QString lastError_;
    bool usuari_ = false;
    QueryStopWatch* watch_ = nullptr;
    mutable bool llegint_ = false;
};

}  // namespace orvalda
