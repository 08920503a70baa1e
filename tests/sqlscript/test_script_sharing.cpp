// Ferrundo beside the other stations on one data file: the other station is
// a real second process writing as the turnstile console writes its passages
// (a station of the system, or the sqlite3 shell as a program outside it).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>
#include <optional>

#include "data/connection_string.h"
#include "data/write_turns.h"
#include "sqlscript/file_source.h"
#include "sqlscript/frm_main.h"
#include "support/scripted_dialog_port.h"
#include "support/sqlite_cli.h"
#include "support/station_process.h"
#include "support/test_context.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::TestContext;

namespace {

const QStringList kTables = {"CREATE TABLE Socis (Codi Long, Nom Text (40))",
                             "CREATE TABLE Passos (Nota Text (40), Vist Long)",
                             "CREATE TABLE Comptador (n Long)", "INSERT INTO Comptador VALUES (0)"};

// Every message the window shows is checked against the file: another process
// writes to it then, without waiting. It can only when no transaction holds it.
class DialogsCheckingTheFile : public test::ScriptedDialogPort {
public:
    explicit DialogsCheckingTheFile(QString file) : file_(std::move(file)) {}
    int messageBox(const QString& text, int style, const QString& title) override {
        const bool written = test::consultaSqlite3(
                                 file_, ".timeout 0\nINSERT INTO Passos (Nota) VALUES ('mentre es mostra')")
                                 .has_value();
        fileFree.push_back(written);
        return ScriptedDialogPort::messageBox(text, style, title);
    }
    std::vector<bool> fileFree;

private:
    QString file_;
};

struct WindowRun {
    std::vector<QString> messages;
    std::vector<bool> fileFree;
};

WindowRun runInWindow(const QString& path, const QString& sql) {
    DialogsCheckingTheFile dialogs(path);
    frmMain window(dialogs);
    dialogs.answerFile(path);
    window.cmbNomMDB_Click();
    dialogs.clear();
    dialogs.fileFree.clear();
    window.txtSQL->setPlainText(sql);
    window.cmbGravar->click();
    return {dialogs.messages(), dialogs.fileFree};
}

long scalar(const QString& path, const QString& sql) {
    FileSource source(path, QString());
    return source.connection().scalar(sql).toLong();
}

QString leftOpen(const QString& opener) {
    return "La transacció oberta per (" + opener + ") no s'ha tancat: s'ha desfet.";
}

}  // namespace

// A refused command is told only when its work is committed or rolled back:
// while the message waits for the user, the other stations write.
TEST(ScriptSharing, NoMessageWhileTheFileIsHeld) {
    TestContext t;
    const QString path = t.makeDatabase(kTables);
    QString grouped;
    for (int i = 0; i < 400; ++i) grouped += QStringLiteral("INSERT INTO Socis VALUES (%1, 'soci');\n").arg(i);
    grouped += "INSERT INTO Ningu VALUES (1);\n";
    for (int i = 400; i < 800; ++i) grouped += QStringLiteral("INSERT INTO Socis VALUES (%1, 'soci');\n").arg(i);

    const struct {
        QString sql;
        std::vector<QString> messages;
        long socis;
    } cases[] = {
        // Grouped by the tool itself.
        {grouped, {"Instrucció SQL incorrecte (INSERT INTO Ningu VALUES (1))", "Procés finalitzat amb errors"}, 800},
        // Inside the script's own transaction: told after its COMMIT.
        {"BEGIN TRANSACTION; INSERT INTO Ningu VALUES (1); INSERT INTO Socis VALUES (1, 'a'); COMMIT TRANSACTION;",
         {"Instrucció SQL incorrecte (INSERT INTO Ningu VALUES (1))", "Procés finalitzat amb errors"}, 1},
        // A transaction the script leaves open is undone at its end and said so,
        // naming the command that opened it; nothing claims success.
        {"INSERT INTO Socis VALUES (1, 'a'); BEGIN TRANSACTION; INSERT INTO Socis VALUES (2, 'b'); COMMIT; "
         "BEGIN; INSERT INTO Ningu VALUES (3); INSERT INTO Socis VALUES (3, 'c')",
         {"Instrucció SQL incorrecte (INSERT INTO Ningu VALUES (3))", leftOpen("BEGIN"), "Procés finalitzat amb errors"},
         2},
        {"BEGIN TRANSACTION", {leftOpen("BEGIN TRANSACTION")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(80).toStdString());
        FileSource(path, QString()).execute("DELETE FROM Socis");
        const WindowRun run = runInWindow(path, c.sql);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.fileFree, std::vector<bool>(c.messages.size(), true));
        EXPECT_EQ(scalar(path, "SELECT count(*) FROM Socis"), c.socis);
    }
}

