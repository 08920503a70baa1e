// A station killed (SIGKILL) while it writes a remittance, again and again:
// as its temporary file appears, as the file appears under its own name, and
// at random moments of the write. After each kill the next start settles
// what it left, and then the folder and the data file agree: the whole file
// in place and all its receipts charged, or no file and none charged, and
// no temporary file and no pending row left behind. Then kills held exactly
// before or after the rename (tests/peers/rename_hold.c): with the folder
// out of reach at the next start, settled by another system user of the
// same computer, by the same user after the settings lost their id, left
// by two other computers of this one's host name, two starts at once, and a
// start killed while it sets an undone remittance's file aside.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <QStandardPaths>
#include <QUuid>

#include <csignal>
#include <map>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "billing/remeses_interrompudes.h"
#include "billing/remeses_pendents.h"
#include "data/lock_file.h"
#include "platform/computer_name.h"
#include "platform/installation_id.h"
#include "platform/signed_files.h"
#include "remesa_fixture.h"
#include "support/motor_sql.h"
#include "support/other_user.h"

namespace orvalda::test {
namespace {

constexpr int kRebuts = 400;

// A user of a computer at a station: the user's own settings folder and
// home, the system's settings folder, the computer's machine id, and the
// system account the station runs under ("" for this process's own).
struct Usuari {
    QString casa, configuracio, sistema, idMaquina, compte;
};

// A station's process, as `usuari`; `reten` holds it at a rename
// (tests/peers/rename_hold.c: "abans:<path>" or "despres:<path>"). Another
// system account runs copies of the station and of the library it may reach.
void engega(QProcess& proces, const Usuari& usuari, const QStringList& arguments, const QString& reten = QString()) {
    QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
    entorn.insert(QStringLiteral("HOME"), usuari.casa);
    if (!reten.isEmpty()) {
        entorn.insert(QStringLiteral("LD_PRELOAD"),
                      usuari.compte.isEmpty() ? QStringLiteral(RENAME_HOLD) : forOtherUsers(RENAME_HOLD));
        entorn.insert(QStringLiteral("ORVALDA_RETEN_RENAME"), reten);
    }
    proces.setProcessEnvironment(entorn);
    if (usuari.compte.isEmpty()) {
        proces.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proces.start(QStringLiteral(REMESA_PEER), arguments);
    } else {
        proces.start(QStringLiteral("setpriv"), QStringList{"--reuid=" + usuari.compte, "--regid=" + usuari.compte,
                                                            "--clear-groups", "--pdeathsig=KILL", "--",
                                                            forOtherUsers(REMESA_PEER)} +
                                                    arguments);
    }
}

QStringList configuracioDe(const Usuari& usuari) { return {usuari.configuracio, usuari.sistema, usuari.idMaquina}; }

// The next line the station writes ("" when it ends or stays silent a minute).
QByteArray linia(QProcess& proces) {
    while (!proces.canReadLine())
        if (!proces.waitForReadyRead(60000)) return proces.canReadLine() ? proces.readLine().trimmed() : QByteArray();
    return proces.readLine().trimmed();
}

// The station, started and ready to write: the digest of the file it will write.
struct Estacio {
    QProcess proces;
    QByteArray resum;
};

void arrenca(Estacio& estacio, const QString& connexio, const QString& cami, const Usuari& usuari,
             const QString& rebuts = QString::number(kRebuts), const QString& reten = QString()) {
    engega(estacio.proces, usuari, QStringList{"grava", connexio, cami, rebuts} + configuracioDe(usuari), reten);
    const QByteArray primera = linia(estacio.proces);
    ASSERT_TRUE(primera.startsWith("ready ")) << primera.toStdString() << estacio.proces.readAllStandardError().toStdString();
    estacio.resum = primera.mid(6);
}

// Starts the station, lets it write and kills it held at the rename of its
// file into place, before or after it.
enum class Moment { AbansDelCanviDeNom, DespresDelCanviDeNom };
void mataAlCanviDeNom(Estacio& estacio, const QString& connexio, const QString& cami, const Usuari& usuari,
                      const QString& rebuts, Moment moment) {
    const QString reten = (moment == Moment::AbansDelCanviDeNom ? "abans:" : "despres:") + cami;
    arrenca(estacio, connexio, cami, usuari, rebuts, reten);
    if (::testing::Test::HasFatalFailure()) return;
    estacio.proces.write("go\n");
    ASSERT_EQ(linia(estacio.proces), "retingut") << estacio.proces.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(estacio.proces.processId()), SIGKILL);
    ASSERT_TRUE(estacio.proces.waitForFinished(30000));
}

// What a start of the station tells, by kind ("fet", "alerta", "pregunta").
struct Inici {
    QStringList fets, alertes, preguntes;
};
Inici inicia(const QString& connexio, const QString& carpeta, const Usuari& usuari, const QString& resposta = "no",
             const QString& reten = QString(), QProcess* retingut = nullptr) {
    QProcess propi;
    QProcess& proces = retingut ? *retingut : propi;
    engega(proces, usuari, QStringList{"inicia", connexio, carpeta} + configuracioDe(usuari) + QStringList{resposta},
           reten);
    Inici inici;
    for (QByteArray l; !(l = linia(proces)).isEmpty();) {
        if (l == "done" || l == "retingut") break;
        QString text = QString::fromUtf8(l.mid(l.indexOf(' ') + 1)).replace(QLatin1String("\\n"), QLatin1String("\n"));
        if (l.startsWith("fet ")) inici.fets << text;
        else if (l.startsWith("alerta ")) inici.alertes << text;
        else if (l.startsWith("pregunta ")) inici.preguntes << text;
        else ADD_FAILURE() << l.toStdString() << proces.readAllStandardError().toStdString();
    }
    if (!retingut) {
        EXPECT_TRUE(proces.waitForFinished(30000));
    }
    return inici;
}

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

