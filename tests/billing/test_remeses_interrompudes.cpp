// What the next start makes of a remittance that a run left half-done, on a
// real keyed data file and a real folder: the state a run leaves at each
// point where it can die (its marks and rows committed, the temporary file
// whole or not, the file renamed or not), then the start: the file in place
// with its receipts marked, or no file and the receipts as they were, and
// what the user is told. Rows of another computer (whatever its name) are
// left alone and told, those of a live run left alone; leftovers no run is
// writing are cleared away. A remittance undone while its folder could not
// be seen has its file set aside once the folder is back.
#include <QDir>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "billing/grava_remesa.h"
#include "billing/remeses_interrompudes.h"
#include "billing/remeses_pendents.h"
#include "platform/computer_name.h"
#include "platform/installation_id.h"
#include "platform/replacing_file.h"
#include "platform/run_identity.h"
#include "platform/signed_files.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

// A process of this computer that waits until it is killed.
class Proces {
public:
    Proces() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
        execucio_ = RunIdOfProcess(pid_);
    }
    ~Proces() { mata(); }
    Proces(const Proces&) = delete;
    Proces& operator=(const Proces&) = delete;
    const QString& execucio() const { return execucio_; }
    void mata() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
    QString execucio_;
};

// The run of a process that has died.
QString execucioMorta() {
    Proces proces;
    const QString execucio = proces.execucio();
    proces.mata();
    return execucio;
}

class RemesesInterrompudesTest : public RemesaTest {
protected:
    void SetUp() override {
        RemesaTest::SetUp();
        // Receipt 4 was returned before; receipt 2 was printed.
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#11/2/2026#, DataImpagament=#11/9/2026# Where "
                                    "NumFactura='0000000004'"));
        db().execute(QStringLiteral("Update Rebuts Set Impres=True Where NumFactura='0000000002'"));
        carpeta = t.temp.file(QStringLiteral("disquets"));
        QDir().mkpath(carpeta);
        cami = carpeta + QStringLiteral("/remesa.xml");
        temporal = carpeta + QStringLiteral("/.orvalda-0123456789abcdef.tmp");
        abans = marques();
    }

    // What a run leaves once the transaction of its marks has committed:
    // receipts 1, 2 and 4 charged on 17/12/2026, and the rows that name the
    // file and the receipts' earlier values.
    // `execucio` is a run; the row names it with this installation.
    RemesaPendent deixa(const QString& execucio, const QString& ordinador = NomOrdinador()) {
        return deixaCom(StationId(t.settings) + QLatin1Char('/') + execucio, ordinador);
    }
    RemesaPendent deixaCom(const QString& execucio, const QString& ordinador = NomOrdinador()) {
        RemesaPendent r;
        r.IdRemesa = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.Ordinador = ordinador;
        r.Execucio = execucio;
        r.DataHora = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
        r.Cami = cami;
        r.CamiTemporal = temporal;
        r.Mida = kNova.size();
        r.Resum = QString::fromLatin1(Sha256::of(kNova).toHex());
        r.DataCobrament = QDate(2026, 12, 17);
        r.NumRebuts = 3;
        Transaction transaccio(db(), true);
        AnotaRemesaPendent(db(), r);
        db().execute(QStringLiteral("Insert Into RemesesPendentsRebuts (IdRemesa, Serie, NumFactura, DataCobrament, "
                                    "DataImpagament, Impres) Select ?, Serie, NumFactura, DataCobrament, "
                                    "DataImpagament, Impres From Rebuts Where NumFactura In ('0000000001', "
                                    "'0000000002', '0000000004')"),
                     {r.IdRemesa});
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/17/2026#, DataImpagament=Null, Impres=True "
                                    "Where NumFactura In ('0000000001', '0000000002', '0000000004')"));
        transaccio.commit();
        return r;
    }
    void escriu(const QString& fitxer, const QByteArray& bytes) {
        QFile f(fitxer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The folder's files and their contents.
    QStringList carpetaAra() const {
        QStringList out;
        for (const QString& nom : QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            out << nom + QLatin1Char('=') + QString::fromLatin1(llegeixFitxer(carpeta + QLatin1Char('/') + nom));
        return out;
    }
    QStringList marcades() {
        return {"1|2026-12-17 00:00:00|Null|-1", "2|2026-12-17 00:00:00|Null|-1", abans[2],
                "4|2026-12-17 00:00:00|Null|-1"};
    }
    QString pendents() { return valor(QStringLiteral("Select Count(*) From RemesesPendents")) + QLatin1Char('/') +
                                valor(QStringLiteral("Select Count(*) From RemesesPendentsRebuts")); }
    // A start, and the user reads what it tells.
    AvisosRemeses acabaAmb(Alertes alertes) {
        const AvisosRemeses avisos = AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta, alertes);
        AvisosRemesesDits(db(), avisos);
        return avisos;
    }
    // A start with nothing this station may not settle: what it did.
    QStringList acaba() {
        const AvisosRemeses avisos = acabaAmb(Alertes::DAquestNom);
        EXPECT_EQ(avisos.alertes, QStringList());
        return avisos.fets;
    }
    // The remittance of the run `morta`, its whole file written, then its
    // folder taken away ("<carpeta>.fora"): a start undoes its marks on the
    // user's Yes, and its row stays to set the file aside.
    void desfaAmbLaCarpetaFora(const QString& morta) {
        t.dialogs.clear();
        QDir(carpeta).removeRecursively();
        QDir(carpeta + ".fora").removeRecursively();
        QDir().mkpath(carpeta);
        deixa(morta);
        escriu(cami, kNova);
        ASSERT_TRUE(QDir().rename(carpeta, carpeta + ".fora"));
        t.dialogs.answerMessage(msg::Yes);
        ASSERT_EQ(acaba(), QStringList{kRemesaDesfetaSenseCarpeta.arg(cami).arg(3).arg(3).arg(carpeta)});
        ASSERT_EQ(marques(), abans);
    }
    // Back to before the remittance.
    void tornaAAbans() {
        db().execute(QStringLiteral("Delete From RemesesPendents"));
        db().execute(QStringLiteral("Delete From RemesesPendentsRebuts"));
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, DataImpagament=Null, Impres=0 Where "
                                    "NumFactura In ('0000000001', '0000000003')"));
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, DataImpagament=Null, Impres=True Where "
                                    "NumFactura='0000000002'"));
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#11/2/2026#, DataImpagament=#11/9/2026#, "
                                    "Impres=0 Where NumFactura='0000000004'"));
        ASSERT_EQ(marques(), abans);
    }

    const QByteArray kNova = "<remesa sencera/>";
    QString carpeta, cami, temporal;
    QStringList abans;
};

