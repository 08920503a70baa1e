// The grid's model over one query: rows are read from the source a batch at a
// time as the grid scrolls towards them, so a query over millions of rows
// shows its first screen at once and holds only what was shown.
//
// An open query on a data file holds the file's read lock, and while it is
// held no other workstation can commit a change (the turnstile console would
// wait and fail). So the model lets go of the query once the grid has been
// idle for a moment, or at its end; when more rows are wanted later the query
// is run again and the rows already shown are passed over. A change made
// meanwhile by someone else may then show in the rows that follow.
//
// The query is the user's own: each batch is read under the engine's guard,
// which the user can stop through the watch and which bounds its memory.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <memory>
#include <vector>

#include "sqlscript/sql_source.h"

namespace orvalda {
class QueryStopWatch;
}

namespace orvalda::ferrundo {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBatchRows = 256;
    static constexpr int kIdleReleaseMs = 2000;

    // Opens the query and reads its first batch. Throws Error when the source
    // refuses the query or the read is stopped. The source must outlive the
    // model, or the model be detached first. `watch` may be null.
    QueryModel(SqlSource& source, const QString& sql, QueryStopWatch* watch = nullptr, QObject* parent = nullptr);
    ~QueryModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Lets go of the open query, keeping the rows read so far.
    void releaseCursor();
    bool cursorOpen() const { return cursor_ != nullptr; }
    bool atEnd() const { return atEnd_; }
    // A batch is being read (the guard lets the window's events run meanwhile).
    bool reading() const { return reading_; }
    // The source is going away: keep what is shown, read no more.
    void detach();

    // The text a cell shows.
    static QString cellText(const QVariant& cell);

signals:
    // Reading further rows failed; the rows shown stay and no more are read.
    void fetchFailed(long number, const QString& description);

private:
    void readBatch();

    SqlSource* source_;
    QueryStopWatch* watch_;
    QString sql_;
    std::unique_ptr<QueryCursor> cursor_;
    std::vector<GridColumn> columns_;
    std::vector<std::vector<QVariant>> rows_;
    bool atEnd_ = false;
    bool reading_ = false;
    QTimer idle_;
};

}  // namespace orvalda::ferrundo
