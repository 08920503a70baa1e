/*
 * Owns ODBC handles, turns failed calls into thrown Errors and rebuilds a connection string from a
 * source's odbc.ini entry. An OdbcHandle checks its own allocation, and calls made on it later go
 * through odbcCheck, which has odbcError read the diagnostics off the handle that was used. Those
 * records live in the handle, so they have to be read before it is freed or used for another call.
 * dataSourceConnectionString reads the key names first, then one value per key through
 * profileText, and quotes what it writes with odbcAttributeValue.
 */
#include "sqlscript/odbc_api.h"

#include <QByteArray>
#include <QStringList>
#include <odbcinst.h>
#include <vector>

namespace orvalda::ferrundo {
namespace {

QString fromOdbc(const SQLCHAR* text, qsizetype length) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text), length);
}

// Reads from the odbc.ini entry of a source with a buffer that grows until
// the answer fits: a key's value, or with no key the entry's key names (each
// ended by a NUL).
QByteArray profileText(const QByteArray& section, const char* key) {
    std::vector<char> buffer(1024);
    for (;;) {
        const int n = SQLGetPrivateProfileString(section.constData(), key, "", buffer.data(),
                                                 static_cast<int>(buffer.size()), "odbc.ini");
        if (n < 0) return {};
        // An answer that comes within two bytes of the buffer's size may have been cut, so it is
        // asked for again: in 1024 bytes a length of 1021 is taken and 1022 is not.
        if (static_cast<size_t>(n) + 2 < buffer.size()) return QByteArray(buffer.data(), n);
        // The buffer grows from 1024 by fours up to 1 MiB. An answer too long even for that comes
        // back empty, just like a key with no value.
        if (buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

Error odbcError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
    QStringList lines;
    long number = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> message(1024);
        SQLSMALLINT length = 0;
        SQLRETURN got = SQLGetDiagRec(handleType, handle, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        // The length leaves out the closing NUL, so a message of exactly 1024 bytes is already cut
        // in this buffer. One of 1500 is read again into 1501.
        if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<size_t>(length) + 1);
            got = SQLGetDiagRec(handleType, handle, record, state, &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!odbcSucceeded(got)) break;
        // No line has been added yet at the first record, so later records leave its number in
        // place.
        if (lines.isEmpty()) number = native;
        const QString sqlState = fromOdbc(state, qstrnlen(reinterpret_cast<const char*>(state), 5)).trimmed();
        // The driver reports the full length even when it stored less, so the length is held to
        // what the buffer can contain.
        const qsizetype textLength = qMin<qsizetype>(length, static_cast<qsizetype>(message.size()) - 1);
        const QString text = fromOdbc(message.data(), textLength).trimmed();
        lines << (sqlState.isEmpty() ? text : sqlState + QLatin1Char(' ') + text);
    }
    // A handle without records still gives an Error with a text, and the return code then stands
    // in for the native number.
    if (lines.isEmpty()) {
        number = rc;
        lines << QStringLiteral("L'origen de dades ODBC ha fallat sense cap diagnòstic (%1).").arg(rc);
    }
    return Error(number, lines.join(QStringLiteral("\r\n")));
}

void odbcCheck(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!odbcSucceeded(rc)) throw odbcError(handleType, handle, rc);
}

// A destructor does not run for an object whose constructor threw, so each failing path here
// leaves nothing allocated. The records of a failed allocation are on the parent: the environment
// for a connection, the connection for a statement.
OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!odbcSucceeded(rc)) {
        // An environment that could not be made has no diagnostics of its own.
        const Error error = parent == SQL_NULL_HANDLE
                                ? Error(rc, QStringLiteral("No s'ha pogut iniciar l'administrador ODBC."))
                                : odbcError(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent, rc);
        handle_ = SQL_NULL_HANDLE;
        throw error;
    }
    // The version has to be set before a connection can be allocated from the environment.
    if (type == SQL_HANDLE_ENV) {
        const SQLRETURN set = SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION,
                                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
        if (!odbcSucceeded(set)) {
            // The diagnostics are copied into the Error first, because freeing the environment
            // discards them.
            const Error error = odbcError(SQL_HANDLE_ENV, handle_, set);
            SQLFreeHandle(SQL_HANDLE_ENV, handle_);
            handle_ = SQL_NULL_HANDLE;
            throw error;
        }
    }
}

OdbcHandle::~OdbcHandle() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

// Spaces at either end also call for braces, as they could be lost otherwise. So "a;b" becomes
// "{a;b}", "x}y" becomes "{x}}y}", and an empty value stays empty.
QString odbcAttributeValue(const QString& value) {
    static const QString separators = QStringLiteral(";{}=");
    bool plain = value.trimmed().size() == value.size();
    for (const QChar c : value)
        if (separators.contains(c)) plain = false;
    if (plain) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

QString dataSourceConnectionString(const QString& dataSource) {
    SQLSetConfigMode(ODBC_BOTH_DSN);
    const QByteArray section = dataSource.toUtf8();
    QStringList keys;
    // The list of names ends in a NUL, so splitting it leaves an empty last piece, which is passed
    // over.
    for (const QByteArray& key : profileText(section, nullptr).split('\0'))
        if (!key.isEmpty()) keys << QString::fromUtf8(key);
    QString driver;
    QStringList attributes;
    for (const QString& key : keys) {
        const QString value = QString::fromUtf8(profileText(section, key.toUtf8().constData()));
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0) {
            driver = value;
        } else if (key.compare(QLatin1String("Description"), Qt::CaseInsensitive) != 0) {
            // A key holding a separator cannot be written; no driver knows one anyway.
            if (odbcAttributeValue(key) != key) continue;
            attributes << key + QLatin1Char('=') + odbcAttributeValue(value);
        }
    }
    // An entry that does not exist and one without a Driver key both end here, since neither
    // yields a driver.
    if (driver.isEmpty())
        throw Error(SQL_ERROR, QStringLiteral("IM002 No es troba l'origen de dades '%1' o no té controlador.")
                                   .arg(dataSource));
    // Driver=SQLite3 and Database=/d/a;b.db, for example, give
    // "DRIVER=SQLite3;Database={/d/a;b.db}".
    attributes.prepend(QStringLiteral("DRIVER=") + odbcAttributeValue(driver));
    return attributes.join(QLatin1Char(';'));
}

}  // namespace orvalda::ferrundo
