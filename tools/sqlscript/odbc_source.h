// An ODBC data source opened through the unixODBC C API by its name, with no
// user name and no password. The name goes to the driver manager as an
// argument of the connect call, never inside a connection string built from
// it; a name longer than the driver manager accepts is opened by its driver
// and entry attributes instead.
#pragma once

#include <memory>

#include "sqlscript/odbc_api.h"
#include "sqlscript/sql_source.h"

namespace orvalda::ferrundo {

class OdbcSource : public SqlSource {
public:
    // Throws Error with the driver's diagnostics when the source cannot be opened.
    explicit OdbcSource(const QString& dataSource);
    ~OdbcSource() override;

    QString displayName() const override { return QStringLiteral("DSN=") + dataSource_; }
    std::vector<QString> tables() override;
    void execute(const QString& sql) override;
    std::unique_ptr<QueryCursor> query(const QString& sql) override;

private:
    QString dataSource_;
    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
};

}  // namespace orvalda::ferrundo
