#include "data/connection.h"

#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <sqlite3.h>

#include "data/connection_string.h"
#include "data/engine_error.h"
#include "data/jet_functions.h"
#include "data/jet_tokenizer.h"
#include "data/rewrite_data_file.h"
#include "data/table_change.h"

namespace orvalda {
namespace {

// The engine's own busy handler sleeps up to 100 ms between tries, so a
// station waiting behind a script that gives way for short pauses could
// oversleep pause after pause on a loaded machine until its wait ran out.
// This one tries again every few milliseconds until the wait is over.
int waitBriefly(void* waitMs, int tries) {
    thread_local std::chrono::steady_clock::time_point started;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) started = now;
    if (now - started >= std::chrono::milliseconds(*static_cast<const int*>(waitMs))) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(tries < 5 ? 1 : 5));
    return 1;
}

void installBusyWait(sqlite3* db, int* waitMs) { sqlite3_busy_handler(db, *waitMs > 0 ? waitBriefly : nullptr, waitMs); }

Error notAQuery(const QString& why) {
    return Error(Connection::kNotAQuery,
                 QStringLiteral("Sólo se admite una instrucción de consulta que lea datos: %1").arg(why));
}

// While a user's query is prepared the engine asks here for every action the
// statement would take: reading is allowed, everything else refused. The
// sqlcipher_* functions are refused too, as they can write other files.
int readOnlyAuthorizer(void*, int action, const char*, const char* detail, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION:
        return detail && QByteArray(detail).toLower().startsWith("sqlcipher") ? SQLITE_DENY : SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

// Whether the text after a statement the engine prepared holds another one:
// blanks, comments and ";" give no statement when prepared, a second
// statement does, and so does text the engine cannot read. The engine reads
// no further than a NUL character (a script file saved with one), so text
// after it would never run: it counts as another statement.
bool holdsAnotherStatement(sqlite3* db, const char* rest, const char* end) {
    while (rest && rest < end) {
        if (std::isspace(static_cast<unsigned char>(*rest))) {
            ++rest;
            continue;
        }
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        const int rc = sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &next, &after);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(next);
            return true;
        }
        if (!after || after == rest)
            return std::any_of(rest, end, [](char c) { return c != '\0' && !std::isspace(static_cast<unsigned char>(c)); });
        rest = after;
    }
    return false;
}

Error accessRefused(const QString& file) {
    return Error(error_numbers::kAccessRefused,
                 QStringLiteral("No es una contraseña válida o '%1' no es una base de datos.").arg(file));
}

}  // namespace

Connection::Connection()
    : environment_(std::make_unique<jet::FunctionEnvironment>()), tableChange_(applyTableChange) {}

Connection::~Connection() { close(); }

void Connection::setClock(const Clock* clock) { environment_->clock = clock; }

void Connection::createFile(const QString& path, const QString& password) {
    if (QFileInfo::exists(path))
        throw Error(error_numbers::kUnspecified, QStringLiteral("El archivo '%1' ya existe.").arg(path));
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && !password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        rc = sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    }
    // Writing the header makes the file a database (keyed files need a page).
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const Error error = engineError(db, rc);
        sqlite3_close(db);
        QFile::remove(path);
        throw error;
    }
    sqlite3_close(db);
}

