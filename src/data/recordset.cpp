/*
 * Holds a query's rows in memory and writes changes back to SQLite with statements built from each
 * column's table of origin. load() fills rows_, visible_ lists the indexes of the rows that are
 * not deleted and pass the filter, and position_ counts within visible_, from -1 before the first
 * to its size after the last. Edits gather in editValues_ and changed_ until update() writes them,
 * and moving, searching, filtering or adding saves them first. The database is written before
 * memory changes, so a refused write leaves the edit pending.
 */
#include "data/recordset.h"

#include <QHash>
#include <limits>
#include <sqlite3.h>

#include "data/connection.h"
#include "data/euro_number.h"
#include "data/length_check.h"
#include "data/schema_rowsets.h"
#include "platform/error.h"

namespace orvalda {
namespace {

// Names cannot be bound as parameters, so they go into the SQL text in double quotes, with a quote
// inside doubled: a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Error noCurrentRecord() {
    return Error(error_numbers::kNoCurrentRecord,
                 QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. "
                                "La operación solicitada requiere un registro actual."));
}

Error typeMismatch(const QString& field) {
    return Error(error_numbers::kTypeMismatch, QStringLiteral("No coinciden los tipos en el campo '%1'.").arg(field));
}

// Thrown when a write or a resync finds no matching row. GravarRegistre knows it by its number and
// then keeps the user's edit instead of cancelling it.
Error rowChangedElsewhere() {
    return Error(error_numbers::kRowChangedElsewhere,
                 QStringLiteral("Otro usuario ha cambiado o eliminado el registro desde que se leyó."));
}

Error overflow(const QString& field) {
    return Error(error_numbers::kOverflow, QStringLiteral("Desbordamiento en el campo '%1'.").arg(field));
}

// The whole numbers a Long, SmallInt or Byte column holds.
std::pair<int64_t, int64_t> wholeRange(const FieldInfo& info) {
    switch (info.adoType()) {
    case 2: return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case 17: return {0, 255};
    case 3: return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // A double has 53 significant bits, so beyond 9007199254740992 neighbouring whole numbers
    // begin to share one value.
    default: return {-(int64_t{1} << 53), int64_t{1} << 53};  // as far as a typed number is exact
    }
}

// A cached statement is reset as soon as its rows are read, whatever happens
// meanwhile: a statement left part-way holds the data file's read lock.
class Resets {
public:
    // Holds a reference only, so the statement must outlive the guard. Here the statements belong
    // to statements_, and each guard ends with its block.
    explicit Resets(Statement& statement) : statement_(statement) {}
    ~Resets() { statement_.reset(); }
    Resets(const Resets&) = delete;
    Resets& operator=(const Resets&) = delete;

private:
    Statement& statement_;
};

// Dates as users and the system type them: the stored form, or "dd/mm/yyyy"
// with an optional time.
QDateTime parseDateText(const QString& text) {
    const QString t = text.trimmed();
    QDateTime when = Value::parseStoredDate(t);
    if (when.isValid()) return when;
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm"}) {
        when = QDateTime::fromString(t, QString::fromLatin1(format));
        if (when.isValid()) return when;
    }
    // A day with no time becomes midnight: "5/3/2024" is 5 March 2024 at 00:00. Text that fits no
    // form gives an invalid QDateTime, which coerce turns into a type mismatch.
    const QDate day = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

}  // namespace

Recordset::Recordset(Connection& connection) : connection_(connection) {}

Recordset::Recordset(Connection& connection, const QString& sql, std::vector<Value> params)
    : connection_(connection) {
    // A query that fails throws out of the constructor, so a recordset built this way is open from
    // the start.
    open(sql, std::move(params));
}

Recordset::~Recordset() = default;

void Recordset::open(const QString& sql, std::vector<Value> params) {
    close();
    sql_ = sql;
    params_ = std::move(params);
    // load() chooses its path by source_: one left from openRows would run in place of the query
    // just given.
    source_ = {};
    load();
    // Set only once load() has succeeded. After a failed open the recordset stays closed, and
    // requireCurrent refuses access to any row.
    open_ = true;
}

void Recordset::openRows(RowSource source) {
    close();
    sql_.clear();
    params_.clear();
    // The function is kept, not just its rows, because requery() calls it again to make fresh
    // ones.
    source_ = std::move(source);
    load();
    open_ = true;
}

