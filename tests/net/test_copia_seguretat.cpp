// Backup and restore against what happens to real data files: a station that
// died mid-write, a restore killed midway, and the main window's backup
// command around the real window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "data/parametres_store.h"
#include "net/copia_seguretat.h"
#include "net/frm_backup.h"
#include "platform/replacing_file.h"
#include "shell/comandes_manteniment.h"
#include "backup_fixture.h"

using namespace orvalda;
using namespace orvalda::test;

namespace {

// Starts the engine's own shell on the file with `script` and waits for the
// line "llest"; the shell then waits for more input, mid-transaction.
void deixaAMig(QProcess& shell, const QString& file, const QString& password, const QString& script) {
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), file});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write(QStringLiteral("PRAGMA key = '%1';\n%2\nSELECT 'llest';\n").arg(password, script).toUtf8());
    while (!shell.readAllStandardOutput().contains("llest")) ASSERT_TRUE(shell.waitForReadyRead(30000));
}

}  // namespace

TEST_F(BackupTest, ABackupAfterAStationDiedMidWriteHoldsTheFileBeforeThatWrite) {
    prepara("Clau");
    const QByteArray abans = readFile(dades);
    const auto filesAbans = consultaSqlcipher(dades, "Clau", "SELECT count(*) FROM Configuracio");
    QProcess estacio;
    // A long transaction with a cache too small to hold it: its pages reach
    // the data file before the commit, the old ones wait in the journal.
    deixaAMig(estacio, dades, "Clau",
              "PRAGMA cache_size = 2; BEGIN; UPDATE Configuracio SET Valor = 'a mig' WHERE Parametre = 'Marca';"
              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
              "INSERT INTO Configuracio SELECT 'P' || x, hex(randomblob(100)) FROM n;");
    ::kill(static_cast<pid_t>(estacio.processId()), SIGKILL);
    estacio.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(dades + "-journal"));
    ASSERT_NE(readFile(dades), abans) << "the half-written pages are in the file";

    auto f = std::make_unique<frmBackup>(t.context, true);
    f->Gravar_Click();
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaFeta});
    const QString copia = t.temp.file("copia.mdb");
    ASSERT_EQ(vkzPeer({"read", copies + "CS171226.VKZ", copia}), 0);
    EXPECT_EQ(consultaSqlcipher(copia, "Clau", "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(consultaSqlcipher(copia, "Clau", kMarca), "abans");
    EXPECT_EQ(consultaSqlcipher(copia, "Clau", "SELECT count(*) FROM Configuracio"), filesAbans);
}

TEST_F(BackupTest, ARestoreKilledMidwayLeavesTheOldFileWhole) {
    prepara();
    // A large data file, so the restore takes a while; the archive holds
    // another version of it.
    {
        Connection c;
        c.open(t.context.CadenaConnexio);
        c.execute("CREATE TABLE Gran (Dades image)");
    }
    ASSERT_EQ(consultaSqlite3(dades, "INSERT INTO Gran VALUES (zeroblob(80000000)); SELECT 'ok'"), "ok");
    canviaMarca("de l'arxiu");
    ASSERT_EQ(vkzPeer({"write", copies + "gran.VKZ", dades, "1"}), 0);
    canviaMarca("abans");
    const QByteArray abans = readFile(dades);

    // Killed while the restored file is being written beside the data file,
    // then once it is whole beside it and being checked.
    const auto mataQuan = [&](const std::function<bool()>& ara) {
        QProcess restaura;
        restaura.start(QStringLiteral(RESTORE_CHILD_PATH), {copies + "gran.VKZ", dades});
        ASSERT_TRUE(restaura.waitForReadyRead(10000));
        ASSERT_EQ(restaura.readLine().trimmed(), "start");
        bool killed = false;
        QElapsedTimer timer;
        timer.start();
        while (!killed && timer.elapsed() < 30000 && restaura.state() == QProcess::Running) {
            if (ara()) {
                ::kill(static_cast<pid_t>(restaura.processId()), SIGKILL);
                killed = true;
            } else {
                QThread::usleep(200);
            }
        }
        restaura.waitForFinished();
        ASSERT_TRUE(killed) << restaura.readAllStandardOutput().toStdString();
        EXPECT_EQ(readFile(dades) == abans, true) << "the data file is byte for byte as it was";
        EXPECT_EQ(marca(dades), "abans");
        EXPECT_EQ(consultaSqlite3(dades, "PRAGMA quick_check"), "ok");
    };
    const auto restes = [&] {
        return QDir(carpetaDades).entryInfoList({".orvalda-*", ".*.recuperant*"}, QDir::Files | QDir::Hidden);
    };
    mataQuan([&] {
        for (const QFileInfo& file : restes())
            if (file.fileName().startsWith(".orvalda-") && file.size() > 0) return true;
        return false;
    });
    const QFileInfoList temporal = restes();
    ASSERT_EQ(temporal.size(), 1);

    // The next start, the data file open, removes it and says so.
    {
        Connection oberta;
        oberta.open(t.context.CadenaConnexio);
        EXPECT_EQ(EsborraRestesRecuperacio(dades),
                  QStringList{kTemporalAbandonatEsborrat.arg(temporal[0].absoluteFilePath())});
    }
    EXPECT_TRUE(restes().isEmpty());

    mataQuan([&] { return QFileInfo::exists(FitxerRecuperacio(dades)); });
    ASSERT_TRUE(QFileInfo::exists(FitxerRecuperacio(dades)));

    // The next restore goes through, removing first what the killed one left, and says so.
    QProcess altra;
    altra.start(QStringLiteral(RESTORE_CHILD_PATH), {copies + "gran.VKZ", dades});
    altra.waitForFinished(120000);
    QStringList sortida = QString::fromUtf8(altra.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(sortida.value(0), "start");
    EXPECT_TRUE(sortida.contains("avis " + kRestaRecuperacioEsborrada.arg(FitxerRecuperacio(dades))))
        << sortida.join('\n').toStdString();
    EXPECT_EQ(sortida.value(sortida.size() - 1), "done 0");
    EXPECT_EQ(marca(dades), "de l'arxiu");
    EXPECT_TRUE(restes().isEmpty());
}

TEST_F(BackupTest, TheMainWindowsBackupCommandReopensTheFileAfterTheWindow) {
    prepara("Clau");
    t.context.Parametres.CamiDades = dades;
    t.context.Connexio.open(t.context.CadenaConnexio);
    GravarParametre(t.context, "RutaBackup", copies);
    Serveis serveis;
    serveis.finestres[finestres::frmBackup] = [](Context& context, frmMain*) { MostraFrmBackup(context, nullptr); };
    t.dialogs.answerModal([](QWidget& window) {
        auto& f = dynamic_cast<frmBackup&>(window);
        EXPECT_TRUE(f.EnviarMail->isHidden());
        f.Gravar_Click();
        return f.result();
    });
    CopiaSeguretat(t.context, serveis);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{frmBackup::kCopiaFeta});
    EXPECT_TRUE(QFileInfo(copies + "CS171226.VKZ").isFile());
    ASSERT_TRUE(t.context.Connexio.isOpen());
    EXPECT_EQ(LlegirParametre(t.context, "RutaBackup", "").toString(), copies);
}
