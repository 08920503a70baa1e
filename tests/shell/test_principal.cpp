/*
 * Starts the whole program through Principal::Main on a temporary data file and checks the ways in
 * which a start can go on or end. A test prepares the file, the settings and the registered
 * services, queues answers for the modal windows, calls arrenca and then reads the dialogs, the
 * context and the file. The order under test is the currency check, the work done with the file
 * closed, the opening, the version mark and upgrade, the one-time script, interrupted work, the
 * login, and last printers, news and update check. Tests that start more than once share one
 * context, so they drop the program and close its connection before the next start.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <clocale>
#include <optional>

#include "data/parametres_store.h"
#include "data/registre.h"
#include "data/versio_dades.h"
#include "forms/espera_dades.h"
#include "net/frm_backup.h"
#include "platform/euro_locale.h"
#include "platform/password_storage.h"
#include "shell/principal.h"
#include "shell/versio.h"
#include "shell_fixture.h"
#include "support/sqlite_cli.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Start-up checks the process's monetary locale; each test runs in a euro one
// unless it says otherwise, and leaves the process as it found it.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a null locale setlocale just reports the current one. The text it points to may be
        // overwritten by the next call, so it is copied into a string before the locale changes.
        previous_ = std::setlocale(LC_MONETARY, nullptr);
        ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr) << "scripts/install-deps makes es_ES.UTF-8";
    }
    void TearDown() override {
        // The program goes first, while the locale it ran under is still in force.
        principal.reset();
        std::setlocale(LC_MONETARY, previous_.c_str());
    }

    // The data file at its default place, beside the program, of this
    // program's version as the empty model database is.
    QString dataFile(const QStringList& extra = {}, const QString& password = QString()) {
        // The statements run in order: tables, version row, then the extra ones. Extras can
        // therefore add rows to those tables or drop one of them. The version row equals the
        // program's, so a plain file calls for no upgrade.
        QStringList setup = taulesShell();
        setup << "INSERT INTO Configuracio VALUES ('VersioOrvalda', '" + VersioPrograma() + "')";
        setup << extra;
        return t.makeDatabase(setup, password);
    }
    // Sets a parameter; an empty value takes its row away.
    void posaParametre(const QString& path, const QString& key, const QString& value) {
        // Works through its own connection, without a password, so it can prepare a file before
        // the program has opened it. Deleting first leaves one row for the key whatever was there
        // before.
        Connection connection;
        connection.open(FormaCadenaConnexio(path, QString()));
        connection.execute("DELETE FROM Configuracio WHERE Parametre = ?", {key});
        if (!value.isEmpty()) connection.execute("INSERT INTO Configuracio VALUES (?, ?)", {key, value});
    }
    // Reads through a fresh connection, so it sees what reached the file and not what the program
    // holds in memory. It depends on the connection string a start leaves in the context, so
    // callers run arrenca first. A key without a row reads as an empty string.
    QString parametre(const QString& key) {
        Connection connection;
        connection.open(t.context.CadenaConnexio);
        return connection.scalar("SELECT Valor FROM Configuracio WHERE Parametre = ?", {key}).toString();
    }
    // Builds a new Principal in place of an earlier one and gives back what Main returns: true
    // when the program goes on with its main window, false when it is to end, as after a cancelled
    // login or when the offline window was opened instead.
    bool arrenca(const QStringList& arguments = {}) {
        principal.emplace(t.context, s.serveis, arguments);
        return principal->Main();
    }
    void setUser(const QString& name, const QString& value) { t.settings.setUserValue("Orvalda", "Dades", name, value); }

    TestContext t;
    ServeisEnregistrats s;
    // Declared after the context and the services, so it is destroyed before them, as members go
    // in reverse order. Being optional, it can be emptied and filled again for several starts in
    // one test.
    std::optional<Principal> principal;

private:
    std::string previous_;
};

}  // namespace

TEST_F(StartupTest, AFreshDataFileLogsAdminInAndShowsTheMainWindow) {
    const QString path = dataFile();
    // The answer is queued first, because Main shows the login itself and does not return until it
    // has been answered. The name is typed in small letters and must come out as ADMIN.
    t.dialogs.answerModal(entra("admin", ""));
    ASSERT_TRUE(arrenca());

    frmMain* main = principal->finestraPrincipal();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(t.context.UsuariActual, "ADMIN");
    EXPECT_EQ(t.context.AccessosUsuari, "EEEEEEEEEEE");
    EXPECT_TRUE(main->mnuParametres->menuAction()->isEnabled());
    EXPECT_TRUE(main->mnuBICIBAN->isEnabled());

    EXPECT_EQ(t.context.Parametres.CamiDades, path);
    EXPECT_EQ(t.context.CamiBaseDades, path);
    EXPECT_EQ(t.context.DirectoriDades, t.temp.path() + "/");
    EXPECT_EQ(t.context.CadenaConnexio, FormaCadenaConnexio(path, QString()));
    EXPECT_TRUE(t.context.Connexio.isOpen());
    EXPECT_EQ(parametre("VersioOrvalda"), VersioPrograma());
    EXPECT_EQ(t.context.VersioDades, VersioPrograma());
    EXPECT_EQ(t.context.Parametres.TipusTorns, "Quimbra");
    EXPECT_EQ(t.context.Parametres.MinutsFacturacio, 1);
    EXPECT_EQ(t.context.URLNovetats, Principal::AdrecaNovetats());

    // The login is the single dialog, so a normal start shows no message before it.
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "frmLogin");
    EXPECT_EQ(t.dialogs.calls()[0].title, "Control de acceso");
}

TEST_F(StartupTest, OutsideTheEuroTheProgramEndsAtOnce) {
    // The data file is a good one, which leaves the locale as the reason for the end. Neither of
    // the two locales below has the euro as its currency.
    dataFile();
    for (const char* locale : {"C", "C.UTF-8"}) {
        t.dialogs.clear();
        ASSERT_NE(std::setlocale(LC_MONETARY, locale), nullptr);
        EXPECT_FALSE(arrenca()) << locale;
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << locale;
        EXPECT_EQ(t.dialogs.calls()[0].text,
                  "L'ordinador no està correctament configurat per a treballar en euros\r\n"
                  "Faci els canvis necessaris en el panel de control");
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        // The currency check comes before the data file is opened.
        EXPECT_FALSE(t.context.Connexio.isOpen());
    }
    // Both euro locales pass: start-up reaches the login.
    for (const char* locale : {"es_ES.UTF-8", "ca_ES.UTF-8"}) {
        t.dialogs.clear();
        ASSERT_NE(std::setlocale(LC_MONETARY, locale), nullptr);
        // Hands back the login's result without typing anything, so the start ends there with
        // false. That the login was shown at all proves the currency check was passed.
        t.dialogs.answerModal([](QWidget& w) { return dynamic_cast<QDialog&>(w).result(); });
        EXPECT_FALSE(arrenca()) << locale;
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << locale;
        EXPECT_EQ(t.dialogs.calls()[0].text, "frmLogin") << locale;
    }
}

TEST_F(StartupTest, ADataFileThatDoesNotOpenShowsTheStationSettingsAndEnds) {
    s.registraTotes();
    struct Case {
        const char* what;
        std::function<void()> prepara;
    } cases[] = {
        {"missing", [] {}},
        {"another password",
         [this] {
             dataFile({}, "clau");
             setUser("C2", "altra");
         }},
        {"no password given",
         [this] {
             dataFile({}, "clau");
             setUser("C2", "");
         }},
        {"not a database",
         [this] {
             QFile f(t.temp.file("Orvalda.mdb"));
             f.open(QIODevice::WriteOnly);
             // Without SQLite's header at its start the file is not recognised as a database. A
             // file with a good header and damaged pages gives another error, which has its own
             // test below.
             f.write(QByteArray(8192, 'x'));
         }},
        {"a folder in its place", [this] { QDir(t.temp.path()).mkdir("Orvalda.mdb"); }},
    };
    for (const auto& c : cases) {
        // What a case left may be a file or a folder, so both removals are tried; the one that
        // does not fit returns false and changes nothing.
        QFile::remove(t.temp.file("Orvalda.mdb"));
        QDir(t.temp.path()).rmdir("Orvalda.mdb");
        t.dialogs.clear();
        s.obertes.clear();
        c.prepara();
        EXPECT_FALSE(arrenca()) << c.what;
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << c.what;
        EXPECT_EQ(t.dialogs.calls()[0].text, "No se puede acceder a la base de datos") << c.what;
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical) << c.what;
        // The five causes share one message, and each leads to the station settings window.
        EXPECT_EQ(s.obertes, QStringList({finestres::frmParametresV2})) << c.what;
        EXPECT_FALSE(t.context.Connexio.isOpen()) << c.what;
    }
}

TEST_F(StartupTest, TheStoredPasswordOpensAKeyedFile) {
    // The file's password has blanks inside it but none around it, so the start must drop the
    // outer blanks and keep the inner ones.
    const QString path = dataFile({}, "clau amb blancs");
    // Saved as typed, with blanks around: the stored form holds it trimmed.
    setUser("C2", CodificaContrasenya(t.settings, " clau amb blancs "));
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(t.context.Parametres.ContrasenyaDades, "clau amb blancs");
    EXPECT_EQ(t.context.ContrasenyaBD, "clau amb blancs");
    EXPECT_EQ(t.context.CadenaConnexio, FormaCadenaConnexio(path, "clau amb blancs"));
}

TEST_F(StartupTest, StationSettingsComeFromTheUsersStore) {
    QDir(t.temp.path()).mkdir("dades compartides");
    const QString path = t.temp.file("dades compartides/Parking.mdb");
    {
        QStringList setup = taulesShell();
        // Made by hand, since dataFile uses the default place and this one belongs in a subfolder
        // with another name. It also carries no version row.
        Connection::createFile(path);
        Connection connection;
        connection.open(FormaCadenaConnexio(path, QString()));
        for (const QString& sql : setup) connection.execute(sql);
    }
    // A relative data file is the program folder's, wherever the program started.
    QDir::setCurrent(QDir::rootPath());
    // The leading "./" and the doubled slash must disappear: the context is expected to hold the
    // plain full path built above.
    setUser("CamiDades", "./dades compartides//Parking.mdb");
    setUser("C2", "   ");  // blanks only: no password part
    setUser("CamiAccess", "/usr/bin/informes");
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(t.context.Parametres.CamiDades, path);
    EXPECT_EQ(t.context.DirectoriDades, t.temp.path() + "/dades compartides/");
    // Written out in full to fix the format of the string; other tests compare with the result of
    // FormaCadenaConnexio.
    EXPECT_EQ(t.context.CadenaConnexio, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    EXPECT_EQ(t.context.Parametres.CamiAccess, "/usr/bin/informes");
}

TEST_F(StartupTest, AnyOtherOpenErrorIsShownWithItsNumber) {
    const QString path = dataFile();
    {
        // A database whose pages after the header are garbage.
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        QByteArray bytes = f.readAll();
        // SQLite's header takes the first 100 bytes and is kept, so the file still passes for a
        // database. The damage shows when the first page is read, which gives the engine's own
        // error instead of the refusal for a file that is not a database.
        for (qsizetype i = 100; i < bytes.size(); ++i) bytes[i] = char(0xAB);
        // readAll left the position at the end of the file; without going back the bytes would be
        // appended and the good pages kept.
        f.seek(0);
        f.write(bytes);
    }
    s.registraTotes();
    EXPECT_FALSE(arrenca());
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "11 El fitxer de dades està malmès");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_TRUE(s.obertes.isEmpty()) << "the station settings are only for a refused file";
}

// Another station holding the data file whole (a sqlite3 shell committing,
// readers kept out): before any window of the program, a small one says the
// start waits for it. Let go during the wait, the start goes on; held to its
// end, the engine's number and text, the critical icon and what to do.
TEST_F(StartupTest, ADataFileAnotherStationHoldsIsWaitedForOnTheScreen) {
    for (const bool deixa : {false, true}) {
        SCOPED_TRACE(deixa ? "let go during the wait" : "held for the whole wait");
        // The program and its connection go before the file is replaced; otherwise the old
        // connection would still be on the removed file.
        principal.reset();
        t.context.Connexio.close();
        t.dialogs.clear();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        const QString path = dataFile();
        s.registraTotes();
        // Sets how long the start waits, and so how long the pass lasts in which the lock is not
        // released.
        t.context.Connexio.setBusyWait(1500);
        test::ShellLockHolder altra(path, test::ShellLockHolder::Lock::Exclusive);
        QString mentre;
        // A timer of zero fires as soon as events are handled, which happens while the start waits
        // for the file. It copies the text of the waiting window and, in the second pass, releases
        // the lock. If the wait handled no events, the text would still be empty at the check
        // below.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmEsperaDades" && w->isVisible())
                    mentre = w->findChild<QLabel*>("lblEspera")->text();
            if (deixa) altra.release();
        });
        // A login is reached just in the pass where the lock is released, so an answer is queued
        // for that one alone.
        if (deixa) t.dialogs.answerModal(entra("ADMIN", ""));
        EXPECT_EQ(arrenca(), deixa);
        EXPECT_EQ(mentre, missatges_espera::EsperantDades);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "frmEsperaDades" && w->isVisible()) << "gone once the wait ends";
        EXPECT_TRUE(s.obertes.isEmpty()) << "the station settings are only for a refused file";
        if (deixa) continue;
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text,
                  "5 La base de dades està bloquejada per una altra estació\r\nTorni a iniciar el programa quan "
                  "l'altra estació hagi deixat lliures les dades.");
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    }
}

// A version mark that already reads so is not written again, so a start
// while another station writes does not wait on it; one that must be written
// and cannot is told with its number, icon and what comes next, and the start
// goes on.
TEST_F(StartupTest, TheVersionMarkWithAnotherStationWriting) {
    for (const bool igual : {true, false}) {
        SCOPED_TRACE(igual ? "the mark reads so" : "the mark is written otherwise");
        principal.reset();
        t.context.Connexio.close();
        t.dialogs.clear();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        const QString path = dataFile();
        // The added blank makes the mark the same version in other characters: no upgrade is due,
        // yet the text has to be written again.
        if (!igual) posaParametre(path, "VersioOrvalda", VersioPrograma() + " ");
        t.context.Connexio.setBusyWait(1000);
        // This lock keeps others from writing but lets them read, so the start can still read the
        // mark and log the user in.
        test::ShellLockHolder altra(path, test::ShellLockHolder::Lock::Write);
        t.dialogs.answerModal(entra("ADMIN", ""));
        EXPECT_TRUE(arrenca());
        if (igual) {
            EXPECT_TRUE(t.dialogs.messages().empty());
            continue;
        }
        ASSERT_EQ(t.dialogs.messages().size(), 1u);
        EXPECT_EQ(t.dialogs.messages()[0],
                  "5 La base de dades està bloquejada per una altra estació\r\nNo s'ha pogut anotar la versió del "
                  "programa a les dades: s'anotarà quan torni a iniciar el programa.");
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        altra.release();
        // The blank is still there, so the failed write changed nothing, and the next start finds
        // the mark to be rewritten again.
        EXPECT_EQ(parametre("VersioOrvalda"), VersioPrograma() + " ") << "left as it was";
    }
}

TEST_F(StartupTest, TheBackupStartShowsTheBackupWindowWithoutItsSendButton) {
    dataFile();
    // The window as the program opens it (src/app registers MostraFrmBackup).
    s.serveis.finestres[finestres::frmBackup] = [](Context& context, frmMain* main) { MostraFrmBackup(context, main); };
    bool amagat = false;
    // Answers are used in the order they are queued, the backup window first and the login second.
    // The window has to be examined in here, while it is open, so the finding is kept in a
    // variable outside.
    t.dialogs.answerModal([&](QWidget& w) {
        auto& backup = dynamic_cast<frmBackup&>(w);
        // Both the flag and the button itself are checked, since a flag that was set but not
        // applied would leave the button in view.
        amagat = backup.AmagarButoMail && backup.EnviarMail->isHidden();
        backup.Sortir_Click();
        return backup.result();
    });
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca({"/cs"}));
    EXPECT_TRUE(amagat);
    ASSERT_EQ(t.dialogs.calls().size(), 2u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "frmBackup");
}

TEST_F(StartupTest, SwitchesRunBeforeTheDatabaseOpens) {
    const QString path = dataFile();
    bool closedDuringBackup = false;
    QStringList order;
    // Replaces the backup window with a recorder, so no backup dialog appears among the calls. The
    // state of the connection is noted here because it will be open by the time arrenca returns.
    s.serveis.finestres[finestres::frmBackup] = [&](Context& context, frmMain*) {
        closedDuringBackup = !context.Connexio.isOpen();
        order << "backup";
    };
    t.dialogs.answerModal([&](QWidget& w) {
        order << "login";
        return entra("ADMIN", "")(w);
    });
    // Both switches are given at once: the backup and the repair are done, and their results
    // recorded, before the login is shown.
    ASSERT_TRUE(arrenca({"/cs", "/r"}));
    EXPECT_TRUE(closedDuringBackup);
    EXPECT_EQ(order, QStringList({"backup", "login"}));
    ASSERT_EQ(t.dialogs.calls().size(), 2u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Base de Datos reparada y compactada");
    EXPECT_EQ(t.dialogs.calls()[1].text, "frmLogin");

    // Written in capitals, or inside a path, they do nothing.
    principal.reset();
    t.context.Connexio.close();
    order.clear();
    t.dialogs.clear();
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca({"/CS", "/R", "/root/r", path}));
    // This time the queued login adds nothing to the list, so an empty list means the backup did
    // not run. The single dialog is the login, so there was no repair either.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

TEST_F(StartupTest, ARepairThatFailsLeavesTheFileAndGoesOn) {
    const QString path = dataFile();
    // Runs no statement; being open on the file is enough to make the repair fail. It has to stay
    // alive until the start is over.
    Connection other;  // another station works on the file
    other.open(FormaCadenaConnexio(path, QString()));
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca({"/r"}));
    ASSERT_EQ(t.dialogs.calls().size(), 2u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.startsWith(QString::number(error_numbers::kUnspecified) + " "))
        << t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(t.dialogs.calls()[1].text, "frmLogin");
}

TEST_F(StartupTest, TheProgramFileRefreshCanEndTheProgram) {
    dataFile();
    int calls = 0;
    // A false from the service ends the program at once, without a message. It is called once,
    // before the data file opens.
    s.serveis.ActualitzaPrograma = [&](Context& context) {
        ++calls;
        EXPECT_FALSE(context.Connexio.isOpen());
        return false;
    };
    EXPECT_FALSE(arrenca());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_FALSE(t.context.Connexio.isOpen());
}

TEST_F(StartupTest, TheVersionOfTheDataAndTheOneTimeScript) {
    using R = ResultatActualitzacio;
    // One start for each case, judged by the order of calls and the mark left in the file. With
    // "0.9" stored, an upgrade that answers Actualitzada is followed by script and login, and the
    // mark becomes the program's. Acabar ends the start right after the upgrade, with the mark
    // still "0.9". SenseActualitzar goes on through script and login but leaves the old mark.
    struct Case {
        const char* what;
        QString stored;                 // "" for no row
        std::optional<R> upgrade;       // nothing: no upgrade available
        bool script;                    // a "Canvis.SQL" waits in the program folder
        QStringList calls;              // in order
        QString storedAfter;
        bool runs;
    } cases[] = {
        {"same version, script", VersioPrograma(), R::Actualitzada, true, {"script", "login"}, VersioPrograma(), true},
        {"same version", VersioPrograma(), R::Actualitzada, false, {"login"}, VersioPrograma(), true},
        {"older, upgraded", "0.9", R::Actualitzada, true, {"upgrade", "script", "login"}, VersioPrograma(), true},
        {"older, upgrade declined", "0.9", R::Acabar, true, {"upgrade"}, "0.9", false},
        {"older, no upgrade yet", "0.9", std::nullopt, false, {"login"}, "0.9", true},
        {"older, the upgrade could not run", "0.9", R::SenseActualitzar, true, {"upgrade", "script", "login"}, "0.9", true},
        // A data file without the row is of version 1.0.
        {"no row at all", "", R::Actualitzada, false,
         VersioPrograma() == "1.0" ? QStringList{"login"} : QStringList{"upgrade", "login"}, VersioPrograma(), true},
        {"not two numbers counts as older", VersioPrograma() + "a", R::Actualitzada, false, {"upgrade", "login"},
         VersioPrograma(), true},
        {"the same numbers written otherwise", VersioPrograma() + " ", R::Actualitzada, false, {"login"},
         VersioPrograma(), true},
    };
    for (const auto& c : cases) {
        principal.reset();
        t.context.Connexio.close();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        const QString path = dataFile();
        // An empty value removes the row dataFile wrote, which gives the case without a mark.
        posaParametre(path, "VersioOrvalda", c.stored);
        const QString script = t.temp.file("Canvis.SQL");
        if (c.script) {
            QFile f(script);
            f.open(QIODevice::WriteOnly);
            // The service that would run the script is replaced below, so these statements are not
            // executed; what counts is that the file is there.
            f.write("UPDATE Configuracio SET Valor = Valor\r\n");
        }
        QStringList calls;
        // The services outlive a start, so the upgrade is cleared here, or a case without one
        // would use that of the case before.
        s.serveis.ActualitzaBaseDades = nullptr;
        if (c.upgrade) {
            // The answer is copied into the function. The list of calls is held by reference,
            // which is good for this pass, in which the start takes place.
            s.serveis.ActualitzaBaseDades = [&, answer = *c.upgrade](Context& context) {
                EXPECT_TRUE(context.Connexio.isOpen());
                calls << "upgrade";
                return answer;
            };
        }
        s.serveis.ExecutaScript = [&](Context&, const QString& nomSQL) {
            EXPECT_EQ(nomSQL, script);
            calls << "script";
            QFile::remove(nomSQL);
        };
        t.dialogs.clear();
        if (c.runs) {
            t.dialogs.answerModal([&](QWidget& w) {
                calls << "login";
                return entra("ADMIN", "")(w);
            });
        }
        EXPECT_EQ(arrenca(), c.runs) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        // Both sides are trimmed, so a mark that differs by a blank at the end counts as equal
        // here; whether it is rewritten is checked by the test on the version mark.
        EXPECT_EQ(parametre("VersioOrvalda").trimmed(), c.storedAfter.trimmed()) << c.what;
        // A declined upgrade ends before the script runs and leaves it in the folder, where the
        // next case would find it.
        QFile::remove(script);
    }
}

// What was done is told in one message with the information icon, what this
// station may not settle in one with the exclamation icon; only then is the
// telling acknowledged (an undone remittance's set-aside file is forgotten).
TEST_F(StartupTest, WhatARunThatDiedLeftIsSettledBeforeTheLoginAndTold) {
    const struct {
        const char* what;
        QStringList fets, alertes;
    } cases[] = {
        {"nothing left", {}, {}},
        {"a remittance and a leftover", {"La remesa /a/r.xml es va interrompre.", "S'ha esborrat /a/.t."}, {}},
        {"another computer's remittance too",
         {"S'ha apartat /a/r.xml."},
         {"La remesa /b/s.xml de l'ordinador OFICINA no consta com a acabada.", "La remesa /b/t.xml tampoc."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        principal.reset();
        t.context.Connexio.close();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        // An older mark and a waiting script make the upgrade and the script run as well, so the
        // place of the settling among them can be checked. The script file can be empty, since its
        // service is replaced.
        posaParametre(dataFile(), "VersioOrvalda", "0.9");
        {
            QFile f(t.temp.file("Canvis.SQL"));
            f.open(QIODevice::WriteOnly);
        }
        QStringList calls;
        s.serveis.ActualitzaBaseDades = [&](Context&) {
            calls << "upgrade";
            return ResultatActualitzacio::Actualitzada;
        };
        s.serveis.ExecutaScript = [&](Context&, const QString& nomSQL) {
            calls << "script";
            QFile::remove(nomSQL);
        };
        s.serveis.AcabaFeinesInterrompudes = [&](Context& context) {
            EXPECT_TRUE(context.Connexio.isOpen());
            EXPECT_EQ(context.CamiBaseDades, t.temp.file("Orvalda.mdb"));
            calls << "settle";
            // The third member is called once the telling is over. It records how many dialogs had
            // been shown by then, so "told 2" proves that both messages came first. It is called
            // even when there was nothing to tell, as "told 0" in the first case.
            return AvisosInterrupcions{c.fets, c.alertes, [&] { calls << "told " + QString::number(t.dialogs.calls().size()); }};
        };
        t.dialogs.clear();
        t.dialogs.answerModal([&](QWidget& w) {
            calls << "login";
            return entra("ADMIN", "")(w);
        });
        EXPECT_TRUE(arrenca());
        // At most one message for each list, and none for an empty one. The third case has both
        // lists, so it gives two messages and, with the login, three dialogs.
        const size_t missatges = (c.fets.isEmpty() ? 0 : 1) + (c.alertes.isEmpty() ? 0 : 1);
        EXPECT_EQ(calls, QStringList({"upgrade", "script", "settle", "told " + QString::number(missatges), "login"}));
        const std::vector<DialogCall>& dialogs = t.dialogs.calls();
        ASSERT_EQ(dialogs.size(), missatges + 1);
        size_t n = 0;
        if (!c.fets.isEmpty()) {
            EXPECT_EQ(dialogs[n].text, c.fets.join("\n\n"));
            // The index moves on when a message was expected, so the warning is looked for at 1
            // after a first message and at 0 without one.
            EXPECT_EQ(dialogs[n++].style, msg::OKOnly | msg::Information);
        }
        if (!c.alertes.isEmpty()) {
            EXPECT_EQ(dialogs[n].text, c.alertes.join("\n\n"));
            EXPECT_EQ(dialogs[n++].style, msg::OKOnly | msg::Exclamation);
        }
        EXPECT_EQ(dialogs.back().text, "frmLogin");
    }
}

TEST_F(StartupTest, AnOlderProgramLeavesANewerDatabaseAlone) {
    // LlegeixVersio gives an optional, so the program's own version has to be readable as two
    // numbers here.
    const auto [major, minor] = *LlegeixVersio(VersioPrograma());
    // Newer by the second number, by the first, and by a second number with more digits. For a
    // program 1.9 the third is 1.100, which read as a decimal would be smaller than 1.9: the two
    // parts must be compared as whole numbers.
    for (const QString& newer : {QStringLiteral("%1.%2").arg(major).arg(minor + 1),
                                 QStringLiteral("%1.%2").arg(major + 1).arg(0),
                                 QStringLiteral("%1.%2").arg(major).arg(minor * 10 + 10)}) {
        principal.reset();
        t.context.Connexio.close();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        posaParametre(dataFile(), "VersioOrvalda", newer);
        {
            QFile f(t.temp.file("Canvis.SQL"));
            f.open(QIODevice::WriteOnly);
        }
        // One flag serves both services, as neither may touch a file that belongs to a newer
        // program.
        bool called = false;
        s.serveis.ActualitzaBaseDades = [&](Context&) {
            called = true;
            return ResultatActualitzacio::Actualitzada;
        };
        s.serveis.ExecutaScript = [&](Context&, const QString&) { called = true; };
        t.dialogs.clear();
        EXPECT_FALSE(arrenca()) << newer.toStdString();
        EXPECT_FALSE(called);
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text, QStringLiteral("La base de dades és de la versió %1, més nova que aquest "
                                                            "programa (%2): cal actualitzar el programa.")
                                                 .arg(newer, VersioPrograma()));
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        EXPECT_EQ(parametre("VersioOrvalda"), newer);
        // The waiting script must still be in the folder, since it was not run.
        EXPECT_TRUE(QFile::exists(t.temp.file("Canvis.SQL")));
        QFile::remove(t.temp.file("Canvis.SQL"));
    }
}

// A version mark that cannot be read (here a file without its parameters
// table) ends the start with the engine's number and text; taken for the
// first version, it would have offered to upgrade the file.
TEST_F(StartupTest, AVersionMarkThatCannotBeReadEndsTheStart) {
    // The drop runs after the version row was written, so the file opens normally and fails at the
    // first reading of its parameters.
    dataFile({"DROP TABLE Configuracio"});
    bool actualitza = false;
    s.serveis.ActualitzaBaseDades = [&](Context&) {
        actualitza = true;
        return ResultatActualitzacio::Actualitzada;
    };
    EXPECT_FALSE(arrenca());
    EXPECT_FALSE(actualitza);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "1 No existeix la taula Configuracio");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(principal->finestraPrincipal(), nullptr);
}

TEST_F(StartupTest, AnErrorAfterTheDatabaseOpensIsShownAndEnds) {
    dataFile();
    {
        // The file has to exist for the script service to be called, and that service is where
        // this test raises its error.
        QFile f(t.temp.file("Canvis.SQL"));
        f.open(QIODevice::WriteOnly);
    }
    // Main has to catch the error itself, show its number, sign included, with its text, and
    // return false; thrown further, it would end this test.
    s.serveis.ExecutaScript = [](Context&, const QString&) { throw Error(-2147217900, "Error de sintaxi a la línia 3"); };
    EXPECT_FALSE(arrenca());
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "-2147217900 Error de sintaxi a la línia 3");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(principal->finestraPrincipal(), nullptr);
}

TEST_F(StartupTest, CancellingTheLoginEndsBeforePrintersNewsAndUpdates) {
    const QString path = dataFile();
    // The update check and the news are both switched on and the windows registered, so the empty
    // lists below can come from nothing but the cancelled login.
    posaParametre(path, "WebAuto", "S");
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "0");
    s.registraTotes();
    QStringList steps;
    s.serveis.InicialitzaImpressores = [&](Context&) { steps << "printers"; };
    s.serveis.CercaActualitzacions = [&](Context&) { steps << "updates"; };
    t.dialogs.answerModal([](QWidget& w) {
        auto& login = dynamic_cast<frmLogin&>(w);
        // A valid name is already typed, and leaving by the cancel button must still end the
        // start.
        login.txtUserName->setText("ADMIN");
        login.cmdCancel_Click();
        return login.result();
    });
    EXPECT_FALSE(arrenca());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(s.obertes.isEmpty());
    EXPECT_EQ(principal->finestraPrincipal(), nullptr);
}

TEST_F(StartupTest, AfterTheLoginComePrintersNewsAndTheUpdateCheck) {
    const QString path = dataFile();
    posaParametre(path, "WebAuto", "S");
    s.registraTotes();
    QStringList steps;
    s.serveis.InicialitzaImpressores = [&](Context&) { steps << "printers"; };
    s.serveis.CercaActualitzacions = [&](Context&) { steps << "updates"; };
    // Set after registraTotes, so that it replaces the recorder registered for the news window and
    // its turn goes into the same list as the other steps.
    s.serveis.finestres[finestres::frmNovetats] = [&](Context&, frmMain*) { steps << "news"; };

    // Nothing stored: the news stay hidden, and the defaults move up to the machine-wide key.
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(steps, QStringList({"printers", "updates"}));
    const QString key = machineKeyPath("Orvalda", "Registre");
    // The first start wrote the default itself: "1" keeps the news hidden, which is why "news" is
    // missing from the steps above.
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, key, "AmagarNovetats").toString(), "1");
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, key, "URLNovetats").toString(),
              Principal::AdrecaNovetats());

    // The user asked to see them; the news address comes from the machine.
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "0");
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLNovetats", "https://novetats.example/o.html");
    // The settings are read during a start, so the changed values need a new one.
    principal.reset();
    t.context.Connexio.close();
    steps.clear();
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca());
    // The news come after the printers and before the update check.
    EXPECT_EQ(steps, QStringList({"printers", "news", "updates"}));
    EXPECT_EQ(t.context.URLNovetats, "https://novetats.example/o.html");
}

TEST_F(StartupTest, TheAutomaticUpdateCheckRunsWhenDue) {
    // The clock stands at 17/12/2026.
    struct Case {
        QString webAuto, darrera, frequencia;  // "" for no row
        bool runs;
    } cases[] = {
        {"S", "", "", true},
        {" S ", "", "", true},
        {"s", "", "", false},
        {"N", "", "", false},
        {"", "", "", false},
        {"S", "15/12/2026", "3", false},
        {"S", "14/12/2026", "3", true},
        {"S", "01/01/2026", "3", true},
        {"S", "17/12/2026", "", true},   // every start
        {"S", "17/12/2026", "0", true},
        {"S", "17/12/2026", "1", false},
        {"S", "2026-12-17", "3", true},  // not a date the program writes: due
        {"S", "15/12/2026", "tres", true},
    };
    for (const auto& c : cases) {
        principal.reset();
        t.context.Connexio.close();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        const QString path = dataFile();
        if (!c.webAuto.isEmpty()) posaParametre(path, "WebAuto", c.webAuto);
        if (!c.darrera.isEmpty()) posaParametre(path, "DataActWeb", c.darrera);
        if (!c.frequencia.isEmpty()) posaParametre(path, "FrequenciaAct", c.frequencia);
        int checks = 0;
        s.serveis.CercaActualitzacions = [&](Context&) { ++checks; };
        t.dialogs.answerModal(entra("ADMIN", ""));
        const std::string what = (c.webAuto + "|" + c.darrera + "|" + c.frequencia).toStdString();
        ASSERT_TRUE(arrenca()) << what;
        EXPECT_EQ(checks, c.runs ? 1 : 0) << what;
        // The replaced service writes nothing, so the new date comes from the start itself. When
        // no check ran, the earlier text must be unchanged, and a missing row still reads as
        // empty.
        EXPECT_EQ(parametre("DataActWeb"), c.runs ? QString("17/12/2026") : c.darrera) << what;
    }

    // Without the update check there is nothing to record.
    principal.reset();
    t.context.Connexio.close();
    QFile::remove(t.temp.file("Orvalda.mdb"));
    posaParametre(dataFile(), "WebAuto", "S");
    // The check is due but has no service to run it. A date written now would pass for a check
    // that was not made.
    s.serveis.CercaActualitzacions = nullptr;
    t.dialogs.answerModal(entra("ADMIN", ""));
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(parametre("DataActWeb"), "");
}

TEST_F(StartupTest, TheOfflineSwitchNeedsWriteAccessToTheSettings) {
    // The letter that counts is the ninth, 'Parametres:' in the profiles window. "DDDDDDDDEDD" has
    // E there and nowhere else, and that is enough. L, D and a small "e" in that place are
    // refused, as is a string of eight letters, which has no ninth.
    struct Case {
        QString accessos;
        bool offlineExists;
        bool offline;
    } cases[] = {
        {"EEEEEEEEEEE", true, true},
        {"DDDDDDDDEDD", true, true},
        {"EEEEEEEELEE", true, false},
        {"EEEEEEEEDEE", true, false},
        {"EEEEEEEEeEE", true, false},
        {"EEEEEEEE", true, false},
        {"EEEEEEEEEEE", false, false},  // no offline window yet: the main window
    };
    for (const auto& c : cases) {
        principal.reset();
        t.context.Connexio.close();
        QFile::remove(t.temp.file("Orvalda.mdb"));
        // Each case gets its own profile and a user with an empty password attached to it, so the
        // rights under test arrive through the login as they would for a real user.
        dataFile({"INSERT INTO Perfils VALUES ('PROVA', 'Prova', '" + c.accessos + "')",
                  "INSERT INTO Usuaris (CodiUsuari, PasswordUsuari, Perfil) VALUES ('TORNS', '', 'PROVA')"});
        // The services are shared by the cases, so the openers are cleared, or the last case would
        // still find the offline window of the one before.
        s.serveis.finestres.clear();
        s.obertes.clear();
        if (c.offlineExists) s.serveis.finestres[finestres::frmOffline] = s.enregistra(finestres::frmOffline);
        t.dialogs.answerModal(entra("TORNS", ""));
        const bool runs = arrenca({"/t"});
        // When the offline window opens, Main returns false and no main window is made. Without
        // the right or without that window, the switch has no effect and the start goes on as
        // usual.
        EXPECT_EQ(runs, !c.offline) << c.accessos.toStdString();
        EXPECT_EQ(s.obertes.contains(finestres::frmOffline), c.offline) << c.accessos.toStdString();
        EXPECT_EQ(principal->finestraPrincipal() != nullptr, !c.offline) << c.accessos.toStdString();
    }
}

TEST_F(StartupTest, ADataFileMadeFromTheEmptyModelStartsAsAdmin) {
    // The database comes from the build and not from the fixture's statements, so this start
    // depends on the tables and rows the model really has.
    const QString buida = QStringLiteral(ORVALDA_BUILD_DIR) + "/model/Buida.mdb";
    ASSERT_TRUE(QFileInfo::exists(buida)) << "the build makes the model database";
    // As the run command makes it on the first start.
    ASSERT_TRUE(QFile::copy(buida, t.temp.file("Orvalda.mdb")));
    t.dialogs.answerModal(entra("admin", ""));
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(t.context.UsuariActual, "ADMIN");
    EXPECT_EQ(t.context.AccessosUsuari, "EEEEEEEEEEE");
    EXPECT_EQ(parametre("VersioOrvalda"), VersioPrograma());
    frmMain* main = principal->finestraPrincipal();
    ASSERT_NE(main, nullptr);
    // ADMIN has full rights, so the two disabled entries are off because no window is registered
    // for them. The other three are enabled without one.
    for (QAction* entry : {main->mnuInformes, main->mnuReparar, main->mnuBICIBAN, main->mnuPerfils, main->mnuUsuaris})
        EXPECT_EQ(entry->isEnabled(), entry != main->mnuPerfils && entry != main->mnuUsuaris)
            << entry->objectName().toStdString() << " (no window registered in this test)";
    // The login alone: nothing in the model, neither its version mark nor its parameters, led to a
    // message.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);

    // The fill of BIC and IBAN runs on the model's own tables.
    t.dialogs.clear();
    // Triggered as from the menu; trigger returns when the handler has finished, so the message
    // can be read right after.
    main->mnuBICIBAN->trigger();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Procés finaliztat"}));
}
