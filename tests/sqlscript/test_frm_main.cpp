// Ferrundo's main window over real data files (plain and keyed, through the
// data layer) and real ODBC data sources, with every dialog scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sqlite3.h>

#include "forms/aturada_consulta.h"
#include "forms/icona_programa.h"
#include "sqlscript/file_source.h"
#include "sqlscript/frm_main.h"
#include "sqlscript/frm_odbc.h"
#include "sqlscript/odbc_fixture.h"
#include "sqlscript/password_prompt.h"
#include "sqlscript/query_model.h"
#include "support/test_context.h"
#include "support/columnes_llegibles.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::DialogCall;
using orvalda::test::OdbcFixture;
using orvalda::test::TestContext;

namespace {

// The fixed ending of the message for an open that fails, after the error's own number and text.
// Tests match it with endsWith because the part before it depends on the cause.
const QString kCannotOpen = QStringLiteral("\r\nNo es pot obrir la base de dades.");

// Names come back in the combo's own order, so comparing the result also checks the order shown.
std::vector<QString> tablesListed(const frmMain& window) {
    std::vector<QString> names;
    for (int i = 0; i < window.comboTaula->count(); ++i) names.push_back(window.comboTaula->itemText(i));
    return names;
}

void chooseTable(frmMain& window, const QString& name) {
    const int index = window.comboTaula->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand below. A failed ASSERT above leaves this helper only; the
    // calling test goes on.
    window.comboTaula->setCurrentIndex(index);
    emit window.comboTaula->activated(index);
}

// Answers the password prompt with `password`, checking it is the masked prompt.
void answerPassword(TestContext& t, const QString& password, bool accept = true) {
    // This only scripts the answer, so it must be called before the step that opens the prompt.
    // The lambda runs later, after this function has returned, which is why it captures copies and
    // not references.
    t.dialogs.answerModal([password, accept](QWidget& widget) {
        auto* prompt = qobject_cast<PasswordPrompt*>(&widget);
        EXPECT_NE(prompt, nullptr);
        if (!prompt) return 0;
        EXPECT_EQ(prompt->labelText(), "Introdueix la contrassenya d'accés a la base de dades");
        EXPECT_EQ(prompt->textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(prompt->windowTitle(), "Ferrundo");
        // The text is filled in even when the prompt is to be cancelled, so a cancelled prompt can
        // still hold a correct password.
        prompt->setTextValue(password);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

// Picks a source in the chooser as the user would.
void answerChooser(TestContext& t, const QString& name) {
    t.dialogs.answerModal([name](QWidget& widget) {
        auto* chooser = qobject_cast<frmODBC*>(&widget);
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return 0;
        const auto found = chooser->lstODBC->findItems(name, Qt::MatchExactly);
        // An unlisted source is recorded as a failure, and the chooser is then left by its exit
        // button, so nothing stays selected by mistake.
        if (found.isEmpty()) {
            ADD_FAILURE() << "not listed: " << name.toStdString();
            chooser->cmbSortir_Click();
        } else {
            chooser->lstODBC->setCurrentItem(found.first());
            chooser->cmbGravar_Click();
        }
        // The result is the one the clicked button left in the dialog, so the test follows the
        // chooser's own decision and does not impose one.
        return chooser->result();
    });
}

void execute(frmMain& window, const QString& sql) {
    window.txtSQL->setPlainText(sql);
    // Goes through the real button and not its handler: click() does nothing on a disabled button,
    // so a run that left it disabled would make the next one fail.
    window.cmbGravar->click();
}

QString openFile(TestContext& t, frmMain& window, const QString& path) {
    // The answer has to be scripted before the handler opens the dialog. An empty path stands for
    // a cancelled dialog.
    t.dialogs.answerFile(path);
    window.cmbNomMDB_Click();
    return path;
}

// Reads through a connection of its own, closed on return, so the figure is what has been
// committed to the file and not what the window's connection believes.
long count(const QString& path, const QString& sql, const QString& password = QString()) {
    FileSource source(path, password);
    return source.connection().scalar(sql).toLong();
}

}  // namespace

TEST(frmMain, WindowAsTheUserFindsIt) {
    TestContext t;
    frmMain window(t.dialogs);
    EXPECT_EQ(window.windowTitle(), "Ferrundo");
    // The programs' own picture in the title bar and the task bar, not the desktop's blank one.
    ASSERT_FALSE(window.windowIcon().isNull());
    // QIcon has no equality operator, so both icons are drawn at 32 pixels and the images are
    // compared.
    EXPECT_EQ(window.windowIcon().pixmap(32).toImage(), IconaPrograma().pixmap(32).toImage());
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.Label1->text(), "Nom Dades:");
    EXPECT_EQ(window.Label2->text(), "Taula:");
    EXPECT_EQ(window.Label3->text(), "Comanda SQL:");
    EXPECT_EQ(window.cmbNomMDB->toolTip(), "Obrir un arxiu MDB");
    EXPECT_EQ(window.cnbNomODBC->text(), "ODBC");
    EXPECT_EQ(window.cnbNomODBC->toolTip(), "Obrir un origen de dades ODBC");
    EXPECT_EQ(window.cmbSortir->toolTip(), "Tancar el programa");
    EXPECT_EQ(window.cmbGravar->toolTip(), "Executar la comanda SQL");
    EXPECT_FALSE(window.comboTaula->isEditable());
    // 8500 x 5500 twips at the screen's resolution.
    EXPECT_EQ(window.minimumWidth(), 8500 * window.logicalDpiX() / 1440);
    // There are 1440 twips to the inch. At 96 dpi the width is 8500 * 96 / 1440 = 566 and the
    // height 5500 * 96 / 1440 = 366, both cut down by integer division. The height also uses the
    // horizontal resolution.
    EXPECT_EQ(window.minimumHeight(), 5500 * window.logicalDpiX() / 1440);
}

TEST(frmMain, ExecutingWithNothingOpenDoesNothing) {
    TestContext t;
    frmMain window(t.dialogs);
    // One command and one query, so both routes an execution can take are tried with no source
    // open.
    execute(window, "DELETE FROM Socis");
    execute(window, "SELECT * FROM Socis");
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(window.dcDadesRS(), nullptr);
}

TEST(frmMain, PlainFileTablesAndQueryRows) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long, Nom Text (20))", "CREATE TABLE Rebuts (Codi Long)",
                                         "INSERT INTO Socis VALUES (1, 'Anna')", "INSERT INTO Socis VALUES (2, 'Pau')"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    EXPECT_EQ(window.txtNomMDB->text(), path);
    // Socis was created first and yet comes second, so the list does not follow the order of
    // creation.
    EXPECT_EQ(tablesListed(window), (std::vector<QString>{"Rebuts", "Socis"}));

    chooseTable(window, "Socis");
    // The brackets let a table name with blanks or reserved words be queried. The text begins with
    // "Select" in mixed case, and the run below still has to send it to the grid.
    EXPECT_EQ(window.txtSQL->toPlainText(), "Select * From [Socis]");
    EXPECT_EQ(window.dcDadesRS(), nullptr);  // choosing runs nothing
    window.cmbGravar_Click();
    ASSERT_NE(window.dcDadesRS(), nullptr);
    EXPECT_EQ(window.grdDades->model(), window.dcDadesRS());
    EXPECT_EQ(window.dcDadesRS()->rowCount(), 2);
    EXPECT_EQ(window.dcDadesRS()->data(window.dcDadesRS()->index(1, 1)).toString(), "Pau");
    EXPECT_TRUE(orvalda::test::ColumnesLlegibles(*window.grdDades));

    // A lower-case first word also goes to the grid, and a ";" may end the
    // query.
    execute(window, "select Nom from Socis where Codi = 1;\n");
    EXPECT_EQ(window.dcDadesRS()->rowCount(), 1);
    EXPECT_EQ(t.dialogs.calls().size(), 1u);  // only the file dialog

    // A text that begins with "SELECT" is given whole to the grid, which runs
    // one query and nothing after it.
    QueryModel* shown = window.dcDadesRS();
    execute(window, "SELECT Nom FROM Socis; DELETE FROM Socis");
    // messages() leaves out the file dialog, which calls() does count, so this single entry is the
    // refusal of the query.
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Instrucció SQL incorrecte"});
    EXPECT_EQ(window.dcDadesRS(), shown);
    // Both rows are still there, so the DELETE after the semicolon did not run.
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis"), 2);
}

TEST(frmMain, CancelledFileDialogChangesNothing) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    SqlSource* before = window.source();
    openFile(t, window, QString());
    // Comparing the pointers shows that the source was left alone, not closed and replaced by
    // another.
    EXPECT_EQ(window.source(), before);
    EXPECT_EQ(window.txtNomMDB->text(), path);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Socis"});
}