TEST_F(RemesesInterrompudesTest, TheFileIsPutInPlaceWithItsMarksOrTheMarksAreUndone) {
    enum Fitxer { Cap, Sencer, AMig, Anterior };
    struct Cas {
        const char* nom;
        Fitxer temporal, definitiu;
        bool carpetaPerduda;
        int resposta;  // to the question, or kNoQuestion
        bool marcats;  // the receipts stay charged
        QStringList carpeta;
        QString avis;
    };
    const QString completada = kRemesaCompletada.arg(cami).arg(3);
    const QString desfeta = kRemesaDesfeta.arg(cami).arg(3).arg(3);
    const QString desfetaSenseCarpeta = kRemesaDesfetaSenseCarpeta.arg(cami).arg(3).arg(3).arg(carpeta);
    const QString nova = QStringLiteral("remesa.xml=<remesa sencera/>");
    const QString anterior = QStringLiteral("remesa.xml=remesa anterior");
    const Cas casos[] = {
        {"mort abans del canvi de nom", Sencer, Cap, false, kNoQuestion, true, {nova}, completada},
        {"mort abans del canvi de nom, sobre una remesa anterior", Sencer, Anterior, false, kNoQuestion, true, {nova},
         completada},
        {"mort després del canvi de nom", Cap, Sencer, false, kNoQuestion, true, {nova}, completada},
        {"fitxer temporal incomplet", AMig, Anterior, false, kNoQuestion, false, {anterior}, desfeta},
        {"fitxer temporal perdut", Cap, Anterior, false, kNoQuestion, false, {anterior}, desfeta},
        {"res al seu lloc", Cap, Cap, false, kNoQuestion, false, {}, desfeta},
        // A stick taken out or a share not mounted: the file may be whole there.
        {"carpeta inaccessible, es deixa per a més tard", Sencer, Cap, true, msg::No, true, {}, QString()},
        {"carpeta inaccessible, l'usuari desfà les marques", Sencer, Cap, true, msg::Yes, false, {},
         desfetaSenseCarpeta},
    };
    const QString morta = execucioMorta();
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        t.dialogs.clear();
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        deixa(morta);
        const auto posa = [&](Fitxer f, const QString& fitxer) {
            if (f == Sencer) escriu(fitxer, kNova);
            if (f == AMig) escriu(fitxer, kNova.left(7));
            if (f == Anterior) escriu(fitxer, "remesa anterior");
        };
        posa(c.temporal, temporal);
        posa(c.definitiu, cami);
        const QString carpetaAmagada = carpeta + QStringLiteral(".fora");
        if (c.carpetaPerduda) {
            ASSERT_TRUE(QDir().rename(carpeta, carpetaAmagada));
        }
        if (c.resposta != kNoQuestion) t.dialogs.answerMessage(c.resposta);

        const QStringList avisos = acaba();

        if (c.carpetaPerduda) {
            ASSERT_EQ(t.dialogs.calls().size(), 1u);
            EXPECT_EQ(t.dialogs.calls()[0].text, kPreguntaRemesaInaccessible.arg(cami, carpeta).arg(3));
            EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
            QDir(carpeta).removeRecursively();
            ASSERT_TRUE(QDir().rename(carpetaAmagada, carpeta));
        } else {
            EXPECT_TRUE(t.dialogs.calls().empty());
            EXPECT_EQ(carpetaAra(), c.carpeta);
        }
        EXPECT_EQ(avisos, c.avis.isEmpty() ? QStringList() : QStringList{c.avis});
        EXPECT_EQ(marques(), c.marcats ? marcades() : abans);
        // Undone unseen, the remittance stays, without its receipts, for its file.
        EXPECT_EQ(pendents(), c.resposta == msg::No ? "1/3" : c.resposta == msg::Yes ? "1/0" : "0/0");
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(NoActiveStatement(db()));
        tornaAAbans();
    }
}

