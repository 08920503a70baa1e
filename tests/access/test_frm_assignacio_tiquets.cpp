// The ticket series window on a copy of the empty model database: one exit
// day's tickets and totals, the numbering read back with the sqlite3 shell,
// other stations collecting and numbering in processes of their own, the
// print job and the rights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "access/dades_buida.h"
#include "access/frm_assignacio_tiquets.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/station_process.h"
#include "support/columnes_llegibles.h"

using namespace orvalda;
using orvalda::test::StationProcess;
using orvalda::test::TestContext;

namespace {

// Prepares a data file and opens the window on it, so a test starts with the window shown but no
// day loaded. Ticket rows go in through the window's own connection; results are read back from
// the file by another program.
struct EscenariSerie {
    // Today is 17/12/2026. With `anteriors`, the 15th has tickets numbered up
    // to 57 (the highest in series "N"); the 16th has four tickets, one
    // without an amount.
    explicit EscenariSerie(bool anteriors = true, const QString& accessos = QStringLiteral("EEEEEEEEEEE")) {
        cami = test::obreBuida(t);
        QStringList files;
        if (anteriors)
            files << "(1, '2026-12-15 00:00:00', '1899-12-30 18:00:00', 4, 'N', 57)"
                  << "(2, '2026-12-15 00:00:00', '1899-12-30 19:00:00', 3, 'A', 56)";
        // Tickets 10 and 12 share 9:05:00, so their order falls to the ticket number, while 11
        // leaves earlier than 10 and must come before it. Numbers already present (3 and 0) must
        // be replaced when the day is numbered, not continued from.
        files << "(10, '2026-12-16 00:00:00', '1899-12-30 09:05:00', 2.5, NULL, NULL)"
              << "(11, '2026-12-16 00:00:00', '1899-12-30 08:00:00', 1, 'A', 3)"
              << "(12, '2026-12-16 00:00:00', '1899-12-30 09:05:00', NULL, NULL, NULL)"
              << "(13, '2026-12-16 00:00:00', '1899-12-30 12:30:15', 1234.5, 'N', 0)";
        for (const QString& fila : files)
            t.context.Connexio.execute("INSERT INTO Tiquets (NumTiquet, DataSortida, HoraSortida, Import, Serie, Numero) "
                                       "VALUES " + fila);
        // No WHERE, so the earlier days' tickets get these values too. NumIntern is built from the
        // ticket number: ticket 11 becomes P00011.
        t.context.Connexio.execute("UPDATE Tiquets SET DataEntrada = DataSortida, HoraEntrada = '1899-12-30 07:45:00', "
                                   "Tancat = 'CAIXER', NumIntern = 'P000' || NumTiquet, Tarifa = 1");
        // Set before the window is built, because the button for numbering is expected to be
        // disabled as soon as the window exists.
        t.context.AccessosUsuari = accessos;
        t.context.Parametres.DocTancamentEspecial = "ESPECIAL";
        finestra = std::make_unique<frmAssignacioTiquets>(t.context);
        finestra->show();
    }

    // Reads through a separate sqlite3 process, so it sees what was committed to the file and not
    // what the window holds in memory. ifnull is needed because joining a NULL with || makes the
    // whole row NULL. If the shell fails, the "(error)" entry makes the comparison fail.
    QStringList numeros(const QString& dia = QStringLiteral("2026-12-16")) {
        return test::sortidaShell("sqlite3", cami, QString(),
                                  "SELECT NumTiquet || '|' || ifnull(Serie, 'NULL') || '|' || ifnull(Numero, 'NULL') "
                                  "FROM Tiquets WHERE DataSortida = '" + dia + " 00:00:00' ORDER BY NumTiquet")
            .value_or(QStringList{"(error)"});
    }
    // The four labels in order: the whole day, tickets without a series, series A, series N.
    QStringList totals() const {
        QStringList textos;
        for (QLabel* l : finestra->lblFields) textos << l->text();
        return textos;
    }
    // Goes through the rows loaded so far; on a long day that is fewer than the day has until the
    // grid has fetched the rest.
    QStringList columna(int c) const {
        QStringList textos;
        for (int r = 0; r < finestra->dcTiquetsRS().rowCount(); ++r) textos << finestra->dcTiquetsRS().text(r, c);
        return textos;
    }
    // Types the day without loading it; the rows shown change when a command is run afterwards.
    void dia(const QString& text) { finestra->mtxtFields0->setText(text); }
    // The cast is to a reference, so a context with another kind of print engine throws here
    // instead of giving a null pointer.
    const TreballsEnregistrats& impressions() const {
        return dynamic_cast<const TreballsEnregistrats&>(*t.context.motorsImpressio);
    }