TEST(frmMain, KeyedFileAsksThePasswordMaskedAndNeverSplicesIt) {
    TestContext t;
    const QString decoy = t.makeDatabase({"CREATE TABLE Esquer (a Long)"}, QString(), "decoy.mdb");
    // The password is itself a piece of connection string naming a second, real file. Were it
    // pasted into such a string, the window could open the decoy and list Esquer; the test expects
    // Socis.
    const QString password = QStringLiteral("s3;Data Source=") + decoy;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"}, password, "keyed.mdb");
    frmMain window(t.dialogs);
    // Scripted before the file dialog's answer although the prompt opens after it. The two are
    // different kinds of dialog and do not take each other's answers.
    answerPassword(t, password);
    openFile(t, window, path);
    EXPECT_EQ(window.txtNomMDB->text(), path);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Socis"});
    execute(window, "INSERT INTO Socis VALUES (5)");
    // Counting with the same password shows that the row went into the keyed file.
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis", password), 1);
    // The password shows nowhere: not in any dialog, not in any control.
    for (const DialogCall& call : t.dialogs.calls()) EXPECT_FALSE(call.text.contains(QStringLiteral("s3;")));
    // Only the first characters of the password are searched for, so a part of it shown in a box
    // is found as well as the whole.
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>()) EXPECT_FALSE(edit->text().contains(QStringLiteral("s3;")));
}