void Connection::open(const QString& connectionString, FileUse use) {
    close();
    const ConnectionString parts = ConnectionString::parse(connectionString);
    const QString file = parts.dataSource;
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || !info.isFile())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se pudo encontrar el archivo '%1'.").arg(file));
    if (!info.isReadable())
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede abrir el archivo '%1'.").arg(file));

    // A rewrite that was killed leaves a full-size copy behind: the first
    // station to open the file alone removes it.
    RemoveStaleRewriteCopy(file);
    LockFile lock;
    switch (lock.acquire(file, LockFile::Mode::Shared)) {
    case LockFile::Outcome::Held: break;
    case LockFile::Outcome::InUse:
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("El archivo '%1' está en uso exclusivo por otro usuario.").arg(file));
    case LockFile::Outcome::Unavailable:
        // A folder where no lock file can be made (a read-only share) is no
        // reason to refuse reading; a lock file that is there but cannot be
        // opened at all would leave this station unseen by a rewrite.
        if (QFileInfo::exists(LockFile::pathFor(file))) throw Error(error_numbers::kUnspecified, lock.why());
        break;
    }

    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(error_numbers::kUnspecified, QStringLiteral("No se puede abrir el archivo '%1'.").arg(file));
    }
    // Waiting on a busy file comes first: the probe below is already a read,
    // and a station that starts while another commits must wait, not fail.
    installBusyWait(db, &busyWaitMs_);
    sqlite3_extended_result_codes(db, 1);
    if (!parts.password.isEmpty()) {
        const QByteArray key = parts.password.toUtf8();
        sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    }
    // Reading the schema proves both the password and that the file is a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_NOTADB) {
        sqlite3_close(db);
        throw accessRefused(file);
    }
    if (rc != SQLITE_OK) {
        const Error error = engineError(db, rc);
        sqlite3_close(db);
        throw error;
    }
    rc = jet::registerFunctions(db, environment_.get());
    if (rc != SQLITE_OK) {
        const Error error = engineError(db, rc);
        sqlite3_close(db);
        throw error;
    }
    // Shared folders need the rollback journal: WAL's shared memory does not
    // cross machines.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);

    db_ = db;
    opening_ = std::make_shared<bool>(true);
    lock_ = std::move(lock);
    use_ = use;
    connectionString_ = connectionString;
    dataFile_ = file;
}

void Connection::close() {
    if (opening_) {
        *opening_ = false;
        opening_.reset();
    }
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (use_ == FileUse::ThisConnectionOnly) lock_.releaseRemoving();
    else lock_.release();
    use_ = FileUse::Shared;
}

jet::Translation Connection::translate(const QString& sql) const {
    const auto cached = translations_.constFind(sql);
    if (cached != translations_.constEnd()) return cached.value();
    jet::ColumnLookup lookup;
    if (db_) {
        lookup = [db = db_](const QString& table, const QString& column) {
            const QByteArray t = table.toUtf8(), c = column.toUtf8();
            return sqlite3_table_column_metadata(db, nullptr, t.constData(), c.constData(), nullptr, nullptr, nullptr,
                                                 nullptr, nullptr) == SQLITE_OK;
        };
    }
    jet::Translation translation = jet::translate(sql, lookup);
    if (translation.cacheable) {
        if (translations_.size() >= kTranslationCacheSize) translations_.clear();
        translations_.insert(sql, translation);
    }
    return translation;
}

QString Connection::dialectText(const QString& sql) const {
    const jet::Translation translation = translate(sql);
    if (translation.tableChange || translation.statements.size() != 1)
        throw Error(jet::kSyntaxError,
                    QStringLiteral("La instrucción cambia la estructura de la base de datos: se ejecuta, no se "
                                   "prepara (%1).")
                        .arg(sql.left(60)));
    return translation.statements.front();
}

Statement Connection::prepare(const QString& sql) {
    if (!db_) throw Error(error_numbers::kUnspecified, QStringLiteral("La conexión está cerrada."));
    return prepareEngine(dialectText(sql));
}

Statement Connection::prepareEngine(const QString& engineSql, Rest rest) {
    const QByteArray text = engineSql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) throw engineError(db_, rc);
    Statement statement(db_, stmt, opening_);
    if (rest == Rest::Refused && holdsAnotherStatement(db_, tail, text.constData() + text.size()))
        throw jet::severalStatements();
    if (!stmt) throw Error(error_numbers::kUnspecified, QStringLiteral("La instrucción SQL está vacía."));
    return statement;
}