    // Declared before the window so that it is destroyed after it: the window is built on this
    // context.
    TestContext t;
    QString cami;
    std::unique_ptr<frmAssignacioTiquets> finestra;
};

}  // namespace

TEST(AssignacioTiquets, ADayShowsItsTicketsInOrderWithTheirTotals) {
    EscenariSerie e;
    frmAssignacioTiquets& f = *e.finestra;
    EXPECT_EQ(f.windowTitle(), "Assignació de tíquets");
    EXPECT_EQ(f.mtxtFields0->text(), "16/12/2026");
    // A bare "0" means no tickets were added up. A day that has tickets, but none in a series,
    // shows "0,00 €" there instead.
    EXPECT_EQ(e.totals(), QStringList({"0", "0", "0", "0"}));
    ASSERT_EQ(f.dcTiquetsRS().columnCount(), 11);
    EXPECT_EQ(f.dcTiquetsRS().rowCount(), 0);
    QStringList titols;
    for (int c = 0; c < 11; ++c) titols << f.dcTiquetsRS().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titols, QStringList({"DataSortida", "HoraSortida", "NumTiquet", "DataEntrada", "HoraEntrada", "Import",
                                   "Usuari", "Nº Tarja", "Tarifa", "Serie", "Nou Nº"}));

    f.cmbVeure->click();
    EXPECT_EQ(e.columna(2), QStringList({"11", "10", "12", "13"}));  // exit time, then ticket number
    EXPECT_EQ(e.columna(0).first(), "16/12/2026");
    EXPECT_EQ(e.columna(1), QStringList({"8:00:00", "9:05:00", "9:05:00", "12:30:15"}));
    EXPECT_EQ(e.columna(4).first(), "7:45:00");
    // Ticket 12 has a NULL amount, which is shown as empty text and not as "0,00 €".
    EXPECT_EQ(e.columna(5), QStringList({"1,00 €", "2,50 €", "", "1.234,50 €"}));
    EXPECT_EQ(e.columna(6).first(), "CAIXER");
    EXPECT_EQ(e.columna(7).first(), "P00011");
    EXPECT_EQ(e.columna(9), QStringList({"A", "", "", "N"}));
    // A NULL number is shown empty, while ticket 13's stored 0 is shown as "0".
    EXPECT_EQ(e.columna(10), QStringList({"3", "", "", "0"}));
    // The ticket without an amount counts as nothing.
    EXPECT_EQ(e.totals(), QStringList({"1.238,00 €", "2,50 €", "1,00 €", "1.234,50 €"}));

    // A day without tickets: no rows, "0" in each total.
    e.dia("14/12/2026");
    f.cmbVeure_Click();
    EXPECT_EQ(f.dcTiquetsRS().rowCount(), 0);
    EXPECT_EQ(e.totals(), QStringList({"0", "0", "0", "0"}));
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    // A read left unfinished can keep its lock on the file and hold up the stations that write to
    // it.
    EXPECT_TRUE(test::NoActiveStatement(e.t.context.Connexio));
}