TEST(frmMain, WrongBlankOrCancelledPasswordFailsWithTheEngineError) {
    TestContext t;
    const QString plain = t.makeDatabase({"CREATE TABLE Socis (Codi Long)", "INSERT INTO Socis VALUES (1)"}, QString(), "plain.mdb");
    const QString keyed = t.makeDatabase({"CREATE TABLE Rebuts (Codi Long)"}, "clau", "keyed.mdb");
    struct Case {
        const char* name;
        QString answer;
        bool accept;
    };
    // The cancelled case carries the right password, "clau", so only the rejected prompt can
    // explain its failure. Each case gets a new window and an emptied dialog record.
    for (const Case& c : {Case{"wrong", "clau2", true}, Case{"blank", "   ", true}, Case{"cancelled", "clau", false}}) {
        SCOPED_TRACE(c.name);
        t.dialogs.clear();
        frmMain window(t.dialogs);
        // A plain file is opened and queried first, so the failed open has something to close and
        // the grid has something to keep.
        openFile(t, window, plain);
        execute(window, "SELECT * FROM Socis");
        QueryModel* shown = window.dcDadesRS();
        answerPassword(t, c.answer, c.accept);
        openFile(t, window, keyed);
        const auto messages = t.dialogs.messages();
        ASSERT_EQ(messages.size(), 1u);
        // The same number is expected in the three cases: cancelling the prompt is told as an
        // error like a wrong password, not passed over in silence.
        EXPECT_TRUE(messages[0].startsWith("-2147217843 ")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(kCannotOpen));
        // The blank answer trims to an empty string, which every string contains, so without this
        // condition the check below would fail for that case.
        if (!c.answer.trimmed().isEmpty()) {
            EXPECT_FALSE(messages[0].contains(c.answer.trimmed()));
        }
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        // A failed open also lets go of the file that was open before: the name, the table list
        // and the source all go, so they can't disagree.
        EXPECT_EQ(window.txtNomMDB->text(), "");
        EXPECT_EQ(window.comboTaula->count(), 0);
        EXPECT_EQ(window.source(), nullptr);
        // The grid keeps what it showed; executing now does nothing.
        EXPECT_EQ(window.dcDadesRS(), shown);
        EXPECT_EQ(shown->rowCount(), 1);
        t.dialogs.clear();
        // Socis exists in the plain file opened earlier. A source kept by mistake would run this
        // and show a message.
        execute(window, "DELETE FROM Socis");
        EXPECT_TRUE(t.dialogs.calls().empty());
    }
}

