// A one-time script run cut off half-way: a station running it in a process
// of its own is stopped by the engine's own hooks at a chosen moment (a line
// applied but its transaction not yet committed, its count being written, the
// commit about to be made) and killed there (kill -9). The next start names
// the lines that did not run; none of them is one the data file kept, and
// every line before them is. Putting exactly those lines back as Canvis.SQL,
// as the README says, runs no line twice and leaves none out. Then a count
// the data file will not take, unreadable progress files, and the states a
// run can be left in.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/table_schema.h"
#include "platform/file_errors.h"
#include "support/small_disk.h"
#include "upgrade/frm_sql.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

QStringList fitxers(const QString& carpeta, const QString& patro) {
    return QDir(carpeta).entryList({patro}, QDir::Files | QDir::Hidden, QDir::Name);
}

void escriu(const QString& cami, const QByteArray& bytes) {
    QFile file(cami);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray insereix(int n) { return "Insert Into T Values (" + QByteArray::number(n) + ")"; }

QByteArray uneix(const QList<QByteArray>& linies, qsizetype des = 0) {
    QByteArray bytes;
    for (qsizetype i = des; i < linies.size(); ++i) bytes += linies[i] + "\r\n";
    return bytes;
}

// The numbers the lines before `fins` (1-based, not included) insert, in order.
QString insercionsAbans(const QList<QByteArray>& linies, qsizetype fins) {
    static const QRegularExpression insert(QStringLiteral("^Insert Into T Values \\((\\d+)\\)$"));
    QStringList numeros;
    for (qsizetype i = 0; i + 1 < fins && i < linies.size(); ++i) {
        const QRegularExpressionMatch m = insert.match(QString::fromLatin1(linies[i]));
        if (m.hasMatch()) numeros << m.captured(1);
    }
    return numeros.join(QLatin1Char(','));
}

QString filesDeT(Connection& connexio) {
    return connexio.scalar("Select group_concat(N, ',') From (Select N From T Order By N)").toString();
}

qint64 taulesDeProgres(Connection& connexio) {
    Statement s = engineStatement(connexio, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'ProgresCanvis%'");
    return s.step() ? s.column(0).toLong() : -1;
}

// The first line the message names as not run: 1 when none ran.
qint64 primeraPendent(const QString& missatge) {
    static const QRegularExpression varies(QStringLiteral("no s'han executat les línies de la (\\d+) a la \\d+"));
    static const QRegularExpression darrera(QStringLiteral("no s'ha executat la línia (\\d+) \\(la darrera\\)"));
    if (const auto m = varies.match(missatge); m.hasMatch()) return m.captured(1).toLongLong();
    if (const auto m = darrera.match(missatge); m.hasMatch()) return m.captured(1).toLongLong();
    EXPECT_TRUE(missatge.contains("no se n'ha executat cap línia")) << missatge.toStdString();
    return 1;
}

// The driver's stops, each killed (kill -9) or let go on after a second
// (longer than a group of commands may stay open, so the group ends there).
struct Estacio {
    QProcess proces;
    QString sortida;

    void arrenca(const QStringList& arguments) {
        proces.start(QStringLiteral(SCRIPT_DRIVER_PATH), arguments);
        ASSERT_TRUE(proces.waitForStarted());
    }
    // Waits for the next stop; false when the run ended first.
    bool aturat() {
        while (!proces.canReadLine()) {
            if (!proces.waitForReadyRead(60000)) return false;
        }
        const QString linia = QString::fromUtf8(proces.readLine()).trimmed();
        sortida += linia + '\n';
        return linia == "aturat";
    }
    // Once it has really stopped: a SIGCONT sent between its "aturat" and
    // its stop would be lost.
    void esperaQueSAturi() {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(proces.processId()));
        for (int i = 0; i < 3000; ++i) {
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                stat.close();
                const qsizetype tancament = text.lastIndexOf(')');
                if (tancament > 0 && text.mid(tancament + 2, 1) == "T") return;
            }
            QThread::msleep(10);
        }
        ADD_FAILURE() << "the station did not stop";
    }
    void continua(bool pausa = true) {
        esperaQueSAturi();
        if (pausa) QThread::sleep(1);
        ::kill(static_cast<pid_t>(proces.processId()), SIGCONT);
    }
    void mata() {
        proces.kill();
        ASSERT_TRUE(proces.waitForFinished(30000));
        ASSERT_EQ(proces.exitStatus(), QProcess::CrashExit);
    }
    // What the run said, once it ended by itself.
    QStringList acaba() {
        EXPECT_TRUE(proces.waitForFinished(60000));
        sortida += QString::fromUtf8(proces.readAllStandardOutput());
        QStringList missatges;
        for (const QString& linia : sortida.split('\n'))
            if (linia.startsWith("missatge: ")) missatges << linia.mid(10).replace("\\r\\n", "\r\n");
        return missatges;
    }
};