void Recordset::openSchema(int schema) {
    Connection& connection = connection_;
    // Captures the connection and the schema number, not this recordset. Each requery runs it
    // again, so the listing follows the schema as it is then.
    openRows([&connection, schema](std::vector<FieldInfo>& fields, std::vector<std::vector<Value>>& rows) {
        SchemaRowset rowset = schemaRowset(connection, schema);
        fields = std::move(rowset.fields);
        rows = std::move(rowset.rows);
    });
}

void Recordset::close() {
    open_ = false;
    fields_.clear();
    tables_.clear();
    insertPlans_.clear();
    rows_.clear();
    // An empty visible_ makes bof() and eof() both true, whatever position_ holds.
    visible_.clear();
    position_ = -1;
    editMode_ = EditMode::None;
    statements_.clear();
    primaryKeys_.clear();
}

void Recordset::load() {
    // Rows made by a function carry their own field list and skip SQL altogether. With tables_
    // empty, inserting, updating and deleting all throw instead of changing only memory.
    if (source_) {
        std::vector<std::vector<Value>> rows;
        fields_.clear();
        tables_.clear();  // made rows: no table takes changes
        source_(fields_, rows);
        rows_.clear();
        for (auto& values : rows) rows_.push_back({std::move(values), false});
        rebuildVisible();
        position_ = visible_.empty() ? -1 : 0;
        return;
    }
    const Connection::Call call(connection_);
    Statement statement = connection_.prepare(sql_);
    statement.bindAll(params_);
    // Must come before the rows are read: each value is converted by the declared type of its
    // column, taken from fields_.
    describeFields(statement);
    // Rows are gathered apart, so a read that fails half-way (a locked or
    // damaged file) leaves the rows read before in place.
    std::vector<Row> rows;
    const int columns = statement.columnCount();
    while (statement.step()) {
        Row row;
        row.values.reserve(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.values.push_back(convertStored(fields_[static_cast<size_t>(i)].type, statement.handle(), i));
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    rebuildVisible();
    position_ = visible_.empty() ? -1 : 0;
}

// Describes the columns in statement order, one FieldInfo each, so that index i means the same
// column in fields_, in a row's values, in editValues_ and in changed_.
std::vector<FieldInfo> describeColumns(Connection& connection, const Statement& statement) {
    std::vector<FieldInfo> fields;
    const int columns = statement.columnCount();
    // A join in parentheses is read by the engine as a subquery: it names a
    // column that appears twice inside it "Column:1", and one outside it
    // "Table.Column" whether shared or not. Each column starts from its own
    // name here, and the rule below qualifies the shared ones.
    std::vector<QString> names;
    for (int i = 0; i < columns; ++i) {
        QString name = statement.columnName(i);
        const QString origin = statement.originName(i);
        // A suffix goes only when it is a number and the rest is the column's own name: "Codi:1"
        // over column Codi becomes "Codi", while an alias such as "Total:1" over Codi stays whole.
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        bool number = false;
        if (colon > 0) name.mid(colon + 1).toInt(&number);
        if (number && name.left(colon).compare(origin, Qt::CaseInsensitive) == 0) name.truncate(colon);
        if (!origin.isEmpty() &&
            name.compare(statement.tableName(i) + QLatin1Char('.') + origin, Qt::CaseInsensitive) == 0)
            name = origin;
        names.push_back(name);
    }
    QHash<QString, int> nameCount;
    // Counted in lower case, since fields are looked up without regard to case: "Codi" in table A
    // and "CODI" in table B count as shared and become "A.Codi" and "B.CODI". A computed column
    // has no table and keeps its name.
    for (const QString& name : names) nameCount[name.toLower()]++;
    for (int i = 0; i < columns; ++i) {
        FieldInfo info;
        info.table = statement.tableName(i);
        info.column = statement.originName(i);
        info.name = names[static_cast<size_t>(i)];
        // Over a join, a column name two tables share is named as "Table.Column".
        if (nameCount.value(info.name.toLower()) > 1 && !info.table.isEmpty())
            info.name = info.table + QLatin1Char('.') + info.column;
        info.declaredType = statement.declaredType(i);
        if (!info.table.isEmpty()) {
            const char* declared = nullptr;
            const char* collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            const QByteArray table = info.table.toUtf8();
            const QByteArray column = info.column.toUtf8();
            // Asks SQLite for the facts the statement does not carry: whether the column may be
            // Null and whether it is part of the primary key. If the call fails, the fields keep
            // their defaults and the type the statement declared.
            if (sqlite3_table_column_metadata(connection.handle(), nullptr, table.constData(), column.constData(),
                                              &declared, &collation, &notNull, &primaryKey,
                                              &autoIncrement) == SQLITE_OK) {
                info.nullable = notNull == 0;
                info.primaryKey = primaryKey != 0;
                if (declared) info.declaredType = QString::fromUtf8(declared);
            }
        }
        // Worked out last, because the table's metadata may have replaced the declared type.
        info.type = DeclaredType::of(info.declaredType);
        fields.push_back(info);
    }
    return fields;
}

void Recordset::describeFields(const Statement& statement) {
    tables_.clear();
    // The plans hold field indexes and are keyed by the pattern of set columns, so they mean
    // nothing once the field list changes.
    insertPlans_.clear();
    fields_ = describeColumns(connection_, statement);
    // Tables are listed in the order their columns first appear. The order matters: deleteRow
    // removes from the first one, and insertRow always adds a row to it.
    for (const FieldInfo& info : fields_)
        if (!info.table.isEmpty() && std::find(tables_.begin(), tables_.end(), info.table) == tables_.end())
            tables_.push_back(info.table);
}

// The filter is a list of groups: a row passes when every criterion of at least one group matches.
// Groups [A, B] and [C] keep rows where A and B hold, or C does. An unknown field fails its group.
// The values tested are the row's own, not those of a pending edit.
bool Recordset::rowVisible(const Row& row) const {
    if (row.deleted) return false;
    if (filter_.empty()) return true;
    for (const auto& group : filter_) {
        bool all = true;
        for (const auto& criterion : group) {
            const int index = fieldIndex(criterion.field);
            if (index < 0 || !criterion.matches(row.values[static_cast<size_t>(index)])) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// Keeps the order the rows were read in and leaves position_ alone, so the caller must set
// position_ afterwards.
void Recordset::rebuildVisible() {
    visible_.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(rows_.size()); ++i)
        if (rowVisible(rows_[static_cast<size_t>(i)])) visible_.push_back(i);
}

bool Recordset::bof() const {
    // A row being added counts as current, even in an empty recordset, although it is not yet in
    // rows_.
    if (editMode_ == EditMode::Adding) return false;
    return visible_.empty() || position_ < 0;
}

bool Recordset::eof() const {
    if (editMode_ == EditMode::Adding) return false;
    return visible_.empty() || position_ >= static_cast<qsizetype>(visible_.size());
}

// Counts from 1, with 0 for no current row. During an add position_ has not moved, so this is
// still the number of the row that was left.
int Recordset::absolutePosition() const { return bof() || eof() ? 0 : static_cast<int>(position_ + 1); }

void Recordset::saveIfEditing() {
    // When the save throws, the move or search that called it does not happen, and the edit stays
    // pending on the same row.
    if (editMode_ != EditMode::None) update();
}

void Recordset::moveFirst() {
    saveIfEditing();
    position_ = visible_.empty() ? -1 : 0;
}

void Recordset::moveLast() {
    saveIfEditing();
    // With no rows this gives -1, the same as moveFirst.
    position_ = static_cast<qsizetype>(visible_.size()) - 1;
}

void Recordset::moveNext() {
    saveIfEditing();
    // Stepping off the last row is allowed and makes eof() true; only a further step throws. After
    // a saved add the new row is the last, so one step leads to the end.
    if (eof()) throw noCurrentRecord();
    ++position_;
}

void Recordset::movePrevious() {
    saveIfEditing();
    if (bof()) throw noCurrentRecord();
    --position_;
}

void Recordset::move(int offset) {
    saveIfEditing();
    const qsizetype size = static_cast<qsizetype>(visible_.size());
    // Unlike moveNext and movePrevious, going too far stops at an end without an error: on the
    // fourth of five rows, move(10) gives position 5, the end, and move(-10) gives -1, the
    // beginning.
    position_ = std::clamp<qsizetype>(position_ + offset, -1, size);
}

Recordset::Bookmark Recordset::bookmark() const {
    requireCurrent();
    // The mark is an index into rows_, not visible_, so it still names the same row after a filter
    // change or a deletion. A load numbers the rows anew, and older marks then no longer apply.
    return visible_[static_cast<size_t>(position_)];
}

void Recordset::setBookmark(Bookmark mark) {
    saveIfEditing();
    // The mark has to be looked up, because a row's place in visible_ shifts with filters and
    // deletions. A row now hidden or deleted is not found, and the position stays as it was.
    for (qsizetype i = 0; i < static_cast<qsizetype>(visible_.size()); ++i) {
        if (visible_[static_cast<size_t>(i)] == mark) {
            position_ = i;
            return;
        }
    }
    throw Error(error_numbers::kNoCurrentRecord, QStringLiteral("El marcador no es válido."));
}

// A full match on the name wins. With fields "A.Codi" and "B.Codi", "A.Codi" gives 0, but "Codi"
// alone fits both and gives -1, just as an unknown name does.
int IndexCamp(const std::vector<FieldInfo>& fields, const QString& name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    // "Column" also finds "Table.Column" when only one table has it.
    int found = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].column.compare(name, Qt::CaseInsensitive) == 0 && fields[i].name.contains(QLatin1Char('.'))) {
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Recordset::fieldIndex(const QString& name) const { return IndexCamp(fields_, name); }

int Recordset::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(error_numbers::kItemNotFound,
                    QStringLiteral("No se encontró el elemento '%1' en la colección.").arg(name));
    return index;
}

// The reference points into fields_, which a close or a new load replaces; it must not be kept
// across either.
const FieldInfo& Recordset::field(const QString& name) const { return fields_[static_cast<size_t>(requireField(name))]; }

void Recordset::requireCurrent() const {
    if (!open_ || bof() || eof()) throw noCurrentRecord();
}

Value Recordset::value(int index) const {
    // During an edit the pending values are read, including columns not yet touched, since the
    // buffer starts as a copy of the row. In a new row a column not yet set reads as an empty
    // Value.
    if (editMode_ != EditMode::None) return editValues_.at(static_cast<size_t>(index));
    requireCurrent();
    return rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])].values.at(static_cast<size_t>(index));
}

