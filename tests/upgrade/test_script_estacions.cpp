// The one-time script at start-up beside another station of the car park: a
// process of its own saving a passage every 50 ms with the usual busy wait,
// as the turnstile console does. Whatever the script's shape (lines the run
// groups, the script's own BEGIN ... COMMIT blocks, lines each committing on
// its own), the station's writes get in while the script runs, between its
// groups, and none fails.
#include <QFile>
#include <gtest/gtest.h>

#include "support/station_process.h"
#include "upgrade/frm_sql.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

TEST(ScriptAmbAltraEstacio, TheStationsWritesGetInWhateverTheScriptsShape) {
    // One-row lines: without turns the script would give the lock up only
    // for moments the station, asleep between its tries, does not see.
    const auto linia = [](int n) { return "Insert Into T Values (" + QByteArray::number(n) + ")\r\n"; };
    QByteArray agrupades, blocs, soles = "PRAGMA user_version = 1\r\n";
    constexpr int kAgrupades = 100000, kBlocs = 50000, kSoles = 500;
    for (int i = 1; i <= kAgrupades; ++i) agrupades += linia(i);
    for (int i = 1; i <= kBlocs; ++i) {
        if (i % 200 == 1) blocs += "BEGIN\r\n";
        blocs += linia(i);
        if (i % 200 == 0) blocs += "COMMIT\r\n";
    }
    for (int i = 1; i <= kSoles; ++i) soles += linia(i);
    const struct {
        const char* what;
        QByteArray script;
        int files;
    } cases[] = {
        {"lines the run groups", agrupades, kAgrupades},
        {"the script's own blocks", blocs, kBlocs},
        {"lines each committing on its own", soles, kSoles},
    };
    constexpr int kPassos = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        const QString dades = t.openNewDatabase({"Create Table T (N Long)", "Create Table Passos (Vist Long)"});
        const QString script = t.temp.file("Canvis.SQL");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.script);
        file.close();

        test::StationProcess estacio(STATION_DRIVER_PATH);
        ASSERT_EQ(estacio.command("open " + t.context.CadenaConnexio), "ok");
        estacio.send(QStringLiteral("exec %1 50 Insert Into Passos Select Count(*) From T").arg(kPassos));
        frmSQL finestra(t.context, "1.0");
        finestra.NomSQL = script;
        finestra.CanviVersions = false;
        finestra.show();
        finestra.Form_Activate();
        const QString resposta = estacio.answer();

        EXPECT_EQ(finestra.fallades(), 0);
        EXPECT_TRUE(t.dialogs.calls().empty());
        EXPECT_EQ(test::consulta(dades, "Select Count(*) From T"), QString::number(c.files));
        EXPECT_EQ(test::StationProcess::figure(resposta, "failed"), 0) << resposta.toStdString();
        EXPECT_EQ(test::consulta(dades, "Select Count(*) From Passos"), QString::number(kPassos));
        // Passages that saw the script half done got in while it ran.
        const QString durant =
            test::consulta(dades, QStringLiteral("Select Count(*) From Passos Where Vist > 0 And Vist < %1").arg(c.files));
        EXPECT_GE(durant.toInt(), 3) << resposta.toStdString();
    }
}
