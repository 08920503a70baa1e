// The connection to one data file, opened from the ADO connection string the
// system writes. A missing file is never created; a keyed file is opened with
// its password through the key call, never through SQL text. While open the
// connection holds the data file's lock file shared. Every statement passes
// through the Jet dialect bridge, and Jet's functions are registered on it.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/jet_translator.h"
#include "data/lock_file.h"
#include "data/statement.h"
#include "data/value.h"
#include "platform/error.h"

struct sqlite3;

namespace orvalda {

class Clock;
namespace jet {
struct FunctionEnvironment;
}

class Connection {
public:
    static constexpr int kBusyTimeoutMs = 10000;
    // 0x80040E14, errors in the command: the number a refused query carries.
    static constexpr long kNotAQuery = -2147217900;
    // Carries out a structure change the engine cannot make in place.
    using TableChangeHandler = std::function<void(Connection&, const jet::TableChange&)>;

    // Makes a new, empty data file (keyed when a password is given). Fails
    // when the file exists already.
    static void createFile(const QString& path, const QString& password = QString());

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Who works on the file. Stations share the data file through its lock
    // file, which therefore stays when a connection closes: removing it
    // while another station may be opening it could leave two stations
    // locking two different files. A file only this connection works on (a
    // report export or import) has its lock file removed at close, when no
    // one else holds it then.
    enum class FileUse { Shared, ThisConnectionOnly };

    // Throws Error: 0x80004005 for a missing or unreadable file or one held
    // exclusively elsewhere, 0x80040E4D for a wrong password or not a database.
    void open(const QString& connectionString, FileUse use = FileUse::Shared);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    const QString& connectionString() const { return connectionString_; }
    const QString& dataFile() const { return dataFile_; }

    // SQL as the system writes it (Jet's dialect), parameters bound as values.
    // Returns the number of rows changed. A statement the bridge turns into
    // several (a table with unique indexes) runs as one: all or nothing. A
    // text holding more than one statement is refused whole (kSyntaxError),
    // nothing of it run; a ";" followed only by blanks or comments ends the
    // one statement.
    int execute(const QString& sql, const std::vector<Value>& params = {});
    Statement prepare(const QString& sql);
    // A query that a user typed (a list's source, a check of one), prepared to
    // read and nothing else: exactly one statement, which may only select and
    // read (no write, attach, pragma or transaction), the engine agreeing that
    // it is read-only. Throws Error otherwise; nothing runs here. Text written
    // in the engine's own SQL (as Statement::sql() gives it back, for paging)
    // skips the dialect.
    enum class QueryText { Dialect, Engine };
    Statement prepareQuery(const QString& sql, QueryText text = QueryText::Dialect);
    // The engine's form of a statement; translations are kept per text.
    jet::Translation translate(const QString& sql) const;
    // Jet's Date(), Now() and Time() read this clock (the system's by default).
    void setClock(const Clock* clock);
    void setTableChangeHandler(TableChangeHandler handler) { tableChange_ = std::move(handler); }
    const TableChangeHandler& tableChangeHandler() const { return tableChange_; }
    // The first column of the first row, Null when there is none.
    Value scalar(const QString& sql, const std::vector<Value>& params = {});

    // Transactions. An immediate one takes the write lock at once, so a counter
    // read and advanced inside it cannot be taken by another station meanwhile.
    void begin(bool immediate = false);
    void commit();
    void rollback();
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }
    // The mark of this opening, shared with the statements prepared on it:
    // true while the connection stays open, false for good once it closes
    // (a later open makes a new one). Empty while closed.
    std::shared_ptr<const bool> opening() const { return opening_; }

    // How long a command waits on a file another station holds (0: it fails
    // at once); kBusyTimeoutMs unless set. The wait tries again every few
    // milliseconds: a holder that gives way for short pauses (a script taking
    // turns) is never missed for oversleeping.
    void setBusyWait(int ms);
    int busyWait() const { return busyWaitMs_; }

    // Whether another connection, of this station or another, has the data
    // file open (holds its lock file); true when it cannot be told.
    bool othersHaveFileOpen() const { return lock_.othersHold(); }

    // The statements of this connection that are part-way through their rows,
    // by their SQL text. Each holds the data file's read lock, which keeps
    // every other station's save waiting, so between two calls into the data
    // layer there must be none: debug builds check it as each outermost call
    // returns (see Call), tests after each operation.
    std::vector<QString> activeStatements() const;

    // Marks one public operation of the data layer for the check above; calls
    // inside it are not checked on their own. Costs nothing in release builds.
    class Call {
    public:
        explicit Call(const Connection& connection);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
#ifndef NDEBUG
    private:
        const Connection& connection_;
#endif
    };

    // The engine's last error as the system's error.
    Error lastError() const;

private:
    QString dialectText(const QString& sql) const;
    // What may follow the statement: anything (left unread), or only blanks,
    // comments and ";" (Error otherwise, nothing run).
    enum class Rest { Ignored, Refused };
    Statement prepareEngine(const QString& engineSql, Rest rest = Rest::Ignored);  // already in the engine's dialect

    static constexpr int kTranslationCacheSize = 512;

    sqlite3* db_ = nullptr;
    std::shared_ptr<bool> opening_;
    int busyWaitMs_ = kBusyTimeoutMs;  // the busy handler reads it in place
    std::unique_ptr<jet::FunctionEnvironment> environment_;
    mutable QHash<QString, jet::Translation> translations_;
    TableChangeHandler tableChange_;
    QString connectionString_;
    QString dataFile_;
    LockFile lock_;
    FileUse use_ = FileUse::Shared;
    mutable int callDepth_ = 0;  // nesting of Call scopes, for the debug check
};

// Runs a block inside a transaction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection, bool immediate = false);
    ~Transaction();
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace orvalda