// Turns a value into the type its column stores, or throws. Null passes for every column. Blank
// text becomes an empty Value in number, amount and date columns, while a text column keeps its
// text untrimmed, blanks included.
Value Recordset::coerce(const FieldInfo& info, const Value& value) const {
    if (value.isNull()) return value;
    const bool fromText = value.type() == Value::Type::Text;
    const QString text = fromText ? value.toString().trimmed() : QString();
    switch (info.type.valueType) {
    case Value::Type::Text: {
        const QString s = value.toString();
        // Characters, as the file's own length check counts them: a character
        // outside the basic plane (an emoji) is two UTF-16 units but one.
        if (info.definedSize() > 0 && Caracters(s) > info.definedSize())
            throw Error(error_numbers::kValueTooLong,
                        QStringLiteral("El campo '%1' es demasiado pequeño para aceptar la cantidad de datos "
                                       "que intentó agregar (%2 caracteres como máximo).")
                            .arg(info.name)
                            .arg(info.definedSize()));
        return s;
    }
    // Typed text is read in the euro form only ("1.500" is a thousand and
    // five hundred, "2,5" two and a half); anything else is refused.
    case Value::Type::Long: {
        if (!fromText) return value.type() == Value::Type::Long ? value : Value(value.toLong());
        if (text.isEmpty()) return {};
        // Read first as a plain number to tell the two refusals apart: for a column holding 0 to
        // 255, "abc" is a type mismatch, while "300" is a number but outside the range, so an
        // overflow.
        if (!LlegeixNombre(text)) throw typeMismatch(info.name);
        const auto [minimum, maximum] = wholeRange(info);
        const auto n = LlegeixEnter(text, minimum, maximum);
        if (!n) throw overflow(info.name);
        return *n;
    }
    case Value::Type::Double: {
        if (!fromText) return value.toDouble();
        if (text.isEmpty()) return {};
        const auto d = LlegeixNombre(text);
        if (!d) throw typeMismatch(info.name);
        return *d;
    }
    case Value::Type::Money: {
        if (!fromText) return value.toMoney();
        if (text.isEmpty()) return {};
        const auto amount = LlegeixImport(text);
        if (!amount) throw typeMismatch(info.name);
        return *amount;
    }
    case Value::Type::Date: {
        if (value.type() == Value::Type::Date) return value;
        // Only a date or text can become a date; a number is refused, not taken as a count of
        // days.
        if (!fromText) throw typeMismatch(info.name);
        if (text.isEmpty()) return {};
        const QDateTime when = parseDateText(text);
        if (!when.isValid()) throw typeMismatch(info.name);
        return when;
    }
    case Value::Type::Bool: return value.toBool();
    case Value::Type::Bytes: return value.toBytes();
    case Value::Type::Null: return value;
    }
    return value;
}