// The lines named put back as Canvis.SQL and run as the next start runs
// them: afterwards every insert of the script is in T exactly once.
void tornaAPosar(TestContext& t, const QList<QByteArray>& linies, qint64 primera, int insercions) {
    escriu(t.temp.file("Canvis.SQL"), uneix(linies, primera - 1));
    frmSQL finestra(t.context, "1.0");
    finestra.NomSQL = t.temp.file("Canvis.SQL");
    finestra.CanviVersions = false;
    finestra.show();
    finestra.Form_Activate();
    EXPECT_EQ(finestra.fallades(), 0);
    EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From T").toLong(), insercions) << "no line left out";
    EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From (Select Distinct N From T)").toLong(), insercions)
        << "no line run twice";
    EXPECT_EQ(t.context.Connexio.scalar("Select max(N) From T").toLong(), insercions);
}

}  // namespace

TEST(ScriptInterromput, AStationKilledBetweenALineAndItsCountNamesOnlyLinesTheFileLacks) {
    // Grouped lines: the program commits a group of plain lines with their
    // count. The script's own transactions: BEGIN, three lines, COMMIT, five
    // times. Lines that commit on their own: plain lines outside the script's
    // transaction and a VACUUM, which cannot be inside one.
    QList<QByteArray> agrupades;
    for (int i = 1; i <= 2000; ++i) agrupades << insereix(i);
    QList<QByteArray> propies;
    for (int b = 0; b < 5; ++b) propies << "BEGIN" << insereix(3 * b + 1) << insereix(3 * b + 2) << insereix(3 * b + 3) << "COMMIT";
    const QList<QByteArray> soles = {"BEGIN", insereix(1), "COMMIT", insereix(2), insereix(3), "VACUUM", insereix(4), insereix(5)};

    // The record's changes: its row, its line count, then each count; the
    // commits: the record made, its line count, then the lines'.
    struct Case {
        const char* what;
        QList<QByteArray> linies;
        QString aturades;  // the last one is killed, the others go on
        qint64 primera;    // the first line named; 0: any but the first
        QString contrasenya;
    } cases[] = {
        {"grouped: the second group's count", agrupades, "fila:5,registre:4", 0, {}},
        {"grouped, keyed data file: the second group's commit", agrupades, "fila:5,commit:4", 0, "clau secreta"},
        {"grouped: the first group's commit", agrupades, "commit:3", 1, {}},
        {"own transactions: a line inside the first", propies, "registre:5", 1, {}},
        {"own transactions: the second's BEGIN counted", propies, "registre:8", 6, {}},
        {"own transactions: the second's COMMIT", propies, "commit:4", 6, {}},
        {"own transactions: a line of the third applied", propies, "fila:8", 11, {}},
        {"a line outside the script's transaction, at its count", soles, "registre:6", 4, {}},
        {"a line outside the script's transaction, at its commit", soles, "commit:4", 4, {}},
        {"a VACUUM, at its count before it runs", soles, "registre:8", 6, {}},
        {"the line after a VACUUM, at its count", soles, "registre:9", 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        const QString carpeta = t.temp.path();
        const QString dades = t.makeDatabase({"Create Table T (N Long)"}, c.contrasenya);
        const QString canvis = t.temp.file("Canvis.SQL");
        escriu(canvis, uneix(c.linies));
        const int insercions = insercionsAbans(c.linies, c.linies.size() + 1).count(',') + 1;

        Estacio estacio;
        estacio.arrenca({dades, c.contrasenya, canvis, c.aturades});
        const qsizetype aturades = c.aturades.count(',') + 1;
        for (qsizetype i = 0; i < aturades; ++i) {
            ASSERT_TRUE(estacio.aturat()) << "the run ended before its stop: " << estacio.sortida.toStdString();
            if (i + 1 < aturades) estacio.continua();
        }
        estacio.mata();

        const QStringList apartats = fitxers(carpeta, "Canvis-*.SQL");
        ASSERT_EQ(apartats.size(), 1);
        const QString apartat = QDir(carpeta).filePath(apartats[0]);
        const QString log = FitxerDelScript(apartat, "log");
        QStringList restes = fitxers(carpeta, "Canvis-*");
        restes.sort();
        QStringList esperades{apartats[0], QFileInfo(FitxerDelScript(apartat, "progres")).fileName()};
        esperades.sort();
        EXPECT_EQ(restes.join(' '), esperades.join(' ')) << "the script and the file naming its record, no journal of another file";
        EXPECT_FALSE(QFile::exists(canvis));

        // The next start.
        t.context.CadenaConnexio = FormaCadenaConnexio(dades, c.contrasenya);
        t.context.Connexio.open(t.context.CadenaConnexio);
        AvisaScriptsInterromputs(t.context, carpeta);
        ASSERT_EQ(t.dialogs.messages().size(), 1u);
        const QString missatge = t.dialogs.messages()[0];
        const qint64 primera = primeraPendent(missatge);
        if (c.primera > 0) {
            EXPECT_EQ(primera, c.primera);
        } else {
            EXPECT_GT(primera, 1) << "some lines were kept";
        }
        const QString pendents = missatges_script::LiniesPendents(primera, c.linies.size());
        EXPECT_EQ(missatge, missatges_script::Interromput.arg(apartat, pendents, test::vegiRegistre(log)));
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Exclamation);
        EXPECT_EQ(test::liniesLog(log), QStringList{": Execució interrompuda: " + pendents});
        // Every line before those named is in the file, none of them is.
        EXPECT_EQ(filesDeT(t.context.Connexio), insercionsAbans(c.linies, primera));
        EXPECT_EQ(test::bytesDe(apartat), uneix(c.linies)) << "the script stays as it was";
        EXPECT_TRUE(fitxers(carpeta, "Canvis-*.progres").isEmpty());
        EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
        EXPECT_TRUE(fitxers(carpeta, "*journal*").isEmpty());
        EXPECT_TRUE(fitxers(carpeta, "*-mj*").isEmpty());

        // Told once; the script is not run again by itself.
        t.dialogs.clear();
        AvisaScriptsInterromputs(t.context, carpeta);
        EXPECT_TRUE(t.dialogs.calls().empty());

        tornaAPosar(t, c.linies, primera, insercions);
        EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
        t.context.Connexio.close();
    }
}

