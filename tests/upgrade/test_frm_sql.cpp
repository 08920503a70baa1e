// The script window: the one-time script run line by line whatever its line
// endings and code page, moved away first and gone afterwards, its failures
// in a log beside it and counted on the window; and the two phase lines.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "forms/espera_dades.h"
#include "upgrade/frm_sql.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

class ScriptWindow : public ::testing::Test {
protected:
    ScriptWindow() {
        dataFile = t.openNewDatabase({"Create Table T (Valor Text (50))"});
        script = t.temp.file("Canvis.SQL");
    }

    void escriu(const QByteArray& bytes) {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The window as start-up shows it; true when it stays open for `Salida`.
    bool executa(frmSQL& finestra) {
        finestra.NomSQL = script;
        finestra.CanviVersions = false;
        finestra.show();
        finestra.Form_Activate();
        return finestra.isVisible();
    }

    QString valors() { return test::consulta(dataFile, "SELECT group_concat(Valor, '|') FROM T"); }

    // Files the run left in the program folder besides the data file.
    QStringList restes() {
        QStringList noms = QDir(t.temp.path()).entryList({"Canvis*"}, QDir::Files);
        return noms;
    }

    TestContext t;
    QString dataFile;
    QString script;
};

}  // namespace

TEST_F(ScriptWindow, EveryLineEndingEndsALineAndEachLineRunsAlone) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 total;
        qint64 failed;
        QString rows;
    } cases[] = {
        {"CR LF, second line failing",
         "Insert Into T Values ('a')\r\nInsert Into Nothing Values (1)\r\nInsert Into T Values ('c')\r\n", 3, 1, "a|c"},
        {"line feeds only", "Insert Into T Values ('a')\nInsert Into T Values ('b')\nInsert Into T Values ('c')", 3, 0,
         "a|b|c"},
        {"carriage returns only", "Insert Into T Values ('a')\rInsert Into T Values ('b')\r", 2, 0, "a|b"},
        {"a blank line counts and fails", "Insert Into T Values ('a')\r\n\r\nInsert Into T Values ('b')", 3, 1, "a|b"},
        {"Windows-1252 text", "Insert Into T Values ('Qu\xe8 \x80')\r\n", 1, 0, QString::fromUtf8("Què €")},
        {"UTF-8 text", "Insert Into T Values ('Què')", 1, 0, QString::fromUtf8("Què")},
    };
    for (const Case& c : cases) {
        t.context.Connexio.execute("Delete From T");
        escriu(c.bytes);
        frmSQL finestra(t.context, "1.0");
        EXPECT_TRUE(executa(finestra)) << c.what << ": waits for Salida";
        EXPECT_EQ(finestra.TotalComandes, c.total) << c.what;
        EXPECT_EQ(finestra.ComandesFetes, c.total) << c.what;
        EXPECT_EQ(finestra.lblNumSQL->text(), QStringLiteral("%1/%1").arg(c.total)) << c.what;
        EXPECT_EQ(finestra.pbSQL->value(), finestra.pbSQL->maximum()) << c.what;
        EXPECT_EQ(finestra.pbSQL->maximum(), c.total) << c.what;
        EXPECT_EQ(finestra.fallades(), c.failed) << c.what;
        EXPECT_TRUE(finestra.Salida->isEnabled());
        EXPECT_EQ(valors(), c.rows) << c.what;
        EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        EXPECT_EQ(test::consulta(dataFile, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'ProgresCanvis%'"), "0")
            << c.what << ": the run's record goes with it";
        const QString log = t.temp.file("Canvis-20261217-100000.log");
        if (c.failed == 0) {
            EXPECT_EQ(finestra.lblMis->text(), "Procés finalitzat") << c.what;
            EXPECT_EQ(restes(), QStringList{}) << c.what << ": the script is gone, no log";
        } else {
            EXPECT_EQ(finestra.lblMis->text(),
                      "Procés finalitzat\n1 ordre no s'ha pogut executar: vegi Canvis-20261217-100000.log")
                << c.what;
            EXPECT_EQ(restes(), QStringList{"Canvis-20261217-100000.log"}) << c.what;
            const QStringList linies = test::liniesLog(log);
            ASSERT_EQ(linies.size(), 1) << c.what;
            EXPECT_TRUE(linies[0].startsWith(":         Error: ")) << c.what;
            EXPECT_TRUE(linies[0].endsWith(" Comanda: " + QString(c.bytes.contains("Nothing") ? "Insert Into Nothing Values (1)" : "")))
                << linies[0].toStdString();
            QFile::remove(log);
        }
        EXPECT_TRUE(t.dialogs.calls().empty()) << c.what << ": nothing asked";
        finestra.Salida_Click();
        EXPECT_FALSE(finestra.isVisible());
    }
}

// A line writing a value longer than its column: its log line says so, with
// the column's size and the value's length; the other lines run.
TEST_F(ScriptWindow, AValueTooLongForItsColumnIsLoggedWithBothLengths) {
    t.context.Connexio.execute("Create Table Socis (CodiSoci Text (5))");
    escriu("Insert Into Socis Values ('00001')\r\nUpdate Socis Set CodiSoci = '123456'\r\nInsert Into T Values ('b')\r\n");
    frmSQL finestra(t.context, "1.0");
    EXPECT_TRUE(executa(finestra));
    EXPECT_EQ(finestra.fallades(), 1);
    EXPECT_EQ(valors(), "b");
    EXPECT_EQ(test::consulta(dataFile, "SELECT CodiSoci FROM Socis"), "00001");
    EXPECT_EQ(test::liniesLog(t.temp.file("Canvis-20261217-100000.log")),
              QStringList{":         Error: 275 El valor de la columna CodiSoci de la taula Socis és massa llarg: té 6 "
                          "caràcters i només n'hi caben 5 Comanda: Update Socis Set CodiSoci = '123456'"});
    finestra.Salida_Click();
}

TEST_F(ScriptWindow, AnEmptyScriptIsRemovedAndTheWindowClosesByItself) {
    escriu("");
    frmSQL finestra(t.context, "1.0");
    EXPECT_FALSE(executa(finestra));
    EXPECT_EQ(finestra.TotalComandes, 0);
    EXPECT_EQ(finestra.lblMis->text(), "Procés finalitzat");
    EXPECT_EQ(restes(), QStringList{});
}

TEST_F(ScriptWindow, TheTitleBarCloseWaitsForTheWork) {
    QByteArray bytes;
    for (int i = 0; i < 200; ++i) bytes += "Insert Into T Values ('x')\r\n";
    escriu(bytes);
    frmSQL finestra(t.context, "1.0");
    EXPECT_EQ(finestra.windowTitle(), "Actualització");
    EXPECT_EQ(finestra.Label1->text(), "Actualització Nº");
    EXPECT_EQ(finestra.lblMis->text(), "Esperi mentre es realitza l'actualització de les dades");
    EXPECT_EQ(finestra.Salida->toolTip(), "Salir");
    EXPECT_FALSE(finestra.Salida->isEnabled());
    bool tancada = false;
    // Delivered while the lines run, when the window repaints.
    QTimer::singleShot(0, &finestra, [&] {
        tancada = finestra.treballant();
        finestra.close();
        finestra.Salida_Click();
    });
    EXPECT_TRUE(executa(finestra)) << "still open for Salida";
    EXPECT_TRUE(tancada) << "the close came during the work";
    EXPECT_EQ(finestra.ComandesFetes, 200);
    EXPECT_EQ(test::consulta(dataFile, "SELECT count(*) FROM T"), "200");
}

TEST_F(ScriptWindow, AScriptThatCannotBeMovedAwayDoesNotRun) {
    escriu("Insert Into T Values ('a')\r\n");
    // Every name it could be moved to is taken (a folder's permissions would
    // not stop the superuser).
    QFile(t.temp.file("Canvis-20261217-100000.SQL")).open(QIODevice::WriteOnly);
    for (int n = 2; n < 100; ++n) QFile(t.temp.file(QStringLiteral("Canvis-20261217-100000-%1.SQL").arg(n))).open(QIODevice::WriteOnly);
    frmSQL finestra(t.context, "1.0");
    EXPECT_FALSE(executa(finestra));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("-2147467259 No es pot apartar el fitxer '" + script +
                                                   "' per executar-lo: "))
        << t.dialogs.messages()[0].toStdString();
    EXPECT_TRUE(t.dialogs.messages()[0].endsWith("\r\nNo s'ha executat cap ordre. L'script " + script +
                                                 " es conserva i s'executarà quan torni a iniciar el programa."));
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
    EXPECT_EQ(test::bytesDe(script), "Insert Into T Values ('a')\r\n") << "left where it was";
    EXPECT_EQ(valors(), "");
}