    // This station: the test's own settings and machine id.
    Usuari aquest() const {
        return {t.temp.path(), t.temp.file(QStringLiteral("user")), t.temp.file(QStringLiteral("machine")),
                t.machineIdFile(), QString()};
    }
    // A start of this station; the user reads what it tells.
    AvisosRemeses acaba() { return acabaCom(t.settings); }
    AvisosRemeses acabaCom(SettingsStore& settings) {
        const AvisosRemeses avisos =
            AcabaRemesesInterrompudes(db(), t.dialogs, settings, carpeta, Alertes::DAquestNom);
        AvisosRemesesDits(db(), avisos);
        return avisos;
    }
    // Another user or computer, with a home of its own in the test's folder
    // and, unless given, a system settings folder of its own.
    Usuari usuari(const QString& nom, const QString& idMaquina, const QString& sistema = QString(),
                  const QString& compte = QString()) const {
        const QString casa = t.temp.file(nom);
        QDir().mkpath(casa);
        return {casa, casa + QStringLiteral("/.config/Orvalda"),
                sistema.isEmpty() ? casa + QStringLiteral("/etc-xdg-Orvalda") : sistema, idMaquina, compte};
    }
    QString pendents() {
        return valor(QStringLiteral("Select Count(*) From RemesesPendents")) + QLatin1Char('/') +
               valor(QStringLiteral("Select Count(*) From RemesesPendentsRebuts"));
    }
    QString quan() {
        const std::vector<RemesaPendent> files = LlegeixRemesesPendents(db());
        return files.empty() ? QString() : files[0].DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    void tornaAComencar() {
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        db().execute(QStringLiteral("Delete From RemesesPendents"));
        db().execute(QStringLiteral("Delete From RemesesPendentsRebuts"));
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, Impres=0"));
    }

    QString carpeta, cami;
};

TEST_F(RemesaMortaTest, KilledAtAnyMomentTheNextStartLeavesTheFileWithItsMarksOrNeither) {
    // One whole run first: how long writing and marking takes here.
    qint64 duradaNs = 0;
    {
        Estacio estacio;
        arrenca(estacio, t.context.CadenaConnexio, cami, aquest());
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
        arrenca(estacio, t.context.CadenaConnexio, cami, aquest());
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
        const AvisosRemeses avisos = acaba();
        if (!avisos.fets.isEmpty()) ++resoltes;
        EXPECT_EQ(avisos.alertes, QStringList());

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

TEST_F(RemesaMortaTest, KilledAfterItsRenameWithItsFolderAwayTheWholeFileEndsAsideNeverBesideUnmarkedReceipts) {
    Estacio estacio;
    mataAlCanviDeNom(estacio, t.context.CadenaConnexio, cami, aquest(), QString::number(kRebuts),
                     Moment::DespresDelCanviDeNom);
    if (HasFatalFailure()) return;
    // The file whole in place, its receipts charged, its row left.
    ASSERT_EQ(Sha256::ofFile(cami).toHex(), estacio.resum);
    ASSERT_EQ(marcats(), kRebuts);
    ASSERT_EQ(pendents(), "1/400");
    const QString quan = this->quan();

    // The stick is taken out; at the next start the user undoes the marks.
    const QString fora = carpeta + QStringLiteral(".fora");
    ASSERT_TRUE(QDir().rename(carpeta, fora));
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_EQ(acaba().fets, QStringList{kRemesaDesfetaSenseCarpeta.arg(cami).arg(kRebuts).arg(kRebuts).arg(carpeta)});
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, kPreguntaRemesaInaccessible.arg(cami, carpeta).arg(kRebuts));
    EXPECT_EQ(marcats(), 0);

    // The stick comes back: the next start sets the whole file aside and says so.
    ASSERT_TRUE(QDir().rename(fora, carpeta));
    const QString apartat = cami + kSufixApartat;
    EXPECT_EQ(acaba().fets, QStringList{kRemesaDesfetaApartada.arg(cami, quan, apartat)});
    EXPECT_FALSE(QFileInfo::exists(cami));
    EXPECT_EQ(Sha256::ofFile(apartat).toHex(), estacio.resum);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(apartat).fileName()});
    EXPECT_EQ(marcats(), 0);
    EXPECT_EQ(pendents(), "0/0");
    EXPECT_EQ(acaba().fets, QStringList());
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

// Two system users of one computer (the office's and the desk's): separate
// homes and settings, a system settings folder neither may write, one
// machine id. The office's remittance is killed just before or just after
// its rename; the desk's start settles it as the office's own start would.
// Kept in the office's own folder, out of the desk's sight, it is asked
// about; No leaves it to the office's start. Real system accounts where the
// test runs as the superuser, else two settings folders of this account.
TEST_F(RemesaMortaTest, AnotherUserOfTheComputerSettlesARemittanceKilledAroundItsRename) {
    const bool comptes = ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
    for (const QString compte : {"64001", "64002"}) {
        if (!comptes) break;
        const QString fora = unreachableBy(compte, compte, {forOtherUsers(REMESA_PEER), forOtherUsers(RENAME_HOLD)});
        if (!fora.isEmpty()) GTEST_SKIP() << fora.toStdString();
    }
    const QString sistema = t.temp.file(QStringLiteral("etc-xdg-Orvalda"));
    ASSERT_TRUE(QDir().mkpath(sistema));
    ASSERT_EQ(::chmod(QFile::encodeName(sistema).constData(), comptes ? 0755 : 0555), 0);
    const Usuari oficina = usuari(QStringLiteral("oficina"), t.machineIdFile(), sistema, comptes ? "64001" : "");
    const Usuari caixa = usuari(QStringLiteral("caixa"), t.machineIdFile(), sistema, comptes ? "64002" : "");
    const QString privada = oficina.casa + QStringLiteral("/remeses");
    ASSERT_TRUE(QDir().mkpath(privada));
    if (comptes) {
        for (const QString& obert : {t.temp.path(), carpeta})
            ASSERT_EQ(::chmod(QFile::encodeName(obert).constData(), 0777), 0);
        for (const QString& compartit : {path, LockFile::pathFor(path)})
            ASSERT_EQ(::chmod(QFile::encodeName(compartit).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(t.system.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(t.machineIdFile()).constData(), 0444), 0);
        const auto daA = [](const QString& cami, const Usuari& u) {
            return ::chown(QFile::encodeName(cami).constData(), u.compte.toUInt(), u.compte.toUInt()) == 0 &&
                   ::chmod(QFile::encodeName(cami).constData(), 0700) == 0;
        };
        ASSERT_TRUE(daA(oficina.casa, oficina) && daA(privada, oficina) && daA(caixa.casa, caixa));
    }
    struct Cas {
        const char* nom;
        Moment moment;
        bool aCasa;  // in the office's own folder
    };
    const Cas casos[] = {
        {"mort abans del canvi de nom", Moment::AbansDelCanviDeNom, false},
        {"mort després del canvi de nom", Moment::DespresDelCanviDeNom, false},
        {"mort abans del canvi de nom, a la carpeta de l'oficina", Moment::AbansDelCanviDeNom, true},
    };
    for (const Cas& c : casos) {
        if (c.aCasa && !comptes) continue;
        SCOPED_TRACE(c.nom);
        tornaAComencar();
        if (comptes) {
            ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0777), 0);
        }
        const QString fitxer = (c.aCasa ? privada : carpeta) + QStringLiteral("/remesa.xml");
        QFile::remove(fitxer);
        Estacio estacio;
        mataAlCanviDeNom(estacio, t.context.CadenaConnexio, fitxer, oficina, QString::number(kRebuts), c.moment);
        if (HasFatalFailure()) return;
        ASSERT_EQ(marcats(), kRebuts);
        ASSERT_EQ(pendents(), "1/400");

        const QString completada = kRemesaCompletada.arg(fitxer).arg(kRebuts);
        const Inici desDeCaixa = inicia(t.context.CadenaConnexio, carpeta, caixa);
        if (c.aCasa) {
            EXPECT_EQ(desDeCaixa.preguntes,
                      QStringList{kPreguntaRemesaInaccessible.arg(fitxer, privada).arg(kRebuts)});
            EXPECT_EQ(desDeCaixa.fets, QStringList());
            EXPECT_EQ(pendents(), "1/400");
            EXPECT_EQ(marcats(), kRebuts);
            // The office's own start.
            EXPECT_EQ(inicia(t.context.CadenaConnexio, carpeta, oficina).fets, QStringList{completada});
        } else {
            EXPECT_EQ(desDeCaixa.preguntes, QStringList());
            EXPECT_EQ(desDeCaixa.fets, QStringList{completada});
        }
        EXPECT_EQ(desDeCaixa.alertes, QStringList());
        EXPECT_EQ(Sha256::ofFile(fitxer).toHex(), estacio.resum);
        EXPECT_EQ(marcats(), kRebuts);
        EXPECT_EQ(pendents(), "0/0");
        EXPECT_EQ(QDir(QFileInfo(fitxer).path()).entryList({QStringLiteral(".orvalda-*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
    // The machine id names the computer: neither user's settings keep an id.
    for (const Usuari& u : {oficina, caixa})
        EXPECT_FALSE(QFileInfo::exists(u.configuracio + QStringLiteral("/machine/registry.ini"))) << u.casa.toStdString();
}

// The settings lose their id line after a kill (a profile reset). Keyed on
// the machine id, the remittance is still this computer's and is settled;
// on a system without a machine id its owner cannot be told any more: the
// start says so, naming the file, and undoes nothing.
TEST_F(RemesaMortaTest, AnIdLineLostAfterAKillStrandsNothingSilently) {
    for (const bool ambIdMaquina : {true, false}) {
        SCOPED_TRACE(ambIdMaquina ? "amb identificador de màquina" : "sense identificador de màquina");
        tornaAComencar();
        const Usuari u = usuari(ambIdMaquina ? QStringLiteral("amb") : QStringLiteral("sense"),
                                ambIdMaquina ? t.machineIdFile() : t.temp.file(QStringLiteral("cap-machine-id")));
        Estacio estacio;
        mataAlCanviDeNom(estacio, t.context.CadenaConnexio, cami, u, QString::number(kRebuts),
                         Moment::AbansDelCanviDeNom);
        if (HasFatalFailure()) return;
        const QString quan = this->quan();
        const QString registre = u.sistema + QStringLiteral("/registry.ini");
        QFile fitxer(registre);
        if (ambIdMaquina) {
            EXPECT_FALSE(fitxer.exists());
        } else {
            ASSERT_TRUE(fitxer.open(QIODevice::ReadWrite));
            QByteArray sense;
            for (const QByteArray& l : fitxer.readAll().split('\n'))
                if (!l.contains("IdInstalacio")) sense += l + '\n';
            ASSERT_TRUE(fitxer.resize(0));
            fitxer.write(sense);
            fitxer.close();
        }
        SettingsStore seva = SettingsStore::forUser(u.configuracio, u.sistema, {u.idMaquina});
        const AvisosRemeses avisos = acabaCom(seva);
        if (ambIdMaquina) {
            EXPECT_EQ(avisos.fets, QStringList{kRemesaCompletada.arg(cami).arg(kRebuts)});
            EXPECT_EQ(avisos.alertes, QStringList());
            EXPECT_EQ(Sha256::ofFile(cami).toHex(), estacio.resum);
            EXPECT_EQ(pendents(), "0/0");
        } else {
            EXPECT_EQ(avisos.fets, QStringList());
            EXPECT_EQ(avisos.alertes, QStringList{kRemesaDelMateixNom.arg(cami, quan, NomOrdinador()).arg(kRebuts)});
            EXPECT_FALSE(QFileInfo::exists(cami));
            EXPECT_EQ(temporals().size(), 1);
            EXPECT_EQ(pendents(), "1/400");
        }
        EXPECT_EQ(marcats(), kRebuts);
        EXPECT_TRUE(t.dialogs.calls().empty());
    }
}

// Two other computers with this one's host name (each its own machine id
// and boot), killed before and after their rename. A start here settles
// neither, whether their folder is seen or not, and tells both at every
// start, naming each file; each computer's own start settles its own.
TEST_F(RemesaMortaTest, TwoComputersWithOneHostNameNeverSettleEachOthersRemittanceAndSaySo) {
    struct Ordinador {
        QString nom, cami, rebuts;
        Moment moment;
        Usuari usuari;
        Estacio estacio;
    } ordinadors[2];
    ordinadors[0].nom = QStringLiteral("ordinador-a");
    ordinadors[0].cami = carpeta + QStringLiteral("/a.xml");
    ordinadors[0].rebuts = QStringLiteral("1-200");
    ordinadors[0].moment = Moment::AbansDelCanviDeNom;
    ordinadors[1].nom = QStringLiteral("ordinador-b");
    ordinadors[1].cami = carpeta + QStringLiteral("/b.xml");
    ordinadors[1].rebuts = QStringLiteral("201-400");
    ordinadors[1].moment = Moment::DespresDelCanviDeNom;
    for (Ordinador& o : ordinadors) {
        const QString idMaquina = t.temp.file(o.nom + QStringLiteral("-machine-id"));
        TestContext::writeMachineId(idMaquina);
        o.usuari = usuari(o.nom, idMaquina);
        mataAlCanviDeNom(o.estacio, t.context.CadenaConnexio, o.cami, o.usuari, o.rebuts, o.moment);
        if (HasFatalFailure()) return;
    }
    // Started on boots of their own.
    for (const RemesaPendent& r : LlegeixRemesesPendents(db())) {
        QStringList parts = r.Execucio.split(QLatin1Char('/'));
        ASSERT_EQ(parts.size(), 4);
        parts[1] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db().execute(QStringLiteral("Update RemesesPendents Set Execucio=? Where IdRemesa=?"),
                     {parts.join(QLatin1Char('/')), r.IdRemesa});
    }
    ASSERT_EQ(marcats(), kRebuts);
    const std::vector<RemesaPendent> files = LlegeixRemesesPendents(db());
    ASSERT_EQ(files.size(), 2u);
    QStringList alertes;
    std::map<QString, QString> alertaDe;
    for (const RemesaPendent& r : files) {
        alertes << kRemesaDelMateixNom.arg(r.Cami, r.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                           NomOrdinador())
                       .arg(200);
        alertaDe[r.Cami] = alertes.back();
    }
    const QStringList carpetaAbans = QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    const QString fora = carpeta + QStringLiteral(".fora");
    ASSERT_TRUE(QDir().rename(carpeta, fora));
    const AvisosRemeses senseCarpeta = acaba();
    ASSERT_TRUE(QDir().rename(fora, carpeta));
    for (const AvisosRemeses& avisos : {senseCarpeta, acaba(), acaba()}) {
        EXPECT_EQ(avisos.fets, QStringList());
        EXPECT_EQ(avisos.alertes, alertes);
    }
    EXPECT_TRUE(t.dialogs.calls().empty()) << "no question about another computer's folder";
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name), carpetaAbans);
    EXPECT_EQ(pendents(), "2/400");
    EXPECT_EQ(marcats(), kRebuts);

    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const Ordinador& o = ordinadors[n];
        const Inici propi = inicia(t.context.CadenaConnexio, carpeta, o.usuari);
        EXPECT_EQ(propi.fets, QStringList{kRemesaCompletada.arg(o.cami).arg(200)});
        EXPECT_EQ(propi.alertes, n == 0 ? QStringList{alertaDe[ordinadors[1].cami]} : QStringList());
        EXPECT_EQ(Sha256::ofFile(o.cami).toHex(), o.estacio.resum);
    }
    EXPECT_EQ(pendents(), "0/0");
    EXPECT_EQ(marcats(), kRebuts);
    EXPECT_EQ(temporals(), QStringList());
}

// Two starts of this computer at once (two of its users logging in together)
// find one remittance killed before its rename: one is held just before it
// puts the file in place while the other completes it; let go, it finds the
// file in place and says the remittance was completed, as the other did.
TEST_F(RemesaMortaTest, TwoStartsAtOnceBothTellTheRemittanceCompleted) {
    Estacio estacio;
    mataAlCanviDeNom(estacio, t.context.CadenaConnexio, cami, aquest(), QString::number(kRebuts),
                     Moment::AbansDelCanviDeNom);
    if (HasFatalFailure()) return;
    const QStringList completada{kRemesaCompletada.arg(cami).arg(kRebuts)};
    QProcess retingut;
    EXPECT_EQ(inicia(t.context.CadenaConnexio, carpeta, aquest(), QStringLiteral("no"), "abans:" + cami, &retingut)
                  .fets,
              QStringList());
    EXPECT_EQ(acaba().fets, completada);

    ::kill(static_cast<pid_t>(retingut.processId()), SIGCONT);
    QStringList fets;
    for (QByteArray l; !(l = linia(retingut)).isEmpty() && l != "done";)
        fets << QString::fromUtf8(l.mid(l.indexOf(' ') + 1));
    EXPECT_EQ(fets, completada);
    ASSERT_TRUE(retingut.waitForFinished(30000));
    EXPECT_EQ(Sha256::ofFile(cami).toHex(), estacio.resum);
    EXPECT_EQ(marcats(), kRebuts);
    EXPECT_EQ(pendents(), "0/0");
    EXPECT_EQ(temporals(), QStringList());
}

// A start killed while it sets an undone remittance's whole file aside, just
// before or just after the rename to ".no-enviar": the next start sets it
// aside or finds it there, and tells it; the one after says nothing more.
TEST_F(RemesaMortaTest, AStartKilledWhileSettingAnUndoneFileAsideLeavesItToldAtTheNextStart) {
    for (const Moment moment : {Moment::AbansDelCanviDeNom, Moment::DespresDelCanviDeNom}) {
        SCOPED_TRACE(moment == Moment::AbansDelCanviDeNom ? "abans" : "després");
        tornaAComencar();
        t.dialogs.clear();
        Estacio estacio;
        mataAlCanviDeNom(estacio, t.context.CadenaConnexio, cami, aquest(), QString::number(kRebuts),
                         Moment::DespresDelCanviDeNom);
        if (HasFatalFailure()) return;
        const QString quan = this->quan();
        const QString fora = carpeta + QStringLiteral(".fora");
        ASSERT_TRUE(QDir().rename(carpeta, fora));
        t.dialogs.answerMessage(msg::Yes);
        ASSERT_EQ(acaba().fets.size(), 1);
        ASSERT_TRUE(QDir().rename(fora, carpeta));
        ASSERT_EQ(pendents(), "1/0");

        const QString apartat = cami + kSufixApartat;
        QProcess retingut;
        const Inici mort = inicia(t.context.CadenaConnexio, carpeta, aquest(), QStringLiteral("no"),
                                  (moment == Moment::AbansDelCanviDeNom ? "abans:" : "despres:") + apartat, &retingut);
        EXPECT_EQ(mort.fets, QStringList()) << "nothing told before the kill";
        ::kill(static_cast<pid_t>(retingut.processId()), SIGKILL);
        ASSERT_TRUE(retingut.waitForFinished(30000));
        EXPECT_EQ(QFileInfo::exists(cami), moment == Moment::AbansDelCanviDeNom);
        EXPECT_EQ(pendents(), "1/0");

        EXPECT_EQ(acaba().fets, QStringList{kRemesaDesfetaApartada.arg(cami, quan, apartat)});
        EXPECT_EQ(Sha256::ofFile(apartat).toHex(), estacio.resum);
        EXPECT_FALSE(QFileInfo::exists(cami));
        EXPECT_EQ(pendents(), "0/0");
        EXPECT_EQ(acaba().fets, QStringList());
        EXPECT_EQ(marcats(), 0);
    }
}

}  // namespace
}  // namespace orvalda::test