// A passage every 50 ms from another process while a long script runs: every
// passage is decided (none refused after the busy wait), and they are decided
// while the script runs, between its groups, not after it. Another station
// of the system (it has the data file open) gets in after every group; a
// program outside the system, which the script cannot see, seldom but still
// well within its wait.
TEST(ScriptSharing, PassagesGetInBetweenTheScriptsGroups) {
    TestContext t;
    const QString path = t.makeDatabase(kTables + QStringList{"CREATE TABLE Gran (v Long)"});
    {
        FileSource fill(path, QString());
        fill.connection().begin();
        for (int i = 0; i < 20000; ++i) fill.connection().execute("INSERT INTO Gran VALUES (?)", {i});
        fill.connection().commit();
    }
    constexpr int kPassages = 30;
    const QString passage = "INSERT INTO Passos SELECT 'pas', n FROM Comptador";

    for (const bool station : {true, false}) {
        SCOPED_TRACE(station ? "a station of the system" : "a program outside the system");
        // Each command reads the whole of Gran: about a millisecond each. The
        // program outside is let in only every two seconds or so: its script
        // runs longer than that.
        const int kCommands = station ? 2500 : 5000;
        QString script;
        for (int i = 0; i < kCommands; ++i)
            script += "UPDATE Comptador SET n = n + 1 WHERE (SELECT sum(v) FROM Gran) > 0;\n";
        FileSource(path, QString()).execute("UPDATE Comptador SET n = 0");
        FileSource(path, QString()).execute("DELETE FROM Passos");
        std::optional<test::StationProcess> other;
        QProcess shell;
        if (station) {
            other.emplace(STATION_DRIVER_PATH);
            ASSERT_EQ(other->command("open " + FormaCadenaConnexio(path, QString())), "ok");
            other->send(QStringLiteral("exec %1 50 %2").arg(kPassages).arg(passage));
        } else {
            QString passages = ".timeout 10000\n.bail on\n";
            for (int i = 0; i < kPassages; ++i)
                passages += "BEGIN IMMEDIATE; " + passage + "; COMMIT;\n.shell sleep 0.05\n";
            shell.start("sqlite3", {"-batch", path});
            ASSERT_TRUE(shell.waitForStarted());
            shell.write(passages.toUtf8());
            shell.closeWriteChannel();
        }

        QElapsedTimer clock;
        clock.start();
        const WindowRun run = runInWindow(path, script);
        const qint64 ran = clock.elapsed();
        EXPECT_EQ(run.messages, std::vector<QString>{"Comandes executades correctament"});
        if (station) {
            const QString answer = other->answer();
            EXPECT_EQ(test::StationProcess::figure(answer, "failed"), 0) << answer.toStdString();
        } else {
            if (shell.state() != QProcess::NotRunning) {
                ASSERT_TRUE(shell.waitForFinished(60000));
            }
            EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        }
        EXPECT_EQ(scalar(path, "SELECT n FROM Comptador"), kCommands);
        EXPECT_EQ(scalar(path, "SELECT count(*) FROM Passos WHERE Nota = 'pas'"), kPassages);
        // Passages that saw the script half done got in between its groups.
        const long during =
            scalar(path, QStringLiteral("SELECT count(*) FROM Passos WHERE Vist > 0 AND Vist < %1").arg(kCommands));
        if (station) {
            EXPECT_GE(during, 5) << "passages decided while the script ran, in " << ran << " ms";
        } else if (ran > WriteTurns::kAloneStretchMs + WriteTurns::kPauseMs) {
            EXPECT_GE(during, 1) << "a passage decided while the script ran, in " << ran << " ms";
        }
    }
}