Statement Connection::prepareQuery(const QString& sql, QueryText kind) {
    if (!db_) throw Error(error_numbers::kUnspecified, QStringLiteral("La conexión está cerrada."));
    const QByteArray text = (kind == QueryText::Dialect ? dialectText(sql) : sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    sqlite3_set_authorizer(db_, readOnlyAuthorizer, nullptr);
    int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const Error error = rc == SQLITE_AUTH ? notAQuery(QStringLiteral("la instrucción no se limita a leer.")) : engineError(db_, rc);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        throw error;
    }
    // Whatever follows the first statement must be blanks, comments or ";".
    const bool more = holdsAnotherStatement(db_, tail, text.constData() + text.size());
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    Statement statement(db_, stmt, opening_);
    if (more) throw notAQuery(QStringLiteral("hay más de una instrucción."));
    if (!stmt) throw Error(error_numbers::kUnspecified, QStringLiteral("La instrucción SQL está vacía."));
    if (!statement.readOnly() || statement.columnCount() == 0)
        throw notAQuery(QStringLiteral("la instrucción no es una consulta."));
    return statement;
}

int Connection::execute(const QString& sql, const std::vector<Value>& params) {
    const Call call(*this);
    if (!db_) throw Error(error_numbers::kUnspecified, QStringLiteral("La conexión está cerrada."));
    const jet::Translation translation = translate(sql);
    if (translation.tableChange) {
        tableChange_(*this, *translation.tableChange);
        return 0;
    }
    if (translation.statements.size() > 1) {
        // One Jet statement, several of the engine's: all or nothing.
        execute(QStringLiteral("SAVEPOINT jet_statement"));
        try {
            for (const QString& statement : translation.statements) {
                Statement s = prepareEngine(statement);
                s.bindAll(params);
                while (s.step()) {
                }
            }
        } catch (...) {
            execute(QStringLiteral("ROLLBACK TO jet_statement"));
            execute(QStringLiteral("RELEASE jet_statement"));
            throw;
        }
        execute(QStringLiteral("RELEASE jet_statement"));
        return 0;
    }
    // One statement, run whole or not at all: a text that holds a second one
    // is refused before anything of it runs (the engine would run the first
    // and leave the rest unread).
    Statement statement = translation.statements.size() == 1 ? prepareEngine(translation.statements.front(), Rest::Refused)
                                                               : prepare(sql);
    statement.bindAll(params);
    while (statement.step()) {
    }
    return sqlite3_changes(db_);
}

Value Connection::scalar(const QString& sql, const std::vector<Value>& params) {
    const Call call(*this);
    Statement statement = prepare(sql);
    statement.bindAll(params);
    if (!statement.step() || statement.columnCount() == 0) return {};
    return statement.column(0);
}

void Connection::begin(bool immediate) { execute(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")); }
void Connection::setBusyWait(int ms) {
    busyWaitMs_ = ms;
    if (db_) installBusyWait(db_, &busyWaitMs_);
}

void Connection::commit() { execute(QStringLiteral("COMMIT")); }
void Connection::rollback() {
    if (inTransaction()) execute(QStringLiteral("ROLLBACK"));
}
bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

std::vector<QString> Connection::activeStatements() const {
    std::vector<QString> active;
    if (!db_) return active;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt))
        if (sqlite3_stmt_busy(stmt)) active.push_back(QString::fromUtf8(sqlite3_sql(stmt)));
    return active;
}

#ifndef NDEBUG
Connection::Call::Call(const Connection& connection) : connection_(connection) { ++connection_.callDepth_; }

Connection::Call::~Call() {
    if (--connection_.callDepth_ > 0) return;
    const std::vector<QString> active = connection_.activeStatements();
    if (active.empty()) return;
    QStringList texts;
    for (const QString& sql : active) texts << sql;
    qFatal("A data-layer call left %d statement(s) active, holding the data file's read lock: %s",
           static_cast<int>(active.size()), qPrintable(texts.join(QStringLiteral(" | "))));
}
#else
Connection::Call::Call(const Connection&) {}
Connection::Call::~Call() = default;
#endif

Error Connection::lastError() const { return engineError(db_, SQLITE_ERROR); }

Transaction::Transaction(Connection& connection, bool immediate) : connection_(connection) {
    connection_.begin(immediate);
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.rollback();
        } catch (...) {
            // The rollback of a failed block must not hide the failure itself.
        }
    }
}

void Transaction::commit() {
    connection_.commit();
    done_ = true;
}

}  // namespace orvalda
