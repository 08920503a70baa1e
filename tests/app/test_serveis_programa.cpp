// The program's services as main() puts them together: the main window opens
// the turnstile console by itself on the turnstile computer, against the hub
// simulator on a pseudo-terminal pair, and the real backup window copies the
// data file (made from the built empty model database) and puts it back.
#include <gtest/gtest.h>

#include <QDir>

#include "access/dades_buida.h"
#include "access/frm_torns.h"
#include "access/simulador_concentrador.h"
#include "app/serveis_programa.h"
#include "data/parametres_store.h"
#include "net/frm_backup.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "shell/frm_main.h"

using namespace orvalda;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::TestContext;

namespace {

// The backup window as the user works it: a backup under the name it offers,
// or a restore from `arxiu`.
std::function<int(QWidget&)> copia() {
    return [](QWidget& w) {
        auto& f = dynamic_cast<frmBackup&>(w);
        f.Gravar_Click();
        return f.result();
    };
}
std::function<int(QWidget&)> recupera(TestContext& t, const QString& arxiu) {
    return [&t, arxiu](QWidget& w) {
        auto& f = dynamic_cast<frmBackup&>(w);
        t.dialogs.answerFile(arxiu);
        f.cmdSeleccio_Click(1);
        f.SSTab1->setCurrentIndex(1);
        f.Recuperar_Click();
        return f.result();
    };
}

}  // namespace

// Anna passes in after a backup; the backup is put back, in which she is
// outside. The console reads the file again: at the exit she is refused for
// the direction the file holds (not for a row changed elsewhere), and at the
// entry she passes at once and is recorded inside.
TEST(ServeisDelPrograma, TheConsoleReadsTheFileAgainOnceTheBackupWindowPutsItBack) {
    SimuladorConcentrador sim;
    TestContext t;
    const QString cami = test::obreBuida(t);
    test::afegeixAnna(t.context.Connexio);
    const QString copies = t.temp.file("copies/");
    ASSERT_TRUE(QDir().mkpath(copies));
    GravarParametre(t.context, "RutaBackup", copies);
    t.context.UsuariActual = "ADMIN";
    t.context.AccessosUsuari = "EEEEEEEEEEE";
    DadesParametres& p = t.context.Parametres;
    p.CamiDades = cami;
    p.OrdinadorTorns = NomOrdinador();
    p.TipusTorns = "Quimbra";
    p.PortComunicacions = 1;
    for (int torn : {0, 1}) {
        p.UtilitzarTorns[torn] = true;
        p.TornsTarges[torn] = true;
        p.TornsTipus[torn] = torn + 1;  // 1 an entry, 2 an exit
    }
    setSerialDevicePath(t.settings, 1, sim.dispositiu());
    sim.ordre("config 01 00810A006300");
    sim.ordre("config 02 00810A006300");

    const Serveis serveis = ServeisDelPrograma();
    frmMain main(t.context, serveis);
    main.Form_Load();
    auto* torns = main.findChild<frmTorns*>();
    ASSERT_NE(torns, nullptr);
    ASSERT_TRUE(torns->Comunicacions);
    const auto passa = [&](int torn) { return sim.obre(torn, "*777"); };
    const auto dins = [&] { return t.context.Connexio.scalar("SELECT Dins FROM Socis").toBool(); };
    const auto passos = [&] { return t.context.Connexio.scalar("SELECT count(*) FROM RegistreEntrades").toLong(); };
    const auto motiu = [&] { return torns->llista().fila(torns->llista().filaDarrera()).lblMotiu; };

    t.dialogs.answerModal(copia());
    main.cmbCopia->trigger();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaFeta});
    EXPECT_TRUE(passa(1));
    EXPECT_TRUE(dins());

    t.dialogs.clear();
    t.dialogs.answerModal(recupera(t, copies + "CS171226.VKZ"));
    main.cmbCopia->trigger();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaRecuperada});
    EXPECT_FALSE(dins());
    EXPECT_EQ(passos(), 0);

    t.clock.set(t.clock.now().addSecs(60));
    EXPECT_FALSE(passa(2));
    EXPECT_EQ(motiu(), DecisioPas::kSentitIncorrecte);
    EXPECT_EQ(passos(), 1);
    t.clock.set(t.clock.now().addSecs(60));
    EXPECT_TRUE(passa(1));
    EXPECT_EQ(motiu(), "");
    EXPECT_TRUE(dins());
    EXPECT_EQ(passos(), 2);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaRecuperada});
}

// The program hands the news page to the desktop; the offscreen desktop the
// tests run on has no browser, as a station without one: the user is told,
// with the address, and the main window goes on.
TEST(ServeisDelPrograma, TheNewsEntryOnADesktopWithNoBrowserSaysSo) {
    TestContext t;
    t.context.Parametres.CamiDades = test::obreBuida(t);
    t.context.UsuariActual = "ADMIN";
    t.context.AccessosUsuari = "EEEEEEEEEEE";
    t.context.Parametres.OrdinadorTorns = "CAP";
    t.context.URLNovetats = "https://novetats.example/Orvalda/Novetats.html";
    const Serveis serveis = ServeisDelPrograma();
    frmMain main(t.context, serveis);
    main.Form_Load();
    main.mnuAjudaNovetats->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text,
              "No s'ha pogut obrir la pàgina de les novetats: aquest ordinador no té cap navegador web que la pugui "
              "obrir.\r\nL'adreça és https://novetats.example/Orvalda/Novetats.html");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
    EXPECT_EQ(t.dialogs.calls()[0].buttons(), msg::OKOnly);
    EXPECT_TRUE(main.isEnabled());
}