TEST(frmMain, FileThatIsNoDatabaseOrMissing) {
    TestContext t;
    const QString junk = t.temp.file("brossa.mdb");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and can be read, but its 4096 equal bytes hold no database header.
    file.write(QByteArray(4096, 'z'));
    file.close();
    frmMain window(t.dialogs);
    // Not a database: the engine cannot tell it from a keyed file, so the
    // password is asked, as for a file with a wrong password.
    answerPassword(t, "x");
    openFile(t, window, junk);
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("-2147217843 "));
    t.dialogs.clear();
    // No password is scripted here, since a missing file is not expected to ask for one. Its error
    // number differs from that of the unreadable file above.
    openFile(t, window, t.temp.file("cap.mdb"));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("-2147467259 "));
    EXPECT_TRUE(t.dialogs.messages()[0].endsWith(kCannotOpen));
}

// A name typed into "Nom Dades" opens with Enter or Tab, as one chosen with
// "..." does; a name that opens nothing is said and stays typed to be mended,
// and the name already open is not opened again.
TEST(frmMain, ANameTypedIntoTheBoxOpensWithEnterOrTab) {
    TestContext t;
    const QString plain = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"}, QString(), "Dades.mdb");
    const QString keyed = t.makeDatabase({"CREATE TABLE Rebuts (Codi Long)"}, "clau", "keyed.mdb");
    const QString missing = t.temp.file("Dadse.mdb");
    frmMain window(t.dialogs);
    window.show();
    // Focus and Tab handling need an active window. Without this, setFocus would only be
    // remembered and the box would get no focus events.
    QApplication::setActiveWindow(&window);
    // Selecting everything first makes the typed text replace the old name instead of adding to
    // it. The last key, Enter or Tab, is what asks for the opening.
    auto escriu = [&](const QString& text, Qt::Key tecla) {
        window.txtNomMDB->setFocus();
        window.txtNomMDB->selectAll();
        QTest::keyClicks(window.txtNomMDB, text);
        QTest::keyClick(window.txtNomMDB, tecla);
    };

    escriu(plain, Qt::Key_Return);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Socis"});
    EXPECT_TRUE(t.dialogs.calls().empty());
    SqlSource* obert = window.source();
    // The box still holds the same name, so this second Enter must leave the source as it is.
    QTest::keyClick(window.txtNomMDB, Qt::Key_Return);
    EXPECT_EQ(window.source(), obert) << "opened again";

    escriu(missing, Qt::Key_Tab);
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("-2147467259 ")) << t.dialogs.messages()[0].toStdString();
    EXPECT_TRUE(t.dialogs.messages()[0].endsWith(kCannotOpen));
    EXPECT_EQ(window.source(), nullptr);
    EXPECT_EQ(window.comboTaula->count(), 0);
    // The typed name stays, unlike a failed open from the file dialog, which empties the box. The
    // source and the table list are cleared either way.
    EXPECT_EQ(window.txtNomMDB->text(), missing);

    // A keyed file asks its password, as with "...".
    t.dialogs.clear();
    answerPassword(t, "clau");
    escriu(keyed, Qt::Key_Tab);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Rebuts"});
    EXPECT_TRUE(t.dialogs.messages().empty());
}

