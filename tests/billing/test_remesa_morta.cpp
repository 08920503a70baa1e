// A station killed (SIGKILL) while it writes a remittance, again and again:
// as its temporary file appears, as the file appears under its own name, and
// at random moments of the write. After each kill the next start settles
// what it left, and then the folder and the data file agree: the whole file
// in place and all its receipts charged, or no file and none charged, and
// no temporary file and no pending row left behind. Then the kills that
// land after the rename, held there on purpose: with the folder out of reach
// at the next start, and with two installations of one computer name.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <sys/prctl.h>

#include "billing/remeses_interrompudes.h"
#include "billing/remeses_pendents.h"
#include "platform/signed_files.h"
#include "remesa_fixture.h"
#include "support/motor_sql.h"

namespace orvalda::test {
namespace {

constexpr int kRebuts = 400;

class RemesaMortaTest : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        db().execute(QStringLiteral(
            "Update BancsFact Set Titular='Pàrquing Central, SL', NIF='A00000000', Sufixe='000', "
            "IBAN='ES9121000418450200051332', BIC='CAIXESBBXXX' Where CodiBancFact='B1'"));
        Transaction transaccio(db(), true);
        ExecutaMotor(db(), QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Socis (CodiSoci, Nom, Cognom1, PrimerRebut, PersonaFisica, NIF, IBAN, BIC) "
                               "SELECT substr('0000' || n, -5), 'Soci ' || n, 'Puig', CASE WHEN n % 5 = 0 THEN -1 "
                               "ELSE 0 END, -1, '12345678Z', 'ES7620770024003102575766', 'CAHMESMMXXX' FROM s")
                               .arg(kRebuts));
        ExecutaMotor(db(), QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, "
                               "CodiBancFact, Impres) SELECT substr('0000' || n, -5), 'A', substr('000000000' || n, "
                               "-10), '2026-12-01 00:00:00', 30 + n % 17, 1, 'B1', 0 FROM s")
                               .arg(kRebuts));
        transaccio.commit();
        carpeta = t.temp.file(QStringLiteral("disquets"));
        QDir().mkpath(carpeta);
        cami = carpeta + QStringLiteral("/remesa.xml");
    }

    QStringList temporals() const {
        return QDir(carpeta).entryList({QStringLiteral(".orvalda-*")}, QDir::Files | QDir::Hidden);
    }
    int marcats() {
        return valor(QStringLiteral("Select Count(*) From Rebuts Where DataCobrament=#12/17/2026# And "
                                    "DataImpagament Is Null And Impres<>0"))
            .toInt();
    }

    QString carpeta, cami;
};

// The station, started and ready to write: the digest of the file it will write.
struct Estacio {
    QProcess proces;
    QByteArray resum;
};

// `configuracio`: the folder of the station's settings, that is, its installation.
void arrenca(Estacio& estacio, const QString& connexio, const QString& cami, const QString& configuracio,
             const QString& rebuts = QString::number(kRebuts)) {
    estacio.proces.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    estacio.proces.start(QStringLiteral(REMESA_PEER), {connexio, cami, rebuts, configuracio});
    ASSERT_TRUE(estacio.proces.waitForReadyRead(30000)) << estacio.proces.readAllStandardError().toStdString();
    while (!estacio.proces.canReadLine()) ASSERT_TRUE(estacio.proces.waitForReadyRead(30000));
    const QByteArray linia = estacio.proces.readLine().trimmed();
    ASSERT_TRUE(linia.startsWith("ready ")) << linia.toStdString();
    estacio.resum = linia.mid(6);
}

