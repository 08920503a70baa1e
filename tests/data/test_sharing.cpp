// Stations sharing one data file, each a real process (the station driver),
// with the engines' own shells as third parties holding locks and, where the
// tests run as the superuser, a station of another user of the system.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/connection_string.h"
#include "data/exclusive_use.h"
#include "data/lock_file.h"
#include "data/rewrite_data_file.h"
#include "support/shared_data_file.h"
#include "support/station_process.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::StationProcess;
using orvalda::test::TestContext;

namespace {

constexpr int kSocis = 20;
constexpr int kMovimentsPrevis = 1000;  // five pages of a grid
const QString kDriver = QStringLiteral(STATION_DRIVER_PATH);

QString fitxerCompartit(TestContext& t, const QString& password = QString()) {
    const QString path = t.temp.file(QStringLiteral("Orvalda.mdb"));
    test::CreaFitxerCompartit(path, password, kSocis, kMovimentsPrevis);
    return path;
}

long long count(const QString& path, const QString& password, const QString& sql) {
    Connection c;
    c.open(FormaCadenaConnexio(path, password));
    return c.scalar(sql).toLong();
}

// Whether another program holds the file so that nothing can read it now.
bool heldAgainstReaders(const QString& path, const QString& password) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (!password.isEmpty()) sqlite3_key(db, password.toUtf8().constData(), static_cast<int>(password.toUtf8().size()));
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_BUSY;
}

// Whether another program holds a read on the file, so that nothing can
// write it now.
bool heldAgainstWriters(const QString& path, const QString& password) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (!password.isEmpty()) sqlite3_key(db, password.toUtf8().constData(), static_cast<int>(password.toUtf8().size()));
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_BUSY;
}

// An engine shell with a script fed line by line, as someone at its prompt.
class Shell {
public:
    Shell(const QString& program, const QString& path, const QString& password) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, {QStringLiteral("-batch"), path});
        process_.waitForStarted(5000);
        if (!password.isEmpty()) say(QStringLiteral("PRAGMA key = '%1';").arg(password));
        // Waits, as a careful third party would, rather than fail on the
        // test's own probes.
        say(QStringLiteral(".timeout 5000"));
    }
    ~Shell() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    void say(const QString& line) {
        process_.write((line + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(1000);
    }

    // The next line the shell writes (a result, or an error), waiting for it.
    QString line(int ms = 10000) {
        while (!process_.canReadLine() && process_.waitForReadyRead(ms)) {
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
};

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        QThread::msleep(20);
    }
    return condition();
}

}  // namespace

// The turnstile station decides passages while a pay desk saves rows and an
// office station reads a grid page by page: no passage refused, no save
// failed, no row lost.
TEST(Sharing, PassagesSavesAndAGridTogetherLoseNothing) {
    TestContext t;
    const QString path = fitxerCompartit(t);
    const QString cs = FormaCadenaConnexio(path, "");
    StationProcess torns(kDriver), caixa(kDriver), oficina(kDriver);
    for (StationProcess* s : {&torns, &caixa, &oficina}) ASSERT_EQ(s->command("open " + cs), "ok");
    ASSERT_EQ(torns.command("load"), QStringLiteral("ok members %1").arg(kSocis));

    torns.send("pass 80 10");
    caixa.send("insert 160 5");
    oficina.send("grid 40");
    const QString passos = torns.answer(), desats = caixa.answer(), graella = oficina.answer();
    EXPECT_EQ(StationProcess::figure(passos, "accepted"), 80) << passos.toStdString();
    EXPECT_EQ(StationProcess::figure(passos, "refused"), 0) << passos.toStdString();
    EXPECT_EQ(StationProcess::figure(desats, "saved"), 160) << desats.toStdString();
    EXPECT_EQ(StationProcess::figure(desats, "failed"), 0) << desats.toStdString();
    EXPECT_GE(StationProcess::figure(graella, "rows"), kMovimentsPrevis) << graella.toStdString();

    EXPECT_EQ(count(path, "", "SELECT count(*) FROM RegistreEntrades WHERE Correcte <> 0"), 80);
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Moviments WHERE Estacio <> 'PREVI'"), 160);
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Socis WHERE Dins <> 0"), 0) << "each member went in and out";
    // "1.500" typed in a money field is a thousand and five hundred euros.
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Moviments WHERE Estacio <> 'PREVI' AND Import = 1500"), 160);
}