// A name typed into the box and not yet opened (no Enter, no Tab) is opened
// when the SQL runs: the commands never go to the file opened before, while
// the box shows another.
TEST(frmMain, RunningOpensTheNameTypedFirst) {
    TestContext t;
    const QString a = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"}, QString(), "a.mdb");
    // Both files have the same empty table, so the INSERT would succeed in either one and only the
    // row counts tell which file it reached.
    const QString b = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"}, QString(), "b.mdb");
    frmMain window(t.dialogs);
    window.show();
    QApplication::setActiveWindow(&window);
    openFile(t, window, a);
    auto escriu = [&](const QString& text) {
        window.txtNomMDB->setFocus();
        window.txtNomMDB->selectAll();
        // keyClicks has nothing to type for an empty text, so the selection is removed with
        // Delete. No Enter or Tab follows, which leaves the name typed but not opened.
        if (text.isEmpty()) QTest::keyClick(window.txtNomMDB, Qt::Key_Delete);
        else QTest::keyClicks(window.txtNomMDB, text);
    };

    escriu(b);
    // execute sets the text and clicks by code, and neither moves the focus, so the box never
    // loses it. The opening has to come from the run itself.
    execute(window, "INSERT INTO Socis VALUES (1)");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Comanda executada correctament"});
    EXPECT_EQ(count(a, "SELECT count(*) FROM Socis"), 0);
    EXPECT_EQ(count(b, "SELECT count(*) FROM Socis"), 1);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Socis"});

    // A name that opens nothing runs nothing, on neither file.
    t.dialogs.clear();
    escriu(t.temp.file("cap.mdb"));
    execute(window, "INSERT INTO Socis VALUES (2)");
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].endsWith(kCannotOpen)) << t.dialogs.messages()[0].toStdString();
    // The sum is 0 + 1, the row from the first run. If this INSERT had reached either file it
    // would be 2.
    EXPECT_EQ(count(a, "SELECT count(*) FROM Socis") + count(b, "SELECT count(*) FROM Socis"), 1);

    // The box emptied while a file is open: nothing runs, and the user is told why.
    openFile(t, window, a);
    t.dialogs.clear();
    escriu(QString());
    execute(window, "INSERT INTO Socis VALUES (3)");
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text,
              "Escrigui a \"Nom Dades\" la base de dades on s'ha d'executar la comanda SQL.");
    // An exclamation and not the critical icon: an empty name is something for the user to fill
    // in, not a failed open.
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
    EXPECT_EQ(count(a, "SELECT count(*) FROM Socis"), 0);
}

TEST(frmMain, ScriptRunsEveryCommandAndReportsEachFailure) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long, Nom Text (40))"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    t.dialogs.clear();
    // Four pieces: a good INSERT broken over two lines, one on a missing table, a commented line
    // and another good INSERT. The failure in the second must not stop the fourth, so two rows and
    // two messages are expected.
    execute(window,
            "INSERT INTO Socis\r\nVALUES (1, 'a;b');\r\n"
            "INSERT INTO Ningu VALUES (1);\r\n"
            "-- INSERT INTO Socis VALUES (9, 'commented out');\r\n"
            "INSERT INTO Socis VALUES (2, 'l''hora; ara');\r\n");
    const auto& calls = t.dialogs.calls();
    ASSERT_EQ(calls.size(), 2u);
    // In a script the message quotes the command that failed, without its semicolon, so the user
    // can tell which one it was.
    EXPECT_EQ(calls[0].text, "Instrucció SQL incorrecte (INSERT INTO Ningu VALUES (1))");
    EXPECT_EQ(calls[0].style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(calls[1].text, "Procés finalitzat amb errors");
    EXPECT_EQ(calls[1].style, msg::OKOnly | msg::Information);
    // Matching the exact texts shows that a semicolon inside quotes did not split the command and
    // that the doubled quote was stored as one.
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis WHERE Nom IN ('a;b', 'l''hora; ara')"), 2);
    // The total rules out the commented line, which would have made it 3.
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis"), 2);
    // The progress bar and the button must return to rest after a script with errors too, or the
    // window could not run another.
    EXPECT_FALSE(window.pbProgres->isVisible());
    EXPECT_TRUE(window.cmbGravar->isEnabled());

    t.dialogs.clear();
    // Here lines end in a bare line feed and the UPDATE takes three of them. When all goes well
    // there is one message for the whole script, not one for each command.
    execute(window, "DELETE FROM Socis WHERE Codi = 1;\nUPDATE Socis\nSET Nom = 'x'\nWHERE Codi = 2;\n");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Comandes executades correctament"});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis WHERE Nom = 'x'"), 1);
}

