#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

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

// A data file shared with a group keeps its mode (and group) through a
// rewrite, or the other stations' users could no longer write it.
TEST(RewriteDataFile, TheRewrittenFileKeepsItsModeAndGroup) {
    TestContext t;
    const QString path = fitxer(t, "");
    const QByteArray name = QFile::encodeName(path);
    // Another group where the superuser may give one; this user's own otherwise.
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    ASSERT_EQ(::chown(name.constData(), static_cast<uid_t>(-1), group), 0);
    for (const mode_t mode : {0660, 0640, 0600}) {
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
        RewriteDataFile(path, "", "");
        struct stat after {};
        ASSERT_EQ(::stat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 0777, mode);
        EXPECT_EQ(after.st_gid, group);
    }
    EXPECT_EQ(consultaSqlite3(path, kCompte), "3");
}

// A rewrite killed half-way leaves its full-size copy beside the data file;
// the next open with the file alone removes it, never one while another
// station has the file open (that station may be rewriting it).
TEST(RewriteDataFile, AStaleCopyGoesAtTheNextOpenWithTheFileAlone) {
    TestContext t;
    const QString path = fitxer(t, "");
    const QString copy = RewriteCopyPath(path);
    EXPECT_EQ(copy, t.temp.file(".Orvalda.mdb.compactant"));
    auto leaveCopy = [&] {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    };
    leaveCopy();
    {
        Connection first;
        first.open(FormaCadenaConnexio(path, ""));
        EXPECT_FALSE(QFile::exists(copy));
        leaveCopy();
        Connection second;
        second.open(FormaCadenaConnexio(path, ""));
        EXPECT_TRUE(QFile::exists(copy)) << "another connection has the file open";
    }
    Connection again;
    again.open(FormaCadenaConnexio(path, ""));
    EXPECT_FALSE(QFile::exists(copy));
}