TEST_F(RemesesInterrompudesTest, AReceiptChangedSinceKeepsWhatTheOtherStationGaveIt) {
    deixa(execucioMorta());
    escriu(temporal, kNova.left(3));
    // Returned at another station after the marks.
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.execute(QStringLiteral("Update Rebuts Set DataImpagament=#12/20/2026# Where NumFactura='0000000002'"));

    // What the message counts is what was undone.
    EXPECT_EQ(acaba(), QStringList{kRemesaDesfeta.arg(cami).arg(2).arg(3) + kRebutsCanviats.arg(1)});
    EXPECT_EQ(marques(), QStringList({abans[0], "2|2026-12-17 00:00:00|2026-12-20 00:00:00|-1", abans[2], abans[3]}));
    EXPECT_EQ(carpetaAra(), QStringList());
    EXPECT_EQ(pendents(), "0/0");
}

TEST_F(RemesesInterrompudesTest, AnotherComputersRowsAndALiveRunsAreLeftAlone) {
    Proces viu;
    const QString altra = StationId(t.settings) == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    deixaCom(altra + QLatin1Char('/') + execucioMorta(), QStringLiteral("ALTRA"));
    temporal = carpeta + QStringLiteral("/.orvalda-00000000000000aa.tmp");
    deixa(viu.execucio());
    // The other computer's temporary file, in a folder both see; the live run's.
    escriu(carpeta + QStringLiteral("/.orvalda-0123456789abcdef.tmp"), kNova);
    ReplacingFile escrivint(cami);
    escrivint.write(kNova.constData(), kNova.size());
    escrivint.flush();
    // A temporary file no row names and no run holds: a leftover.
    escriu(carpeta + QStringLiteral("/.orvalda-ffffffffffffffff.tmp"), QByteArray(1000, 'x'));
    const QStringList ara = marques();

    EXPECT_EQ(acaba(),
              QStringList{kTemporalAbandonatEsborrat.arg(carpeta + QStringLiteral("/.orvalda-ffffffffffffffff.tmp"))});
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(marques(), ara);
    EXPECT_EQ(pendents(), "2/6");
    // The live run's temporary name is random: the folder lists it in name order.
    QStringList queden{".orvalda-0123456789abcdef.tmp=<remesa sencera/>",
                       QFileInfo(escrivint.tempPath()).fileName() + "=<remesa sencera/>"};
    queden.sort();
    EXPECT_EQ(carpetaAra(), queden);
}

