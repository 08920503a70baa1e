// One hermetic ODBC set-up per test process: odbcinst.ini, a system odbc.ini
// and a user odbc.ini in a temporary folder that ODBCSYSINI, ODBCINI and HOME
// point at, written before the first ODBC call and never changed after, so
// the driver manager reads nothing from /etc or the real home. The drivers
// are the real SQLite and MDBTools ones.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace orvalda::test {

class OdbcFixture {
public:
    static OdbcFixture& instance();

    // Sources, in the order the driver manager lists them: user ones first.
    static inline const QString kUserSource = QStringLiteral("Proves d'usuari");
    static inline const QString kSource = QStringLiteral("Orvalda Proves");
    static const QString& longSource();      // 60 characters
    static const QString& veryLongSource();  // 300 characters: more than the first buffer holds
    static inline const QString kAfterLong = QStringLiteral("Zeta després");
    static inline const QString kMisconfiguredAccess = QStringLiteral("Access mal configurat");
    static std::vector<QString> listedSources();

    QString folder() const { return dir_.path(); }
    // The plain data file that every SQLite source names (the user source has its own).
    QString databasePath() const { return dir_.filePath(QStringLiteral("fixture.db")); }
    QString userDatabasePath() const { return dir_.filePath(QStringLiteral("usuari.db")); }

    // Makes the file anew (plain, through the data layer) with these statements.
    static void makePlainFile(const QString& path, const QStringList& setup);
    void resetDatabase(const QStringList& setup) { makePlainFile(databasePath(), setup); }

private:
    OdbcFixture();
    QTemporaryDir dir_;
};

}  // namespace orvalda::test