void Recordset::setValue(int index, const Value& value) {
    const FieldInfo& info = fields_.at(static_cast<size_t>(index));
    // Converted before any state changes: a refused value neither starts an edit nor disturbs one
    // already begun.
    const Value converted = coerce(info, value);
    // The first change to a row copies its values into the buffer; later ones only add to it.
    // During an add the buffer already exists, so no current row is needed.
    if (editMode_ == EditMode::None) {
        requireCurrent();
        editValues_ = rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])].values;
        changed_.assign(fields_.size(), false);
        editMode_ = EditMode::Editing;
    }
    editValues_[static_cast<size_t>(index)] = converted;
    // Marked even when the new value equals the old, so the column is written and its read value
    // is checked as well.
    changed_[static_cast<size_t>(index)] = true;
}

bool Recordset::find(const Criterion& criterion, int skip, Direction direction) {
    saveIfEditing();
    const int index = requireField(criterion.field);
    const qsizetype size = static_cast<qsizetype>(visible_.size());
    const qsizetype step = direction == Direction::Forward ? 1 : -1;
    qsizetype at = position_;
    // From before the first row or past the last, the search starts at the nearest real row.
    if (at < 0) at = 0;
    if (at >= size) at = size - 1;
    // With skip 0 the current row is tested too, so repeating a search from a match finds that
    // match again; skip 1 starts at the next row in the chosen direction.
    for (at += step * skip; at >= 0 && at < size; at += step) {
        if (criterion.matches(rows_[static_cast<size_t>(visible_[static_cast<size_t>(at)])].values[static_cast<size_t>(index)])) {
            position_ = at;
            return true;
        }
    }
    // A failed search leaves the current row for the end it ran towards. A caller that wants to
    // come back takes a bookmark first.
    position_ = direction == Direction::Forward ? size : -1;
    return false;
}