TEST_F(RemesaMortaTest, KilledAtAnyMomentTheNextStartLeavesTheFileWithItsMarksOrNeither) {
    // One whole run first: how long writing and marking takes here.
    qint64 duradaNs = 0;
    {
        Estacio estacio;
        arrenca(estacio, t.context.CadenaConnexio, cami, t.temp.path());
        QElapsedTimer rellotge;
        rellotge.start();
        estacio.proces.write("go\n");
        ASSERT_TRUE(estacio.proces.waitForFinished(30000));
        duradaNs = rellotge.nsecsElapsed();
        ASSERT_EQ(estacio.proces.readAll().trimmed(), "done");
        ASSERT_EQ(marcats(), kRebuts);
    }

    enum class Quan { AlTemporal, AlFitxer, QualsevolMoment };
    int ambFitxer = 0, senseFitxer = 0, resoltes = 0;
    for (int volta = 0; volta < 24; ++volta) {
        const Quan quan = static_cast<Quan>(volta % 3);
        SCOPED_TRACE(testing::Message() << "volta " << volta);
        QFile::remove(cami);
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, Impres=0"));

        Estacio estacio;
        arrenca(estacio, t.context.CadenaConnexio, cami, t.temp.path());
        const qint64 espera = QRandomGenerator::global()->bounded(duradaNs * 3 / 2) / 1000;
        QElapsedTimer rellotge;
        rellotge.start();
        estacio.proces.write("go\n");
        estacio.proces.waitForBytesWritten(1000);
        for (;;) {
            // state() alone is only updated by an event loop: a run that ended
            // before its moment was seen would keep this loop waiting forever.
            if (estacio.proces.waitForFinished(0)) break;
            const bool ara = quan == Quan::AlTemporal ? !temporals().isEmpty()
                             : quan == Quan::AlFitxer ? QFileInfo::exists(cami)
                                                      : rellotge.nsecsElapsed() / 1000 >= espera;
            if (ara) {
                ::kill(static_cast<pid_t>(estacio.proces.processId()), SIGKILL);
                break;
            }
            ::usleep(50);
        }
        estacio.proces.waitForFinished(30000);

        // The next start.
        const QStringList avisos = AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta);
        if (!avisos.isEmpty()) ++resoltes;

        EXPECT_EQ(temporals(), QStringList());
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendentsRebuts")), "0");
        if (QFileInfo::exists(cami)) {
            ++ambFitxer;
            EXPECT_EQ(Sha256::ofFile(cami).toHex(), estacio.resum) << "the whole file";
            EXPECT_EQ(marcats(), kRebuts);
        } else {
            ++senseFitxer;
            EXPECT_EQ(marcats(), 0);
        }
        EXPECT_TRUE(t.dialogs.calls().empty());
    }
    std::printf("24 kills: %d with the file and its marks, %d with neither, %d settled at the next start\n",
                ambFitxer, senseFitxer, resoltes);
}

// Holds every station between the rename of its file and the removal of its
// pending row: the removal's trigger counts rows for hours, so a kill after
// the file appears always lands there.
void reteAbansDeTreureLaFila(Connection& db) {
    ExecutaMotor(db, QStringLiteral("CREATE TRIGGER RetenirRemesa BEFORE DELETE ON RemesesPendents BEGIN "
                                    "SELECT count(*) FROM Rebuts a, Rebuts b, Rebuts c, Rebuts d; END"));
}

// Starts the station, lets it write and kills it once its file is in place.
void mataDespresDelCanviDeNom(Estacio& estacio, const QString& connexio, const QString& cami,
                              const QString& configuracio, const QString& rebuts) {
    arrenca(estacio, connexio, cami, configuracio, rebuts);
    estacio.proces.write("go\n");
    estacio.proces.waitForBytesWritten(1000);
    QElapsedTimer rellotge;
    rellotge.start();
    while (!QFileInfo::exists(cami)) {
        ASSERT_FALSE(estacio.proces.waitForFinished(0)) << estacio.proces.readAll().toStdString();
        ASSERT_LT(rellotge.elapsed(), 60000) << "the file never came";
        ::usleep(1000);
    }
    ::kill(static_cast<pid_t>(estacio.proces.processId()), SIGKILL);
    ASSERT_TRUE(estacio.proces.waitForFinished(30000));
}

