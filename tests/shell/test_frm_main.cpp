/*
 * Exercises the main window: its menus and toolbar, the rights that switch entries on and off, the
 * windows it opens, and the commands it carries out itself, such as reports, repair, backup and
 * news. The fixture holds a context on a new database and a set of services in which tests
 * register windows, either recorders or functions of their own. Tests that depend on what is read
 * at start set the context and services first and then call finestra, which builds and loads the
 * window; later steps trigger actions by name or by member. Results are read from the recorded
 * dialogs, from the list of opened windows, from signals and from the database after the
 * connection has been closed and opened again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "data/parametres_store.h"
#include "net/frm_backup.h"
#include "platform/computer_name.h"
#include "shell/frm_ajuda_botons.h"
#include "shell/frm_main.h"
#include "shell_fixture.h"
#include "support/home_folder.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Gives each test its own database, context and services, with ADMIN logged in and full rights, so
// that an entry found switched off is off for the reason under test.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = t.openNewDatabase(taulesShell());
        t.context.Parametres.CamiDades = path;
        t.context.CamiBaseDades = path;
        t.context.UsuariActual = "ADMIN";
        t.context.AccessosUsuari = "EEEEEEEEEEE";
        // A computer name this machine is not expected to have, which keeps the turnstile console
        // from opening by itself in tests that do not concern it.
        t.context.Parametres.OrdinadorTorns = "CAP";
    }
    // Builds the window and runs Form_Load as the program would. Whatever the loading looks at,
    // such as rights, registered windows and the turnstile computer, has to be set before the
    // call; several tests build a second window for that reason. The caller owns the result.
    std::unique_ptr<frmMain> finestra() {
        auto main = std::make_unique<frmMain>(t.context, s.serveis);
        main->Form_Load();
        return main;
    }
    // Finds an action by object name, which serves menu items and toolbar buttons alike. EXPECT is
    // used because ASSERT cannot be used in a function that returns a value.
    QAction* accio(frmMain& main, const QString& name) {
        auto* action = main.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    TestContext t;
    ServeisEnregistrats s;
    QString path;
};

// Every entry a rights position governs: position, menu item, button.
struct Governada {
    // Counted from 1, as the letters of the rights string are in these tests: position 1 is its
    // first letter.
    int posicio;
    const char* menu;
    // Null when the area has a menu item but no toolbar button.
    const char* boto;
};
// Positions 1 to 11, each listed once. In the rights test "DELDELDELDE" has its D letters at 1, 4,
// 7 and 10, so the entries of those four rows must be off and the rest on.
const Governada kGovernades[] = {
    {1, "mnuAbonats", "cmbAbonats"},   {2, "mnuCobraments", "cmbCobraments"}, {3, "mnuFacturacio", "cmbFacturacio"},
    {4, "mnuUsuaris", nullptr},        {5, "mnuPerfils", nullptr},             {6, "mnuAuxiliar", nullptr},
    {7, "mnuLlistes", nullptr},        {8, "mnuImpressions", nullptr},         {9, "mnuParametres", nullptr},
    {10, "mnuInformes", "cmbInformes"}, {11, "mnuAssignacioTiquets", nullptr},
};

}  // namespace

TEST_F(MainTest, MenusAndButtonsAsTheUserSeesThem) {
    auto main = finestra();
    EXPECT_EQ(main->windowTitle(), "Orvalda");
    // The state is a set of flags, so the maximized bit is tested by itself and other bits may be
    // set.
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_NE(qobject_cast<QMdiArea*>(main->centralWidget()), nullptr);

    QStringList menus;
    for (QAction* a : main->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"Arxiu", "Processos", "Configuracio", "Utilitats", "Ajuda"}));

    // Writes a separator as "-", so that the comparison covers the grouping of the entries as well
    // as their texts and order.
    auto captions = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    EXPECT_EQ(captions(main->mnuArxiu), QStringList({"Abonats", "Cobraments", "-", "Taules Auxiliars", "-", "Sortir"}));
    EXPECT_EQ(captions(main->mnuProcessos), QStringList({"Facturació", "Assignació tíquets"}));
    EXPECT_EQ(captions(main->mnuConfiguracio), QStringList({"Accesos", "Llistes", "Impressions", "Orvalda"}));
    EXPECT_EQ(captions(main->mnuAccesos), QStringList({"Perfils", "Usuaris"}));
    EXPECT_EQ(captions(main->mnuParametres), QStringList({"Establir contrassenya Access", "General", "Restringida"}));
    EXPECT_EQ(captions(main->mnuUtilitats),
              QStringList({"Informes", "Còpia de seguretat", "Reparar la base de dades", "Assistència remota d'Quimbra",
                           "Actualitzar per web", "BIC I IBAN"}));
    EXPECT_EQ(captions(main->mnuAjuda), QStringList({"Explicació dels botons", "Últimes novetats"}));

    QStringList buttons, tips;
    for (QAction* a : main->Toolbar1->actions()) {
        if (a->objectName().isEmpty()) continue;  // the gap before "Sortir"
        buttons << a->objectName();
        tips << a->toolTip();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(buttons, QStringList({"cmbAbonats", "cmbCobraments", "cmbFacturacio", "cmbTorns", "cmbCopia", "cmbInformes", "Sortir"}));
    EXPECT_EQ(tips, QStringList({"Abonats", "Cobraments", "Procés de Facturació", "Comunicacions amb els torns",
                                 "Còpia de seguretat", "Informes", "Finalitzar el programa"}));
}

TEST_F(MainTest, RightsSwitchOffTheAreasMarkedD) {
    // An entry whose window is not registered is off whatever the rights say. With everything
    // registered, the rights are the one thing left that can switch an entry off here.
    s.registraTotes();
    struct Case {
        // The cases also fix the limits of the rule: a short string leaves the later positions on,
        // letters beyond the eleventh are ignored, and a small "d" does not count.
        QString accessos;
        QString apagades;  // positions switched off, as "1,9"
    } cases[] = {
        {"EEEEEEEEEEE", ""},
        {"LLLLLLLLLLL", ""},
        {"DDDDDDDDDDD", "1,2,3,4,5,6,7,8,9,10,11"},
        {"EEEEEEEEDEE", "9"},
        {"DELDELDELDE", "1,4,7,10"},
        {"DD", "1,2"},  // the missing positions count as not "D"
        {"", ""},
        {"ddddddddddd", ""},  // the letter is compared exactly
        {"EEEEEEEEEEEDDD", ""},
    };
    for (const auto& c : cases) {
        t.context.AccessosUsuari = c.accessos;
        auto main = finestra();
        // SkipEmptyParts turns "" into an empty list, which stands for nothing switched off.
        const QStringList off = c.apagades.split(',', Qt::SkipEmptyParts);
        for (const Governada& g : kGovernades) {
            const bool expected = !off.contains(QString::number(g.posicio));
            EXPECT_EQ(accio(*main, g.menu)->isEnabled(), expected) << c.accessos.toStdString() << " " << g.menu;
            if (g.boto) {
                EXPECT_EQ(accio(*main, g.boto)->isEnabled(), expected) << c.accessos.toStdString() << " " << g.boto;
            }
        }
        // No position governs these.
        for (const char* name : {"cmbTorns", "cmbCopia", "Sortir", "mnuSortir", "mnuCopiaSeguretat", "mnuReparar",
                                 "mnuAssistenciaRemota", "mnuActualitzarWeb", "mnuAjudaBotons", "mnuAjudaNovetats"})
            EXPECT_TRUE(accio(*main, name)->isEnabled()) << c.accessos.toStdString() << " " << name;
    }
}

TEST_F(MainTest, AShiftChangeAppliesTheNewUsersRightsAndTheAdminRule) {
    s.registraTotes();
    auto main = finestra();
    EXPECT_TRUE(main->mnuBICIBAN->isEnabled());

    // From ADMIN to a cashier without members: members and "BIC I IBAN" go.
    t.context.UsuariActual = "CAIXER";
    // Only the first letter is D, so members go off by rights, while "BIC I IBAN" goes off because
    // the user is no longer ADMIN. Two separate rules are seen after one call.
    t.context.AccessosUsuari = "DEEEEEEEEEE";
    // Rights are not followed by themselves: after a change of user this call has to apply them to
    // the window already open.
    main->PosarAccessos();
    EXPECT_FALSE(main->mnuAbonats->isEnabled());
    EXPECT_FALSE(main->cmbAbonats->isEnabled());
    EXPECT_FALSE(main->mnuBICIBAN->isEnabled());
    main->mnuBICIBAN->trigger();
    EXPECT_TRUE(t.dialogs.calls().empty()) << "a switched-off command does nothing";

    // To a user with members: on again.
    t.context.UsuariActual = "OFICINA";
    t.context.AccessosUsuari = "EEEEEEEEEEE";
    main->PosarAccessos();
    EXPECT_TRUE(main->mnuAbonats->isEnabled());
    EXPECT_TRUE(main->cmbAbonats->isEnabled());
    EXPECT_FALSE(main->mnuBICIBAN->isEnabled()) << "only the user ADMIN, whatever his profile";

    // The name is compared exactly: small letters or a blank on either side do not make the user
    // ADMIN.
    for (const char* user : {"admin", " ADMIN", "ADMIN "}) {
        t.context.UsuariActual = user;
        main->PosarAccessos();
        EXPECT_FALSE(main->mnuBICIBAN->isEnabled()) << user;
    }
}

TEST_F(MainTest, EntriesOpenTheirWindowsAndStayOffWhileTheWindowDoesNotExist) {
    // An entry and the name of the window it must ask for. Several windows appear twice, once for
    // the menu item and once for the button.
    struct Case {
        const char* entry;
        QString finestra;
    } cases[] = {
        {"mnuAbonats", finestres::frmAbonats},
        {"cmbAbonats", finestres::frmAbonats},
        {"mnuCobraments", finestres::frmCobraments},
        {"cmbCobraments", finestres::frmCobraments},
        {"mnuAuxiliar", finestres::frmTaules},
        {"mnuFacturacio", finestres::frmFacturacio},
        {"cmbFacturacio", finestres::frmFacturacio},
        {"mnuAssignacioTiquets", finestres::frmAssignacioTiquets},
        {"mnuPerfils", finestres::frmPerfils},
        {"mnuUsuaris", finestres::frmDefUsuaris},
        {"mnuLlistes", finestres::frmLlistes},
        {"mnuImpressions", finestres::frmImpresions},
        {"mnuContraAccess", finestres::frmContrassenyAccess},
        {"mnuParamGeneral", finestres::frmOpcions},
        {"mnuParamRestringida", finestres::frmParametresV2},
        {"mnuAssistenciaRemota", finestres::AssistenciaRemota},
        {"mnuActualitzarWeb", finestres::frmActualitzarPerWeb},
        {"cmbTorns", finestres::frmTorns},
    };
    {
        // First with nothing registered, although ADMIN has full rights. The backup entries are
        // checked apart, since they do more than open a window.
        auto main = finestra();
        for (const auto& c : cases) EXPECT_FALSE(accio(*main, c.entry)->isEnabled()) << c.entry;
        for (const char* name : {"mnuCopiaSeguretat", "cmbCopia"}) EXPECT_FALSE(accio(*main, name)->isEnabled()) << name;
    }
    s.registraTotes();
    // A new window is needed after registering, because the one above was loaded while the entries
    // had nothing to open.
    auto main = finestra();
    for (const auto& c : cases) {
        // Emptied each time, so that the comparison shows exactly one window opened by this entry.
        s.obertes.clear();
        accio(*main, c.entry)->trigger();
        EXPECT_EQ(s.obertes, QStringList({c.finestra})) << c.entry;
    }
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(MainTest, TheStationSettingsEntryIgnoresTheWindowsErrors) {
    // The registered function throws the same error as in the next test. There it must be shown,
    // here it must be swallowed, so the difference lies in the entry and not in the error.
    s.serveis.finestres[finestres::frmParametresV2] = [](Context&, frmMain*) {
        throw Error(3021, "No hi ha cap registre actual");
    };
    auto main = finestra();
    main->mnuParamRestringida->trigger();
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(MainTest, AnotherWindowsErrorIsShownWithItsNumber) {
    s.serveis.finestres[finestres::frmAbonats] = [](Context&, frmMain*) { throw Error(3021, "No hi ha cap registre actual"); };
    auto main = finestra();
    main->mnuAbonats->trigger();
    // Number, a blank and then the text is the form in which the user sees an error from a window.
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>({"3021 No hi ha cap registre actual"}));
}

TEST_F(MainTest, ModelessWindowsOpenInsideTheFrame) {
    s.serveis.finestres[finestres::frmAbonats] = [](Context&, frmMain* main) {
        // Created without a parent and handed to mostraFinestra, which places it inside the frame;
        // the checks below find it again as the widget of a subwindow.
        auto* window = new QWidget;
        window->setObjectName("frmAbonats");
        main->mostraFinestra(window);
    };
    auto main = finestra();
    main->show();
    main->mnuAbonats->trigger();
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(main->mdiArea->subWindowList()[0]->widget()->objectName(), "frmAbonats");
}

// One instance of a modeless window: opened again, it comes to the front; a
// window that ends as a dialog does takes its frame with it.
TEST_F(MainTest, AnOpenModelessWindowComesToTheFront) {
    auto main = finestra();
    main->show();
    // Nothing by that name is open yet, and the answer is null. A caller can use this to decide
    // whether to create the window.
    EXPECT_EQ(main->portaAlDavant("frmAbonats"), nullptr);
    auto* abonats = new QDialog;
    abonats->setObjectName("frmAbonats");
    main->mostraFinestra(abonats);
    auto* altra = new QDialog;
    altra->setObjectName("frmCobraments");
    main->mostraFinestra(altra);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), altra);
    // The list is in order of creation, so the first is the one for members. Minimizing it makes
    // portaAlDavant do two things: restore the window and put it before the other.
    main->mdiArea->subWindowList()[0]->showMinimized();

    EXPECT_EQ(main->portaAlDavant("frmAbonats"), abonats);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), abonats);
    EXPECT_FALSE(main->mdiArea->activeSubWindow()->isMinimized());
    // Still two, so bringing a window to the front added none.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);

    // A QPointer becomes null when its object is destroyed, which makes the deletion visible
    // without touching freed memory.
    QPointer<QDialog> tancada(abonats);
    abonats->reject();
    QApplication::processEvents();
    // processEvents does not carry out deletions asked for with deleteLater when no event loop is
    // running, so they are delivered here by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tancada.isNull());
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(main->portaAlDavant("frmAbonats"), nullptr);
}

TEST_F(MainTest, TheConsoleOpensByItselfOnTheTurnstileComputer) {
    s.registraTotes();
    const QString here = NomOrdinador();
    ASSERT_FALSE(here.isEmpty());
    // The configured name is compared without regard to case or outer blanks, but as a whole: one
    // letter more does not match, and an empty setting matches no computer.
    struct Case {
        QString ordinadorTorns;
        bool obre;
    } cases[] = {
        {here, true},
        {"  " + here.toLower() + " ", true},
        {here + "X", false},
        {"", false},
    };
    for (const auto& c : cases) {
        t.context.Parametres.OrdinadorTorns = c.ordinadorTorns;
        s.obertes.clear();
        // The console opens while the window loads, so the setting and the emptied list must be in
        // place before this line.
        auto main = finestra();
        EXPECT_EQ(s.obertes.contains(finestres::frmTorns), c.obre) << c.ordinadorTorns.toStdString();
    }
}

TEST_F(MainTest, ClosingTheMainWindowEndsTheProgram) {
    for (const char* entry : {"mnuSortir", "Sortir"}) {
        auto main = finestra();
        main->show();
        // The spy has to be connected before the entry is triggered, or it would miss the signal.
        QSignalSpy ended(main.get(), &frmMain::programaAcabat);
        accio(*main, entry)->trigger();
        // Exactly once: leaving through an entry also closes the window, and the two together must
        // not announce the end twice.
        EXPECT_EQ(ended.count(), 1) << entry;
        EXPECT_FALSE(main->isVisible()) << entry;
    }
    // Closing by the title bar ends it too.
    auto main = finestra();
    main->show();
    QSignalSpy ended(main.get(), &frmMain::programaAcabat);
    main->close();
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(MainTest, TheNewsEntryOpensOnlyWebAddresses) {
    QList<QUrl> opened;
    // Takes the place of the desktop: it notes the address and answers true, as if a browser had
    // taken it.
    s.serveis.obreAdreca = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    struct Case {
        QString address;
        QString opens;  // "" when nothing is opened
    } cases[] = {
        {"https://novetats.example/Orvalda/Novetats.html", "https://novetats.example/Orvalda/Novetats.html"},
        {"  http://novetats.example/n.html  ", "http://novetats.example/n.html"},
        {"HTTPS://novetats.example/", "https://novetats.example/"},
        {"", ""},
        {"   ", ""},
        {"file:///etc/passwd", ""},
        {"/home/caixer/.bashrc", ""},
        {"javascript:alert(1)", ""},
        {"ftp://novetats.example/n", ""},
        {"mailto:x@novetats.example", ""},
        {"smb://servidor/recurs", ""},
        {"http://", ""},
    };
    auto main = finestra();
    for (const auto& c : cases) {
        opened.clear();
        // Changed while the same window stays open, so the address must be read at each click and
        // not at loading.
        t.context.URLNovetats = c.address;
        main->mnuAjudaNovetats->trigger();
        if (c.opens.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.address.toStdString();
        } else {
            EXPECT_EQ(opened, QList<QUrl>({QUrl(c.opens)})) << c.address.toStdString();
        }
    }
    EXPECT_TRUE(t.dialogs.calls().empty()) << "the news entry shows nothing";

    // The desktop had no browser to take it: said once, with the address.
    s.serveis.obreAdreca = [&](const QUrl& url) {
        opened << url;
        // False says that nobody took the address, and this is what must lead to the message.
        return false;
    };
    // Built after the service was replaced, so the test does not depend on whether the earlier
    // window would notice the change.
    auto ambSenseNavegador = finestra();
    // The blanks around the address must be gone from the message too, as they are when it is
    // opened.
    t.context.URLNovetats = " http://novetats.example/n.html ";
    ambSenseNavegador->mnuAjudaNovetats->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text,
              "No s'ha pogut obrir la pàgina de les novetats: aquest ordinador no té cap navegador web que la pugui "
              "obrir.\r\nL'adreça és http://novetats.example/n.html");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
}

TEST_F(MainTest, TheHelpEntryShowsTheButtonHelpModally) {
    auto main = finestra();
    QStringList seen;
    // Plays the user while the modal window is up. It must be set before the trigger, because the
    // window is shown and answered within that call.
    t.dialogs.answerModal([&](QWidget& window) {
        // A cast to a reference throws if another kind of window was shown, so the test cannot go
        // on with the wrong one.
        auto& help = dynamic_cast<frmAjudaBotons&>(window);
        for (int i = 0; i < frmAjudaBotons::kNumBotons; ++i) seen << help.lblLabels[i]->text();
        help.Salida_Click();
        return help.result();
    });
    main->mnuAjudaBotons->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].kind, DialogCall::Modal);
    EXPECT_EQ(t.dialogs.calls()[0].text, "frmAjudaBotons");
    EXPECT_EQ(t.dialogs.calls()[0].title, "Explicació dels botons");
    // The loop reads kNumBotons labels, so this fixes the number of explained buttons at twelve.
    EXPECT_EQ(seen.size(), 12);
}

namespace {

// A real program that writes down the arguments it was given into `out`.
void programaQueAnota(const QString& program, const QString& out) {
    // The script writes the number of arguments first and then one argument per line. It writes to
    // a temporary name and renames at the end, so once `out` exists it is complete; the tests wait
    // for the file to appear and read it at once.
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(out).toUtf8());
    script.close();
    // Without the right to execute, the file would be refused as something that is not a program.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
}

}  // namespace

TEST_F(MainTest, TheReportsEntryStartsTheExternalProgramOnTheDataFile) {
    const QString out = t.temp.file("arguments.txt");
    // The blank in the name checks that the setting is taken as one path and not cut into a
    // program and its arguments.
    const QString program = t.temp.file("programa informes");
    programaQueAnota(program, out);
    t.context.Parametres.CamiAccess = program;
    // Holds blanks, both kinds of quotes and a semicolon. If the path went through a shell or were
    // split, the script would note another count or another text; the expected result is "1" and
    // then the path unchanged.
    t.context.Parametres.CamiDades = t.temp.file("dades amb espais/l'Orvalda \"nova\"; rm -rf x.mdb");
    auto main = finestra();
    main->cmbInformes->trigger();
    // The program runs on its own while the test goes on, so the file is awaited for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "1\n" + t.context.Parametres.CamiDades + "\n");
    EXPECT_TRUE(t.dialogs.calls().empty());

}

// A program path typed relative or from "~" is taken from the user's home
// folder, as every path she types, wherever Orvalda was started from; a
// name alone is looked for where the system looks for programs.
TEST_F(MainTest, TheReportsProgramIsTakenFromTheHomeFolderWhateverFolderOrvaldaStartedIn) {
    // The program lies under casa alone, while Orvalda is made to run from altra. A relative path
    // taken from the current folder would therefore find nothing.
    const QString casa = t.temp.file("casa"), altra = t.temp.file("altra");
    ASSERT_TRUE(QDir().mkpath(casa + "/bin") && QDir().mkpath(altra));
    const HomeFolder home(casa);
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString abans = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(altra));
    const QString out = t.temp.file("arguments.txt");
    programaQueAnota(casa + "/bin/informes", out);
    auto main = finestra();
    // Three ways to write the same file: relative, relative with a detour through "..", and from
    // "~".
    for (const char* cami : {"bin/informes", "./bin/../bin/informes", "~/bin/informes"}) {
        // Removed before each round; otherwise the file from the round before would pass for the
        // result of this one.
        QFile::remove(out);
        t.context.Parametres.CamiAccess = cami;
        main->cmbInformes->trigger();
        EXPECT_TRUE(t.dialogs.calls().empty()) << cami << ": " << t.dialogs.messages()[0].toStdString();
        t.dialogs.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out); }, 10000)) << cami;
    }
    // The path does not exist, and the message must quote it in full from the home folder, so that
    // the user sees where the program was looked for.
    t.context.Parametres.CamiAccess = "bin/no-hi-es";
    main->cmbInformes->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.startsWith("No s'ha pogut iniciar el programa dels informes \"" + casa +
                                                      "/bin/no-hi-es\": no existeix."))
        << t.dialogs.calls()[0].text.toStdString();
    QDir::setCurrent(abans);
}

TEST_F(MainTest, TheReportsEntryWithNothingToStartSaysWhyAndWhereToSetIt) {
    const QString onEs = "Configuracio > Orvalda > Restringida, pestanya \"Base de dades\"";
    const QString carpeta = t.temp.file("programes");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString noExecutable = t.temp.file("informes.txt");
    const QString interpretAbsent = t.temp.file("informes.sh");
    // Two files that exist and still cannot serve. The first has no right to execute. The second
    // has it but names an interpreter that is not there, so the failure appears only when the
    // system tries to start it.
    for (const auto& [cami, contingut] : {std::pair{noExecutable, QByteArray("text\n")},
                                          std::pair{interpretAbsent, QByteArray("#!/no/hi/es/sh\nexit 0\n")}}) {
        QFile fitxer(cami);
        ASSERT_TRUE(fitxer.open(QIODevice::WriteOnly));
        fitxer.write(contingut);
        fitxer.close();
        if (cami == interpretAbsent) fitxer.setPermissions(fitxer.permissions() | QFile::ExeOwner);
    }
    // An empty or blank setting is something not yet configured and gets an exclamation. A setting
    // that cannot be used gets a critical message with the path as typed and the reason.
    struct Case {
        QString programa;
        QString missatge;  // "" when no program is set
        int icona;
    } cases[] = {
        {"", "", msg::Exclamation},
        {"   ", "", msg::Exclamation},
        {t.temp.file("no hi és"), "no existeix", msg::Critical},
        {"programa-d-informes-que-no-hi-es", "no existeix", msg::Critical},
        {carpeta, "no és un programa que es pugui executar", msg::Critical},
        {noExecutable, "no és un programa que es pugui executar", msg::Critical},
        {interpretAbsent, "el sistema no l'ha pogut executar", msg::Critical},
    };
    auto main = finestra();
    for (const auto& c : cases) {
        // The menu item and the button must behave alike, so each case goes through both.
        for (QAction* entrada : {main->mnuInformes, main->cmbInformes}) {
            t.dialogs.clear();
            t.context.Parametres.CamiAccess = c.programa;
            entrada->trigger();
            // Two forms of the same message: one tells where to enter the program, the other
            // quotes the setting with its reason and tells where to correct it. onEs names the
            // same place in both.
            const QString esperat =
                c.missatge.isEmpty()
                    ? "Aquesta estació no té indicat cap programa de base de dades per fer els informes.\r\nIndiqui'l a " +
                          onEs + "."
                    : "No s'ha pogut iniciar el programa dels informes \"" + c.programa + "\": " + c.missatge +
                          ".\r\nRevisi'n la ruta a " + onEs + ".";
            ASSERT_EQ(t.dialogs.calls().size(), 1u) << c.programa.toStdString();
            EXPECT_EQ(t.dialogs.calls()[0].text, esperat);
            EXPECT_EQ(t.dialogs.calls()[0].icon(), c.icona) << c.programa.toStdString();
            EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly);
        }
    }
    EXPECT_TRUE(t.context.Connexio.isOpen());
}

TEST_F(MainTest, RepairNeedsTheFileAloneAndReconnects) {
    auto main = finestra();
    // A mark to read back: finding it later shows that the repaired file holds the same data and
    // that the shared connection works again.
    t.context.Connexio.execute("INSERT INTO Configuracio VALUES ('Prova', 'x')");
    {
        // Another station has the file open: only the message, and work goes on.
        Connection other;
        other.open(t.context.CadenaConnexio);
        main->mnuReparar->trigger();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Si us plau, revisi l'estat de les connexions"}));
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        // Even after a refusal the shared connection must be open again, or the rest of the
        // program would have nothing to work with.
        ASSERT_TRUE(t.context.Connexio.isOpen());
        EXPECT_EQ(LlegirParametre(t.context, "Prova", "").toString(), "x");
    }
    t.dialogs.clear();
    main->mnuReparar->trigger();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Base de Datos reparada y compactada"}));
    ASSERT_TRUE(t.context.Connexio.isOpen());
    EXPECT_EQ(LlegirParametre(t.context, "Prova", "").toString(), "x");
    // Here SQLite itself checks the file after the repair; "ok" is its answer when it finds
    // nothing wrong.
    EXPECT_EQ(t.context.Connexio.scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(MainTest, TheBackupCommandClosesTheConnectionAroundTheBackupWindow) {
    bool closedMeanwhile = false;
    QString fileMeanwhile, folderMeanwhile;
    // Runs in place of the backup window and notes what such a window would find: whether the
    // connection is closed, and which file and folder it is given.
    s.serveis.finestres[finestres::frmBackup] = [&](Context& context, frmMain*) {
        closedMeanwhile = !context.Connexio.isOpen();
        fileMeanwhile = context.CamiBaseDades;
        folderMeanwhile = context.RutaBackup;
        context.RutaBackup = "/srv/copies";  // the folder the user chose
    };
    // A value that is wrong on purpose. The window must still receive the real path, so the
    // command has to set it before opening the window.
    t.context.CamiBaseDades = "other";
    GravarParametre(t.context, "RutaBackup", "/mnt/usb");
    auto main = finestra();
    EXPECT_TRUE(main->cmbCopia->isEnabled());
    main->cmbCopia->trigger();
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_EQ(fileMeanwhile, path);
    // The folder is stored without a final slash and handed over with one, so that a file name can
    // be added directly.
    EXPECT_EQ(folderMeanwhile, "/mnt/usb/");
    ASSERT_TRUE(t.context.Connexio.isOpen());
    // The choice made in the window can only be stored once the connection is open again, so
    // finding it here also confirms the order of the steps.
    EXPECT_EQ(LlegirParametre(t.context, "RutaBackup", "").toString(), "/srv/copies");
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(MainTest, TheBackupFolderIsReadAsALinuxUserTypesIt) {
    QString folderMeanwhile;
    s.serveis.finestres[finestres::frmBackup] = [&](Context& context, frmMain*) { folderMeanwhile = context.RutaBackup; };
    auto main = finestra();
    const QString home = QDir::homePath();
    // What is stored and what the window must receive. A relative folder is taken from the home
    // folder; an empty one, a blank one and "C:\" all end as the home folder itself, and no slash
    // is doubled.
    const std::pair<QString, QString> cases[] = {
        {"/mnt/usb", "/mnt/usb/"}, {"/mnt/usb/", "/mnt/usb/"}, {"copies", home + "/copies/"},
        {"", home + "/"},          {" ", home + "/"},       {"C:\\", home + "/"},
    };
    for (const auto& [stored, read] : cases) {
        // The setting changes between clicks on one window, so it must be read each time the
        // command runs.
        GravarParametre(t.context, "RutaBackup", stored);
        main->cmbCopia->trigger();
        EXPECT_EQ(folderMeanwhile, read) << stored.toStdString();
    }
}

TEST_F(MainTest, ADataFileThatCannotBeOpenedAgainEndsTheProgram) {
    s.serveis.finestres[finestres::frmBackup] = [&](Context&, frmMain*) {
        // The restore went wrong and left no data file behind.
        QFile::rename(path, path + ".perdut");
    };
    auto main = finestra();
    main->show();
    QSignalSpy ended(main.get(), &frmMain::programaAcabat);
    main->mnuCopiaSeguretat->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    // Only the start of the message is checked, the error number and a blank, since the text that
    // follows comes from the failure itself.
    EXPECT_TRUE(t.dialogs.calls()[0].text.startsWith(QString::number(error_numbers::kUnspecified) + " "));
    EXPECT_EQ(ended.count(), 1);
}

// The backup window put the file back from a copy: once the shared connection
// is open on it, the main window says so, for the windows that hold rows read
// from the file before (the turnstile console). A backup, a refused restore
// and a window left with "Sortir" put nothing back and say nothing.
TEST_F(MainTest, AFilePutBackFromACopyIsAnnouncedOnceTheConnectionIsOpenOnIt) {
    // The real backup window is used here, unlike in the tests above, because the announcement
    // depends on what that window has really done.
    s.serveis.finestres[finestres::frmBackup] = [](Context& context, frmMain* main) { MostraFrmBackup(context, main); };
    const QString copies = t.temp.file("copies/");
    ASSERT_TRUE(QDir().mkpath(copies));
    GravarParametre(t.context, "RutaBackup", copies);
    // The mark tells which state of the file is in use: "abans" goes into the copy, and "despres"
    // is written later, after the copy was made.
    GravarParametre(t.context, "Marca", "abans");
    const QString arxiu = copies + "CS171226.VKZ";
    const QString brut = copies + "BRUT.VKZ";
    {
        QFile f(brut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three hundred equal bytes are no archive, so a restore from this file must be refused
        // when it is unpacked.
        f.write(QByteArray(300, 'x'));
    }
    auto main = finestra();
    QStringList avisos;  // the mark the file holds at each announcement
    // Reads the mark at the very moment of the announcement. Were the signal sent too early, the
    // list would hold "tancada" instead of the mark.
    QObject::connect(main.get(), &frmMain::dadesRecuperades, [&] {
        avisos << (t.context.Connexio.isOpen() ? LlegirParametre(t.context, "Marca", "").toString() : "tancada");
    });
    const auto recupera = [&](const QString& de) {
        // de is copied into the inner function, because it is a parameter of the outer one and no
        // longer exists when the window calls back.
        return [&, de](QWidget& w) {
            auto& f = dynamic_cast<frmBackup&>(w);
            // The file must be waiting before the click, which asks for it at once.
            t.dialogs.answerFile(de);
            f.cmdSeleccio_Click(1);
            f.Recuperar_Click();
            // After a refused restore the window may still be open, and a modal window left open
            // would never return to the command; leaving with Sortir ends it.
            if (f.isVisible() || f.result() != QDialog::Accepted) f.Sortir_Click();
            return f.result();
        };
    };
    // The order of the cases matters. The backup writes the archive with the mark "abans", then
    // marcaDespres changes the file to "despres", and the last case restores that archive. It is
    // also the one case that expects an announcement, and the mark read then must be "abans"
    // again.
    struct Cas {
        const char* nom;
        std::function<int(QWidget&)> usuari;
        QString missatge;      // how the one message the window shows begins
        QString marcaDespres;  // written to the file after the window
        QStringList avisos;
    } casos[] = {
        {"backup",
         [](QWidget& w) {
             auto& f = dynamic_cast<frmBackup&>(w);
             f.Gravar_Click();
             return f.result();
         },
         frmBackup::kCopiaFeta, "despres", {}},
        {"restore refused", recupera(brut), "No s'ha pogut descomprimir", "", {}},
        {"Sortir", [](QWidget& w) { return dynamic_cast<frmBackup&>(w).Sortir_Click(), QDialog::Rejected; }, "", "",
         {}},
        {"restore", recupera(arxiu), frmBackup::kCopiaRecuperada, "", {"abans"}},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        avisos.clear();
        t.dialogs.clear();
        t.dialogs.answerModal(c.usuari);
        main->cmbCopia->trigger();
        EXPECT_EQ(avisos, c.avisos);
        const std::vector<QString> missatges = t.dialogs.messages();
        // The number of messages is fixed before the first is read: none when the case expects
        // none, otherwise exactly one.
        ASSERT_EQ(missatges.size(), c.missatge.isEmpty() ? 0u : 1u);
        if (!missatges.empty()) {
            EXPECT_TRUE(missatges[0].startsWith(c.missatge)) << missatges[0].toStdString();
        }
        ASSERT_TRUE(t.context.Connexio.isOpen());
        // Runs after the window has closed, so the change goes into the live file and not into the
        // copy.
        if (!c.marcaDespres.isEmpty()) GravarParametre(t.context, "Marca", c.marcaDespres);
    }
    // After the last case the file holds the old mark, so the restored data is really in use and
    // was not merely announced.
    EXPECT_EQ(LlegirParametre(t.context, "Marca", "").toString(), "abans");
}
