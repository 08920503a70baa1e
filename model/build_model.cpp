// Builds a model database (Buida.mdb, Model.mdb) from its SQL text at build
// time: a new plain data file, each file's statements run through the Jet
// dialect bridge in one transaction, the program's version recorded, the
// file checked and compacted, then renamed into place. A Decimal column is
// refused: the upgrade's column definitions cannot write one back (it reads
// as a Double), so every upgrade would alter it again.
//
//   orvalda_model --output Buida.mdb [--version 1.0] data.sql forms.sql ...
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/jet_tokenizer.h"
#include "data/lock_file.h"
#include "data/schema_rowsets.h"

using namespace orvalda;

namespace {

constexpr int kAdDecimal = 131;

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// The model's Decimal columns as "Table.Column", in the columns rowset's order.
QStringList decimalColumns(Connection& db) {
    const SchemaRowset columns = schemaRowset(db, adSchemaColumns);
    int table = -1, column = -1, type = -1;
    for (size_t i = 0; i < columns.fields.size(); ++i) {
        const QString& name = columns.fields[i].name;
        if (name == QLatin1String("TABLE_NAME")) table = static_cast<int>(i);
        else if (name == QLatin1String("COLUMN_NAME")) column = static_cast<int>(i);
        else if (name == QLatin1String("DATA_TYPE")) type = static_cast<int>(i);
    }
    QStringList found;
    for (const std::vector<Value>& row : columns.rows)
        if (row[static_cast<size_t>(type)].toLong() == kAdDecimal)
            found << row[static_cast<size_t>(table)].toString() + QLatin1Char('.') + row[static_cast<size_t>(column)].toString();
    return found;
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(error_numbers::kUnspecified, QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString output, version;
    QStringList sources;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--output") && i + 1 < args.size()) output = args[++i];
        else if (args[i] == QLatin1String("--version") && i + 1 < args.size()) version = args[++i];
        else sources << args[i];
    }
    if (output.isEmpty()) return fail(QStringLiteral("usage: orvalda_model --output FILE [--version M.m] SQL..."));

    const QString temporary = output + QStringLiteral(".building");
    QFile::remove(temporary);
    try {
        Connection::createFile(temporary);
        Connection db;
        db.open(FormaCadenaConnexio(QFileInfo(temporary).absoluteFilePath(), QString()));
        for (const QString& source : sources) {
            const std::vector<QString> statements = jet::splitStatements(readText(source));
            Transaction transaction(db);
            for (size_t i = 0; i < statements.size(); ++i) {
                try {
                    db.execute(statements[i]);
                } catch (const Error& error) {
                    throw Error(error.number(), QStringLiteral("%1, statement %2: %3\n%4")
                                                    .arg(source)
                                                    .arg(i + 1)
                                                    .arg(error.description(), statements[i]));
                }
            }
            transaction.commit();
        }
        const QStringList decimals = decimalColumns(db);
        if (!decimals.isEmpty())
            throw Error(error_numbers::kUnspecified,
                        QStringLiteral("Decimal columns are not allowed in a model database (%1): the upgrade would "
                                       "alter them at every start; use Currency or Double")
                            .arg(decimals.join(QStringLiteral(", "))));
        // The file made from the model is the current version's: no upgrade
        // runs on a data file created from it.
        if (!version.isEmpty() && db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Configuracio'")).toLong() > 0)
            db.execute(QStringLiteral("Insert Into [Configuracio] ([Parametre], [Valor]) Values ('VersioOrvalda', ?)"), {version});
        const QString check = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok")) throw Error(error_numbers::kUnspecified, QStringLiteral("integrity check: %1").arg(check));
        db.execute(QStringLiteral("VACUUM"));
        db.close();
        QFile::remove(LockFile::pathFor(temporary));
    } catch (const Error& error) {
        QFile::remove(temporary);
        QFile::remove(LockFile::pathFor(temporary));
        return fail(QStringLiteral("%1: %2").arg(output, error.description()));
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(output).constData()) != 0)
        return fail(QStringLiteral("cannot rename %1 to %2").arg(temporary, output));
    return 0;
}