// Another station reads the data file through the commit of the second
// group and for longer than the busy wait: the commit, and with it the
// group's count, cannot be made. The group's lines are undone, the run stops
// and says which lines did not run; its record stays while the other station
// still reads (it cannot be removed), and the next start tells it again.
TEST(ScriptInterromput, ACountTheDataFileWillNotTakeUndoesItsLinesAndStopsTheRun) {
    TestContext t;
    const QString carpeta = t.temp.path();
    const QString dades = t.makeDatabase({"Create Table T (N Long)"});
    QList<QByteArray> linies;
    for (int i = 1; i <= 2000; ++i) linies << insereix(i);
    const QString canvis = t.temp.file("Canvis.SQL");
    escriu(canvis, uneix(linies));

    Estacio estacio;
    estacio.arrenca({dades, QString(), canvis, "fila:5,registre:4", "500"});
    ASSERT_TRUE(estacio.aturat());
    estacio.continua();
    ASSERT_TRUE(estacio.aturat()) << "at the second group's count";
    Connection lector;
    lector.open(FormaCadenaConnexio(dades, QString()));
    lector.begin();
    const qint64 vistes = lector.scalar("Select count(*) From T").toLong();
    estacio.continua(false);
    const QStringList missatges = estacio.acaba();
    EXPECT_EQ(estacio.proces.exitCode(), 1);
    lector.rollback();
    lector.close();

    const QStringList apartats = fitxers(carpeta, "Canvis-*.SQL");
    ASSERT_EQ(apartats.size(), 1);
    const QString apartat = QDir(carpeta).filePath(apartats[0]);
    const QString log = FitxerDelScript(apartat, "log");
    ASSERT_EQ(missatges.size(), 1) << estacio.sortida.toStdString();
    const qint64 primera = primeraPendent(missatges[0]);
    EXPECT_EQ(primera, vistes + 1) << "the first group stayed, the second did not";
    EXPECT_GT(primera, 1);
    const QString pendents = missatges_script::LiniesPendents(primera, linies.size());
    const QRegularExpression aturat(QRegularExpression::escape(missatges_script::Aturat.arg(apartat, "MOTIU", pendents, test::vegiRegistre(log)))
                                        .replace("MOTIU", "\\d+ La base de dades està bloquejada per una altra estació"));
    EXPECT_TRUE(aturat.match(missatges[0]).hasMatch()) << missatges[0].toStdString();
    // Written by the station at its own time: the line after its date and time.
    const QString linia = QString::fromUtf8(test::bytesDe(log)).mid(19);
    EXPECT_TRUE(linia.startsWith(": Execució aturada, no s'ha pogut anotar el progrés (")) << linia.toStdString();
    EXPECT_TRUE(linia.endsWith("): " + pendents + "\r\n"));
    EXPECT_EQ(test::bytesDe(apartat), uneix(linies));
    EXPECT_EQ(fitxers(carpeta, "Canvis-*.progres").size(), 1) << "its record could not be removed while the file was read";

    t.context.CadenaConnexio = FormaCadenaConnexio(dades, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);
    EXPECT_EQ(filesDeT(t.context.Connexio), insercionsAbans(linies, primera));
    AvisaScriptsInterromputs(t.context, carpeta);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{missatges_script::Interromput.arg(apartat, pendents, test::vegiRegistre(log))});
    EXPECT_TRUE(fitxers(carpeta, "Canvis-*.progres").isEmpty());
    EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
    tornaAPosar(t, linies, primera, 2000);
}