TEST_F(RemesesInterrompudesTest, ADataFileWithoutTheTablesWritesNoRemittance) {
    db().execute(QStringLiteral("Drop Table RemesesPendentsRebuts"));
    db().execute(QStringLiteral("Drop Table RemesesPendents"));
    escriu(carpeta + QStringLiteral("/.orvalda-ffffffffffffffff.tmp"), "x");
    EXPECT_EQ(acaba(),
              QStringList{kTemporalAbandonatEsborrat.arg(carpeta + QStringLiteral("/.orvalda-ffffffffffffffff.tmp"))});
    EXPECT_EQ(TemporalsRemesesPendents(db()), QStringList());
    try {
        GravaRemesa(db(), t.settings, cami, kNova, llegeix({1}).rebuts, QDate(2026, 12, 17));
        ADD_FAILURE() << "the remittance was written";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), kSenseRemesesPendents);
    }
    EXPECT_EQ(marques(), abans);
    EXPECT_EQ(carpetaAra(), QStringList());
}

// Stock installs often share a host name: a row is settled only by the
// computer that wrote it (any of its users, under its id from the machine
// id, or under the installation id the settings held before), whatever the
// name or the run says. What a start may not settle it tells, naming the
// file: at start those of its computer name or of its ids (written before
// the computer was renamed), before a remittance all; a run of this
// computer still writing is neither settled nor told.
TEST_F(RemesesInterrompudesTest, OnlyTheComputerThatWroteARowSettlesItAndTheOthersAreTold) {
    const QString aquesta = StationId(t.settings);
    ASSERT_TRUE(IsInstallationId(aquesta));
    // The id this computer's rows had before the machine id keyed them.
    const QString installacio = InstallationId(t.settings);
    ASSERT_TRUE(IsInstallationId(installacio));
    ASSERT_NE(installacio, aquesta);
    const QString altra = aquesta == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    // A run of another boot: this computer started again, or another computer.
    const QString altreArrencada = QStringLiteral("0f0e0d0c-0b0a-0908-0706-050403020100/4242/123456");
    Proces viu;
    const QString morta = execucioMorta();
    enum Resultat { Resolta, EnCurs, AlertaArrencant, AlertaAlDisquet, AlertaAmbUnAltreNom };
    struct Cas {
        const char* nom;
        QString execucio, ordinador;
        Resultat resultat;
    };
    const Cas casos[] = {
        {"aquest ordinador, execució acabada", aquesta + "/" + morta, NomOrdinador(), Resolta},
        {"aquest ordinador, arrencat de nou", aquesta + "/" + altreArrencada, NomOrdinador(), Resolta},
        {"aquest ordinador, execució viva", aquesta + "/" + viu.execucio(), NomOrdinador(), EnCurs},
        {"la instal·lació d'abans, execució acabada", installacio + "/" + morta, NomOrdinador(), Resolta},
        {"la instal·lació d'abans, execució viva", installacio + "/" + viu.execucio(), NomOrdinador(), EnCurs},
        {"un altre ordinador amb el mateix nom", altra + "/" + altreArrencada, NomOrdinador(), AlertaArrencant},
        {"un altre identificador del mateix nom en aquest arrencada", altra + "/" + morta, NomOrdinador(),
         AlertaArrencant},
        {"un altre nom i un altre identificador", altra + "/" + morta, QStringLiteral("ALTRA"), AlertaAlDisquet},
        // This computer under the name it had before, or a copy of its disk.
        {"aquest ordinador amb un altre nom", aquesta + "/" + altreArrencada, QStringLiteral("ALTRA"),
         AlertaAmbUnAltreNom},
        {"la instal·lació d'abans amb un altre nom", installacio + "/" + morta, QStringLiteral("ALTRA"),
         AlertaAmbUnAltreNom},
        // Written before stations were told apart: the name and the run alone.
        {"una fila sense identificador, execució acabada", morta, NomOrdinador(), Resolta},
        {"una fila sense identificador, execució viva", viu.execucio(), NomOrdinador(), EnCurs},
        {"una fila sense identificador d'un altre nom", morta, QStringLiteral("ALTRA"), AlertaAlDisquet},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        t.dialogs.clear();
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        deixaCom(c.execucio, c.ordinador);
        escriu(temporal, kNova);
        const QString alerta = (c.resultat == AlertaAmbUnAltreNom     ? kRemesaAmbUnAltreNom
                                : c.ordinador == NomOrdinador() ? kRemesaDelMateixNom
                                                                : kRemesaDAltreOrdinador)
                                   .arg(cami, QStringLiteral("17/12/2026 10:00"), c.ordinador)
                                   .arg(3);

        const AvisosRemeses alDisquet = acabaAmb(Alertes::DeTots);

        EXPECT_TRUE(t.dialogs.calls().empty());
        if (c.resultat == Resolta) {
            EXPECT_EQ(alDisquet.fets, QStringList{kRemesaCompletada.arg(cami).arg(3)});
            EXPECT_EQ(alDisquet.alertes, QStringList());
            EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml=<remesa sencera/>"});
            EXPECT_EQ(pendents(), "0/0");
        } else {
            EXPECT_EQ(alDisquet.fets, QStringList());
            EXPECT_EQ(alDisquet.alertes, c.resultat == EnCurs ? QStringList() : QStringList{alerta});
            const AvisosRemeses arrencant = acabaAmb(Alertes::DAquestNom);
            EXPECT_EQ(arrencant.fets, QStringList());
            EXPECT_EQ(arrencant.alertes, c.resultat == AlertaArrencant || c.resultat == AlertaAmbUnAltreNom
                                             ? QStringList{alerta}
                                             : QStringList());
            EXPECT_EQ(carpetaAra(), QStringList{".orvalda-0123456789abcdef.tmp=<remesa sencera/>"});
            EXPECT_EQ(pendents(), "1/3");
        }
        EXPECT_EQ(marques(), marcades());
        tornaAAbans();
    }
}

