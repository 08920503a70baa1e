// The log of the one-time script's refused lines when the program folder's
// disk is full (a small tmpfs of its own): the lines go beside the data file
// and the window names that log; where there is no other place the window
// says how many the log lacks, and never names an empty log; the script
// never runs twice. A run cut off tells where its log went.
#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file_errors.h"
#include "support/small_disk.h"
#include "upgrade/frm_sql.h"
#include "upgrade/registre_script.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

void escriuFitxer(const QString& cami, const QByteArray& bytes) {
    QFile file(cami);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString omple(QString text, const QMap<QString, QString>& valors) {
    for (auto it = valors.begin(); it != valors.end(); ++it) text.replace(it.key(), it.value());
    return text;
}

}  // namespace

// The program folder full but for a few pages, the data file elsewhere, a
// script whose every other line the data file refuses. With no page free
// nothing runs and the user is told why in Catalan. With pages free the
// refused lines go beside the data file, all of them. Where that name is
// taken (another station's log of the same second) the log beside the script
// keeps the lines it took, whole, and the window says how many it lacks; a
// log that took none is not left or named. A script that leaves its
// transaction open says the same of the line that tells it.
TEST(RegistreScript, AFullProgramFolderLosesNoRefusedLineUnseen) {
    const QString kMotiu = file_errors::systemReason(ENOSPC);
    struct Cas {
        const char* what;
        int pagines;
        int refusades;
        bool altreLloc;    // the data file's folder may take the log
        bool obreTransaccio;  // the script ends inside a BEGIN of its own
        // The second line of the window's message, and the close of the
        // dialog's text for a transaction left open: %dades the data file's
        // folder, %falten the lines the log lacks, %motiu the disk's reason.
        QString etiqueta;
        QString frase;
    } casos[] = {
        {"no page free", 0, 5, true, false, "", ""},
        {"one page free", 1, 5, true, false,
         "5 ordres no s'han pogut executar: vegi %dades/Canvis-20261217-100000.log; al costat de l'script no s'ha "
         "pogut escriure: %motiu",
         ""},
        {"one page free, no other place", 1, 5, false, false,
         "5 ordres no s'han pogut executar, i no s'han pogut escriure al registre: %motiu", ""},
        {"two pages free", 2, 300, true, false,
         "300 ordres no s'han pogut executar: vegi %dades/Canvis-20261217-100000.log; al costat de l'script no s'ha "
         "pogut escriure: %motiu",
         ""},
        {"two pages free, no other place", 2, 300, false, false,
         "300 ordres no s'han pogut executar: vegi Canvis-20261217-100000.log, on en falten %falten que no s'hi han "
         "pogut escriure: %motiu",
         ""},
        {"four pages free", 4, 300, true, false,
         "300 ordres no s'han pogut executar: vegi %dades/Canvis-20261217-100000.log; al costat de l'script no s'ha "
         "pogut escriure: %motiu",
         ""},
        {"four pages free, no other place", 4, 300, false, false,
         "300 ordres no s'han pogut executar: vegi Canvis-20261217-100000.log, on en falten %falten que no s'hi han "
         "pogut escriure: %motiu",
         ""},
        {"one page free, a transaction left open", 1, 5, true, true,
         "L'script ha deixat una transacció sense acabar: vegi %dades/Canvis-20261217-100000.log",
         "Vegi el registre %dades/Canvis-20261217-100000.log; al costat de l'script no s'ha pogut escriure: %motiu."},
        {"one page free, a transaction left open, no other place", 1, 5, false, true,
         "L'script ha deixat una transacció sense acabar, i el registre no s'ha pogut escriure",
         "El registre de l'execució no s'ha pogut escriure: %motiu."},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.what);
        TestContext t;
        const QString programa = t.temp.file("programa");
        test::SmallDisk disc(programa, 256);
        if (!disc.mounted()) GTEST_SKIP() << disc.reason().toStdString();
        const QString dades = t.openNewDatabase({"Create Table T (N Long)"});
        const QString canvis = programa + "/Canvis.SQL";
        const QString apartat = programa + "/Canvis-20261217-100000.SQL";
        const QString logPropi = FitxerDelScript(apartat, "log");
        const QString logDades = t.temp.file("Canvis-20261217-100000.log");
        QByteArray script;
        QStringList esperades, files;
        for (int i = 1; i <= c.refusades; ++i) {
            script += "Insert Into T Values (" + QByteArray::number(i) + ")\r\n";
            script += "Insert Into Cap Values (" + QByteArray::number(i) + ")\r\n";
            esperades << "Insert Into Cap Values (" + QString::number(i) + ")";
            files << QString::number(i);
        }
        if (c.obreTransaccio) script += "BEGIN\r\nInsert Into T Values (0)\r\n";
        escriuFitxer(canvis, script);
        const QByteArray dUnAltra = "17/12/2026 10:00:00: d'una altra estació\r\n";
        if (!c.altreLloc) escriuFitxer(logDades, dUnAltra);
        ASSERT_TRUE(disc.leaveFree(c.pagines));

        frmSQL finestra(t.context, "1.0");
        finestra.NomSQL = canvis;
        finestra.show();
        finestra.Form_Activate();

        if (c.pagines == 0) {
            ASSERT_EQ(t.dialogs.calls().size(), 1u);
            EXPECT_EQ(t.dialogs.calls()[0].text.toStdString(),
                      (QString::number(error_numbers::kUnspecified) + " No es pot crear el fitxer '" +
                       FitxerDelScript(apartat, kExtensioProgres) + "': " + kMotiu + missatges_sql::NoExecutat.arg(canvis))
                          .toStdString());
            EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
            EXPECT_EQ(test::bytesDe(canvis), script) << "kept for the next start";
            EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From T").toLong(), 0);
            EXPECT_FALSE(QFile::exists(logDades));
            EXPECT_EQ(QDir(programa).entryList(QDir::Files), (QStringList{"Canvis.SQL", "filler"}));
            continue;
        }

        // Every refused line once, in order, whole, in the log that has them.
        QStringList escrites;
        const QString log = c.altreLloc ? logDades : logPropi;
        for (const QString& linia : test::liniesLog(log)) {
            static const QString kInici = ":         Error: 1 ";
            if (linia.startsWith(kInici)) escrites << linia.mid(linia.indexOf(" Comanda: ") + 10);
        }
        if (c.altreLloc) {
            EXPECT_EQ(escrites.join('|').toStdString(), esperades.join('|').toStdString()) << "every refused line beside the data file";
            EXPECT_FALSE(QFile::exists(logPropi)) << "no second, incomplete log";
            EXPECT_EQ(finestra.logFallades().toStdString(), logDades.toStdString());
        } else {
            EXPECT_EQ(test::bytesDe(logDades), dUnAltra) << "the other station's log untouched";
            EXPECT_EQ(escrites.join('|').toStdString(), esperades.mid(0, escrites.size()).join('|').toStdString())
                << "the first lines, in order";
            if (c.pagines == 1) {
                EXPECT_FALSE(QFile::exists(logPropi)) << "a log with no line is not left";
            } else {
                EXPECT_GT(escrites.size(), 0);
                EXPECT_LT(escrites.size(), esperades.size());
            }
            EXPECT_EQ(finestra.logFallades().toStdString(), (escrites.isEmpty() ? QString() : logPropi).toStdString());
        }
        const QMap<QString, QString> valors{{"%dades", t.temp.path()},
                                            {"%falten", QString::number(esperades.size() - escrites.size())},
                                            {"%motiu", kMotiu}};
        EXPECT_EQ(finestra.lblMis->text().toStdString(), ("Procés finalitzat\n" + omple(c.etiqueta, valors)).toStdString());
        EXPECT_GE(finestra.lblMis->height(), finestra.lblMis->heightForWidth(finestra.lblMis->width()))
            << "the whole message shows";
        EXPECT_EQ(t.context.Connexio.scalar("Select group_concat(N, ',') From (Select N From T Order By N)").toString().toStdString(),
                  files.join(',').toStdString()) << "each line that ran, once";
        EXPECT_FALSE(QFile::exists(canvis)) << "never runs again";
        if (c.obreTransaccio) {
            ASSERT_EQ(t.dialogs.calls().size(), 1u);
            const QString pendents = missatges_script::LiniesPendents(2 * c.refusades + 1, 2 * c.refusades + 2);
            EXPECT_EQ(t.dialogs.calls()[0].text.toStdString(),
                      missatges_script::Oberta.arg(apartat, pendents, omple(c.frase, valors)).toStdString());
            EXPECT_EQ(test::bytesDe(apartat), script) << "kept, under the name that never runs";
        } else {
            EXPECT_TRUE(t.dialogs.calls().empty());
            EXPECT_FALSE(QFile::exists(apartat));
        }
        finestra.Salida_Click();
    }
}