void Recordset::setFilter(const Filter& filter) {
    saveIfEditing();
    // The names are checked before filter_ is replaced, so an unknown field throws with the old
    // filter still in force. Unchecked, rowVisible would simply hide rows for it.
    for (const auto& group : filter)
        for (const auto& criterion : group) requireField(criterion.field);
    filter_ = filter;
    rebuildVisible();
    position_ = visible_.empty() ? -1 : 0;
}

void Recordset::clearFilter() { setFilter({}); }

void Recordset::addNew() {
    saveIfEditing();
    editValues_.assign(fields_.size(), Value());
    // Nothing is marked as set, so columns the caller leaves alone stay out of the INSERT and take
    // the table's defaults.
    changed_.assign(fields_.size(), false);
    positionBeforeAdd_ = position_;
    editMode_ = EditMode::Adding;
}

void Recordset::cancelUpdate() {
    // An add joins rows_ only in update(), so going back to the old position is enough. An edited
    // row needs no undoing either: its own values were never touched.
    if (editMode_ == EditMode::Adding) position_ = positionBeforeAdd_;
    editMode_ = EditMode::None;
    editValues_.clear();
    changed_.clear();
}

void Recordset::update() {
    if (editMode_ == EditMode::None) return;
    const Connection::Call call(connection_);
    if (editMode_ == EditMode::Adding) {
        // insertRow writes what it reads back into editValues_, so the row kept in memory has the
        // defaults and the generated key.
        insertRow(editValues_);
        rows_.push_back({std::move(editValues_), false});
        // The new row is shown and made current without asking the filter. It may drop out of view
        // at the next setFilter or requery.
        visible_.push_back(static_cast<qsizetype>(rows_.size()) - 1);
        position_ = static_cast<qsizetype>(visible_.size()) - 1;
    } else {
        Row& row = rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])];
        updateRow(row.values, editValues_);
        // Once written, the new values also become the values read, against which the next update
        // of this row is checked.
        row.values = editValues_;
    }
    editMode_ = EditMode::None;
    editValues_.clear();
    changed_.clear();
}

void Recordset::deleteCurrent() {
    // A row being added is not stored yet, so deleting it only means giving up the add.
    if (editMode_ == EditMode::Adding) {
        cancelUpdate();
        return;
    }
    // A pending edit is dropped, not saved, since its row is about to go.
    editMode_ = EditMode::None;
    requireCurrent();
    const Connection::Call call(connection_);
    // Throws before the row is dropped, so a refused delete leaves it in view.
    deleteRow(rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])].values);
    dropCurrentRow();
}