// Another computer of this name undid a remittance's marks while its folder
// was away: its file may be whole there. A start of this name says so and
// leaves it; a remittance elsewhere need not hear of it (none of its
// receipts is charged).
TEST_F(RemesesInterrompudesTest, AnotherComputersUndoneFileIsToldAtTheStartsOfItsName) {
    const QString altra = StationId(t.settings) == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    const RemesaPendent r = deixaCom(altra + QStringLiteral("/0f0e0d0c-0b0a-0908-0706-050403020100/4242/123456"));
    ASSERT_TRUE(DesfesMarquesRemesa(db(), r.IdRemesa, true).trobada);
    escriu(cami, kNova);
    const AvisosRemeses arrencant = acabaAmb(Alertes::DAquestNom);
    EXPECT_EQ(arrencant.fets, QStringList());
    EXPECT_EQ(arrencant.alertes, QStringList{kRemesaDesfetaDelMateixNom.arg(cami, QStringLiteral("17/12/2026 10:00"),
                                                                            NomOrdinador())});
    EXPECT_EQ(acabaAmb(Alertes::DeTots).alertes, QStringList());
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml=<remesa sencera/>"});
    EXPECT_EQ(pendents(), "1/0");
    EXPECT_EQ(marques(), abans);
}

// This computer undid a remittance's marks while its folder was away, then
// was renamed: its file may be whole there. Its starts say so under the new
// name too, and leave the file to a start under the old one.
TEST_F(RemesesInterrompudesTest, AnUndoneFileOfThisComputerUnderItsFormerNameIsToldAtItsStarts) {
    const RemesaPendent r =
        deixa(QStringLiteral("0f0e0d0c-0b0a-0908-0706-050403020100/4242/123456"), QStringLiteral("ABANS"));
    ASSERT_TRUE(DesfesMarquesRemesa(db(), r.IdRemesa, true).trobada);
    escriu(cami, kNova);
    for (int inici = 0; inici < 2; ++inici) {
        const AvisosRemeses arrencant = acabaAmb(Alertes::DAquestNom);
        EXPECT_EQ(arrencant.fets, QStringList());
        EXPECT_EQ(arrencant.alertes, QStringList{kRemesaDesfetaAmbUnAltreNom.arg(
                                         cami, QStringLiteral("17/12/2026 10:00"), QStringLiteral("ABANS"))});
    }
    EXPECT_EQ(acabaAmb(Alertes::DeTots).alertes, QStringList());
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml=<remesa sencera/>"});
    EXPECT_EQ(pendents(), "1/0");
}

