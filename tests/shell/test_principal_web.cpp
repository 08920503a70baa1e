// Start-up with the real update check and news window, as the program
// registers them, against a web server on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <clocale>

#include "../net/update_peers.h"
#include "data/parametres_store.h"
#include "data/registre.h"
#include "net/frm_novetats.h"
#include "net/revisio_web.h"
#include "shell/principal.h"
#include "shell_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

class StartupWebTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::setlocale(LC_MONETARY, nullptr);
        ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
        QDir().mkpath(t.temp.file("web"));
        // As the program registers them.
        s.serveis.CercaActualitzacions = [this](Context& context) { revisio.CercaActualitzacions(context, true, false); };
        s.serveis.finestres[finestres::frmNovetats] = [](Context& context, frmMain*) {
            frmNovetats finestra(context, kNomPrograma, [](const QUrl&) { return true; });
            context.dialogs.showModal(finestra);
        };
    }
    void TearDown() override {
        principal.reset();
        std::setlocale(LC_MONETARY, previous_.c_str());
    }
    // Starts the program; `finestra` drives the window shown after the login.
    bool arrenca(std::function<int(QWidget&)> finestra = {}) {
        principal.reset();
        t.context.Connexio.close();
        t.dialogs.answerModal(entra("ADMIN", ""));
        if (finestra) t.dialogs.answerModal(std::move(finestra));
        principal.emplace(t.context, s.serveis, QStringList{});
        return principal->Main();
    }
    QString parametre(const QString& key) {
        Connection connection;
        connection.open(t.context.CadenaConnexio);
        return connection.scalar("SELECT Valor FROM Configuracio WHERE Parametre = ?", {key}).toString();
    }
    void posaAdreces(const QString& adreca) {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "URLAdreces", adreca);
    }

    TestContext t;
    ServeisEnregistrats s;
    RevisioWeb revisio{"Orvalda", VersioNumeros{3, 3, 5}};
    std::optional<Principal> principal;

private:
    std::string previous_;
};

TEST_F(StartupWebTest, ANewerFileIsToldOnceAndTheCheckIsRecorded) {
    FileServer server(t.temp.file("web"));
    ASSERT_TRUE(server.started());
    writeBytes(t.temp.file("web/adreces.xml"), updateFixture("adreces.xml", server.base()));
    writeBytes(t.temp.file("web/llista.xml"), updateFixture("llista.xml", server.base()));
    posaAdreces(server.base() + "/adreces.xml");
    const QString path = t.makeDatabase(taulesShell());
    {
        Connection connection;
        connection.open(FormaCadenaConnexio(path, QString()));
        connection.execute("INSERT INTO Configuracio VALUES ('WebAuto', 'S')");
        connection.execute("INSERT INTO Configuracio VALUES ('FrequenciaAct', '7')");
    }

    t.dialogs.answerMessage(msg::OK);
    ASSERT_TRUE(arrenca());
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"ATENCIÓ\r\n\r\nHi ha actualitzacions pendents de instal·lar"});
    EXPECT_EQ(parametre("DataActWeb"), "17/12/2026");
    EXPECT_EQ(t.context.URLNovetats, server.base() + "/Novetats.html");

    // Not due again the next day.
    t.dialogs.clear();
    t.clock.advanceSeconds(24 * 3600);
    ASSERT_TRUE(arrenca());
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(server.requests().filter("adreces").size(), 1);

    // With the server down, nothing is shown, the program starts and the
    // check counts as made.
    Connection connection;
    connection.open(t.context.CadenaConnexio);
    connection.execute("UPDATE Configuracio SET Valor = '01/01/2026' WHERE Parametre = 'DataActWeb'");
    connection.close();
    posaAdreces("http://127.0.0.1:1/adreces.xml");
    t.dialogs.clear();
    ASSERT_TRUE(arrenca());
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(parametre("DataActWeb"), "18/12/2026");
}

TEST_F(StartupWebTest, TheNewsShowUntilTheUserTicksTheBox) {
    t.makeDatabase(taulesShell());
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "0");
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "Novetats", "VERSIÓ 3.4.0\r\nNou");

    QString mostrat;
    ASSERT_TRUE(arrenca([&](QWidget& w) {
        auto& f = dynamic_cast<frmNovetats&>(w);
        mostrat = f.txtMissatge->toPlainText();
        t.dialogs.answerMessage(msg::Yes);
        f.chkFields->click();
        f.cmbSortir_Click();
        return f.result();
    }));
    EXPECT_EQ(mostrat, "VERSIÓ 3.4.0\nNou");
    EXPECT_EQ(LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, machineKeyPath("Orvalda", "Registre"),
                                 "AmagarNovetats")
                  .toString(),
              "1");

    // The next start goes straight to the main window.
    t.dialogs.clear();
    ASSERT_TRUE(arrenca());
    for (const DialogCall& call : t.dialogs.calls()) EXPECT_NE(call.text, "frmNovetats");
}

}  // namespace