// A run cut off after its log went beside the data file: the next start
// tells of it naming that log, and adds its line there. With the program
// folder's disk full and no log at all, the message says the line could not
// be written and names no log.
TEST(RegistreScript, ARunCutOffIsToldWithWhereItsLogWent) {
    for (const bool ple : {false, true}) {
        SCOPED_TRACE(ple ? "the program folder full, no log" : "its log beside the data file");
        TestContext t;
        const QString programa = t.temp.file("programa");
        std::optional<test::SmallDisk> disc;
        if (ple) {
            disc.emplace(programa, 256);
            if (!disc->mounted()) GTEST_SKIP() << disc->reason().toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(programa));
        }
        t.openNewDatabase({"Create Table T (N Long)"});
        const QString apartat = programa + "/Canvis-20261217-100000.SQL";
        const QString logDades = t.temp.file("Canvis-20261217-100000.log");
        escriuFitxer(apartat, "Insert Into T Values (1)\r\nInsert Into Cap Values (2)\r\nInsert Into T Values (3)\r\n");
        if (!ple) escriuFitxer(logDades, "17/12/2026 10:00:00:         Error: 1 no such table: Cap Comanda: Insert Into Cap Values (2)\r\n");
        {
            ProgresScript progres(t.context.Connexio, FitxerDelScript(apartat, kExtensioProgres), apartat, t.clock.now());
            progres.Linies(3);
            progres.Executades(2);
        }
        if (ple) {
            ASSERT_TRUE(disc->leaveFree(0));
        }

        AvisaScriptsInterromputs(t.context, programa);
        const QString pendents = missatges_script::LiniesPendents(3, 3);
        const QString frase = ple ? "El registre de l'execució no s'ha pogut escriure: " + file_errors::systemReason(ENOSPC) + "."
                                  : "Vegi el registre " + logDades + ".";
        ASSERT_EQ(t.dialogs.messages().size(), 1u);
        EXPECT_EQ(t.dialogs.messages()[0].toStdString(), missatges_script::Interromput.arg(apartat, pendents, frase).toStdString());
        EXPECT_FALSE(QFile::exists(FitxerDelScript(apartat, "log"))) << "no log beside the script";
        if (!ple) {
            EXPECT_EQ(test::liniesLog(logDades).last(), missatges_script::LiniaLog.arg(pendents));
        }
        EXPECT_TRUE(QFile::exists(apartat));
    }
}

// The log is made by its first line, not before; a line goes out whole.
TEST(RegistreScript, MadeByItsFirstLine) {
    TestContext t;
    const QString cami = t.temp.file("Canvis-20261217-100000.log");
    RegistreScript log(t.clock, cami, QString(), RegistreScript::Obertura::AlPrimerEscrit);
    log.Tanca();
    EXPECT_FALSE(QFile::exists(cami));
    EXPECT_EQ(log.estat().cami, QString());
    EXPECT_TRUE(log.EscriuError(Error(1, "no such table: X"), "Delete From X"));
    log.Tanca();
    EXPECT_EQ(test::liniesLog(cami), QStringList{":         Error: 1 no such table: X Comanda: Delete From X"});
    EXPECT_EQ(missatges_registre::Frase(log.estat()), "Vegi el registre " + cami + ".");
}
