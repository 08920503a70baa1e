// Start-up with the real upgrade and script window: an older data file is
// upgraded, then the one-time script runs, then the file is marked with the
// program's version, in that order.
#include <QDir>
#include <clocale>
#include <gtest/gtest.h>

#include "shell/principal.h"
#include "shell/shell_fixture.h"
#include "shell/versio.h"
#include "upgrade/actualitza_base_dades.h"
#include "upgrade/frm_sql.h"
#include "refresc_fixture.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

TEST(StartupUpgrade, UpgradeThenScriptThenTheVersionMark) {
    const std::string previous = std::setlocale(LC_MONETARY, nullptr);
    ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
    TestContext t;
    const QString dades = t.temp.file("Orvalda.mdb");
    ASSERT_TRUE(QFile::copy(builtModelPath(), dades));
    QFile::setPermissions(dades, QFile::ReadOwner | QFile::WriteOwner);
    executaA(dades, {"Update Configuracio Set Valor = '0.9' Where Parametre = 'VersioOrvalda'"});
    {
        QFile script(t.temp.file("Canvis.SQL"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("Insert Into HistoricTaules (NomTaula) Values ('DesDelScript')\nInsert Into Res Values (1)\n");
    }

    ServeisEnregistrats s;
    s.serveis.ActualitzaBaseDades = [](Context& context) {
        OpcionsActualitzacio opcions;
        opcions.versioPrograma = VersioPrograma();
        return ActualitzaBaseDades(context, opcions);
    };
    s.serveis.ExecutaScript = [](Context& context, const QString& nomSQL) {
        frmSQL finestra(context, VersioPrograma());
        finestra.NomSQL = nomSQL;
        finestra.CanviVersions = false;
        context.dialogs.showModal(finestra);
    };
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerModal([&](QWidget& w) {
        auto& finestra = dynamic_cast<frmSQL&>(w);
        EXPECT_TRUE(QFile::exists(t.temp.file(NomLogActualitzacio(VersioPrograma())))) << "the upgrade came first";
        finestra.show();
        finestra.Form_Activate();
        EXPECT_EQ(finestra.lblNumSQL->text(), "2/2");
        finestra.Salida_Click();
        return 0;
    });
    t.dialogs.answerModal(entra("ADMIN", ""));
    {
        Principal principal(t.context, s.serveis, {});
        EXPECT_TRUE(principal.Main());
    }
    t.context.Connexio.close();

    EXPECT_EQ(consulta(dades, "SELECT Valor FROM Configuracio WHERE Parametre = 'VersioOrvalda'"), VersioPrograma());
    EXPECT_EQ(liniesLog(t.temp.file(NomLogActualitzacio(VersioPrograma()))),
              (QStringList{": Inici actualitzacio", ": Inici fase 1", ": Final fase 1", ": Inici fase 3",
                           ": Final fase 3", ": Final actualitzacio"}));
    EXPECT_EQ(consulta(dades, "SELECT count(*) FROM HistoricTaules WHERE NomTaula = 'DesDelScript'"), "1");
    EXPECT_EQ(QDir(t.temp.path()).entryList({"Canvis*"}, QDir::Files), QStringList{"Canvis-20261217-100000.log"});
    EXPECT_EQ(liniesLog(t.temp.file("Canvis-20261217-100000.log")).size(), 1);
    std::setlocale(LC_MONETARY, previous.c_str());
}

// A newer signed program file received for every station: start-up hands it to
// Tresvin at its program-file step and ends before the data file is opened.
TEST(StartupUpgrade, ANewerReceivedProgramEndsTheStartBeforeTheDatabaseOpens) {
    const std::string previous = std::setlocale(LC_MONETARY, nullptr);
    ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
    Estacio e;
    e.t.context.programFolder = e.programa;
    ASSERT_TRUE(e.t.settings.setUserValue("Orvalda", "Dades", "CamiDades", e.dades + "Orvalda.mdb"));
    const QByteArray nou = "programa nou";
    Estacio::escriu(e.programa + "Orvalda", "programa vell", kAhir);
    Estacio::escriu(e.programa + "Tresvin", "tresvin", kAhir);
    Estacio::escriu(e.correu + "Orvalda", nou, kAvui);
    e.signa(e.correu, {{"Orvalda", nou}});

    ServeisEnregistrats s;
    s.registraTotes();
    s.serveis.ActualitzaPrograma = [&](Context& context) {
        Actualitzar actualitzar(context, e.entorn());
        return actualitzar.ActualitzaPrograma();
    };
    {
        Principal principal(e.t.context, s.serveis, {});
        EXPECT_FALSE(principal.Main());
    }
    EXPECT_FALSE(e.t.context.Connexio.isOpen());
    EXPECT_FALSE(QFile::exists(e.dades + "Orvalda.mdb"));
    ASSERT_EQ(e.inicis.size(), 1u);
    EXPECT_EQ(e.inicis[0].programa, e.programa + "Tresvin");
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    EXPECT_TRUE(s.obertes.isEmpty());
    std::setlocale(LC_MONETARY, previous.c_str());
}