// Two stations that start together on a fresh file write the same new
// parameters: each name is stored once and neither station sees an error.
TEST(Sharing, TwoStationsStoreTheSameNewParametersAtOnce) {
    TestContext t;
    const QString path = fitxerCompartit(t);
    const QString cs = FormaCadenaConnexio(path, "");
    StationProcess a(kDriver), b(kDriver);
    ASSERT_EQ(a.command("open " + cs), "ok");
    ASSERT_EQ(b.command("open " + cs), "ok");
    a.send("param 60 Nou");
    b.send("param 60 Nou");
    for (StationProcess* s : {&a, &b}) {
        const QString answer = s->answer();
        EXPECT_EQ(StationProcess::figure(answer, "failed"), 0) << answer.toStdString();
    }
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Configuracio WHERE Parametre LIKE 'Nou%'"), 60);
}

// A station that starts while another program commits waits for the commit
// and opens; the same while a shell keeps a read open: its save waits for it.
// Both with the plain engine's shell on a plain file and with the keyed
// engine's shell on a keyed file.
TEST(Sharing, AStationWaitsForThirdPartiesHoldingTheFile) {
    struct Case {
        const char* shell;
        const char* password;
    } cases[] = {{"sqlite3", ""}, {"sqlcipher", "clau"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        if (QStandardPaths::findExecutable(c.shell).isEmpty()) GTEST_SKIP() << c.shell << " is not installed";
        TestContext t;
        const QString path = fitxerCompartit(t, c.password);
        const QString cs = FormaCadenaConnexio(path, c.password);
        StationProcess station(kDriver);
        {
            Shell shell(c.shell, path, c.password);
            shell.say("BEGIN EXCLUSIVE;");
            shell.say("INSERT INTO Moviments (Estacio, Numero) VALUES ('SHELL', 1);");
            ASSERT_TRUE(waitFor([&] { return heldAgainstReaders(path, c.password); }));
            station.send("open " + cs);
            EXPECT_EQ(station.answer(700), "") << "the station waits while the shell writes";
            shell.say("COMMIT;");
            EXPECT_EQ(station.answer(), "ok");
        }
        {
            Shell shell(c.shell, path, c.password);
            shell.say("BEGIN;");
            shell.say("SELECT count(*) FROM Moviments;");
            // Answered: the read is done and its lock held until the commit
            // (the engine also takes it a moment while reading the schema
            // first; that one is no reason for the station to wait).
            ASSERT_EQ(shell.line(), QString::number(kMovimentsPrevis + 1));
            ASSERT_TRUE(heldAgainstWriters(path, c.password));
            station.send("insert 1");
            EXPECT_EQ(station.answer(500), "") << "the save waits for the shell's read to end";
            shell.say("COMMIT;");
            const QString saved = station.answer();
            EXPECT_EQ(StationProcess::figure(saved, "saved"), 1) << saved.toStdString();
        }
        EXPECT_EQ(count(path, c.password, "SELECT count(*) FROM Moviments WHERE Estacio <> 'PREVI'"), 2);
    }
}

// Sole use (compaction, password change) is refused while any other station
// has the file open, and granted once it has closed it.
TEST(Sharing, SoleUseIsRefusedWhileAnotherStationHasTheFileOpen) {
    TestContext t;
    const QString path = fitxerCompartit(t);
    const QString cs = FormaCadenaConnexio(path, "");
    StationProcess other(kDriver), office(kDriver);
    ASSERT_EQ(other.command("open " + cs), "ok");
    ASSERT_EQ(office.command("open " + cs), "ok");
    ASSERT_EQ(office.command("close"), "ok");
    EXPECT_TRUE(office.command("compact").startsWith(QString("error %1 ").arg(error_numbers::kUnspecified)));
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
    EXPECT_EQ(StationProcess::figure(other.command("insert 3"), "saved"), 3);
    ASSERT_EQ(other.command("close"), "ok");
    EXPECT_EQ(office.command("compact"), "ok");
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Moviments WHERE Estacio <> 'PREVI'"), 3);
}

// A connection to a file of its own (a report export) removes the lock file
// as it closes, but never while another station has the file open: that
// station stays seen by sole use. The data file's lock file is never removed.
TEST(Sharing, ALockFileRemovedAtCloseNeverHidesAnotherStation) {
    TestContext t;
    const QString path = fitxerCompartit(t);
    const QString cs = FormaCadenaConnexio(path, "");
    const QString lock = LockFile::pathFor(path);
    StationProcess other(kDriver);
    ASSERT_EQ(other.command("open " + cs), "ok");
    {
        Connection own;
        own.open(cs, Connection::FileUse::ThisConnectionOnly);
        own.close();
    }
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
    ASSERT_EQ(other.command("close"), "ok");
    EXPECT_TRUE(QFile::exists(lock)) << "the other station's connection keeps it";

    Connection own;
    own.open(cs, Connection::FileUse::ThisConnectionOnly);
    ASSERT_EQ(other.command("open " + cs), "ok");
    own.close();
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
    ASSERT_EQ(other.command("close"), "ok");
    own.open(cs, Connection::FileUse::ThisConnectionOnly);
    own.close();
    EXPECT_FALSE(QFile::exists(lock)) << "closed by its last holder";
    EXPECT_TRUE(ComprovaUsExclusiu(t.context, cs));
}

// A station of another user of the system (the tests run as the superuser in
// CI) is seen by sole use like any other; the file keeps the mode and group
// that let both users write it through a compaction; a lock file left
// read-only by an older program still shows the other user's station, and
// sole use is refused with the reason when the lock cannot be held.
TEST(Sharing, AStationOfAnotherUserIsSeenAndKeepsWriting) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to start a station as another user";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
    const QString unreachable =
        test::unreachableBy("nobody", StationProcess::groupOf("nobody"), {test::forOtherUsers(kDriver)});
    if (!unreachable.isEmpty()) GTEST_SKIP() << unreachable.toStdString();
    TestContext t;
    const QString path = fitxerCompartit(t);
    const QString cs = FormaCadenaConnexio(path, "");
    const QByteArray folder = QFile::encodeName(t.temp.path());
    const QByteArray file = QFile::encodeName(path);
    const QByteArray lock = QFile::encodeName(LockFile::pathFor(path));
    const gid_t nogroup = 65534;
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    ASSERT_EQ(::chown(file.constData(), 0, nogroup), 0);
    ASSERT_EQ(::chmod(file.constData(), 0660), 0);
    QFile::remove(LockFile::pathFor(path));

    {
        StationProcess nobody(kDriver, "nobody");
        ASSERT_EQ(nobody.command("open " + cs), "ok") << nobody.errors().toStdString();
        EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs));
        EXPECT_THROW(RewriteDataFile(path, "", ""), Error);
        EXPECT_EQ(StationProcess::figure(nobody.command("insert 5"), "saved"), 5);
        ASSERT_EQ(nobody.command("close"), "ok");
        EXPECT_TRUE(ComprovaUsExclusiu(t.context, cs));
        RewriteDataFile(path, "", "");
        struct stat after {};
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 0777, 0660u);
        EXPECT_EQ(after.st_gid, nogroup);
        ASSERT_EQ(nobody.command("open " + cs), "ok");
        const QString saved = nobody.command("insert 5");
        EXPECT_EQ(StationProcess::figure(saved, "saved"), 5) << saved.toStdString() << " after the compaction";
    }

    // The lock file as an older program of the superuser left it: 0644.
    ASSERT_EQ(::chown(lock.constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(lock.constData(), 0644), 0);
    StationProcess nobody(kDriver, "nobody");
    ASSERT_EQ(nobody.command("open " + cs), "ok");
    EXPECT_FALSE(ComprovaUsExclusiu(t.context, cs)) << "a read-only shared lock still counts";
    ASSERT_EQ(nobody.command("close"), "ok");
    ASSERT_EQ(::chmod(lock.constData(), 0644), 0);
    const QString refused = nobody.command("sole");
    EXPECT_TRUE(refused.startsWith("refused Si us plau, revisi l'estat de les connexions")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("No se puede escribir el archivo de bloqueo")) << refused.toStdString();
    EXPECT_EQ(count(path, "", "SELECT count(*) FROM Moviments WHERE Estacio <> 'PREVI'"), 10);
}