TEST(AssignacioTiquets, ADayThatIsNotADateIsRefusedByEveryCommand) {
    EscenariSerie e;
    frmAssignacioTiquets& f = *e.finestra;
    f.cmbVeure_Click();
    // Rows are loaded first so that a refused command can be seen to leave them in place.
    ASSERT_EQ(f.dcTiquetsRS().rowCount(), 4);
    // February has no 31st, the second is empty and the third has month 13. The last is a real
    // date but has a one-digit day, so the text must also have the full dd/mm/yyyy form.
    for (const char* text : {"31/02/2026", "", "16/13/2026", "1/12/2026"}) {
        e.dia(QString::fromLatin1(text));
        for (QPushButton* boto : {f.cmbVeure, f.cmbRenumerar, f.cmbImprimir}) {
            // Cleared before each click, so the single message found belongs to this button and
            // this text.
            e.t.dialogs.clear();
            boto->click();
            ASSERT_EQ(e.t.dialogs.messages(), std::vector<QString>{"Data incorrecte"}) << text;
            EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        }
        // The rows and totals shown stay; nothing written or printed.
        EXPECT_EQ(f.dcTiquetsRS().rowCount(), 4);
        EXPECT_EQ(e.totals().first(), "1.238,00 €");
    }
    EXPECT_EQ(e.numeros(), QStringList({"10|NULL|NULL", "11|A|3", "12|NULL|NULL", "13|N|0"}));
    EXPECT_TRUE(e.impressions().treballs().empty());
}

TEST(AssignacioTiquets, RenumberingPutsTheWholeDayInSeriesAAfterTheEarlierDays) {
    // The expected rows are listed by ticket number, but numbers are given by exit time: 11 (8:00)
    // first, then 10 and 12 (both 9:05), then 13 (12:30:15).
    struct Cas {
        bool anteriors;
        QStringList esperat;
    };
    // With earlier days, numbering goes on from their highest number in whatever series: 57 in "N"
    // beats 56 in "A", so ticket 11 gets 58. Without them it starts at 1, and the 3 that ticket 11
    // already had does not count.
    const Cas casos[] = {
        {true, {"10|A|59", "11|A|58", "12|A|60", "13|A|61"}},
        {false, {"10|A|2", "11|A|1", "12|A|3", "13|A|4"}},
    };
    for (const Cas& c : casos) {
        EscenariSerie e(c.anteriors);
        frmAssignacioTiquets& f = *e.finestra;
        // Another day is shown; the day typed is the day numbered, then shown.
        e.dia("15/12/2026");
        f.cmbVeure_Click();
        e.dia("16/12/2026");
        f.cmbRenumerar->click();
        EXPECT_TRUE(e.t.dialogs.calls().empty());
        EXPECT_EQ(e.numeros(), c.esperat);
        ASSERT_EQ(f.diaMostrat(), QDate(2026, 12, 16));
        EXPECT_EQ(e.columna(9), QStringList({"A", "A", "A", "A"}));
        // Every ticket is now in series A, so A equals the day's total and the other two drop to
        // "0,00 €".
        EXPECT_EQ(e.totals(), QStringList({"1.238,00 €", "0,00 €", "1.238,00 €", "0,00 €"}));
        // Numbering the same day again gives the same numbers.
        f.cmbRenumerar_Click();
        // The day's own numbers must be left out when looking for the highest; counting them, the
        // second run would start at 62.
        EXPECT_EQ(e.numeros(), c.esperat);
        EXPECT_TRUE(test::NoActiveStatement(e.t.context.Connexio));
    }
}

