// A one-time script run cut off half-way: a station running it in a process
// of its own is killed (kill -9) at whatever moment it has reached, and the
// next start tells exactly how many lines the data file kept, in a message
// and in the script's log, keeps the script and never runs it again. Then the
// states a run can be left in, each told or tidied as it should.
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "upgrade/frm_sql.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

constexpr int kLinies = 200000;

QStringList fitxers(const QString& carpeta, const QString& patro) {
    return QDir(carpeta).entryList({patro}, QDir::Files, QDir::Name);
}

void escriu(const QString& cami, const QByteArray& bytes) {
    QFile file(cami);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(ScriptInterromput, AStationKilledMidScriptIsToldExactlyHowFarItGotAtTheNextStart) {
    // Each insert adds the next number; the kill comes once some rows are in,
    // wherever the run then is. A script of plain lines runs in groups the
    // program commits; one that steers its own transactions (BEGIN, a
    // thousand inserts, COMMIT, again and again) runs line by line and keeps
    // what its COMMITs kept. The record is a plain file whatever the data file.
    constexpr int kBloc = 1000;
    struct Case {
        const char* what;
        QString contrasenya;
        bool transaccionsPropies;
        qint64 filesAbansDeMatar;
    } cases[] = {
        {"plain data file, the first rows", {}, false, 1},
        {"keyed data file, further on", QStringLiteral("clau secreta"), false, 20000},
        {"the script's own transactions", {}, true, 5 * kBloc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString contrasenya = c.contrasenya;
        TestContext t;
        const QString carpeta = t.temp.path();
        const QString dades = t.makeDatabase({"Create Table T (N Long)"}, contrasenya);
        QByteArray script;
        int linies = 0;
        for (int i = 1; i <= kLinies; ++i) {
            if (c.transaccionsPropies && i % kBloc == 1) script += "BEGIN\r\n", ++linies;
            script += QByteArray("Insert Into T Values (") + QByteArray::number(i) + ")\r\n";
            ++linies;
            if (c.transaccionsPropies && i % kBloc == 0) script += "COMMIT\r\n", ++linies;
        }
        const QString canvis = t.temp.file("Canvis.SQL");
        escriu(canvis, script);

        QProcess estacio;
        estacio.start(QStringLiteral(SCRIPT_DRIVER_PATH), {dades, contrasenya, canvis});
        ASSERT_TRUE(estacio.waitForStarted());
        Connection lector;
        lector.open(FormaCadenaConnexio(dades, contrasenya));
        qint64 vistes = 0;
        while (vistes < c.filesAbansDeMatar && estacio.state() == QProcess::Running) {
            QThread::msleep(5);
            vistes = lector.scalar("Select count(*) From T").toLong();
        }
        lector.close();
        estacio.kill();
        ASSERT_TRUE(estacio.waitForFinished(30000));
        ASSERT_EQ(estacio.exitStatus(), QProcess::CrashExit) << "killed before the end: " << estacio.readAllStandardError().toStdString();

        const QStringList apartats = fitxers(carpeta, "Canvis-*.SQL");
        ASSERT_EQ(apartats.size(), 1);
        const QString apartat = QDir(carpeta).filePath(apartats[0]);
        const QString log = FitxerDelScript(apartat, "log");
        EXPECT_EQ(fitxers(carpeta, "Canvis-*.progres").size(), 1);
        EXPECT_FALSE(QFile::exists(canvis));

        // The next start.
        t.context.CadenaConnexio = FormaCadenaConnexio(dades, contrasenya);
        t.context.Connexio.open(t.context.CadenaConnexio);
        const qint64 files = t.context.Connexio.scalar("Select count(*) From T").toLong();
        ASSERT_GT(files, 0);
        ASSERT_LT(files, kLinies);
        EXPECT_EQ(t.context.Connexio.scalar("Select max(N) From T").toLong(), files) << "the first lines, in order";
        // The lines that ran: every insert kept, with its BEGIN and COMMIT lines.
        qint64 guardades = files;
        if (c.transaccionsPropies) {
            EXPECT_EQ(files % kBloc, 0);
            guardades = files / kBloc * (kBloc + 2);
        }
        AvisaScriptsInterromputs(t.context, carpeta);

        ASSERT_EQ(t.dialogs.messages().size(), 1u);
        EXPECT_EQ(t.dialogs.messages()[0],
                  QStringLiteral("L'execució de l'script %1 es va interrompre després de la línia %2 de %3: les línies "
                                 "següents no s'han executat.\r\nL'script no es tornarà a executar sol. Vegeu el "
                                 "registre %4.")
                      .arg(apartat)
                      .arg(guardades)
                      .arg(linies)
                      .arg(log));
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
        EXPECT_EQ(test::liniesLog(log),
                  QStringList{QStringLiteral(": Execució interrompuda després de la línia %1 de %2: les línies següents "
                                             "no s'han executat")
                                  .arg(guardades)
                                  .arg(linies)});
        EXPECT_EQ(test::bytesDe(apartat), script) << "the script stays as it was";
        EXPECT_TRUE(fitxers(carpeta, "Canvis-*.progres").isEmpty());

        // Told once; the script is not run again.
        t.dialogs.clear();
        AvisaScriptsInterromputs(t.context, carpeta);
        EXPECT_TRUE(t.dialogs.calls().empty());
        EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From T").toLong(), files);
    }
}

TEST(ScriptInterromput, EachStateARunLeavesIsToldOrTidied) {
    enum class Estat { EnCurs, SenseCapLinia, NoApartat, TotesFetes, SenseRegistre };
    struct Case {
        const char* what;
        Estat estat;
        QString missatge;  // %1 the script, %2 its log; "" when nothing is told
        bool scriptQueda;
    } cases[] = {
        {"a run going on in another program", Estat::EnCurs, "", true},
        {"cut off before any line", Estat::SenseCapLinia,
         "L'execució de l'script %1 es va interrompre abans d'executar-ne cap línia.\r\nL'script no es tornarà a "
         "executar sol. Vegeu el registre %2.",
         true},
        {"cut off before the script was moved", Estat::NoApartat, "", false},
        {"every line ran, the tidying up cut off", Estat::TotesFetes, "", false},
        {"cut off before the record was made", Estat::SenseRegistre, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        t.openNewDatabase({"Create Table T (N Long)"});
        const QString carpeta = t.temp.path();
        const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
        const QString cami = FitxerDelScript(apartat, kExtensioProgres);
        const QString log = FitxerDelScript(apartat, "log");
        // The record is made before the script moves.
        if (c.estat != Estat::NoApartat && c.estat != Estat::SenseRegistre)
            escriu(apartat, "Insert Into T Values (1)\r\nInsert Into T Values (2)\r\n");
        std::optional<ProgresScript> enCurs;
        if (c.estat == Estat::SenseRegistre) {
            escriu(cami, "");
        } else {
            enCurs.emplace(t.context.Connexio, cami, apartat);
            if (c.estat == Estat::TotesFetes) {
                enCurs->Linies(2);
                enCurs->Executades(2);
            }
            if (c.estat != Estat::EnCurs) enCurs.reset();
        }

        AvisaScriptsInterromputs(t.context, carpeta);
        if (c.missatge.isEmpty()) {
            EXPECT_TRUE(t.dialogs.calls().empty());
            EXPECT_FALSE(QFile::exists(log));
        } else {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{c.missatge.arg(apartat, log)});
            EXPECT_EQ(test::liniesLog(log), QStringList{": Execució interrompuda abans d'executar cap línia"});
        }
        EXPECT_EQ(QFile::exists(apartat), c.scriptQueda);
        EXPECT_EQ(QFile::exists(cami), c.estat == Estat::EnCurs) << "the record goes unless its run is going on";
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From T").toLong(), 0);
    }
}
