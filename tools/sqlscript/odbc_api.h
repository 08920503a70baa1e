// Small owners of unixODBC handles and the reading of their diagnostics.
// Text crosses the character interface as UTF-8: that is what the driver
// manager and the drivers of this platform read and write (the wide interface
// of the SQLite driver loses characters outside Latin-1).
#pragma once

#include <QString>
#include <sql.h>
#include <sqlext.h>

#include "platform/error.h"

namespace orvalda::ferrundo {

inline bool odbcSucceeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The diagnostic records of a handle as the system's error: the first
// record's native number, and one line "SQLSTATE message" per record.
Error odbcError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);

// Throws odbcError unless the call succeeded.
void odbcCheck(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

// One handle, freed when it goes out of scope. An environment is made for
// ODBC version 3; connection and statement handles take their parent.
class OdbcHandle {
public:
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~OdbcHandle();
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    void check(SQLRETURN rc) const { odbcCheck(rc, type_, handle_); }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// A value written into an ODBC connection string: as it is when nothing in it
// could be read as a separator, else in braces with every "}" doubled.
QString odbcAttributeValue(const QString& value);

// The connection string that reaches a data source through its driver and
// the attributes of its entry (user entries before system ones, as the driver
// manager looks them up). The driver manager refuses names longer than
// SQL_MAX_DSN_LENGTH in "DSN=", so such a source is opened this way. Throws
// Error when no entry of that name exists.
QString dataSourceConnectionString(const QString& dataSource);

}  // namespace orvalda::ferrundo
