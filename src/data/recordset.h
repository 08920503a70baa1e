// The recordset: the rows of one query, a current position, and the edit of
// one row at a time written back to its base table. Rows are read when the
// recordset opens and kept, as a static cursor keeps them, and no statement
// stays active between calls (a read would hold the data file against every
// other station's save). Edits are written at once (update) and located again
// by key and by the values read of the changed columns, so a row another
// station changed or removed meanwhile is reported, never silently
// overwritten.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/criteria.h"
#include "data/statement.h"
#include "data/value.h"

namespace orvalda {

class Connection;

struct FieldInfo {
    QString name;    // as the recordset names it ("Table.Column" where a join shares a name)
    QString table;   // base table, "" for an expression
    QString column;  // base column, "" for an expression
    QString declaredType;
    DeclaredType type;
    bool nullable = true;
    bool primaryKey = false;
    int adoType() const { return type.adoType; }
    int definedSize() const { return type.definedSize; }
};

// The field a name finds among `fields`, as a recordset finds its own: the
// name in any letter case, or a plain "Column" for the one "Table.Column" of
// a join that has it; -1 when none (or when two tables have it).
int IndexCamp(const std::vector<FieldInfo>& fields, const QString& name);

// The fields of a prepared statement as a recordset names and types them.
std::vector<FieldInfo> describeColumns(Connection& connection, const Statement& statement);

class Recordset {
public:
    enum class EditMode { None, Editing, Adding };
    enum class Direction { Forward, Backward };
    using Bookmark = qsizetype;

    explicit Recordset(Connection& connection);
    Recordset(Connection& connection, const QString& sql, std::vector<Value> params = {});
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void open(const QString& sql, std::vector<Value> params = {});
    // Rows made by the program rather than read by a query (schema rowsets):
    // read-only; requery asks the source again.
    using RowSource = std::function<void(std::vector<FieldInfo>& fields, std::vector<std::vector<Value>>& rows)>;
    void openRows(RowSource source);
    // The structure of the data file as OLE DB schema rowsets list it
    // (adSchemaTables, adSchemaColumns, adSchemaIndexes, adSchemaForeignKeys).
    void openSchema(int schema);
    void close();
    bool isOpen() const { return open_; }
    const QString& sql() const { return sql_; }

    bool bof() const;
    bool eof() const;
    int recordCount() const { return static_cast<int>(visible_.size()); }
    int absolutePosition() const;  // 1-based; 0 at BOF or EOF

    // Moving away from a pending edit saves it first, as record windows expect.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int offset);
    Bookmark bookmark() const;
    void setBookmark(Bookmark mark);

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldInfo& field(int index) const { return fields_.at(static_cast<size_t>(index)); }
    int fieldIndex(const QString& name) const;  // -1 when none
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    const FieldInfo& field(const QString& name) const;

    Value value(const QString& name) const { return value(requireField(name)); }
    Value value(int index) const;
    // Begins an edit of the current row when none is pending. The value is
    // converted to the field's type; a value that does not fit its column is
    // refused, never cut.
    void setValue(const QString& name, const Value& value) { setValue(requireField(name), value); }
    void setValue(int index, const Value& value);

    // Searches from the current row (skipping `skip` rows) for a row that meets
    // the criterion; leaves the recordset at EOF (or BOF backwards) when none does.
    bool find(const Criterion& criterion, int skip = 0, Direction direction = Direction::Forward);
    void setFilter(const Filter& filter);
    void clearFilter();
    bool filtered() const { return !filter_.empty(); }

    void addNew();
    // Saves the pending edit. The row is found by its key and by the values
    // read of the columns being changed: when another station changed one of
    // them (or removed the row) since the read, throws
    // error_numbers::kRowChangedElsewhere and keeps the edit pending, so the
    // window can read the row again (resync) and save or cancel.
    void update();
    void cancelUpdate();
    void deleteCurrent();
    // Takes the current row out of the rows read and leaves the file as it
    // is: a row this recordset added in a transaction that was then rolled
    // back is no longer in the file, and reading every row again to lose it
    // would cost a requery.
    void forgetCurrent();
    void requery();
    // Reads the current row again from its table. The fields of a pending
    // edit that the user set keep their new values; the others, and the
    // values the next save compares with, become the stored ones. Throws
    // kRowChangedElsewhere when the row is no longer there.
    void resync();
    EditMode editMode() const { return editMode_; }

    Connection& connection() const { return connection_; }

private:
    struct Row {
        std::vector<Value> values;
        bool deleted = false;
    };

    int requireField(const QString& name) const;
    void requireCurrent() const;
    void load();
    void describeFields(const Statement& statement);
    void rebuildVisible();
    bool rowVisible(const Row& row) const;
    void saveIfEditing();
    Value coerce(const FieldInfo& info, const Value& value) const;

    // Writing back, one base table at a time.
    void insertRow(std::vector<Value>& values);
    void updateRow(const std::vector<Value>& original, const std::vector<Value>& values);
    void updateTableRow(const QString& table, const std::vector<Value>& original, const std::vector<Value>& values);
    QString readValueCondition(size_t field, const Value& read, std::vector<Value>& params) const;
    void deleteRow(const std::vector<Value>& original);
    void dropCurrentRow();
    QString rowLocator(const QString& table, const std::vector<Value>& original, std::vector<Value>& params) const;
    Statement& cachedStatement(const QString& sql);

    Connection& connection_;
    QString sql_;
    std::vector<Value> params_;
    RowSource source_;
    bool open_ = false;
    std::vector<FieldInfo> fields_;
    std::vector<Row> rows_;
    std::vector<qsizetype> visible_;  // indexes into rows_, in order
    qsizetype position_ = -1;         // index into visible_; -1 BOF, size() EOF
    Filter filter_;

    EditMode editMode_ = EditMode::None;
    std::vector<Value> editValues_;
    std::vector<bool> changed_;
    qsizetype positionBeforeAdd_ = -1;

    // Inserts repeat with the same columns set: their SQL is made once.
    struct InsertPlan {
        QString sql;
        std::vector<size_t> paramFields;
        QString rereadSql;  // empty when every column of the table was set
        std::vector<size_t> rereadFields;
    };
    const InsertPlan& insertPlan(const QString& table);

    std::vector<QString> tables_;  // base tables, in the order the query names them
    std::map<QString, InsertPlan> insertPlans_;
    std::map<QString, std::unique_ptr<Statement>> statements_;
    mutable std::map<QString, std::vector<QString>> primaryKeys_;  // per base table, read on first use
};

}  // namespace orvalda
