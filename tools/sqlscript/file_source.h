// A data file of the system opened through the data layer's connection, so
// its SQL reaches the file as the data layer translates it and a keyed file is
// opened with its password through the key call, never spliced into SQL.
//
// A script's commands run through the data layer's grouped runner
// (data/grouped_commands.h): each inside a savepoint, a quarter second's
// worth committed at a time, a refused one told only once its group is over.
// Between groups the file is left to the other stations (data/write_turns.h),
// so the turnstile's passages wait at most about a group. A script that
// steers its own transactions runs command by command as written, giving way
// in the same way between them; one it leaves open is rolled back at the end.
#pragma once

#include "data/connection.h"
#include "data/grouped_commands.h"
#include "sqlscript/sql_source.h"
#include "data/write_turns.h"

namespace orvalda::ferrundo {

class FileSource : public SqlSource {
public:
    // Opens the file; throws the data layer's Error (0x80040E4D when the
    // password is missing or wrong). An empty or blank password opens
    // without one.
    FileSource(const QString& path, const QString& password);

    // The ADO connection string for a file and its password. Values that could
    // be read as more than one value (a ";" or a quote in them, blanks at
    // their ends) are written quoted, so a password can never add or replace
    // attributes of the string.
    static QString connectionString(const QString& path, const QString& password);

    QString displayName() const override { return path_; }
    std::vector<QString> tables() override;
    void execute(const QString& sql) override;
    std::unique_ptr<QueryCursor> query(const QString& sql) override;
    int runCommands(const std::vector<QString>& commands, const ScriptObserver& observer) override;
    Connection* engineConnection() override { return &connection_; }
    bool inTransaction() const override { return connection_.inTransaction(); }
    void rollback() override { connection_.rollback(); }

    Connection& connection() { return connection_; }

protected:
    void beforeCommandAlone() override { turns_.beforeCommand(); }
    void afterCommandAlone() override { turns_.released(); }

private:
    QString path_;
    Connection connection_;
    WriteTurns turns_{connection_};
};

}  // namespace orvalda::ferrundo