// Another station reads the data file through the COMMIT of the script's
// second block, for longer than the busy wait: the COMMIT fails with the
// block still open. The block is undone and the run stops there, naming the
// lines from its BEGIN; nothing after it runs.
TEST(ScriptInterromput, ACommitTheDataFileWillNotTakeUndoesItsBlockAndStopsTheRun) {
    TestContext t;
    const QString carpeta = t.temp.path();
    const QString dades = t.makeDatabase({"Create Table T (N Long)"});
    QList<QByteArray> linies;
    for (int b = 0; b < 3; ++b) linies << "BEGIN" << insereix(3 * b + 1) << insereix(3 * b + 2) << insereix(3 * b + 3) << "COMMIT";
    const QString canvis = t.temp.file("Canvis.SQL");
    escriu(canvis, uneix(linies));

    Estacio estacio;
    estacio.arrenca({dades, QString(), canvis, "fila:5", "500"});
    ASSERT_TRUE(estacio.aturat()) << "at a line of the second block";
    Connection lector;
    lector.open(FormaCadenaConnexio(dades, QString()));
    lector.begin();
    EXPECT_EQ(lector.scalar("Select count(*) From T").toLong(), 3);
    estacio.continua(false);
    const QStringList missatges = estacio.acaba();
    EXPECT_EQ(estacio.proces.exitCode(), 1);
    lector.rollback();
    lector.close();

    const QString apartat = QDir(carpeta).filePath(fitxers(carpeta, "Canvis-*.SQL").value(0));
    const QString log = FitxerDelScript(apartat, "log");
    const QString pendents = missatges_script::LiniesPendents(6, linies.size());
    const QString motiu = "5 La base de dades està bloquejada per una altra estació";
    EXPECT_EQ(missatges.join('|').toStdString(),
              missatges_script::Desfet.arg(apartat, "10", motiu, pendents, test::vegiRegistre(log)).toStdString());
    QStringList esperades{":         Error: " + motiu + " Comanda: COMMIT",
                          missatges_script::LiniaLogDesfet.arg("10", motiu, pendents)};
    QStringList escrites;
    // Written by the station at its own time: each line after its date and time.
    for (const QByteArray& linia : test::bytesDe(log).split('\n'))
        if (!linia.isEmpty()) escrites << QString::fromUtf8(linia.mid(19)).trimmed();
    EXPECT_EQ(escrites.join('|').toStdString(), esperades.join('|').trimmed().toStdString());
    EXPECT_EQ(test::bytesDe(apartat), uneix(linies));

    t.context.CadenaConnexio = FormaCadenaConnexio(dades, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);
    EXPECT_EQ(filesDeT(t.context.Connexio), "1,2,3") << "the first block only";
    AvisaScriptsInterromputs(t.context, carpeta);
    for (const QString& avis : t.dialogs.messages())
        EXPECT_EQ(avis, missatges_script::Interromput.arg(apartat, pendents, test::vegiRegistre(log)));
    EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
    tornaAPosar(t, linies, 6, 9);
}