TEST(frmMain, SingleCommands) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long, Nom Text (40))"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    struct Case {
        QString sql;
        QString message;
        int icon;
    };
    // None of these is a script: a semicolon inside quotes and a line break inside a command do
    // not make one. The messages are in the singular, and a failure does not quote the command.
    const std::vector<Case> cases = {
        {"INSERT INTO Socis VALUES (1, 'x;y')", "Comanda executada correctament", msg::Information},
        {"INSERT INTO Socis\nVALUES (2, 'multi\nline')", "Comanda executada correctament", msg::Information},
        {"INSERT INTO Ningu VALUES (1)", "Instrucció SQL incorrecte", msg::Critical},
        // A query after a blank is not "SELECT" first: it runs as a command.
        {" SELECT * FROM Socis", "Comanda executada correctament", msg::Information},
        {"\nSELECT * FROM Ningu", "Instrucció SQL incorrecte", msg::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        t.dialogs.clear();
        execute(window, c.sql);
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text, c.message);
        EXPECT_EQ(t.dialogs.calls()[0].icon(), c.icon);
        EXPECT_EQ(t.dialogs.calls()[0].title, "");
    }
    // The query with a leading blank ran without error, yet no model was made, so its rows were
    // not shown.
    EXPECT_EQ(window.dcDadesRS(), nullptr);
    EXPECT_EQ(count(path, "SELECT count(*) FROM Socis WHERE Nom = 'x;y' OR Nom = 'multi\nline'"), 2);
}

TEST(frmMain, CommandsDoNotWaitOnTheGridsOwnRead) {
    // A grid over many rows still has its query open; dropping that table
    // must not be refused as locked, nor another station's write kept waiting.
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Registre (Codi Long)", "CREATE TABLE Altres (a Long)"});
    {
        FileSource fill(path, QString());
        // One transaction for all the rows, since otherwise each INSERT would be committed to disk
        // by itself. The enclosing block closes this connection before the window opens the file.
        fill.connection().begin();
        for (int i = 0; i < 3 * QueryModel::kBatchRows; ++i) fill.connection().execute("INSERT INTO Registre VALUES (?)", {i});
        fill.connection().commit();
    }
    frmMain window(t.dialogs);
    openFile(t, window, path);
    execute(window, "SELECT * FROM Registre");
    // The test depends on this: with three batches in the table and one read, the query is still
    // open. A table that fitted in one batch would prove nothing about locks.
    ASSERT_TRUE(window.dcDadesRS()->cursorOpen());
    t.dialogs.clear();
    execute(window, "DROP TABLE Registre");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Comanda executada correctament"});
    // The table is gone, but the batch already read stays in the model.
    EXPECT_EQ(window.dcDadesRS()->rowCount(), QueryModel::kBatchRows);
}

TEST(frmMain, LoadingAScriptFile) {
    TestContext t;
    frmMain window(t.dialogs);
    const QString script = t.temp.file("Canvis.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The "a" after \xE7 is written \x61 because a hex escape takes in every hex digit that
    // follows, and a plain "a" would be read as part of it.
    file.write("UPDATE Socis SET Nom = 'Pla\xE7\x61';\r\nDELETE FROM Rebuts");  // Windows-1252, no final break
    file.close();
    window.txtSQL->setPlainText("old");
    t.dialogs.answerFile(script);
    window.cmbObrirSQL_Click();
    // The old text is replaced, the carriage return is dropped and a final line break is added to
    // the last line, which had none.
    EXPECT_EQ(window.txtSQL->toPlainText(), "UPDATE Socis SET Nom = 'Plaça';\nDELETE FROM Rebuts\n");

    t.dialogs.answerFile(QString());  // cancelled: nothing changes
    window.cmbObrirSQL_Click();
    EXPECT_EQ(window.txtSQL->toPlainText(), "UPDATE Socis SET Nom = 'Plaça';\nDELETE FROM Rebuts\n");

    QFile::remove(script);  // gone between choosing and reading: a message, the box kept
    t.dialogs.answerFile(script);
    window.cmbObrirSQL_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("No es pot llegir l'arxiu " + script));
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
    EXPECT_EQ(window.txtSQL->toPlainText(), "UPDATE Socis SET Nom = 'Plaça';\nDELETE FROM Rebuts\n");
}

