#include "sqlscript/file_source.h"

#include <algorithm>

#include "data/grouped_commands.h"
#include "data/statement.h"

namespace orvalda::ferrundo {
namespace {

QString adoValue(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                       value.trimmed().size() == value.size();
    if (plain) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A stored value as a grid cell. Money keeps its four decimals, written with
// the euro form's decimal comma.
QVariant cellOf(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Text: return value.toString();
    case Value::Type::Long: return QVariant::fromValue<qlonglong>(value.toLong());
    case Value::Type::Double: return value.toDouble();
    case Value::Type::Money: return value.toString().replace(QLatin1Char('.'), QLatin1Char(','));
    case Value::Type::Date: return value.toDateTime();
    case Value::Type::Bool: return value.toBool();
    case Value::Type::Bytes: return value.toBytes();
    }
    return {};
}

class FileCursor : public QueryCursor {
public:
    explicit FileCursor(Statement statement) : statement_(std::move(statement)) {
        for (int i = 0; i < statement_.columnCount(); ++i) {
            const Value::Type type = DeclaredType::of(statement_.declaredType(i)).valueType;
            columns_.push_back({statement_.columnName(i), type == Value::Type::Long ||
                                                              type == Value::Type::Double ||
                                                              type == Value::Type::Money});
        }
    }

    const std::vector<GridColumn>& columns() const override { return columns_; }

    bool next(std::vector<QVariant>& row) override {
        if (!skip()) return false;
        row.resize(columns_.size());
        for (size_t i = 0; i < columns_.size(); ++i) row[i] = cellOf(statement_.column(static_cast<int>(i)));
        return true;
    }

    bool skip() override {
        if (done_) return false;
        done_ = !statement_.step();
        return !done_;
    }

private:
    Statement statement_;
    std::vector<GridColumn> columns_;
    bool done_ = false;
};

}  // namespace

FileSource::FileSource(const QString& path, const QString& password) : path_(path) {
    connection_.open(connectionString(path, password));
}

QString FileSource::connectionString(const QString& path, const QString& password) {
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + adoValue(path);
    if (!password.trimmed().isEmpty())
        text += QStringLiteral(";Jet OLEDB:Database Password=") + adoValue(password);
    return text;
}

std::vector<QString> FileSource::tables() {
    std::vector<QString> names;
    // The catalogue is read whole and sorted here, as the table schema lists
    // tables by name; the engine's own tables are not the user's.
    Statement statement = connection_.prepare(QStringLiteral("SELECT name, type FROM sqlite_master"));
    while (statement.step()) {
        const QString name = statement.column(0).toString();
        if (statement.column(1).toString() != QLatin1String("table")) continue;
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || isHiddenTable(name)) continue;
        names.push_back(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

void FileSource::execute(const QString& sql) { connection_.execute(sql); }

std::unique_ptr<QueryCursor> FileSource::query(const QString& sql) {
    // Exactly one statement that only reads, as the grid's data control took
    // it: a ";" may end it, but a second statement after it is refused.
    return std::make_unique<FileCursor>(connection_.prepareQuery(sql));
}

int FileSource::runCommands(const std::vector<QString>& commands, const ScriptObserver& observer) {
    struct EndRun {
        WriteTurns& turns;
        ~EndRun() { turns.endRun(); }
    } endRun{turns_};
    // A script steering its own transactions runs as written, a transaction
    // it leaves open undone and reported.
    if (controlsTransactions(commands) || connection_.inTransaction()) return SqlSource::runCommands(commands, observer);
    CommandObserver grouped;
    if (observer.progress)
        grouped.progress = [&](qsizetype done, qsizetype total) {
            observer.progress(static_cast<int>(done), static_cast<int>(total));
        };
    grouped.failed = observer.failed;
    return static_cast<int>(runGroupedCommands(connection_, commands, grouped, &turns_));
}

}  // namespace orvalda::ferrundo