// The data file on a disk that fills up while a script of blocks (BEGIN, 200
// lines, COMMIT) runs: the first block the disk cannot take is undone by the
// data file, and the run stops there instead of going on after it. The user
// and the log are told the lines that did not run from that block's BEGIN;
// every block before it is in the file whole, none after it. Once the disk
// has room, those lines put back as Canvis.SQL give every row once.
TEST(ScriptInterromput, AFullDiskStopsTheRunAtTheBlockItUndid) {
    TestContext t;
    test::SmallDisk disc(t.temp.file("disc"), 1536);
    if (!disc.mounted()) GTEST_SKIP() << disc.reason().toStdString();
    const QString dades = t.temp.file("disc/Orvalda.mdb");
    Connection::createFile(dades);
    test::executaA(dades, {"Create Table T (N Long, Texte Text (200))"});
    constexpr int kBlocs = 100, kPerBloc = 200;
    const QByteArray texte(120, 'x');
    QList<QByteArray> linies;
    for (int b = 0; b < kBlocs; ++b) {
        linies << "BEGIN";
        for (int i = 1; i <= kPerBloc; ++i)
            linies << "Insert Into T Values (" + QByteArray::number(b * kPerBloc + i) + ", '" + texte + "')";
        linies << "COMMIT";
    }
    const QString canvis = t.temp.file("Canvis.SQL");
    escriu(canvis, uneix(linies));
    t.context.CadenaConnexio = FormaCadenaConnexio(dades, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);

    frmSQL finestra(t.context, "1.0");
    finestra.NomSQL = canvis;
    finestra.CanviVersions = false;
    finestra.show();
    finestra.Form_Activate();

    const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
    const QString log = FitxerDelScript(apartat, "log");
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    const QString missatge = t.dialogs.messages()[0];
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    const qint64 files = t.context.Connexio.scalar("Select count(*) From T").toLong();
    ASSERT_GT(files, 0) << "some blocks fitted";
    ASSERT_LT(files, kBlocs * kPerBloc) << "the disk filled up";
    EXPECT_EQ(files % kPerBloc, 0) << "whole blocks only";
    const qint64 bloc = files / kPerBloc;  // the block undone, from 0
    const qint64 primera = bloc * (kPerBloc + 2) + 1;  // its BEGIN
    EXPECT_EQ(primeraPendent(missatge), primera) << missatge.toStdString();
    const QString pendents = missatges_script::LiniesPendents(primera, linies.size());
    // The line that failed: in the block that was undone.
    static const QRegularExpression desfet(QStringLiteral("la línia (\\d+) ha fallat \\((13 [^)]*)\\)"));
    const QRegularExpressionMatch m = desfet.match(missatge);
    ASSERT_TRUE(m.hasMatch()) << missatge.toStdString();
    const qint64 fallada = m.captured(1).toLongLong();
    EXPECT_GE(fallada, primera);
    EXPECT_LE(fallada, primera + kPerBloc + 1);
    EXPECT_EQ(missatge, missatges_script::Desfet.arg(apartat, m.captured(1), m.captured(2), pendents, test::vegiRegistre(log)));
    const QStringList liniesLog = test::liniesLog(log);
    ASSERT_FALSE(liniesLog.isEmpty());
    EXPECT_EQ(liniesLog.last(), missatges_script::LiniaLogDesfet.arg(m.captured(1), m.captured(2), pendents));
    EXPECT_TRUE(liniesLog.first().startsWith(":         Error: 13 ")) << liniesLog.first().toStdString();
    EXPECT_EQ(test::bytesDe(apartat), uneix(linies)) << "the script stays for the user";
    EXPECT_FALSE(QFile::exists(canvis));
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    QStringList abans;
    for (qint64 n = 1; n <= files; ++n) abans << QString::number(n);
    EXPECT_EQ(filesDeT(t.context.Connexio), abans.join(',')) << "each block before it whole";

    // Room again: the next start tells what is left, if the record could not
    // be removed on the full disk; the lines named then run once each.
    ASSERT_TRUE(disc.grow(64 * 1024));
    t.dialogs.clear();
    AvisaScriptsInterromputs(t.context, t.temp.path());
    for (const QString& avis : t.dialogs.messages())
        EXPECT_EQ(avis, missatges_script::Interromput.arg(apartat, pendents, test::vegiRegistre(log)));
    EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
    tornaAPosar(t, linies, primera, kBlocs * kPerBloc);
    t.context.Connexio.close();
}