TEST(frmMain, OdbcSourceTablesQueryAndScript) {
    auto& fixture = OdbcFixture::instance();
    // The fixture's database is shared between tests, so each one that reads its tables sets their
    // contents first.
    fixture.resetDatabase({"CREATE TABLE Socis (Codi Long, Nom Text (40))", "CREATE TABLE Tiquets (Numero Long)",
                           "INSERT INTO Socis VALUES (1, 'Núria')"});
    TestContext t;
    frmMain window(t.dialogs);
    answerChooser(t, OdbcFixture::kSource);
    window.cnbNomODBC_Click();
    EXPECT_EQ(window.OrigenODBC, OdbcFixture::kSource);
    // The box shows the source in DSN= form, while OrigenODBC keeps the bare name.
    EXPECT_EQ(window.txtNomMDB->text(), "DSN=Orvalda Proves");
    auto tables = tablesListed(window);
    // Sorted here so that the test does not rest on the order in which the tables are listed.
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<QString>{"Socis", "Tiquets"}));

    t.dialogs.clear();
    execute(window, "INSERT INTO Socis VALUES (2, 'a;b');\nINSERT INTO Socis\nVALUES (3, 'c');");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Comandes executades correctament"});
    chooseTable(window, "Socis");
    window.cmbGravar_Click();
    ASSERT_NE(window.dcDadesRS(), nullptr);
    // One row from the reset and two from the script, which shows that both commands reached the
    // same data source.
    EXPECT_EQ(window.dcDadesRS()->rowCount(), 3);
    EXPECT_EQ(window.dcDadesRS()->data(window.dcDadesRS()->index(0, 1)).toString(), QStringLiteral("Núria"));
    EXPECT_EQ(window.dcDadesRS()->data(window.dcDadesRS()->index(1, 1)).toString(), "a;b");
}