// Another station holding the data file (a sqlite3 shell in a write
// transaction): the window says it waits; a file still held at the end of
// the wait is told with the engine's number, a warning and what happens next,
// and the script stays untouched for the next start. A station that lets go
// during the wait lets the script run.
TEST_F(ScriptWindow, AnotherStationHoldingTheDataFileIsWaitedForOnTheWindow) {
    for (const bool deixa : {false, true}) {
        SCOPED_TRACE(deixa ? "let go during the wait" : "held for the whole wait");
        t.dialogs.clear();
        escriu("Insert Into T Values ('a')\r\n");
        t.context.Connexio.setBusyWait(1500);
        test::ShellLockHolder altra(dataFile, test::ShellLockHolder::Lock::Write);
        frmSQL finestra(t.context, "1.0");
        QString mentre;
        // Runs at the first repaint of the wait.
        QTimer::singleShot(0, &finestra, [&] {
            mentre = finestra.lblMis->text();
            if (deixa) altra.release();
        });
        const bool oberta = executa(finestra);
        EXPECT_EQ(mentre, missatges_espera::EsperantDades);
        EXPECT_EQ(t.context.Connexio.busyWait(), 1500) << "the wait given back";
        if (deixa) {
            EXPECT_TRUE(oberta);
            EXPECT_EQ(finestra.lblMis->text(), "Procés finalitzat");
            EXPECT_TRUE(t.dialogs.calls().empty());
            EXPECT_EQ(valors(), "a");
            EXPECT_EQ(restes(), QStringList{});
        } else {
            EXPECT_FALSE(oberta) << "nothing ran: the window closes by itself";
            ASSERT_EQ(t.dialogs.calls().size(), 1u);
            EXPECT_EQ(t.dialogs.calls()[0].text,
                      "5 La base de dades està bloquejada per una altra estació\r\nNo s'ha executat cap ordre. L'script " +
                          script + " es conserva i s'executarà quan torni a iniciar el programa.");
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
            EXPECT_EQ(restes(), QStringList{"Canvis.SQL"}) << "left as it was, nothing beside it";
            EXPECT_EQ(test::bytesDe(script), "Insert Into T Values ('a')\r\n");
            altra.release();
            EXPECT_EQ(valors(), "");
        }
    }
}