// Two stations starting together with one Canvis.SQL in a shared program
// folder: one runs it, every row once; the other is told, in Catalan, that
// another station runs it or has run it, never that it stays to run later.
TEST(ScriptInterromput, TwoStationsStartingTogetherRunTheScriptOnce) {
    QList<QByteArray> linies;
    for (int i = 1; i <= 300; ++i) linies << insereix(i);
    for (int ronda = 0; ronda < 8; ++ronda) {
        SCOPED_TRACE(ronda);
        TestContext t;
        const QString dades = t.makeDatabase({"Create Table T (N Long)"});
        const QString canvis = t.temp.file("Canvis.SQL");
        escriu(canvis, uneix(linies));
        Estacio estacions[2];
        for (Estacio& estacio : estacions) estacio.arrenca({dades, QString(), canvis, "fila:999999"});
        QStringList dits;
        for (Estacio& estacio : estacions) {
            const QStringList missatges = estacio.acaba();
            EXPECT_EQ(estacio.proces.exitCode(), 0) << estacio.sortida.toStdString();
            dits << missatges;
        }
        EXPECT_EQ(dits.join('|').toStdString(), missatges_sql::PresPerUnaAltra.arg(canvis).toStdString())
            << "one ran it, the other was told";
        t.context.Connexio.open(FormaCadenaConnexio(dades, QString()));
        EXPECT_EQ(filesDeT(t.context.Connexio), insercionsAbans(linies, linies.size() + 1)) << "every row once";
        EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
        EXPECT_TRUE(fitxers(t.temp.path(), "Canvis*").isEmpty());
    }
}

