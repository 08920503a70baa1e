// What the upgrade's tests share: a working file and a model database made
// from the built Buida.mdb in the test's program folder, the log's lines read
// back, and outside checks of the files with the sqlite3 shell.
#pragma once

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "data/connection_string.h"
#include "data/lock_file.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

namespace orvalda::test {

inline QString builtModelPath() { return QStringLiteral(BUIDA_MDB_PATH); }

// Runs statements on a file through the data layer, then lets it go.
inline void executaA(const QString& path, const QStringList& sql) {
    Connection connection;
    connection.open(FormaCadenaConnexio(path, QString()));
    for (const QString& statement : sql) connection.execute(statement);
}

// Opens the context's shared connection on a copy of the built model, the
// working file of the test, marked with `versio`.
inline QString obreTreball(TestContext& t, const QString& versio = QStringLiteral("0.9")) {
    const QString path = t.temp.file(QStringLiteral("Orvalda.mdb"));
    EXPECT_TRUE(QFile::copy(builtModelPath(), path)) << "Buida.mdb is built with the tests";
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    executaA(path, {QStringLiteral("Update Configuracio Set Valor = '%1' Where Parametre = 'VersioOrvalda'").arg(versio)});
    t.context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);
    return path;
}

// A copy of the built model in the program folder, under `nom`, changed by `sql`.
inline QString posaModel(TestContext& t, const QStringList& sql = {}, const QString& nom = QStringLiteral("Buida.mdb")) {
    const QString path = t.temp.file(nom);
    EXPECT_TRUE(QFile::copy(builtModelPath(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!sql.isEmpty()) executaA(path, sql);
    QFile::remove(LockFile::pathFor(path));
    return path;
}

// The sentence that closes a message about a script run whose log is whole.
inline QString vegiRegistre(const QString& log) { return QStringLiteral("Vegi el registre ") + log + QLatin1Char('.'); }

inline QByteArray bytesDe(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a log without their date and time ("dd/mm/yyyy hh:mm:ss"),
// checking that each line ends with CR LF.
inline QStringList liniesLog(const QString& path) {
    const QByteArray bytes = bytesDe(path);
    QStringList linies;
    if (bytes.isEmpty()) return linies;
    EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
    for (const QByteArray& linia : bytes.split('\n')) {
        if (linia.isEmpty()) continue;
        EXPECT_TRUE(linia.endsWith('\r')) << linia.toStdString();
        const QString text = QString::fromUtf8(linia.chopped(1));
        EXPECT_EQ(text.left(19), QStringLiteral("17/12/2026 10:00:00")) << text.toStdString();
        linies << text.mid(19);
    }
    return linies;
}

// One value through the sqlite3 shell, an outside reader of the file.
inline QString consulta(const QString& path, const QString& sql) {
    const std::optional<QString> valor = consultaSqlite3(path, sql);
    EXPECT_TRUE(valor.has_value()) << sql.toStdString();
    return valor.value_or(QStringLiteral("<error>"));
}

}  // namespace orvalda::test