// Takes the current row out of memory without any statement on the table; a requery shows it again
// if it is still stored.
void Recordset::forgetCurrent() {
    const bool adding = editMode_ == EditMode::Adding;
    cancelUpdate();
    if (adding) return;
    requireCurrent();
    dropCurrentRow();
}

void Recordset::dropCurrentRow() {
    // Marked, not erased: erasing would shift the later rows, and the indexes in visible_ and the
    // bookmarks handed out would point to others.
    rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])].deleted = true;
    // The position stays while the rows close up. Of three rows, dropping the second makes the
    // third current at position 1; dropping the third leaves position 2, equal to the new size,
    // which is the end.
    visible_.erase(visible_.begin() + position_);
    // The row after the dropped one becomes current; a move to the previous
    // row still lands before it.
    if (position_ > static_cast<qsizetype>(visible_.size())) position_ = static_cast<qsizetype>(visible_.size());
}

void Recordset::requery() {
    // A pending edit is lost here, not saved. The query, its parameters and the filter stay in
    // force, and the prepared statements and known keys are gathered anew.
    cancelUpdate();
    statements_.clear();
    primaryKeys_.clear();
    load();
}

// Statements are kept by their SQL text, so writing many rows alike prepares it once. They are
// held by pointer, which lets insertRow keep one reference while it asks for another. Callers bind
// every parameter on each use.
Statement& Recordset::cachedStatement(const QString& sql) {
    auto it = statements_.find(sql);
    // The connection closed and opened again since (a backup, a repair): the
    // statement is prepared anew on the file as it is open now.
    if (it != statements_.end() && !it->second->current()) {
        statements_.erase(it);
        it = statements_.end();
    }
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<Statement>(connection_.prepare(sql))).first;
    it->second->reset();
    return *it->second;
}

const Recordset::InsertPlan& Recordset::insertPlan(const QString& table) {
    // The key has one digit for each field: for table T, with the first and third of three fields
    // set, it is "T:101". Rows that set the same columns share a plan.
    QString key = table + QLatin1Char(':');
    for (size_t i = 0; i < fields_.size(); ++i) key += changed_[i] ? QLatin1Char('1') : QLatin1Char('0');
    auto it = insertPlans_.find(key);
    if (it != insertPlans_.end()) return it->second;

    InsertPlan plan;
    QStringList columns, marks, readColumns;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].table != table) continue;
        readColumns << quoted(fields_[i].column);
        // Both lists hold field indexes in the order of the SQL: rereadFields follows the selected
        // columns, paramFields the question marks.
        plan.rereadFields.push_back(i);
        if (!changed_[i]) continue;
        columns << quoted(fields_[i].column);
        marks << QStringLiteral("?");
        plan.paramFields.push_back(i);
    }
    // SQLite does not accept an empty column list, so a row with nothing set needs the DEFAULT
    // VALUES form.
    plan.sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoted(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Columns left unset take the table's defaults: the row is read back.
    if (plan.paramFields.size() < plan.rereadFields.size())
        plan.rereadSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(readColumns.join(QLatin1Char(',')), quoted(table));
    return insertPlans_.emplace(key, std::move(plan)).first->second;
}

void Recordset::insertRow(std::vector<Value>& values) {
    if (tables_.empty())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede actualizar: la consulta no tiene tabla base."));
    for (const QString& table : tables_) {
        const InsertPlan& plan = insertPlan(table);
        // Over a join the first table always gets a row, even one made only of defaults; another
        // table gets one only when a column of its own was set.
        if (plan.paramFields.empty() && table != tables_.front()) continue;
        Statement& insert = cachedStatement(plan.sql);
        const Resets insertResets(insert);
        for (size_t k = 0; k < plan.paramFields.size(); ++k) insert.bind(static_cast<int>(k + 1), values[plan.paramFields[k]]);
        insert.step();
        if (plan.rereadSql.isEmpty()) continue;
        Statement& reread = cachedStatement(plan.rereadSql);
        const Resets rereadResets(reread);
        // Must directly follow the insert, as SQLite keeps only the last rowid for the connection.
        // The row read back brings a generated key, which rowLocator needs to find the row later.
        reread.bind(1, static_cast<int64_t>(sqlite3_last_insert_rowid(connection_.handle())));
        if (reread.step())
            for (size_t k = 0; k < plan.rereadFields.size(); ++k)
                values[plan.rereadFields[k]] =
                    convertStored(fields_[plan.rereadFields[k]].type, reread.handle(), static_cast<int>(k));
    }
}

