/*
 * Compacts real data files in a temporary folder and checks what is left of them. fitxerAmbEspai
 * builds a file that is mostly deleted rows, CompactaBaseDades works on it, and a new connection
 * reads back what survived. The failure tests compare the file byte for byte with a copy taken
 * beforehand and look for working files left beside it. The last test goes through ReparaICompacta
 * and checks its result and its message box. No connection may be open on the file when it is
 * compacted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/connection_string.h"
#include "shell/compactacio.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A data file with rows, most of them deleted so that compaction has space to win back.
QString fitxerAmbEspai(TestContext& t, const QString& password) {
    // The index and the user_version of 7 are markers: copying just the tables and their rows
    // would lose both, and the test looks for them afterwards.
    const QString path = t.makeDatabase({"CREATE TABLE Socis (CodiSoci Long PRIMARY KEY, Nom Text (50))",
                                         "CREATE INDEX Noms ON Socis (Nom)", "PRAGMA user_version = 7"},
                                        password);
    Connection connection;
    connection.open(FormaCadenaConnexio(path, password));
    // One transaction for the 3000 inserts; without it SQLite would commit each row to disk
    // separately.
    connection.begin();
    for (int i = 0; i < 3000; ++i)
        connection.execute("INSERT INTO Socis VALUES (?, ?)", {i, QString("Soci número %1 amb un nom llarg").arg(i)});
    connection.commit();
    // Rows 0 to 9 stay and 2990 go. By default SQLite keeps the freed pages inside the file, so
    // its size does not drop here.
    connection.execute("DELETE FROM Socis WHERE CodiSoci >= 10");
    return path;
}

// The indexes made by hand (those of keys have no SQL text).
const char* kIndexos = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL";

// Hidden files are listed too, because the working file's name starts with a dot and would
// otherwise escape the checks for leftovers.
QStringList fitxersDe(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(Compactacio, KeepsRowsSchemaAndPasswordAndShrinksTheFile) {
    // The empty password covers a plain file. The other holds both kinds of quote and a blank,
    // which break a connection string or an SQL text that does not quote them properly.
    for (const QString& password : {QString(), QStringLiteral("s3cr'et \"x")}) {
        TestContext t;
        const QString path = fitxerAmbEspai(t, password);
        const qint64 before = QFileInfo(path).size();

        CompactaBaseDades(path, password);

        // Ten rows out of 3000 need far less than half the space, so the limit leaves room for the
        // pages of the schema and the index.
        EXPECT_LT(QFileInfo(path).size(), before / 2) << password.toStdString();
        Connection connection;
        connection.open(FormaCadenaConnexio(path, password));
        EXPECT_EQ(connection.scalar("SELECT count(*) FROM Socis").toLong(), 10);
        EXPECT_EQ(connection.scalar("SELECT Nom FROM Socis WHERE CodiSoci = 3").toString(), "Soci número 3 amb un nom llarg");
        EXPECT_EQ(connection.scalar(kIndexos).toLong(), 1) << "the index came along";
        EXPECT_EQ(connection.scalar("PRAGMA user_version").toLong(), 7);
        EXPECT_EQ(connection.scalar("PRAGMA integrity_check").toString(), "ok");
        connection.close();
        if (!password.isEmpty()) {
            // Still keyed: without the password, or with another, it does not open.
            Connection other;
            // The refusal has to come from open itself. SQLCipher accepts any key at first and
            // fails only when the file is read, so open must already have read something.
            EXPECT_THROW(other.open(FormaCadenaConnexio(path, QString())), Error);
            EXPECT_THROW(other.open(FormaCadenaConnexio(path, "wrong")), Error);
        }
        // The new file took the data file's place: nothing of it is left beside.
        for (const QString& name : fitxersDe(t.temp.path()))
            EXPECT_TRUE(name.startsWith("Orvalda.mdb")) << name.toStdString();
    }
}

TEST(Compactacio, FailuresLeaveTheDataFileUntouched) {
    TestContext t;
    const QString path = fitxerAmbEspai(t, "clau");
    const QByteArray original = bytes(path);

    struct Case {
        const char* what;
        QString password;
        long number;
    } cases[] = {
        {"wrong password", "altra", error_numbers::kAccessRefused},
        {"no password", QString(), error_numbers::kAccessRefused},
    };
    for (const auto& c : cases) {
        try {
            CompactaBaseDades(path, c.password);
            // Reached only if nothing was thrown; without it a compaction that wrongly succeeded
            // would go unreported at this point.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), c.number) << c.what;
        }
        EXPECT_EQ(bytes(path), original) << c.what;
    }

    // Another connection (this station's or another's) holds the file open.
    {
        // It has no transaction of its own: merely being open is enough to stop the compaction.
        Connection other;
        other.open(FormaCadenaConnexio(path, "clau"));
        try {
            CompactaBaseDades(path, "clau");
            ADD_FAILURE() << "compacted a file in use";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), error_numbers::kUnspecified);
            EXPECT_TRUE(error.description().contains("en uso")) << error.description().toStdString();
        }
        EXPECT_EQ(bytes(path), original);
    }

    // A file that is not a database.
    const QString text = t.temp.file("text.mdb");
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
    }
    // The bytes lack SQLite's header, so the file is refused even though no password is involved.
    EXPECT_THROW(CompactaBaseDades(text, QString()), Error);
    EXPECT_EQ(bytes(text), QByteArray(4096, 'x'));

    // A missing file.
    EXPECT_THROW(CompactaBaseDades(t.temp.file("cap.mdb"), QString()), Error);
    // SQLite by default creates a missing file when it opens one; the failed call must not leave
    // an empty database behind.
    EXPECT_FALSE(QFileInfo::exists(t.temp.file("cap.mdb")));

    for (const QString& name : fitxersDe(t.temp.path())) EXPECT_FALSE(name.contains("compact")) << name.toStdString();
}

TEST(Compactacio, ALeftoverFromAnEarlierFailureIsReplaced) {
    TestContext t;
    const QString path = fitxerAmbEspai(t, QString());
    // This has to be the very name the compaction uses for its working file, or the leftover would
    // stay and the check below would fail.
    const QString leftover = t.temp.file(".Orvalda.mdb.compactant");
    {
        QFile f(leftover);
        f.open(QIODevice::WriteOnly);
        f.write("half a file");
    }
    CompactaBaseDades(path, QString());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    Connection connection;
    connection.open(FormaCadenaConnexio(path, QString()));
    EXPECT_EQ(connection.scalar("SELECT count(*) FROM Socis").toLong(), 10);
}

TEST(Compactacio, TheUserSeesTheOutcome) {
    TestContext t;
    const QString path = fitxerAmbEspai(t, QString());
    EXPECT_TRUE(ReparaICompacta(t.context, FormaCadenaConnexio(path, QString())));
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Base de Datos reparada y compactada");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
    EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly);

    t.dialogs.clear();
    EXPECT_FALSE(ReparaICompacta(t.context, FormaCadenaConnexio(path, "no")));
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    // The message begins with the error number and a blank, then goes on with its text.
    EXPECT_TRUE(t.dialogs.calls()[0].text.startsWith(QString::number(error_numbers::kAccessRefused) + " "))
        << t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
}
