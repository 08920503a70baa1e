#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

const QString kCompte = QStringLiteral("SELECT count(*) FROM Socis");

QString fitxer(TestContext& t, const QString& password) {
    return t.makeDatabase({"CREATE TABLE Socis (CodiSoci Long PRIMARY KEY, Nom Text (50))",
                           "INSERT INTO Socis VALUES (1, 'Anna'), (2, 'Pere'), (3, 'Joan')"},
                          password);
}

}  // namespace

TEST(RewriteDataFile, SetsChangesAndRemovesThePassword) {
    struct Case {
        QString before, after;
    } cases[] = {
        {"", "Nova1"},
        {"Vella", "Nova 2;x'\""},  // blanks, a semicolon and quotes inside are just characters
        {"Vella", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        TestContext t;
        const QString path = fitxer(t, c.before);
        RewriteDataFile(path, c.before, c.after);

        Connection connection;
        connection.open(FormaCadenaConnexio(path, c.after));
        EXPECT_EQ(connection.scalar(kCompte).toLong(), 3);
        connection.close();
        if (c.after.isEmpty()) {
            EXPECT_EQ(consultaSqlite3(path, kCompte), "3") << "a plain file any SQLite opens";
        } else {
            EXPECT_EQ(consultaSqlcipher(path, c.after, kCompte), "3") << c.after.toStdString();
            EXPECT_EQ(consultaSqlite3(path, kCompte), std::nullopt);
        }
        if (!c.before.isEmpty() && c.before != c.after) {
            EXPECT_EQ(consultaSqlcipher(path, c.before, kCompte), std::nullopt) << "the old password opens nothing";
        }
        EXPECT_EQ(QDir(t.temp.path()).entryList(QDir::Files | QDir::Hidden).filter("compactant"), QStringList());
    }
}

TEST(RewriteDataFile, AFailureMidwayLeavesTheOldFileWorking) {
    TestContext t;
    const QString path = fitxer(t, "Vella");
    const QByteArray original = bytes(path);
    // The new file cannot be made: a folder stands where it would go.
    const QString target = t.temp.file(".Orvalda.mdb.compactant");
    ASSERT_TRUE(QDir().mkpath(target + "/ocupat"));
    EXPECT_THROW(RewriteDataFile(path, "Vella", "Nova"), Error);
    EXPECT_EQ(bytes(path), original);
    EXPECT_EQ(consultaSqlcipher(path, "Vella", kCompte), "3");
    EXPECT_EQ(consultaSqlcipher(path, "Nova", kCompte), std::nullopt);

    // A wrong current password changes nothing either.
    QDir(target).removeRecursively();
    try {
        RewriteDataFile(path, "vella", "Nova");
        ADD_FAILURE() << "rewrote with a wrong password";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), error_numbers::kAccessRefused);
    }
    EXPECT_EQ(bytes(path), original);
}