// Builds the WHERE text that finds one stored row, and puts into params a value for each question
// mark, in the same order. The full primary key is used when the query selected it; otherwise the
// columns that compare exactly stand in.
QString Recordset::rowLocator(const QString& table, const std::vector<Value>& original,
                              std::vector<Value>& params) const {
    auto keys = primaryKeys_.find(table);
    if (keys == primaryKeys_.end()) {
        std::vector<QString> pk;
        // In table_info, column 1 is the name and column 5 the place in the primary key, counted
        // from 1, or 0 outside it. Sorting by that place gives a compound key in its declared
        // order.
        Statement info = connection_.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
        std::vector<std::pair<int64_t, QString>> ordered;
        while (info.step())
            if (info.column(5).toLong() > 0) ordered.emplace_back(info.column(5).toLong(), info.column(1).toString());
        std::sort(ordered.begin(), ordered.end());
        for (auto& k : ordered) pk.push_back(k.second);
        keys = primaryKeys_.emplace(table, pk).first;
    }

    auto fieldOf = [&](const QString& column) -> int {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].table == table && fields_[i].column.compare(column, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    auto condition = [&](size_t i) {
        // In SQL "= NULL" is never true, so a Null needs its own test, and that takes no
        // parameter.
        if (original[i].isNull()) return quoted(fields_[i].column) + QStringLiteral(" IS NULL");
        params.push_back(original[i]);
        return quoted(fields_[i].column) + QStringLiteral(" = ?");
    };

    QStringList conditions;
    // A table without a declared key and a key column the query did not select both lead to the
    // search by contents below.
    bool keyComplete = !keys->second.empty();
    for (const QString& column : keys->second) {
        const int index = fieldOf(column);
        if (index < 0) {
            keyComplete = false;
            break;
        }
        conditions << condition(static_cast<size_t>(index));
    }
    if (keyComplete) return conditions.join(QStringLiteral(" AND "));

    // No key in the recordset: the row is the first one whose exact-typed
    // columns still hold what was read (floating values are left out, since
    // their stored form may differ in the last digits).
    params.clear();
    // A compound key found only in part has already added conditions and values. Both lists start
    // again, or the question marks and parameters would no longer match.
    conditions.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].table != table) continue;
        const auto t = fields_[i].type.valueType;
        if (t == Value::Type::Text && fields_[i].definedSize() == 0) continue;
        if (t == Value::Type::Double || t == Value::Type::Money || t == Value::Type::Bytes || t == Value::Type::Date)
            continue;
        conditions << condition(i);
    }
    if (conditions.isEmpty()) conditions << QStringLiteral("1");
    // The limit picks a single rowid, so of several identical rows just one is changed or deleted.
    return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
        .arg(quoted(table), conditions.join(QStringLiteral(" AND ")));
}

// Tests that a column still holds what was read. One parameter is pushed for each question mark,
// so the date form, which has two, pushes the value twice.
QString Recordset::readValueCondition(size_t field, const Value& read, std::vector<Value>& params) const {
    const QString column = quoted(fields_[field].column);
    // If another station has filled the column since, this fails and the update is refused.
    if (read.isNull()) return column + QStringLiteral(" IS NULL");
    params.push_back(read);
    // For an amount read as 12.5, a stored 12.50004 differs by 0.00004 and passes, while 12.5001
    // differs by 0.0001 and counts as changed.
    switch (fields_[field].type.valueType) {
    // Amounts are kept to four decimals: a difference below half of the
    // last one is no change.
    case Value::Type::Money: return QStringLiteral("abs(%1 - ?) < 0.00005").arg(column);
    // The same instant, whichever of the stored forms holds it.
    case Value::Type::Date: params.push_back(read); return QStringLiteral("(%1 = ? OR julianday(%1) = julianday(?))").arg(column);
    // Any true value other stations store (-1, 1) reads as true.
    case Value::Type::Bool: return QStringLiteral("((%1 <> 0) = (? <> 0))").arg(column);
    default: return column + QStringLiteral(" = ?");
    }
}

