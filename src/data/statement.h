// One prepared SQLite statement with the system's value conversions: bind
// Values in, read Values out by the column's declared type.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "data/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvalda {

// How a declared column type reads back: the value type and the ADO type code.
struct DeclaredType {
    static constexpr int kExpressionAdoType = 201;  // a computed column: long text
    Value::Type valueType = Value::Type::Null;  // Null: by the stored value's class
    int adoType = 0;
    int definedSize = 0;                       // characters for Text (n), 0 otherwise
    static DeclaredType of(const QString& declared);
};

class Statement {
public:
    // `opening` is the mark of the connection's opening the statement was
    // prepared on (see Connection::opening).
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<const bool> opening)
        : db_(db), stmt_(stmt), opening_(std::move(opening)) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept
        : db_(other.db_), stmt_(other.stmt_), opening_(std::move(other.opening_)), types_(std::move(other.types_)) {
        other.stmt_ = nullptr;
    }

    void bind(int index, const Value& value);  // 1-based, as SQLite counts
    void bindAll(const std::vector<Value>& values);
    // True while a row is ready; throws the engine's error otherwise, and
    // refuses to run once its connection has been closed (see current).
    bool step();
    // False once the connection it was prepared on has been closed, even when
    // it was opened again since: the statement then belongs to the file as it
    // was and must be prepared again.
    bool current() const { return opening_ && *opening_; }
    void reset();
    bool readOnly() const;
    // The statement's text as the engine took it (after the dialect).
    QString sql() const;

    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;  // "" for an expression
    QString tableName(int i) const;     // base table, "" for an expression
    QString originName(int i) const;    // base column, "" for an expression
    Value column(int i) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::shared_ptr<const bool> opening_;
    mutable std::vector<DeclaredType> types_;  // per column, worked out on first read
};

// A stored value read by its declared type.
Value convertStored(const DeclaredType& type, sqlite3_stmt* stmt, int column);

}  // namespace orvalda