TEST_F(RemesaMortaTest, KilledAfterItsRenameWithItsFolderAwayTheWholeFileEndsAsideNeverBesideUnmarkedReceipts) {
    reteAbansDeTreureLaFila(db());
    Estacio estacio;
    mataDespresDelCanviDeNom(estacio, t.context.CadenaConnexio, cami, t.temp.path(), QString::number(kRebuts));
    if (HasFatalFailure()) return;
    ExecutaMotor(db(), QStringLiteral("DROP TRIGGER RetenirRemesa"));
    // The file whole in place, its receipts charged, its row left.
    ASSERT_EQ(Sha256::ofFile(cami).toHex(), estacio.resum);
    ASSERT_EQ(marcats(), kRebuts);
    const std::vector<RemesaPendent> files = LlegeixRemesesPendents(db());
    ASSERT_EQ(files.size(), 1u);
    const QString quan = files[0].DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm"));

    // The stick is taken out; at the next start the user undoes the marks.
    const QString fora = carpeta + QStringLiteral(".fora");
    ASSERT_TRUE(QDir().rename(carpeta, fora));
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta),
              QStringList{kRemesaDesfetaSenseCarpeta.arg(cami).arg(kRebuts).arg(kRebuts).arg(carpeta)});
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, kPreguntaRemesaInaccessible.arg(cami, carpeta).arg(kRebuts));
    EXPECT_EQ(marcats(), 0);

    // The stick comes back: the next start sets the whole file aside and says so.
    ASSERT_TRUE(QDir().rename(fora, carpeta));
    const QString apartat = cami + kSufixApartat;
    EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta),
              QStringList{kRemesaDesfetaApartada.arg(cami, quan, apartat)});
    EXPECT_FALSE(QFileInfo::exists(cami));
    EXPECT_EQ(Sha256::ofFile(apartat).toHex(), estacio.resum);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(apartat).fileName()});
    EXPECT_EQ(marcats(), 0);
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
    EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta), QStringList());
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

// Two stations of one host name, each killed after its rename: a start of a
// third installation settles neither, each installation's own start settles
// its own and leaves the other's.
TEST_F(RemesaMortaTest, TwoInstallationsWithOneNameNeitherSettlesTheOthersRemittance) {
    reteAbansDeTreureLaFila(db());
    struct Installacio {
        QString configuracio, cami, rebuts;
        Estacio estacio;
    } installacions[2] = {
        {t.temp.file(QStringLiteral("installacio-a")), carpeta + QStringLiteral("/a.xml"), QStringLiteral("1-200"), {}},
        {t.temp.file(QStringLiteral("installacio-b")), carpeta + QStringLiteral("/b.xml"), QStringLiteral("201-400"), {}},
    };
    for (Installacio& i : installacions) {
        mataDespresDelCanviDeNom(i.estacio, t.context.CadenaConnexio, i.cami, i.configuracio, i.rebuts);
        if (HasFatalFailure()) return;
    }
    ExecutaMotor(db(), QStringLiteral("DROP TRIGGER RetenirRemesa"));
    ASSERT_EQ(marcats(), kRebuts);
    // Both files are whole; were either station's run taken for this one's,
    // its row would be settled here.
    const QString fora = carpeta + QStringLiteral(".fora");
    ASSERT_TRUE(QDir().rename(carpeta, fora));
    EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta), QStringList());
    ASSERT_TRUE(QDir().rename(fora, carpeta));
    EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta), QStringList());
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "2");

    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const Installacio& i = installacions[n];
        SettingsStore seva(i.configuracio + QStringLiteral("/user"), i.configuracio + QStringLiteral("/machine"));
        EXPECT_EQ(AcabaRemesesInterrompudes(db(), t.dialogs, seva, carpeta),
                  QStringList{kRemesaCompletada.arg(i.cami).arg(200)});
        EXPECT_EQ(Sha256::ofFile(i.cami).toHex(), i.estacio.resum);
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), QString::number(1 - n));
    }
    EXPECT_EQ(marcats(), kRebuts);
    EXPECT_TRUE(t.dialogs.calls().empty());
}

}  // namespace
}  // namespace orvalda::test
