/*
 * Wraps one prepared SQLite statement and converts values between the program's Value class and
 * SQLite's storage. The usual course is bind or bindAll, step until it returns false while reading
 * with column, then reset before binding again, as SQLite refuses new bindings in the middle of a
 * run. On reading, the column's declared type decides the conversion: DeclaredType::of parses it
 * and convertStored applies it to the current row. Engine failures in bind and step are thrown as
 * Error.
 */
#include "data/statement.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include "data/engine_error.h"

namespace orvalda {

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

// `index` counts from 1, as SQLite's parameters do; one out of range makes the engine return an
// error, thrown at the end.
void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
    case Value::Type::Null: rc = sqlite3_bind_null(stmt_, index); break;
    case Value::Type::Text: {
        // The buffer is a local that dies with this case, so SQLITE_TRANSIENT is needed to make
        // SQLite take its own copy. The date and binary cases rely on the same.
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Type::Long: rc = sqlite3_bind_int64(stmt_, index, value.toLong()); break;
    case Value::Type::Double: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
    // Money is stored as its value rounded to four decimals; the declared type
    // turns it back into the fixed-point type on reading.
    case Value::Type::Money: rc = sqlite3_bind_double(stmt_, index, value.toMoney().toDouble()); break;
    case Value::Type::Date: {
        const QByteArray utf8 = Value::storedDate(value.toDateTime()).toUtf8();
        rc = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    // True is stored as -1, the value Jet gives it, so SQL that compares a column with -1 finds
    // it. Reading accepts any nonzero number.
    case Value::Type::Bool: rc = sqlite3_bind_int(stmt_, index, value.toBool() ? -1 : 0); break;
    case Value::Type::Bytes: {
        const QByteArray bytes = value.toBytes();
        rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) throw engineError(db_, rc);
}

// The first value goes to parameter 1. Parameters beyond the list keep what they had, which is
// Null on a fresh or reset statement.
void Statement::bindAll(const std::vector<Value>& values) {
    for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
}

bool Statement::step() {
    // A closed connection lives on for its statements: running one would
    // read or write the file apart from the connection and its transactions.
    if (!current())
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("La conexión se ha cerrado después de preparar la instrucción."));
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error is built before the reset, while the engine still holds the details of the
    // failure. The reset then ends the failed run, so it does not keep a lock on the file.
    const Error error = engineError(db_, rc, stmt_);
    sqlite3_reset(stmt_);
    throw error;
}

// sqlite3_reset alone keeps the old bindings; clearing them makes every parameter Null, so no
// value leaks into the next run. The code it returns repeats the last step's failure, which step
// has already thrown.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// SQLite also answers true for BEGIN, COMMIT and ROLLBACK, so true does not mean that the
// statement is a query.
bool Statement::readOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

QString Statement::sql() const { return QString::fromUtf8(sqlite3_sql(stmt_)); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

// SQLite returns a null pointer for a column that is an expression, here turned into an empty
// string. tableName and originName do the same.
QString Statement::declaredType(int i) const {
    const char* t = sqlite3_column_decltype(stmt_, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::tableName(int i) const {
    const char* t = sqlite3_column_table_name(stmt_, i);
    return t ? QString::fromUtf8(t) : QString();
}

// The column's name in its table, whatever the alias: for SELECT Nom AS Client, columnName gives
// Client and this gives Nom.
QString Statement::originName(int i) const {
    const char* t = sqlite3_column_origin_name(stmt_, i);
    return t ? QString::fromUtf8(t) : QString();
}

Value Statement::column(int i) const {
    // The declared types belong to the statement and not to the row, so they are parsed at the
    // first read and kept for the later ones. An index outside the columns makes at() throw.
    if (types_.empty()) {
        const int count = columnCount();
        types_.reserve(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) types_.push_back(DeclaredType::of(declaredType(c)));
    }
    return convertStored(types_.at(static_cast<size_t>(i)), stmt_, i);
}

// Matches the start of the lowercased text, so the order of the tests matters. "Text (50)" gives
// ADO type 202 with size 50, and "Text" without a size gives 255.
DeclaredType DeclaredType::of(const QString& declared) {
    DeclaredType t;
    const QString d = declared.trimmed().toLower();
    // An expression has no declared type; its values read by their own class.
    if (d.isEmpty()) {
        t.adoType = kExpressionAdoType;
        return t;
    }
    static const QRegularExpression sized(QStringLiteral("^(?:text|varchar|char)\\s*\\(\\s*(\\d+)\\s*\\)"));
    if (const auto m = sized.match(d); m.hasMatch()) {
        return {Value::Type::Text, 202, m.captured(1).toInt()};
    }
    if (d.startsWith(QLatin1String("text")) || d.startsWith(QLatin1String("varchar")) ||
        d.startsWith(QLatin1String("char")))
        return {Value::Type::Text, 202, 255};
    // Has to come before the test for "long", or "LongText" would be read as an integer.
    if (d.startsWith(QLatin1String("longtext")) || d.startsWith(QLatin1String("memo")) ||
        d.startsWith(QLatin1String("longchar")) || d.startsWith(QLatin1String("note")))
        return {Value::Type::Text, 203, 0};
    if (d.startsWith(QLatin1String("long")) || d.startsWith(QLatin1String("integer")) || d == QLatin1String("int") ||
        d.startsWith(QLatin1String("counter")) || d.startsWith(QLatin1String("autoincrement")))
        return {Value::Type::Long, 3, 0};
    if (d.startsWith(QLatin1String("smallint")) || d.startsWith(QLatin1String("short")))
        return {Value::Type::Long, 2, 0};
    if (d.startsWith(QLatin1String("byte")) || d.startsWith(QLatin1String("tinyint"))) return {Value::Type::Long, 17, 0};
    if (d.startsWith(QLatin1String("single")) || d.startsWith(QLatin1String("real"))) return {Value::Type::Double, 4, 0};
    if (d.startsWith(QLatin1String("double")) || d.startsWith(QLatin1String("float")) ||
        d.startsWith(QLatin1String("number")))
        return {Value::Type::Double, 5, 0};
    if (d.startsWith(QLatin1String("currency")) || d.startsWith(QLatin1String("money")))
        return {Value::Type::Money, 6, 0};
    if (d.startsWith(QLatin1String("datetime")) || d == QLatin1String("date") || d == QLatin1String("time"))
        return {Value::Type::Date, 7, 0};
    if (d.startsWith(QLatin1String("logical")) || d.startsWith(QLatin1String("bit")) ||
        d.startsWith(QLatin1String("yesno")) || d.startsWith(QLatin1String("boolean")))
        return {Value::Type::Bool, 11, 0};
    if (d.startsWith(QLatin1String("image")) || d.startsWith(QLatin1String("longbinary")) ||
        d.startsWith(QLatin1String("oleobject")) || d.startsWith(QLatin1String("blob")))
        return {Value::Type::Bytes, 205, 0};
    // Values are read as Double; the digits in brackets are left to decimalDigits, which the
    // columns rowset uses.
    if (d.startsWith(QLatin1String("decimal")) || d.startsWith(QLatin1String("numeric")))
        return {Value::Type::Double, 131, 0};
    // A name that matched nothing keeps the default members of DeclaredType.
    return t;
}

Value convertStored(const DeclaredType& type, sqlite3_stmt* stmt, int column) {
    // The storage class is read before any value, since SQLite no longer defines it once a read
    // has converted the column. SQLite lets a column hold values of another class than its
    // declared type, which is why the cases below check it.
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) return {};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    };
    switch (type.valueType) {
    case Value::Type::Text: return text();
    case Value::Type::Long:
        // A value that is not an integer is not forced into one: 2.5 in a Long column comes back
        // as a Double and text comes back as text.
        if (storage == SQLITE_INTEGER) return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
        if (storage == SQLITE_FLOAT) return sqlite3_column_double(stmt, column);
        return text();
    case Value::Type::Double: return sqlite3_column_double(stmt, column);
    case Value::Type::Money:
        if (storage == SQLITE_TEXT) return Value(text()).toMoney();
        return Money::fromDouble(sqlite3_column_double(stmt, column));
    case Value::Type::Date: {
        const QDateTime when = Value::parseStoredDate(text());
        // Text that is no date in the stored form is returned as it is, so the content is not
        // lost.
        return when.isValid() ? Value(when) : Value(text());
    }
    case Value::Type::Bool: return sqlite3_column_int64(stmt, column) != 0;
    case Value::Type::Bytes: {
        const void* blob = sqlite3_column_blob(stmt, column);
        // QByteArray copies the bytes, which is needed because SQLite's pointer holds only until
        // the next step or conversion. An empty blob comes as a null pointer with size 0 and gives
        // an empty array.
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, column));
    }
    case Value::Type::Null: break;
    }
    // Reached when the declared type names no value class, as for an expression: the stored class
    // decides, so Count(*) comes back as an integer.
    switch (storage) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, column));
    }
    default: return text();
    }
}

}  // namespace orvalda
