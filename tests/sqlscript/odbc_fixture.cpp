#include "sqlscript/odbc_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include "data/connection.h"
#include "data/lock_file.h"
#include "sqlscript/file_source.h"

namespace orvalda::test {
namespace {

void write(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString sqliteEntry(const QString& name, const QString& database) {
    return QStringLiteral("[%1]\nDescription=Fixture\nDriver=SQLite3\nDatabase=%2\n\n").arg(name, database);
}

}  // namespace

const QString& OdbcFixture::longSource() {
    static const QString name = QStringLiteral("Dades de la comptabilitat de l'aparcament - Planta 01").leftJustified(60, QLatin1Char('X'));
    return name;
}

const QString& OdbcFixture::veryLongSource() {
    static const QString name = QStringLiteral("Molt llarg ").leftJustified(300, QLatin1Char('Y'));
    return name;
}

std::vector<QString> OdbcFixture::listedSources() {
    return {kUserSource, kSource, longSource(), veryLongSource(), kAfterLong, kMisconfiguredAccess};
}

OdbcFixture& OdbcFixture::instance() {
    static OdbcFixture fixture;
    return fixture;
}

OdbcFixture::OdbcFixture() {
    const QString dir = dir_.path();
    write(dir + QStringLiteral("/odbcinst.ini"),
          QStringLiteral("[SQLite3]\nDescription=SQLite ODBC\nDriver=%1\n\n[MDBTools]\nDescription=MDB\nDriver=%2\n")
              .arg(QStringLiteral(SQLITE_ODBC_DRIVER), QStringLiteral(MDB_ODBC_DRIVER)));
    write(dir + QStringLiteral("/odbc.ini"),
          sqliteEntry(kSource, databasePath()) + sqliteEntry(longSource(), databasePath()) +
              sqliteEntry(veryLongSource(), databasePath()) + sqliteEntry(kAfterLong, databasePath()) +
              QStringLiteral("[%1]\nDriver=MDBTools\nDBQ=%2\n").arg(kMisconfiguredAccess, dir + QStringLiteral("/absent.mdb")));
    write(dir + QStringLiteral("/user-odbc.ini"), sqliteEntry(kUserSource, userDatabasePath()));
    qputenv("ODBCSYSINI", QFile::encodeName(dir));
    qputenv("ODBCINI", QFile::encodeName(dir + QStringLiteral("/user-odbc.ini")));
    qputenv("HOME", QFile::encodeName(dir));
    makePlainFile(databasePath(), {});
    makePlainFile(userDatabasePath(), {QStringLiteral("CREATE TABLE Usuaris (Codi Text (10))")});
}

void OdbcFixture::makePlainFile(const QString& path, const QStringList& setup) {
    QFile::remove(path);
    QFile::remove(LockFile::pathFor(path));
    Connection::createFile(path);
    ferrundo::FileSource source(path, QString());
    for (const QString& sql : setup) source.execute(sql);
}

}  // namespace orvalda::test