TEST(AssignacioTiquets, ADayBeforeANumberedDayIsRefusedAndAFailureWritesNothing) {
    EscenariSerie e(false);
    frmAssignacioTiquets& f = *e.finestra;
    e.t.context.Connexio.execute("INSERT INTO Tiquets (NumTiquet, DataSortida, HoraSortida, Import) "
                                 "VALUES (20, '2026-12-17 00:00:00', '1899-12-30 09:00:00', 5)");
    e.dia("17/12/2026");
    f.cmbRenumerar_Click();
    EXPECT_EQ(e.numeros("2026-12-17"), QStringList{"20|A|4"});  // after the 16th's 3
    e.dia("16/12/2026");
    f.cmbRenumerar_Click();
    // One message and no change: numbering the 16th again would give out numbers without regard to
    // the 4 already given on the 17th.
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.contains(
        "No es pot renumerar el dia 16/12/2026: el dia 17/12/2026, posterior, ja té tíquets numerats."))
        << e.t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(e.numeros(), QStringList({"10|NULL|NULL", "11|A|3", "12|NULL|NULL", "13|N|0"}));

    // The file refuses the third ticket's number: the day stays as it was.
    e.t.dialogs.clear();
    // Takes away the later day's number, so the 16th is no longer refused for that reason and the
    // run gets as far as the trigger.
    e.t.context.Connexio.execute("UPDATE Tiquets SET Numero = NULL, Serie = NULL WHERE NumTiquet = 20");
    // Ticket 12 is third by exit time, so the failure comes after 11 and 10 have had their turn.
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open; the earlier
    // updates go away only if the window rolls back.
    e.t.context.Connexio.execute(
        "CREATE TRIGGER refusa BEFORE UPDATE OF Numero ON Tiquets WHEN new.NumTiquet = 12 "
        "BEGIN SELECT RAISE(ABORT, 'disc ple'); END");
    f.cmbRenumerar_Click();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.contains("disc ple"));
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(e.numeros(), QStringList({"10|NULL|NULL", "11|A|3", "12|NULL|NULL", "13|N|0"}));
    EXPECT_FALSE(e.t.context.Connexio.inTransaction());
}