void Recordset::updateRow(const std::vector<Value>& original, const std::vector<Value>& values) {
    // Rows with no table behind them (computed columns, schema rowsets) cannot
    // take a change: say so rather than keep it only in memory.
    if (tables_.empty())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede actualizar: la consulta no tiene tabla base."));
    std::vector<const QString*> changedTables;
    for (const QString& table : tables_)
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].table == table && changed_[i]) {
                changedTables.push_back(&table);
                break;
            }
    // A row over a join changes in all its tables or in none.
    const bool several = changedTables.size() > 1;
    // A single UPDATE is atomic by itself; two or more need the savepoint. Unlike BEGIN, it also
    // works inside a transaction already open.
    if (several) connection_.execute(QStringLiteral("SAVEPOINT recordset_update"));
    try {
        for (const QString* table : changedTables) updateTableRow(*table, original, values);
    } catch (...) {
        if (several) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be
            // released as well.
            connection_.execute(QStringLiteral("ROLLBACK TO recordset_update"));
            connection_.execute(QStringLiteral("RELEASE recordset_update"));
        }
        throw;
    }
    if (several) connection_.execute(QStringLiteral("RELEASE recordset_update"));
}

void Recordset::updateTableRow(const QString& table, const std::vector<Value>& original,
                               const std::vector<Value>& values) {
    // The row is found by its key and by the values read of the columns being
    // changed, as optimistic updates always were: a column another station
    // changed since the read is refused, never overwritten in silence.
    QStringList sets;
    std::vector<Value> params;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].table != table || !changed_[i]) continue;
        sets << quoted(fields_[i].column) + QStringLiteral(" = ?");
        params.push_back(values[i]);
    }
    std::vector<Value> keyParams;  // apart: the locator may start its list again
    // Located by the values read, not the new ones, so a change to the key itself still finds the
    // row under its old key.
    QStringList where{rowLocator(table, original, keyParams)};
    params.insert(params.end(), keyParams.begin(), keyParams.end());
    // Only the columns being written are compared, so two stations changing different columns of
    // one row both succeed. Changing Nom in a row keyed by Codi gives SET "Nom" = ? WHERE "Codi" =
    // ? AND "Nom" = ?, bound to the new name, the key and the old name.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].table == table && changed_[i]) where << readValueCondition(i, original[i], params);
    Statement& update = cachedStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                            .arg(quoted(table), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" AND "))));
    const Resets resets(update);
    update.bindAll(params);
    update.step();
    // SQLite counts a matched row even when the values written equal the old ones, so zero means
    // the row is gone or one of the conditions failed.
    if (sqlite3_changes(connection_.handle()) == 0) throw rowChangedElsewhere();
}

void Recordset::deleteRow(const std::vector<Value>& original) {
    const auto& tables = tables_;
    if (tables.empty())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede eliminar: la consulta no tiene tabla base."));
    // The row belongs to the first table of the query, as the one table a
    // delete over a join removes from.
    std::vector<Value> params;
    // No other column is checked when the key is known: a row another station edited is still
    // deleted, and only one no longer found is refused.
    const QString where = rowLocator(tables.front(), original, params);
    Statement& remove = cachedStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(tables.front()), where));
    const Resets resets(remove);
    remove.bindAll(params);
    remove.step();
    if (sqlite3_changes(connection_.handle()) == 0) throw rowChangedElsewhere();
}

void Recordset::resync() {
    if (editMode_ == EditMode::Adding) return;
    requireCurrent();
    if (tables_.empty()) return;
    const Connection::Call call(connection_);
    Row& row = rows_[static_cast<size_t>(visible_[static_cast<size_t>(position_)])];
    // The new values gather in a copy, so a row missing from any of its tables throws with the
    // values in memory unchanged.
    std::vector<Value> fresh = row.values;
    for (const QString& table : tables_) {
        QStringList columns;
        std::vector<size_t> read;
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].table != table) continue;
            columns << quoted(fields_[i].column);
            read.push_back(i);
        }
        std::vector<Value> params;
        // Looks for the row by the values last read; if its key has changed in the table since, it
        // counts as gone.
        const QString where = rowLocator(table, row.values, params);
        Statement select = connection_.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QLatin1Char(',')), quoted(table), where));
        select.bindAll(params);
        if (!select.step()) throw rowChangedElsewhere();
        for (size_t k = 0; k < read.size(); ++k)
            fresh[read[k]] = convertStored(fields_[read[k]].type, select.handle(), static_cast<int>(k));
    }
    // These become the values the next update compares with, which lets a refused edit be saved
    // after all. Read as 10, typed as 15 and meanwhile stored as 12, a value is refused at first;
    // after this, the update looks for 12 and writes 15.
    row.values = fresh;
    // During an edit the user's own changes stay, and the columns not touched take what is stored
    // now.
    if (editMode_ == EditMode::Editing)
        for (size_t i = 0; i < fields_.size(); ++i)
            if (!changed_[i]) editValues_[i] = fresh[i];
}

}  // namespace orvalda
