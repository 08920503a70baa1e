// A read-only grid model over one query, for the grids that show a list of
// rows and edit none in place. The query is prepared to read only and its
// rows are read a page at a time as the grid scrolls to them, so a list over
// millions of rows opens at once. Between pages no statement is left running,
// so the model never holds the data file against other stations' writes.
//
// Opened plain, the grid grows by a page each time it is scrolled past its
// last row read. Opened as a list read by key with its count
// (`LlistaPerClau`), the grid holds every row from the start and reads only
// the rows the user goes to. Each read is bounded by the rows read on either
// side of it: next to a run of rows read it continues from that run's last
// (or first) row, and a jump far from any reads at an offset from the nearer
// of them, never past the other. So however other stations add or remove rows
// meanwhile, no row shows twice and none is skipped between rows read, and
// the last row is one short read away however long the list is. The count is
// only where the list starts: where a read finds more or fewer rows than the
// grid holds between two runs, or at either end, the grid grows or shrinks
// there (rows inserted or removed), so it never shows an empty or a lost
// row. Rows read so are kept up to a bound; the farthest are let go and read
// again, by key, when shown again.
//
// A read that fails (the data file held by another station past the
// connection's wait) keeps nothing: its rows stay unread and are tried again
// each time the grid needs them, until the file lets them be read (a plain
// list's next page when its grid is scrolled to its end or drawn with its
// last row in sight). The window is told of the first failure only; until a
// read succeeds again the tries fail at once instead of waiting on the file
// again, so a grid scrolled over rows it cannot read neither stands still nor
// fills the screen with messages. A user's query stopped (by the user or its
// bounds) reads no further page.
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
#include "forms/llista_per_clau.h"
#include "forms/model_graella.h"

class QTableView;
class QWidget;

namespace orvalda {

class Connection;
class DialogPort;
class Error;
class QueryStopWatch;
class UserQueryGuard;

// A grid over such a model as the list and report windows show it: whole
// rows selected one at a time, no row numbers, nothing edited in place (rows
// are added, changed and deleted through the windows' editors and buttons).
// Drawn with its last row in sight while the plain list under it could not
// read its next page, it asks for that page again.
QTableView* GraellaConsulta(QWidget* parent, const QString& nom);

// What a window tells when its list could not read rows: which rows (%1),
// the engine's number and text (%2), a note on the blank rows where the list
// shows them (%3, ends with a blank), and when they are read.
inline const QString kFilesNoLlegides = QStringLiteral(
    "No s'han pogut llegir %1 de la llista:\n%2\n\n%3Es llegiran quan hi torni, un cop la base de dades quedi "
    "lliure.");

class ModelConsulta : public ModelGraella {
    Q_OBJECT
public:
    static constexpr int kFilesPerPagina = 200;
    // Rows kept of a list read by key, in pages; the farthest go first.
    static constexpr int kPaginesGuardades = 100;
    // A read that skips more rows than this to reach where the user went (a
    // jump far into a long list) takes a while: the grid shows the wait pointer.
    static constexpr qint64 kSaltLlarg = 20 * kFilesPerPagina;
    // So does every read of a list whose last read took longer than this (an
    // order no index gives sorts the whole list for each page).
    static constexpr qint64 kMsLecturaLlarga = 250;

    explicit ModelConsulta(Connection& connexio, QObject* parent = nullptr);
    ~ModelConsulta() override;

