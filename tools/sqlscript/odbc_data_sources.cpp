/*
 * Walks the driver manager's list of data sources on an environment of its own and gathers the
 * names. listDataSources steps through the list with fetch, which makes one call and gives back
 * its return code, the name as stored and the name's full length. The place in the list is kept by
 * the environment, not here. A failure partway ends the walk with the names gathered so far.
 */
#include "sqlscript/odbc_data_sources.h"

#include <sql.h>
#include <sqlext.h>

namespace orvalda::ferrundo {
namespace {

struct Listing {
    SQLRETURN rc;
    QString name;
    SQLSMALLINT fullLength;
};

Listing fetch(SQLHENV env, SQLUSMALLINT direction, std::vector<SQLCHAR>& name) {
    // The description is read only to satisfy the call; a long one is cut
    // harmlessly.
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    const SQLRETURN rc = SQLDataSources(env, direction, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                        &nameLength, description, sizeof description, &descriptionLength);
    // The reported length can exceed what was stored, so it is cut to the buffer less its NUL.
    const qsizetype stored = qMin<qsizetype>(nameLength, static_cast<qsizetype>(name.size()) - 1);
    return {rc, QString::fromUtf8(reinterpret_cast<const char*>(name.data()), qMax<qsizetype>(stored, 0)),
            nameLength};
}

}  // namespace

std::vector<QString> listDataSources() {
    std::vector<QString> names;
    SQLHENV env = SQL_NULL_HENV;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) return names;
    if (SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER) ==
        SQL_SUCCESS) {
        std::vector<SQLCHAR> name(kNameBuffer);
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            Listing got = fetch(env, direction, name);
            direction = SQL_FETCH_NEXT;
            if (got.rc != SQL_SUCCESS && got.rc != SQL_SUCCESS_WITH_INFO) break;
            // A name of 300 bytes in a buffer of 256 leads to one of 301, which then serves the
            // rest of the walk.
            if (got.fullLength >= static_cast<SQLSMALLINT>(name.size())) {
                // The listing cannot step back one: start again with room for
                // the whole name and walk to the same place.
                name.resize(static_cast<size_t>(got.fullLength) + 1);
                got = fetch(env, SQL_FETCH_FIRST, name);
                // Each name gathered took one step, duplicates too, so their count is the place.
                // After three names, the first fetch and three more reach the fourth.
                for (size_t i = 0; i < names.size() && (got.rc == SQL_SUCCESS || got.rc == SQL_SUCCESS_WITH_INFO); ++i)
                    got = fetch(env, SQL_FETCH_NEXT, name);
                if (got.rc != SQL_SUCCESS && got.rc != SQL_SUCCESS_WITH_INFO) break;
            }
            names.push_back(got.name);
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

}  // namespace orvalda::ferrundo