TEST(AssignacioTiquets, WithoutWriteAccessTheDayIsShownAndPrintedButNotNumbered) {
    // The eleventh letter, L in place of E, is what takes away numbering here.
    EscenariSerie e(true, QStringLiteral("EEEEEEEEEEL"));
    frmAssignacioTiquets& f = *e.finestra;
    EXPECT_FALSE(f.cmbRenumerar->isEnabled());
    // Calling the handler directly gets past the disabled button, so the handler has to check the
    // rights itself.
    f.cmbRenumerar_Click();
    EXPECT_EQ(e.numeros(), QStringList({"10|NULL|NULL", "11|A|3", "12|NULL|NULL", "13|N|0"}));

    f.cmbVeure_Click();
    EXPECT_EQ(f.dcTiquetsRS().rowCount(), 4);
    f.cmbImprimir->click();
    ASSERT_EQ(e.impressions().treballs().size(), 1u);
    const auto& treball = e.impressions().treballs()[0];
    EXPECT_EQ(treball.ClauInforme, "ESPECIAL");
    EXPECT_EQ(treball.Filtre1, "");
    // The report is limited to series A of the day, although the 16th also has tickets in "N" and
    // without a series.
    EXPECT_EQ(treball.Filtre2, "DataSortida=CDate('16/12/2026') And Serie='A'");
    // A day without tickets prints nothing.
    e.dia("14/12/2026");
    f.cmbImprimir_Click();
    EXPECT_EQ(e.impressions().treballs().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    // No control takes a ticket out of the series: the grid edits nothing,
    // and a double-click changes nothing.
    f.cmbVeure_Click();
    EXPECT_TRUE(f.grdTiquets->editTriggers() == QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(test::ColumnesLlegibles(*f.grdTiquets));
    // Row 0 is ticket 11, the earliest exit, and column 9 is its series.
    const QRect celda = f.grdTiquets->visualRect(f.dcTiquetsRS().index(0, 9));
    QTest::mouseDClick(f.grdTiquets->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(e.numeros().at(1), "11|A|3");
}

TEST(AssignacioTiquets, StationsNumberingAndCollectingAtOnceNeverGiveANumberTwice) {
    EscenariSerie e(false);
    frmAssignacioTiquets& f = *e.finestra;
    // Real processes with connections of their own, so the file's locking between programs is what
    // is tested, not anything shared in memory.
    StationProcess cobra(QStringLiteral(STATION_DRIVER_PATH));
    StationProcess numera(QStringLiteral(STATION_DRIVER_PATH));
    for (StationProcess* s : {&cobra, &numera}) ASSERT_EQ(s->command("open " + e.t.context.CadenaConnexio), "ok");
    // Another pay desk collects on the 17th while the 16th is numbered here
    // and another office station numbers the 17th.
    for (int vegada = 0; vegada < 3; ++vegada) {
        // send does not wait for the reply, so both stations are at work while the window numbers
        // the 16th in this process.
        cobra.send("collect 20 2");
        numera.send("renumber 2026-12-17");
        e.dia("16/12/2026");
        e.t.dialogs.clear();
        f.cmbRenumerar_Click();
        // Both replies are taken before the next round, so each command is matched with its own
        // answer.
        const QString cobrats = cobra.answer();
        const QString numerats = numera.answer();
        EXPECT_TRUE(cobrats.startsWith("ok collected 20 failed 0")) << cobrats.toStdString();
        // Numbered after the 17th, the 16th is refused; otherwise the 17th follows it.
        if (e.t.dialogs.calls().empty()) {
            EXPECT_TRUE(numerats.startsWith("ok tickets")) << numerats.toStdString();
        } else {
            EXPECT_TRUE(e.t.dialogs.calls()[0].text.contains("No es pot renumerar el dia 16/12/2026"));
        }
    }
    // A last numbering once collecting has ended; tickets collected after the last concurrent run
    // would otherwise still lack a number.
    EXPECT_EQ(numera.command("renumber 2026-12-17").left(10), "ok tickets");
    const auto consulta = [&](const QString& sql) { return test::consultaSqlite3(e.cami, sql).value_or("?"); };
    // The difference is the count of repeats: numbers 1, 2, 2 would give 3 - 2 = 1. The condition
    // leaves out NULLs and ticket 13's 0, which remains if the 16th was refused each time.
    EXPECT_EQ(consulta("SELECT count(*) - count(DISTINCT Numero) FROM Tiquets WHERE Numero > 0"), "0");
    EXPECT_EQ(consulta("SELECT count(*) FROM Tiquets WHERE DataSortida = '2026-12-17 00:00:00' AND "
                       "(Serie Is Null OR Numero Is Null)"),
              "0");
    // Three rounds of 20 tickets: none was lost while the file was contended.
    EXPECT_EQ(consulta("SELECT count(*) FROM Tiquets WHERE DataSortida = '2026-12-17 00:00:00'"), "60");
}

TEST(AssignacioTiquets, AKeyedDataFileIsNumberedAndClosedAsAPlainOne) {
    // The program's own tickets table on a file with a password.
    TestContext t;
    // The spaces and apostrophes check that the password survives being quoted, both in the
    // connection string passed to the other station and in the shell.
    const QString contrasenya = QStringLiteral("clau d'en 'Pep'");
    t.openNewDatabase({QStringLiteral("Create Table [Tiquets] ([NumTiquet] Long Not Null Primary Key, "
                                      "[DataEntrada] DateTime, [HoraEntrada] DateTime, [DataSortida] DateTime, "
                                      "[HoraSortida] DateTime, [Import] Currency, [NumIntern] Text (7), [Tarifa] Byte, "
                                      "[ValidacioSortida] SmallInt Default 0, [Tancat] Text (20), [Serie] Text (1), "
                                      "[Numero] Long)"),
                       QStringLiteral("Create Index [Numero] On [Tiquets] ([Numero])")},
                      contrasenya);
    // Exit hours run against the ticket numbers: ticket 1 leaves at 13:00, 2 at 12:00 and 3 at
    // 11:00, so ticket 3 must get number 1.
    for (int n = 1; n <= 3; ++n)
        t.context.Connexio.execute("INSERT INTO Tiquets (NumTiquet, DataSortida, HoraSortida, Import) VALUES "
                                   "(?, '2026-12-16 00:00:00', ?, 2)",
                                   {n, QStringLiteral("1899-12-30 1%1:00:00").arg(4 - n)});
    t.context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
    frmAssignacioTiquets f(t.context);
    // No day is typed: the window numbers the one it opens on, the 16th.
    f.cmbRenumerar_Click();
    StationProcess altra(QStringLiteral(STATION_DRIVER_PATH));
    ASSERT_EQ(altra.command("open " + t.context.CadenaConnexio), "ok");
    EXPECT_TRUE(altra.command("shift NIT").startsWith("ok closed 3 already 0"));
    const QString cami = t.temp.file("Orvalda.mdb");
    EXPECT_EQ(test::sortidaShell("sqlcipher", cami, contrasenya,
                                 "SELECT NumTiquet || '|' || Serie || '|' || Numero || '|' || Tancat FROM Tiquets "
                                 "ORDER BY NumTiquet"),
              QStringList({"1|A|3|NIT", "2|A|2|NIT", "3|A|1|NIT"}));
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// A busy day, and another station (the engine's shell in exclusive locking
// mode after a write) keeping the data file to itself while the office goes
// down the day's tickets: the next page cannot be read. The office is told
// once however long it goes on trying; once the file is free the tickets are
// read as the grid next shows the end of the list, each ticket once.
TEST(AssignacioTiquets, TicketsTheFileWouldNotGiveAreToldOnceAndReadOnceItIsFree) {
    EscenariSerie e;
    frmAssignacioTiquets& f = *e.finestra;
    Connection& db = e.t.context.Connexio;
    {
        // One transaction for the 446 inserts, committed before the other station needs the file.
        Transaction afegeix(db);
        // Tickets 100 to 545 leave at 13:00, after the scenario's four, which makes 450 rows in a
        // known order.
        for (int n = 100; n < 546; ++n)
            db.execute("INSERT INTO Tiquets (NumTiquet, DataSortida, HoraSortida, Import) VALUES "
                       "(?, '2026-12-16 00:00:00', '1899-12-30 13:00:00', 1)",
                       {n});
        afegeix.commit();
    }
    f.resize(1100, 600);
    f.cmbVeure_Click();
    QTableView& grid = *f.grdTiquets;
    ModelConsulta& rs = f.dcTiquetsRS();
    // Just the first page is loaded at this point; the rest is read as the grid reaches the end of
    // the list.
    ASSERT_EQ(rs.rowCount(), ModelConsulta::kFilesPerPagina);
    // Events are processed twice so that work queued during the first pass, such as a repaint or a
    // further fetch, is also done before the checks.
    const auto prem = [&](Qt::Key tecla, Qt::KeyboardModifiers modificadors = {}) {
        QTest::keyClick(&grid, tecla, modificadors);
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // Shortens the wait for a locked file, since each of the failed reads below has to sit through
    // it.
    db.setBusyWait(300);

    // Writing Import back unchanged takes the write lock without altering the data compared at the
    // end.
    auto altra = std::make_unique<test::ShellExclusiveHolder>(e.cami, QString(),
                                                               "UPDATE Tiquets SET Import = Import WHERE NumTiquet = 10");
    e.t.dialogs.answerMessage(msg::OK);
    prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_EQ(e.t.dialogs.calls()[0].text,
              "No s'han pogut llegir tots els tíquets de la llista:\n5 La base de dades està bloquejada per una altra "
              "estació\n\nEs llegiran quan hi torni, un cop la base de dades quedi lliure.");
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    // Going up and back to the end makes the grid ask for the missing page again; these failures
    // must add no message.
    for (int i = 0; i < 3; ++i) {
        prem(Qt::Key_PageUp);
        prem(Qt::Key_End, Qt::ControlModifier);
    }
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_EQ(rs.rowCount(), ModelConsulta::kFilesPerPagina) << "nothing kept of the page not read";

    // The file free, bringing the window forward draws the list's end, which reads on.
    altra->release();
    f.activateWindow();
    f.raise();
    grid.viewport()->update();
    QApplication::processEvents();
    QApplication::processEvents();
    // Exactly one more page, so the failed attempts left neither a gap nor repeated rows.
    EXPECT_EQ(rs.rowCount(), 2 * ModelConsulta::kFilesPerPagina);
    // The limit of 5 ends the loop even if rows stay pending without being read; the count after
    // it then fails the test.
    for (int i = 0; i < 5 && rs.canFetchMore(); ++i) prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(rs.rowCount(), 450);
    QStringList numeros{"11", "10", "12", "13"};
    for (int n = 100; n < 546; ++n) numeros << QString::number(n);
    EXPECT_EQ(e.columna(2), numeros) << "every ticket once, in order";
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(test::NoActiveStatement(db));
}