// The remittance was killed after its rename; its folder was out of reach at
// the next start and the user undid its marks. The whole file may be there
// with none of its receipts charged: once the folder is back it is set aside
// (or removed) and the user told, once.
TEST_F(RemesesInterrompudesTest, AnUndoneRemittancesFileIsSetAsideOnceItsFolderIsBack) {
    const QString quan = QStringLiteral("17/12/2026 10:00");
    const QString apartat = cami + kSufixApartat;
    struct Cas {
        const char* nom;
        std::function<void()> mentre;  // what happens while the folder is away, or as it comes back
        bool torna;                    // the folder comes back
        QStringList carpeta;
        QStringList avisos;
        QString pendents;
    };
    const QString sencera = QStringLiteral("=<remesa sencera/>");
    const Cas casos[] = {
        {"el fitxer sencer s'aparta", {}, true, {"remesa.xml.no-enviar" + sencera},
         {kRemesaDesfetaApartada.arg(cami, quan, apartat)}, "0/0"},
        {"el nom apartat ja és d'un altre fitxer",
         [&] { escriu(carpeta + ".fora/remesa.xml.no-enviar", "una altra"); }, true,
         {"remesa.xml.no-enviar=una altra", "remesa.xml.no-enviar-2" + sencera},
         {kRemesaDesfetaApartada.arg(cami, quan, apartat + "-2")}, "0/0"},
        {"cap nom lliure: s'esborra",
         [&] {
             for (int n = 1; n <= 100; ++n)
                 QDir().mkpath(carpeta + ".fora/remesa.xml.no-enviar" + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
         },
         true, {}, {kRemesaDesfetaEsborrada.arg(cami, quan)}, "0/0"},
        {"el temporal sencer també hi era",
         [&] { escriu(carpeta + ".fora/" + QFileInfo(temporal).fileName(), kNova); }, true,
         {"remesa.xml.no-enviar" + sencera},
         {kRemesaDesfetaApartada.arg(cami, quan, apartat), kTemporalAbandonatEsborrat.arg(temporal)}, "0/0"},
        // The user has put another file under that name meanwhile: it is not this remittance.
        {"un altre fitxer amb el mateix nom", [&] { escriu(carpeta + ".fora/remesa.xml", "una altra remesa"); }, true,
         {"remesa.xml=una altra remesa"}, {}, "0/0"},
        {"el fitxer ja no hi és", [&] { QFile::remove(carpeta + ".fora/remesa.xml"); }, true, {}, {}, "0/0"},
        // Nothing to say until the folder is back: the user was told at the undo.
        {"la carpeta encara no hi és", {}, false, {}, {}, "1/0"},
    };
    const QString morta = execucioMorta();
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        desfaAmbLaCarpetaFora(morta);
        if (HasFatalFailure()) return;
        if (c.mentre) c.mentre();
        if (c.torna) {
            ASSERT_TRUE(QDir().rename(carpeta + ".fora", carpeta));
        }

        // The next start, and the one after it.
        EXPECT_EQ(acaba(), c.avisos);
        EXPECT_EQ(acaba(), QStringList());
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << "only the question at the undo";
        if (c.torna) {
            QStringList ara = carpetaAra();
            // The folder of the case with no free name holds a hundred of them.
            ara.erase(std::remove_if(ara.begin(), ara.end(), [&](const QString& f) {
                          return QFileInfo(carpeta + "/" + f.section('=', 0, 0)).isDir();
                      }), ara.end());
            EXPECT_EQ(ara, c.carpeta);
        }
        EXPECT_EQ(marques(), abans);
        EXPECT_EQ(pendents(), c.pendents);
        EXPECT_FALSE(db().inTransaction());
        tornaAAbans();
    }
}