// The station that starts second finds the data file held by the first at
// the moment the first has taken the script: its progress file made, the
// script not yet moved; or the script moved and counted. It says so, and the
// first runs every line.
TEST(ScriptInterromput, AStationThatFindsTheScriptTakenSaysSo) {
    QList<QByteArray> linies;
    for (int i = 1; i <= 50; ++i) linies << insereix(i);
    const struct {
        const char* what;
        const char* aturada;
    } cases[] = {
        {"its progress file made", "registre:1"},
        {"its name gone", "registre:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        const QString dades = t.makeDatabase({"Create Table T (N Long)"});
        const QString canvis = t.temp.file("Canvis.SQL");
        escriu(canvis, uneix(linies));
        Estacio primera;
        primera.arrenca({dades, QString(), canvis, c.aturada});
        ASSERT_TRUE(primera.aturat());
        primera.esperaQueSAturi();
        Estacio segona;
        segona.arrenca({dades, QString(), canvis, "fila:999999", "300"});
        EXPECT_EQ(segona.acaba().join('|').toStdString(), missatges_sql::PresPerUnaAltra.arg(canvis).toStdString());
        primera.continua(false);
        EXPECT_EQ(primera.acaba(), QStringList{});
        EXPECT_EQ(primera.proces.exitCode(), 0);
        t.context.Connexio.open(FormaCadenaConnexio(dades, QString()));
        EXPECT_EQ(filesDeT(t.context.Connexio), insercionsAbans(linies, linies.size() + 1));
        EXPECT_TRUE(fitxers(t.temp.path(), "Canvis*").isEmpty());
    }
}

TEST(ScriptInterromput, AProgressFileThatCannotBeReadIsKeptAndNamedAtEveryStart) {
    struct Case {
        const char* what;
        QByteArray contingut;
        bool illegible;  // no permission to read it
        QString motiu;   // "" when the system's reason
    } cases[] = {
        {"not text", "\xff\xfe\x00\x01Registre", false, "el seu contingut no és vàlid"},
        {"no data file", "Registre=ProgresCanvis_20261216_090000_0123abcd\n", false, "el seu contingut no és vàlid"},
        {"a table name that is not the run's",
         "Registre=T]; DROP TABLE T; --\nDades=/tmp/Orvalda.mdb\n", false, "el seu contingut no és vàlid"},
        {"no permission to read it", "Registre=ProgresCanvis_20261216_090000_0123abcd\nDades=/tmp/Orvalda.mdb\n",
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.illegible && ::geteuid() == 0) {
            // The superuser reads whatever the permissions say.
            continue;
        }
        TestContext t;
        t.openNewDatabase({"Create Table T (N Long)", "Insert Into T Values (1)"});
        const QString carpeta = t.temp.path();
        const QString apartat = t.temp.file("Canvis-20261216-090000.SQL");
        const QString cami = FitxerDelScript(apartat, kExtensioProgres);
        escriu(apartat, "Insert Into T Values (2)\r\n");
        escriu(cami, c.contingut);
        if (c.illegible) QFile::setPermissions(cami, QFileDevice::WriteOwner);

        for (int inici = 0; inici < 2; ++inici) {
            t.dialogs.clear();
            AvisaScriptsInterromputs(t.context, carpeta);
            ASSERT_EQ(t.dialogs.messages().size(), 1u);
            const QString motiu = c.motiu.isEmpty() ? file_errors::systemReason(EACCES) : c.motiu;
            EXPECT_EQ(t.dialogs.messages()[0], missatges_script::ProgresIllegible.arg(cami, apartat, motiu));
            EXPECT_TRUE(QFile::exists(cami));
            EXPECT_TRUE(QFile::exists(apartat));
        }
        EXPECT_EQ(test::liniesLog(FitxerDelScript(apartat, "log")).size(), 2);
        EXPECT_EQ(filesDeT(t.context.Connexio), "1") << "nothing ran, nothing was dropped";
    }
}

// Two stations starting together on one program folder after a run was cut
// off: while the first shows what it finds in one progress file, the other
// tells of the next and removes it. The first passes that one over: it has
// been told, and it is gone; it does not say it cannot be read.
TEST(ScriptInterromput, AProgressFileAnotherStationToldMeanwhileIsPassedOver) {
    TestContext t;
    const QString dades = t.openNewDatabase({"Create Table T (N Long)"});
    const QString carpeta = t.temp.path();
    // Told first, and kept: it cannot be read.
    const QString antic = t.temp.file("Canvis-20261216-090000.progres");
    escriu(antic, "no és un registre");
    // A run cut off before its first line.
    const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
    const QString cami = FitxerDelScript(apartat, kExtensioProgres);
    const QString log = FitxerDelScript(apartat, "log");
    escriu(apartat, "Insert Into T Values (1)\r\nInsert Into T Values (2)\r\n");
    ProgresScript(t.context.Connexio, cami, apartat, t.clock.now()).Linies(2);

    TestContext altra;
    altra.context.Connexio.open(FormaCadenaConnexio(dades, QString()));
    bool mentre = false;
    t.dialogs.whileShown([&] {
        if (std::exchange(mentre, true)) return;
        AvisaScriptsInterromputs(altra.context, carpeta);
    });
    AvisaScriptsInterromputs(t.context, carpeta);

    EXPECT_EQ(altra.dialogs.messages(),
              std::vector<QString>{missatges_script::Interromput.arg(apartat, missatges_script::LiniesPendents(1, 2), test::vegiRegistre(log))});
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{missatges_script::ProgresIllegible.arg(
                  antic, FitxerDelScript(antic, "SQL"), QStringLiteral("el seu contingut no és vàlid"))});
    EXPECT_EQ(test::liniesLog(log).size(), 1) << "the run's log tells it once";
    EXPECT_FALSE(QFile::exists(cami));
    EXPECT_TRUE(QFile::exists(apartat));
    EXPECT_EQ(taulesDeProgres(t.context.Connexio), 0);
}

// The progress file of a run going on, made under a narrow umask, can be
// read by every user of the computer: a station of another user sharing the
// program folder finds it held and leaves the run alone. It was refused
// there, and that station said the run had been cut off and that no one knew
// which of its lines had run. As another system account where the test runs
// as the superuser.
TEST(ScriptInterromput, AProgressFileIsReadByEveryUserWhateverTheUmask) {
    TestContext t;
    t.openNewDatabase({"Create Table T (N Long)"});
    const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
    const QString cami = FitxerDelScript(apartat, kExtensioProgres);
    const mode_t umask = ::umask(077);
    std::optional<ProgresScript> enCurs;
    enCurs.emplace(t.context.Connexio, cami, apartat, t.clock.now());
    ::umask(umask);
    struct stat dades {};
    ASSERT_EQ(::stat(QFile::encodeName(cami).constData(), &dades), 0);
    EXPECT_EQ(dades.st_mode & 0444, 0444u);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) return;
    ASSERT_EQ(::chmod(QFile::encodeName(t.temp.path()).constData(), 0755), 0);
    QProcess altre;
    altre.start(QStringLiteral("setpriv"), {"--reuid=64001", "--regid=64001", "--clear-groups", "flock", "--nonblock",
                                            "--shared", cami, "true"});
    ASSERT_TRUE(altre.waitForFinished(30000));
    EXPECT_EQ(altre.exitCode(), 1) << "held by the run, not refused: " << altre.readAllStandardError().toStdString();
}