TEST(frmMain, OdbcSourceThatCannotOpenShowsTheDriversDiagnostic) {
    // Called for its effect alone, so that the fixture exists before the chooser is opened.
    OdbcFixture::instance();
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"});
    frmMain window(t.dialogs);
    // A file is open beforehand, so the checks at the end show that a failed ODBC source closes it
    // too.
    openFile(t, window, path);
    t.dialogs.clear();
    answerChooser(t, OdbcFixture::kMisconfiguredAccess);
    window.cnbNomODBC_Click();
    const auto messages = t.dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    // Looked for inside the message and not compared whole, because other text may surround the
    // driver's own words.
    EXPECT_TRUE(messages[0].contains("Could not find Database parameter in 'Access mal configurat'"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(kCannotOpen));
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
    EXPECT_EQ(window.txtNomMDB->text(), "");
    EXPECT_EQ(window.comboTaula->count(), 0);
    EXPECT_EQ(window.source(), nullptr);
}

TEST(frmMain, LeavingTheChooserKeepsTheOpenFile) {
    OdbcFixture::instance();
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    SqlSource* before = window.source();
    t.dialogs.answerModal([](QWidget& widget) {
        // A cast to a reference throws on a dialog of another type, so no null check is needed.
        auto& chooser = dynamic_cast<frmODBC&>(widget);
        // A source is selected before leaving, to show that a selection alone does not count as a
        // choice.
        chooser.lstODBC->setCurrentRow(0);
        chooser.cmbSortir_Click();
        return chooser.result();
    });
    window.cnbNomODBC_Click();
    EXPECT_EQ(window.OrigenODBC, "");
    EXPECT_EQ(window.source(), before);
    EXPECT_EQ(window.txtNomMDB->text(), path);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Socis"});
}

TEST(frmMain, SwitchingSourcesKeepsTheRowsShownButReadsNoMore) {
    auto& fixture = OdbcFixture::instance();
    fixture.resetDatabase({"CREATE TABLE Tiquets (Numero Long)"});
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Registre (Codi Long)"});
    {
        FileSource fill(path, QString());
        fill.connection().begin();
        for (int i = 0; i < 2 * QueryModel::kBatchRows; ++i) fill.connection().execute("INSERT INTO Registre VALUES (?)", {i});
        fill.connection().commit();
    }
    frmMain window(t.dialogs);
    openFile(t, window, path);
    execute(window, "SELECT * FROM Registre");
    QueryModel* shown = window.dcDadesRS();
    // Two batches were stored and one has been read, so there is still something to fetch. Without
    // that, the same check after the switch would pass for the wrong reason.
    ASSERT_TRUE(shown->canFetchMore(QModelIndex()));
    answerChooser(t, OdbcFixture::kSource);
    window.cnbNomODBC_Click();
    EXPECT_EQ(window.dcDadesRS(), shown);
    // The model's source is no longer the open one. If it still offered more rows, scrolling the
    // grid would make it read from a source that the window has left.
    EXPECT_FALSE(shown->canFetchMore(QModelIndex()));
    EXPECT_EQ(shown->rowCount(), QueryModel::kBatchRows);
    EXPECT_EQ(tablesListed(window), std::vector<QString>{"Tiquets"});
}

// A query the engine refuses is told as bad SQL; one with no end stops at the
// user's Escape; one that would make a value of 400 MB stops by itself, each
// told as a stop. The grid keeps what it showed, and the window and the file
// go on as before.
TEST(frmMain, FailedOrStoppedQueryKeepsTheGrid) {
    TestContext t;
    const QString path = t.makeDatabase({"CREATE TABLE Socis (Codi Long)", "INSERT INTO Socis VALUES (1), (2), (3)"});
    frmMain window(t.dialogs);
    openFile(t, window, path);
    execute(window, "SELECT * FROM Socis");
    QueryModel* shown = window.dcDadesRS();
    ASSERT_EQ(shown->rowCount(), 3);

    // Joins Socis with itself 20 times, s0 to s19. With 3 rows that gives 3 to the power of 20,
    // some 3,487 million combinations to count, so the query is still running when the Escape
    // arrives.
    QString copies = "Socis s0";
    for (int i = 1; i < 20; ++i) copies += QStringLiteral(", Socis s%1").arg(i);
    const struct {
        QString sql;
        bool escape;
        QString message;
    } cases[] = {
        {"SELECT * FROM Ningu", false, "Instrucció SQL incorrecte"},
        {"SELECT count(*) FROM " + copies, true, "9 Consulta detenida por el usuario."},
        {"SELECT Codi, zeroblob(400000000) FROM Socis", false, "18 Consulta detenida: un valor pasa de 32 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        t.dialogs.clear();
        // execute does not return until the query ends, so the key has to come from a timer that
        // fires while it runs. This works only if the run lets events through.
        QTimer user;
        user.setInterval(100);
        QObject::connect(&user, &QTimer::timeout, [&] {
            // Pressed only while a query is running, so no stray Escape reaches the grid before or
            // after. The other two cases must end without it.
            if (window.aturada().enMarxa() && c.escape) QTest::keyClick(window.grdDades, Qt::Key_Escape);
        });
        user.start();
        execute(window, c.sql);
        user.stop();
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text, c.message);
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        EXPECT_EQ(window.dcDadesRS(), shown);
        EXPECT_EQ(window.grdDades->model(), shown);
        EXPECT_FALSE(window.aturada().enMarxa());
        // Given a null statement, sqlite3_next_stmt returns the first one on the connection, so
        // null means none is left. A statement left over could keep the file locked against the
        // INSERT below.
        EXPECT_EQ(sqlite3_next_stmt(window.source()->engineConnection()->handle(), nullptr), nullptr);
    }
    t.dialogs.clear();
    execute(window, "INSERT INTO Socis VALUES (4)");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Comanda executada correctament"});
    execute(window, "SELECT * FROM Socis");
    // The three first rows and the new one: after the failures the same connection still writes,
    // and the grid takes a new query.
    EXPECT_EQ(window.dcDadesRS()->rowCount(), 4);
}