// An undone remittance's row outlives the rename of its file aside until the
// user has been told "S'ha apartat...", at a start and when "Gravar Disquet"
// looks again before writing: a run cut off after the rename, before or
// while the message shows, leaves the row, and the next start finds the file
// under its set-aside name and tells it.
TEST_F(RemesesInterrompudesTest, AnUndoneRemittancesRowIsForgottenOnlyAfterTheSetAsideIsTold) {
    const QString apartada =
        kRemesaDesfetaApartada.arg(cami, QStringLiteral("17/12/2026 10:00"), cami + kSufixApartat);
    struct Cas {
        const char* nom;
        std::function<AvisosRemeses()> aparta;
    };
    const Cas casos[] = {
        {"a l'inici",
         [&] { return AcabaRemesesInterrompudes(db(), t.dialogs, t.settings, carpeta, Alertes::DAquestNom); }},
        {"en gravar el disquet", [&] { return ApartaRemesesDesfetes(db(), t.settings); }},
    };
    const QString morta = execucioMorta();
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        desfaAmbLaCarpetaFora(morta);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().rename(carpeta + ".fora", carpeta));

        // Set aside, and the run cut off before its message.
        EXPECT_EQ(c.aparta().fets, QStringList{apartada});
        EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml.no-enviar=<remesa sencera/>"});
        EXPECT_EQ(pendents(), "1/0") << "forgotten before the user was told";

        // The next run tells it; the row is still there while the message shows.
        QStringList mentreEsMostra;
        t.dialogs.whileShown([&] {
            EXPECT_FALSE(db().inTransaction());
            mentreEsMostra << pendents();
        });
        ExplicaAvisosRemeses(t.dialogs, db(), c.aparta());
        t.dialogs.whileShown([&] { EXPECT_FALSE(db().inTransaction()); });
        EXPECT_EQ(t.dialogs.messages().back(), apartada);
        EXPECT_EQ(mentreEsMostra, QStringList{"1/0"});
        EXPECT_EQ(pendents(), "0/0");
        EXPECT_EQ(acaba(), QStringList());
        EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml.no-enviar=<remesa sencera/>"});
        EXPECT_EQ(marques(), abans);
        tornaAAbans();
    }
}

// Another run of this computer sets the file aside at the same moment: it
// took the row first, so this run leaves the file and the telling to it.
// Should that run die before the user read it, the next start tells it.
TEST_F(RemesesInterrompudesTest, AnUndoneRemittanceIsToldByTheRunThatTookIt) {
    deixa(execucioMorta());
    escriu(cami, kNova);
    ASSERT_TRUE(QDir().rename(carpeta, carpeta + ".fora"));
    t.dialogs.answerMessage(msg::Yes);
    acaba();
    ASSERT_TRUE(QDir().rename(carpeta + ".fora", carpeta));
    const std::vector<RemesaPendent> files = LlegeixRemesesPendents(db());
    ASSERT_EQ(files.size(), 1u);
    Proces altra;
    const QString execucio = StationId(t.settings) + QLatin1Char('/') + altra.execucio();
    ASSERT_TRUE(PrenRemesaDesfeta(db(), files[0], execucio));
    EXPECT_FALSE(PrenRemesaDesfeta(db(), files[0], execucio)) << "taken since it was read";
    ASSERT_TRUE(QFile::rename(cami, cami + kSufixApartat));

    const AvisosRemeses avisos = ApartaRemesesDesfetes(db(), t.settings);
    EXPECT_EQ(avisos.fets, QStringList());
    AvisosRemesesDits(db(), avisos);
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml.no-enviar=<remesa sencera/>"});
    EXPECT_EQ(pendents(), "1/0");

    altra.mata();
    EXPECT_EQ(acaba(), QStringList{kRemesaDesfetaApartada.arg(cami, QStringLiteral("17/12/2026 10:00"),
                                                              cami + kSufixApartat)});
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.xml.no-enviar=<remesa sencera/>"});
    EXPECT_EQ(pendents(), "0/0");
    EXPECT_EQ(acaba(), QStringList());
}

}  // namespace
}  // namespace orvalda::test
