// Start-up with the real upgrade and script window: an older data file is
// upgraded, then the one-time script runs, then the file is marked with the
// program's version, in that order; a run of an earlier script cut off
// half-way is told before the script runs.
#include <QDir>
#include <clocale>
#include <gtest/gtest.h>

#include "shell/principal.h"
#include "shell/shell_fixture.h"
#include "shell/versio.h"
#include "upgrade/actualitza_base_dades.h"
#include "upgrade/frm_sql.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "refresc_fixture.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// The working file: a copy of the built model marked with `versio`.
QString dadesMarcades(TestContext& t, const QString& versio) {
    const QString dades = t.temp.file("Orvalda.mdb");
    EXPECT_TRUE(QFile::copy(builtModelPath(), dades));
    QFile::setPermissions(dades, QFile::ReadOwner | QFile::WriteOwner);
    executaA(dades, {QStringLiteral("Update Configuracio Set Valor = '%1' Where Parametre = 'VersioOrvalda'").arg(versio)});
    return dades;
}

// The script window as the program shows it.
void ambFinestraScript(Serveis& serveis) {
    serveis.ExecutaScript = [](Context& context, const QString& nomSQL) {
        frmSQL finestra(context, VersioPrograma());
        finestra.NomSQL = nomSQL;
        finestra.CanviVersions = false;
        context.dialogs.showModal(finestra);
    };
}

// The script window run and left through Salida, its counter read; `abans`
// checks what must hold when it opens.
std::function<int(QWidget&)> executaFinestraScript(const QString& comptador, std::function<void()> abans) {
    return [comptador, abans](QWidget& w) {
        abans();
        auto& finestra = dynamic_cast<frmSQL&>(w);
        finestra.show();
        finestra.Form_Activate();
        EXPECT_EQ(finestra.lblNumSQL->text(), comptador);
        finestra.Salida_Click();
        return 0;
    };
}

// Start-up up to the main window, logged in as ADMIN; the file let go after.
void arrenca(TestContext& t, const Serveis& serveis) {
    t.dialogs.answerModal(entra("ADMIN", ""));
    {
        Principal principal(t.context, serveis, {});
        EXPECT_TRUE(principal.Main());
    }
    t.context.Connexio.close();
}

}  // namespace

TEST(StartupUpgrade, UpgradeThenScriptThenTheVersionMark) {
    const std::string previous = std::setlocale(LC_MONETARY, nullptr);
    ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
    TestContext t;
    const QString dades = dadesMarcades(t, "0.9");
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
    ambFinestraScript(s.serveis);
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerModal(executaFinestraScript("2/2", [&] {
        EXPECT_TRUE(QFile::exists(t.temp.file(NomLogActualitzacio(VersioPrograma())))) << "the upgrade came first";
    }));
    arrenca(t, s.serveis);

    EXPECT_EQ(consulta(dades, "SELECT Valor FROM Configuracio WHERE Parametre = 'VersioOrvalda'"), VersioPrograma());
    EXPECT_EQ(liniesLog(t.temp.file(NomLogActualitzacio(VersioPrograma()))),
              (QStringList{": Inici actualitzacio", ": Inici fase 1", ": Final fase 1", ": Inici fase 3",
                           ": Final fase 3", ": Final actualitzacio"}));
    EXPECT_EQ(consulta(dades, "SELECT count(*) FROM HistoricTaules WHERE NomTaula = 'DesDelScript'"), "1");
    EXPECT_EQ(QDir(t.temp.path()).entryList({"Canvis*"}, QDir::Files), QStringList{"Canvis-20261217-100000.log"});
    EXPECT_EQ(liniesLog(t.temp.file("Canvis-20261217-100000.log")).size(), 1);
    std::setlocale(LC_MONETARY, previous.c_str());
}

// A run of an earlier script that was cut off is told at step 10, before the
// script now waiting runs; the earlier one stays and does not run again.
TEST(StartupUpgrade, ARunCutOffIsToldBeforeTheNextScriptRuns) {
    const std::string previous = std::setlocale(LC_MONETARY, nullptr);
    ASSERT_NE(std::setlocale(LC_MONETARY, "es_ES.UTF-8"), nullptr);
    TestContext t;
    const QString dades = dadesMarcades(t, VersioPrograma());
    const QString apartat = t.temp.file("Canvis-20261216-090000.SQL");
    {
        QFile anterior(apartat);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("Insert Into HistoricTaules (NomTaula) Values ('Anterior')\r\nUpdate Res Set X = 1\r\n");
        QFile nou(t.temp.file("Canvis.SQL"));
        ASSERT_TRUE(nou.open(QIODevice::WriteOnly));
        nou.write("Insert Into HistoricTaules (NomTaula) Values ('Nou')\r\n");
        Connection estacio;
        estacio.open(FormaCadenaConnexio(dades, QString()));
        ProgresScript progres(estacio, FitxerDelScript(apartat, kExtensioProgres), apartat,
                              QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        progres.Linies(2);
        progres.Executades(1);
    }

    ServeisEnregistrats s;
    s.serveis.AvisaScriptsInterromputs = [](Context& context) { AvisaScriptsInterromputs(context, context.programFolder); };
    ambFinestraScript(s.serveis);
    t.dialogs.answerMessage(msg::OK);
    t.dialogs.answerModal(executaFinestraScript(
        "1/1", [&] { EXPECT_EQ(t.dialogs.messages().size(), 1u) << "told before the script window"; }));
    arrenca(t, s.serveis);

    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0],
              missatges_script::Interromput.arg(apartat, "no s'ha executat la línia 2 (la darrera)",
                                                test::vegiRegistre(FitxerDelScript(apartat, "log"))));
    EXPECT_EQ(consulta(dades, "SELECT group_concat(NomTaula) FROM HistoricTaules WHERE NomTaula IN ('Anterior', 'Nou')"),
              "Nou");
    EXPECT_TRUE(QFile::exists(apartat));
    EXPECT_FALSE(QFile::exists(FitxerDelScript(apartat, kExtensioProgres)));
    EXPECT_EQ(consulta(dades, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'ProgresCanvis%'"), "0");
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
