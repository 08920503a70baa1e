/*
 * Opens an ODBC source, lists its tables, runs commands and reads queries row by row. Each
 * operation allocates its own statement on the one connection, and a query's statement lives as
 * long as its OdbcCursor. A cursor must therefore be destroyed before the OdbcSource that made it.
 * Table listing and cursors both read their columns through readData, which gathers long values
 * piece by piece.
 */
#include "sqlscript/odbc_source.h"

#include <QByteArray>

namespace orvalda::ferrundo {
namespace {

// This only marks the column as numeric in its GridColumn; the values themselves are still read as
// text.
bool isNumericType(SQLSMALLINT type) {
    switch (type) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_DECIMAL:
    case SQL_NUMERIC: case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(SQLSMALLINT type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

// One column's value of the current row, read in pieces until it is whole.
// Null gives false.
bool readData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, QByteArray& out) {
    out.clear();
    char buffer[4096];
    // Each piece of text ends in a NUL that is not part of the value, so a buffer of 4096 carries
    // 4095 bytes of text but 4096 of binary data.
    const qsizetype terminator = cType == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) return true;
        odbcCheck(rc, SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA) return false;
        const qsizetype room = static_cast<qsizetype>(sizeof buffer) - terminator;
        // The indicator tells how much was left before this call. For a text of 5000 bytes the
        // first call says 5000 and yields 4095, the second says 905 and ends the value.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        // A piece with more to follow fills the room. The last one has the length the indicator
        // gives, or, for text without a total, the length up to its NUL.
        qsizetype length = room;
        if (!more && indicator >= 0) length = qMin<qsizetype>(indicator, room);
        else if (!more && terminator) length = qstrnlen(buffer, room);
        out.append(buffer, length);
        if (!more) return true;
    }
}

// The query runs in the constructor, so a refused one throws there and no cursor comes into being.
// types_ runs parallel to columns_ and decides how next() reads each column.
class OdbcCursor : public QueryCursor {
public:
    OdbcCursor(SQLHDBC dbc, const QString& sql) : stmt_(SQL_HANDLE_STMT, dbc) {
        QByteArray text = sql.toUtf8();
        const SQLRETURN rc = SQLExecDirect(stmt_.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        // "No data" is the answer of a command that met no row, not a failure.
        if (rc != SQL_NO_DATA) stmt_.check(rc);
        // A command without a result set has no columns; columns_ then stays empty and skip()
        // reports the end at once.
        SQLSMALLINT count = 0;
        stmt_.check(SQLNumResultCols(stmt_.get(), &count));
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            SQLCHAR name[512] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            stmt_.check(SQLDescribeCol(stmt_.get(), i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
            // A name longer than 511 bytes is shown cut; the call still counts as succeeded.
            const qsizetype stored = qMin<qsizetype>(nameLength, static_cast<qsizetype>(sizeof name) - 1);
            columns_.push_back({QString::fromUtf8(reinterpret_cast<const char*>(name), stored), isNumericType(type)});
            types_.push_back(type);
        }
    }

    const std::vector<GridColumn>& columns() const override { return columns_; }

    bool next(std::vector<QVariant>& row) override {
        if (!skip()) return false;
        // Every cell starts as an invalid QVariant, and a null column simply leaves it so.
        row.assign(columns_.size(), QVariant());
        QByteArray data;
        // Columns are read in rising order, as many drivers allow SQLGetData no other.
        for (size_t i = 0; i < columns_.size(); ++i) {
            const SQLSMALLINT type = types_[i];
            const auto column = static_cast<SQLUSMALLINT>(i + 1);
            if (isBinaryType(type)) {
                if (readData(stmt_.get(), column, SQL_C_BINARY, data)) row[i] = data;
            } else if (readData(stmt_.get(), column, SQL_C_CHAR, data)) {
                if (type == SQL_BIT) row[i] = data.trimmed() != "0";
                else row[i] = QString::fromUtf8(data);
            }
        }
        return true;
    }

    // Moves to the next row without reading its columns, which makes passing over rows cheap.
    // next() moves through it too, so both share the end mark.
    bool skip() override {
        if (done_ || columns_.empty()) return false;
        const SQLRETURN rc = SQLFetch(stmt_.get());
        if (rc == SQL_NO_DATA) {
            done_ = true;
            return false;
        }
        stmt_.check(rc);
        return true;
    }

private:
    OdbcHandle stmt_;
    std::vector<GridColumn> columns_;
    std::vector<SQLSMALLINT> types_;
    bool done_ = false;
};

}  // namespace

// env_ is declared before dbc_, so the environment exists when the connection is allocated from it
// and is freed after it. If connecting fails, both are freed as finished members although the
// destructor does not run.
OdbcSource::OdbcSource(const QString& dataSource)
    : dataSource_(dataSource), env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(SQL_HANDLE_DBC, env_.get()) {
    QByteArray name = dataSource.toUtf8();
    SQLRETURN rc;
    // The limit counts UTF-8 bytes, not letters: twenty two-byte letters make 40, over the limit
    // of 32.
    if (name.size() <= SQL_MAX_DSN_LENGTH) {
        rc = SQLConnect(dbc_.get(), reinterpret_cast<SQLCHAR*>(name.data()), static_cast<SQLSMALLINT>(name.size()),
                        nullptr, 0, nullptr, 0);
    } else {
        QByteArray text = dataSourceConnectionString(dataSource).toUtf8();
        SQLSMALLINT outLength = 0;
        rc = SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    }
    dbc_.check(rc);
    connected_ = true;
}

// Disconnecting has to come before the connection handle is freed, which happens when the members
// are destroyed after this body.
OdbcSource::~OdbcSource() {
    if (connected_) SQLDisconnect(dbc_.get());
}

std::vector<QString> OdbcSource::tables() {
    std::vector<QString> names;
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    // Null arguments set no filter, so the selection is made on the rows that come back.
    stmt.check(SQLTables(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    QByteArray name, type;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) break;
        stmt.check(rc);
        // TABLE_NAME is the third column and TABLE_TYPE the fourth.
        if (!readData(stmt.get(), 3, SQL_C_CHAR, name) || !readData(stmt.get(), 4, SQL_C_CHAR, type)) continue;
        const QString tableName = QString::fromUtf8(name);
        // Views and system tables carry another type and are left out here.
        if (type == "TABLE" && !isHiddenTable(tableName)) names.push_back(tableName);
    }
    return names;
}

void OdbcSource::execute(const QString& sql) {
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
    QByteArray text = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    // A searched update or delete that meets no row answers "no data": that is success.
    if (rc != SQL_NO_DATA) stmt.check(rc);
}

std::unique_ptr<QueryCursor> OdbcSource::query(const QString& sql) {
    return std::make_unique<OdbcCursor>(dbc_.get(), sql);
}

}  // namespace orvalda::ferrundo