    // Prepares the query to read only and reads its first page. The values
    // of its "?" placeholders are bound in order. On failure throws the
    // engine's Error and keeps showing what it showed before.
    void obre(const QString& sql, const std::vector<Value>& parametres = {});
    // The list read by key: its first page, and `llista.files` rows in all
    // until reads find otherwise. Throws as above.
    void obre(const LlistaPerClau& llista);
    // The query is a user's: reads run guarded, asking `watch` (may be null:
    // the bounds alone) whether to stop.
    void setConsultaUsuari(QueryStopWatch* watch) {
        usuari_ = true;
        watch_ = watch;
    }
    // Runs the same query again from its first page (a list read by key
    // counts its rows again).
    void requery();
    const QString& sql() const { return sql_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // A list read by key shows a row's values only once they are read: a
    // grid over it reads the rows it is about to draw (`llegeixFiles`) first.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Looks only among the rows read: a search never reads a long list through.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    const std::vector<CampConsulta>& camps() const { return camps_; }
    // A cell's value; in a list read by key its row is read first when it is
    // not at hand (which may grow or shrink the list where it was wrong).
    Value valor(int row, int column) const override;
    std::vector<std::pair<int, int>> tramsLlegits(int primera, int darrera) const override;
    // Reads the rows of [primera, darrera] not at hand (the rows a grid is
    // about to show). Where the list proves longer or shorter there than the
    // grid holds, rows are inserted or removed, so the rows asked for may
    // move: a grid asks again for what it then shows.
    void llegeixFiles(int primera, int darrera);
    // Whether reading [primera, darrera] means a jump far from every row read.
    bool lecturaLlarga(int primera, int darrera) const;
    // Whether the list's last read took long: its next ones will too.
    bool lecturesLentes() const { return msDarreraLectura_ > kMsLecturaLlarga; }
    // The values of `columnes` for the rows of [primera, darrera], in order:
    // from the rows at hand, and for the rest read now, bounded by the rows
    // at hand around them, and not kept (a selection over many thousand
    // rows). Where other stations changed the list there, these are the rows
    // it holds now, which may be more or fewer than the grid shows. A read
    // that fails is told as the grid's own are (once) and throws the engine's
    // Error.
    std::vector<std::vector<Value>> valors(int primera, int darrera, const std::vector<int>& columnes) const;
    bool totLlegit() const { return perClau_ || atEnd_; }
    // The failure of the last page read as the grid scrolled, if any.
    const QString& darrerError() const { return lastError_; }
    // The last read failed and the window was told. Rows not at hand (a list
    // read by key), or past those read (a plain list), may then be rows the
    // file would not give: they are no one's rows until a read succeeds.
    bool lecturaEnFallida() const { return fallida_; }
    // A page is being read (the guard may let the window's events run meanwhile).
    bool llegint() const { return llegint_; }

protected:
    QString nomColumna(int column) const override { return camps_[static_cast<size_t>(column)].nom; }
    int tipusAdo(int column) const override { return camps_[static_cast<size_t>(column)].tipus.adoType; }

signals:
    // Rows could not be read as the grid scrolled: the list tries them again
    // as the grid needs them, and tells this once until a read succeeds. A
    // stop of a user's query is told each time, and a plain list then shows
    // the rows read and reads no more.
    void lecturaFallida(long number, const QString& description);

private:
    using Fila = std::vector<Value>;

    // A run of rows of a list read by key: rows read, with their order
    // values as stored, or rows not read (a gap), whose number is what the
    // grid believes is there.
    struct Tros {
        qint64 files = 0;
        std::vector<Fila> llegides;
        std::vector<ClauOrdre> claus;
        bool llegit() const { return !llegides.empty(); }
    };
    struct Lectura {
        std::vector<Fila> files;
        std::vector<ClauOrdre> claus;
    };
    // The statements of a list read by key, prepared as reads need them.
    class Lector;

    template <typename Read>
    void llegeix(Read&& read) const;

    // The paged form of `motor` in `consulta`, prepared again when the
    // connection closed since (a backup or a repair reopens it).
    Statement& vigent(std::unique_ptr<Statement>& consulta, const QString& motor) const;
    // Up to `limit` rows of `consulta` from `offset` on; with `claus`, the
    // values of `termes` as stored besides.
    std::vector<Fila> llegeixTram(Statement& consulta, const std::vector<Value>& parametres, qint64 offset, qint64 limit,
                                  UserQueryGuard* guard, const std::vector<int>* termes = nullptr,
                                  std::vector<ClauOrdre>* claus = nullptr) const;
    const Fila* fila(int row) const;

    // The list read by key.
    size_t trosDe(qint64 row) const;
    void recompta();
    // Drops gaps found empty and joins runs that meet.
    void normalitza();
    // Reads rows [p, q] of the gap `i`.
    void llegeixBuit(size_t i, qint64 p, qint64 q);
    // The gap `i` holds `delta` rows more (or fewer), taken at its end
    // (`alFinal`) or its start: rows inserted or removed in the grid.
    void canviaMida(size_t i, qint64 delta, bool alFinal);
    // Lets go the rows farthest from [primera, darrera] beyond the bound.
    void retalla(qint64 primera, qint64 darrera);
    // A read failed: the window is told unless it was already.
    void fallida(const Error& error) const;
    const ClauOrdre* clauAbans(size_t i) const;
    const ClauOrdre* clauDespres(size_t i) const;

    Connection& connexio_;
    QString sql_;
    QString motor_;      // the query as the engine runs it, without paging
    std::vector<Value> parametres_;
    // The query with LIMIT and OFFSET, reset after each page; prepared again
    // when the connection has been opened again since.
    mutable std::unique_ptr<Statement> pagina_;
    std::vector<CampConsulta> camps_;
    // The rows read of a plain list, by page number.
    std::map<qsizetype, std::vector<Fila>> pagines_;
    qint64 files_ = 0;  // rows in the grid: those read, or all of them in a list read by key
    bool atEnd_ = true;

    // A list read by key: its runs of rows in order, the row each starts at.
    bool perClau_ = false;
    LlistaPerClau llista_;
    std::unique_ptr<Lector> lector_;
    std::vector<Tros> trossos_;
    std::vector<qint64> inicis_;
    // The last read failed and the window was told: the next are tried
    // without waiting on a busy file, and told only after one succeeds.
    mutable bool fallida_ = false;
    bool ocupat_ = false;          // the runs are being changed
    qint64 msDarreraLectura_ = 0;  // how long the list's last read took

    mutable QString lastError_;
    bool usuari_ = false;
    QueryStopWatch* watch_ = nullptr;
    mutable bool llegint_ = false;
};

// Shows, through `dialegs` and once `finestra`'s grid has done its own work,
// each failure `model` tells: `quines` rows and `nota` in kFilesNoLlegides,
// with the engine's number and text; a stopped query as the stop says.
void AvisaLecturaFallida(ModelConsulta& model, QObject& finestra, DialogPort& dialegs,
                         const QString& quines = QStringLiteral("totes les files"), const QString& nota = QString());

}  // namespace orvalda