// At the end the exit button has the keyboard: Return leaves the window.
TEST_F(ScriptWindow, ReturnLeavesTheWindowOnceTheScriptHasRun) {
    escriu("Insert Into T Values ('a')\r\n");
    frmSQL finestra(t.context, "1.0");
    finestra.NomSQL = script;
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    finestra.Form_Activate();
    ASSERT_TRUE(finestra.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), finestra.Salida);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_EQ(finestra.result(), QDialog::Accepted);
}

// A transaction the script begins and never ends is undone at the end with
// every line since its BEGIN (start-up goes on to the login, which may not
// wait inside it). Those lines are named, from the BEGIN, and the script
// stays for the user to finish, as when the data file undoes the script's
// transaction: it was deleted, and the log did not say which lines were gone.
TEST_F(ScriptWindow, ATransactionTheScriptLeavesOpenIsUndoneAndItsLinesNamed) {
    escriu("Insert Into T Values ('a')\r\nBEGIN\r\nInsert Into T Values ('b')\r\n");
    frmSQL finestra(t.context, "1.0");
    EXPECT_TRUE(executa(finestra));
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_EQ(valors(), "a");
    EXPECT_EQ(finestra.fallades(), 1);
    EXPECT_EQ(finestra.ComandesFetes, 1);
    const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
    const QString log = t.temp.file("Canvis-20261217-100000.log");
    QStringList queden = restes();
    queden.sort();
    EXPECT_EQ(queden, (QStringList{"Canvis-20261217-100000.SQL", "Canvis-20261217-100000.log"}));
    const QString pendents = missatges_script::LiniesPendents(2, 3);
    EXPECT_EQ(test::liniesLog(log), QStringList{missatges_sql::TransaccioOberta.arg(pendents)});
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, missatges_script::Oberta.arg(apartat, pendents, test::vegiRegistre(log)));
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(test::consulta(dataFile, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'ProgresCanvis%'"), "0");
}

// Each line is one command: a line holding a second statement is refused
// whole (none of it runs), logged and counted like any refused line, also
// inside the script's own transaction, where a "; COMMIT" commits nothing. A
// ";" followed only by blanks or a comment ends the one statement.
TEST_F(ScriptWindow, ALineWithTwoStatementsIsRefusedWhole) {
    const QString dues = "Error de sintaxis en la instrucción SQL: hay más de una instrucción; no se ha ejecutado ninguna.";
    const QString error = ":         Error: -2147217900 " + dues + " Comanda: ";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString rows;
        QStringList log;
    } cases[] = {
        {"grouped lines",
         "Insert Into T Values ('a'); Insert Into T Values ('b')\r\nInsert Into T Values ('c');Delete From T\r\n"
         "Insert Into T Values ('d');   -- fet\r\nInsert Into T Values ('e');\r\n",
         "d|e",
         {error + "Insert Into T Values ('a'); Insert Into T Values ('b')",
          error + "Insert Into T Values ('c');Delete From T"}},
        {"a COMMIT after a line's own statement",
         "Insert Into T Values ('a')\r\nBEGIN\r\nInsert Into T Values ('b')\r\nInsert Into T Values ('c'); COMMIT\r\n",
         "a",
         {error + "Insert Into T Values ('c'); COMMIT",
          missatges_sql::TransaccioOberta.arg(missatges_script::LiniesPendents(2, 4))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.context.Connexio.execute("Delete From T");
        escriu(c.bytes);
        frmSQL finestra(t.context, "1.0");
        EXPECT_TRUE(executa(finestra));
        EXPECT_EQ(finestra.fallades(), c.log.size());
        EXPECT_EQ(valors(), c.rows);
        const QString log = t.temp.file("Canvis-20261217-100000.log");
        EXPECT_EQ(test::liniesLog(log), c.log);
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        QFile::remove(log);
    }
}

TEST(ScriptLines, EndingsBlankLinesAndTheLastLine) {
    EXPECT_EQ(LiniesScript(""), std::vector<QString>{});
    EXPECT_EQ(LiniesScript("a"), (std::vector<QString>{"a"}));
    EXPECT_EQ(LiniesScript("a\r\n"), (std::vector<QString>{"a"}));
    EXPECT_EQ(LiniesScript("a\r\n\r\nb"), (std::vector<QString>{"a", "", "b"}));
    EXPECT_EQ(LiniesScript("a\n\rb\r\r\n"), (std::vector<QString>{"a", "", "b", ""}));
    EXPECT_EQ(LiniesScript("\n"), (std::vector<QString>{""}));
    EXPECT_EQ(LiniesScript(" a ;\t"), (std::vector<QString>{" a ;\t"})) << "sent as written";
}

TEST(PhaseWindow, WritesItsTwoLinesAndClosesByItself) {
    TestContext t;
    t.openNewDatabase();
    const QString cami = t.temp.file("ConversioA1.0.log");
    LogActualitzacio log(t.clock);
    log.Obre(cami);
    for (const bool preBuida : {true, false}) {
        frmSQL finestra(t.context, "1.0");
        finestra.CanviVersions = true;
        finestra.PreBuida = preBuida;
        finestra.log = &log;
        finestra.show();
        finestra.Form_Activate();
        EXPECT_EQ(finestra.windowTitle(), preBuida ? "Actualizació a 1.0 Fase 1" : "Actualizació a 1.0 Fase 3");
        EXPECT_FALSE(finestra.isVisible());
    }
    log.Tanca();
    EXPECT_EQ(test::liniesLog(cami),
              (QStringList{": Inici fase 1", ": Final fase 1", ": Inici fase 3", ": Final fase 3"}));
    EXPECT_TRUE(t.dialogs.calls().empty());
}
