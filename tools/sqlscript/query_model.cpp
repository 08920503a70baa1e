/*
 * Feeds a grid with the rows of one query, appended in batches of at most kBatchRows. The
 * constructor reads the first batch and fetchMore the later ones, both through readBatch, which
 * opens the cursor when there is none and moves it past the rows already kept. rows_ only grows,
 * so its size is also the place to resume at. canFetchMore holds back further reads at the end,
 * during a running read and after detach().
 */
#include "sqlscript/query_model.h"

#include <QDateTime>

#include "data/user_query_guard.h"
#include "data/value.h"
#include "platform/error.h"
#include "moc_query_model.cpp"

namespace orvalda::ferrundo {

namespace {

// About what a cell takes where it is kept.
std::int64_t bytesOf(const std::vector<QVariant>& row) {
    std::int64_t bytes = 0;
    for (const QVariant& cell : row) {
        bytes += static_cast<std::int64_t>(sizeof(QVariant));
        // Text counts two bytes per UTF-16 unit: "abcd" adds 8 to the size of its QVariant.
        if (cell.typeId() == QMetaType::QString) bytes += 2 * cell.toString().size();
        else if (cell.typeId() == QMetaType::QByteArray) bytes += cell.toByteArray().size();
    }
    return bytes;
}

}  // namespace

// The first batch is read last, once the timer is set up, because readBatch stops and starts it.
// An Error from that read leaves the constructor, so no model exists for a refused query.
QueryModel::QueryModel(SqlSource& source, const QString& sql, QueryStopWatch* watch, QObject* parent)
    : QAbstractTableModel(parent), source_(&source), watch_(watch), sql_(sql) {
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleReleaseMs);
    connect(&idle_, &QTimer::timeout, this, &QueryModel::releaseCursor);
    readBatch();
}

QueryModel::~QueryModel() = default;

void QueryModel::readBatch() {
    // The guard lets the window's timers run: the idle release must not take
    // the query from under the read.
    idle_.stop();
    // Lowers the flag when an exception leaves the read as well; otherwise canFetchMore would
    // refuse for good.
    struct Done {
        bool& reading;
        ~Done() { reading = false; }
    } done{reading_};
    reading_ = true;
    // Rows gather here first. While events run the view still sees the old row count, and a read
    // that throws adds nothing to rows_.
    std::vector<std::vector<QVariant>> batch;
    UserQueryGuard guard(source_->engineConnection(), watch_);
    guard.run([&] {
        if (!cursor_) {
            cursor_ = source_->query(sql_);
            // The columns of the first run stay, so the headers do not change under the grid when
            // the query is run again.
            if (columns_.empty()) columns_ = cursor_->columns();
            // With 512 rows kept, 512 are skipped and reading goes on at the 513th. If the new run
            // has fewer rows, that is the end.
            for (size_t i = 0; i < rows_.size(); ++i) {
                if (!cursor_->skip()) {
                    atEnd_ = true;
                    break;
                }
            }
        }
        std::vector<QVariant> row;
        while (!atEnd_ && batch.size() < static_cast<size_t>(kBatchRows)) {
            if (!cursor_->next(row)) {
                atEnd_ = true;
                break;
            }
            // data() indexes a row by the column count, so each row must have exactly that many
            // cells, even if a later run returned another number.
            row.resize(columns_.size());
            guard.keep(bytesOf(row));
            batch.push_back(std::move(row));
            row = {};
        }
    });
    // An empty batch would announce a range that ends before it starts. With 256 rows kept, 256
    // new ones are announced as 256 to 511.
    if (!batch.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.size()) - 1);
        for (auto& r : batch) rows_.push_back(std::move(r));
        endInsertRows();
    }
    // At the end nothing more will be read, so the cursor goes at once; otherwise the idle time
    // counts from the end of this batch.
    if (atEnd_) releaseCursor();
    else idle_.start();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString QueryModel::cellText(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0,3".
        return QString::number(cell.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::QDateTime: {
        const QDateTime when = cell.toDateTime();
        // The date is tested before the time, so midnight on the zero date shows as "00:00:00" and
        // not as a date.
        if (when.date() == Value::zeroDate()) return when.toString(QStringLiteral("HH:mm:ss"));
        if (when.time() == QTime(0, 0)) return when.toString(QStringLiteral("dd/MM/yyyy"));
        return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QStringLiteral("(%1 bytes)").arg(cell.toByteArray().size());
    // A boolean shows no text, because data() gives it a check mark instead.
    case QMetaType::Bool: return {};
    default: return cell.toString();
    }
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const QVariant& cell = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(cell);
    case Qt::CheckStateRole:
        if (cell.typeId() == QMetaType::Bool) return cell.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        const int type = cell.typeId();
        // A number is set to the right by its own type too, for columns not marked numeric.
        const bool number = columns_[static_cast<size_t>(index.column())].numeric || type == QMetaType::LongLong ||
                            type == QMetaType::Double;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return columns_[static_cast<size_t>(section)].name;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_ && !reading_ && source_ != nullptr;
}

void QueryModel::fetchMore(const QModelIndex& parent) {
    // A batch asked for while one is read (the grid repainting meanwhile) waits.
    if (!canFetchMore(parent)) return;
    // The view calls this, so an Error becomes a signal here. The end mark is set and the cursor
    // dropped before the signal goes out, so its receivers find a model that reads no more.
    try {
        readBatch();
    } catch (const Error& error) {
        atEnd_ = true;
        releaseCursor();
        emit fetchFailed(error.number(), error.description());
    }
}

void QueryModel::releaseCursor() {
    idle_.stop();
    cursor_.reset();
}

void QueryModel::detach() {
    // The cursor belongs to the source and has to go while the source still exists.
    releaseCursor();
    source_ = nullptr;
}

}  // namespace orvalda::ferrundo