TEST(ScriptInterromput, EachStateARunLeavesIsToldOrTidied) {
    enum class Estat {
        EnCurs,           // the run goes on in another program
        SenseCapLinia,    // moved and counted, no line run
        NoApartat,        // the record made, the script never moved
        TotesFetes,       // every line ran, the tidying up cut off
        Buit,             // cut off before the progress file was written
        TaulaTreta,       // the record removed at the end, the file not yet
        AltresDades,      // the record is in another data file
        RegistrePerdut,   // the record is gone from this data file
    };
    const QString capLinia = missatges_script::LiniesPendents(1, 2);
    struct Case {
        const char* what;
        Estat estat;
        QString missatge;  // %1 the script, %2 its log, %3 the data file; "" when nothing is told
        bool scriptQueda;
        bool fitxerQueda;
    } cases[] = {
        {"a run going on in another program", Estat::EnCurs, "", true, true},
        {"cut off before any line", Estat::SenseCapLinia,
         missatges_script::Interromput.arg("%1", capLinia, test::vegiRegistre("%2")), true, false},
        {"cut off before the script was moved", Estat::NoApartat, "", false, false},
        {"every line ran, the tidying up cut off", Estat::TotesFetes, "", false, false},
        {"cut off before the progress file was written", Estat::Buit, "", false, false},
        {"cut off after the record was removed", Estat::TaulaTreta, "", false, false},
        {"the record in another data file", Estat::AltresDades,
         missatges_script::RegistreAbsent.arg("%1", "%3", "/altres/Orvalda.mdb", test::vegiRegistre("%2")), true, true},
        {"the record gone from this data file", Estat::RegistrePerdut,
         missatges_script::RegistreAbsent.arg("%1", "%3", "%3", test::vegiRegistre("%2")), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        const QString dades = t.openNewDatabase({"Create Table T (N Long)"});
        const QString carpeta = t.temp.path();
        const QString apartat = t.temp.file("Canvis-20261217-100000.SQL");
        const QString cami = FitxerDelScript(apartat, kExtensioProgres);
        const QString log = FitxerDelScript(apartat, "log");
        const bool apartada = c.estat != Estat::NoApartat && c.estat != Estat::Buit && c.estat != Estat::TaulaTreta;
        if (apartada) escriu(apartat, "Insert Into T Values (1)\r\nInsert Into T Values (2)\r\n");
        std::optional<ProgresScript> enCurs;
        if (c.estat == Estat::Buit) {
            escriu(cami, "");
        } else if (c.estat == Estat::AltresDades) {
            escriu(cami, "Registre=ProgresCanvis_20261217_100000_0123abcd\nDades=/altres/Orvalda.mdb\n");
        } else {
            enCurs.emplace(t.context.Connexio, cami, apartat, t.clock.now());
            if (c.estat == Estat::SenseCapLinia) enCurs->Linies(2);
            if (c.estat == Estat::TotesFetes) {
                enCurs->Linies(2);
                enCurs->Executades(2);
            }
            if (c.estat == Estat::TaulaTreta || c.estat == Estat::RegistrePerdut)
                engineExecute(t.context.Connexio, "DROP TABLE [" + enCurs->taula() + "]");
            if (c.estat != Estat::EnCurs) enCurs.reset();
        }

        AvisaScriptsInterromputs(t.context, carpeta);
        if (c.missatge.isEmpty()) {
            EXPECT_TRUE(t.dialogs.calls().empty());
            EXPECT_FALSE(QFile::exists(log));
        } else {
            QString missatge = c.missatge;
            missatge.replace("%1", apartat).replace("%2", log).replace("%3", dades);
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{missatge});
            EXPECT_EQ(test::liniesLog(log).size(), 1);
        }
        EXPECT_EQ(QFile::exists(apartat), c.scriptQueda);
        EXPECT_EQ(QFile::exists(cami), c.fitxerQueda);
        EXPECT_EQ(taulesDeProgres(t.context.Connexio), c.estat == Estat::EnCurs ? 1 : 0);
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        EXPECT_EQ(t.context.Connexio.scalar("Select count(*) From T").toLong(), 0);
    }
}
