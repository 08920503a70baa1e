// A data file of the system opened through the data layer's connection, so
// its SQL reaches the file as the data layer translates it and a keyed file is
// opened with its password through the key call, never spliced into SQL.
//
// A script's commands run through the data layer's grouped runner
// (data/grouped_commands.h): each inside a savepoint, committed a quarter
// second's worth at a time.
#pragma once

#include "data/connection.h"
#include "data/grouped_commands.h"
#include "sqlscript/sql_source.h"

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

    // How long a group of a script's commands may stay uncommitted.
    static constexpr int kGroupMs = kCommandGroupMs;

    Connection& connection() { return connection_; }

private:
    QString path_;
    Connection connection_;
};

}  // namespace orvalda::ferrundo
