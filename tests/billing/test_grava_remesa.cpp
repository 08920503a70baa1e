// Writing a remittance file and marking its receipts as one step, on a real
// keyed data file and a real folder: what a success leaves, and that every
// failure (no folder, a receipt changed elsewhere or charged by another
// station's remittance, one in a remittance not yet finished, a busy data
// file, a commit that fails after the file is in place, machine settings that
// cannot keep this installation's id) marks nothing and leaves the chosen
// path as it was. A receipt is judged by its charge as the list showed it.
#include <QDir>

#include "billing/grava_remesa.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

class GravaRemesaTest : public RemesaTest {
protected:
    void SetUp() override {
        RemesaTest::SetUp();
        // Receipt 4 was returned before: a remittance charges it again.
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#11/2/2026#, DataImpagament=#11/9/2026# Where "
                                    "NumFactura='0000000004'"));
        carpeta = t.temp.file(QStringLiteral("disquets"));
        QDir().mkpath(carpeta);
        cami = carpeta + QStringLiteral("/remesa.txt");
    }
    // The folder's files and their contents.
    QStringList carpetaAra() const {
        QStringList out;
        for (const QString& nom : QDir(carpeta).entryList(QDir::Files | QDir::Hidden))
            out << nom + QLatin1Char('=') + QString::fromLatin1(llegeixFitxer(carpeta + QLatin1Char('/') + nom));
        return out;
    }
    void posaAnterior() {
        QFile f(cami);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("remesa anterior");
    }

    QString carpeta, cami;
};

TEST_F(GravaRemesaTest, TheFileTakesThePathAndItsReceiptsAreChargedToday) {
    posaAnterior();
    const QStringList abans = marques();
    GravaRemesa(db(), t.settings, cami, "nova", llegeix({1, 4}).rebuts, QDate(2026, 12, 17));
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.txt=nova"});
    EXPECT_EQ(marques(), QStringList({"1|2026-12-17 00:00:00|Null|-1", abans[1], abans[2],
                                      "4|2026-12-17 00:00:00|Null|-1"}));
    // The first-debit mark is the collections window's to clear.
    EXPECT_EQ(valor(QStringLiteral("Select PrimerRebut From Socis Where CodiSoci='00001'")), "-1");
    // Receipts read as charged are charged again when chosen again.
    GravaRemesa(db(), t.settings, cami, "altra", llegeix({1, 4}).rebuts, QDate(2026, 12, 18));
    EXPECT_EQ(carpetaAra(), QStringList{"remesa.txt=altra"});
    EXPECT_EQ(marques()[0], "1|2026-12-18 00:00:00|Null|-1");
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(NoActiveStatement(db()));
}

TEST_F(GravaRemesaTest, AFailureMarksNothingAndLeavesThePathAsItWas) {
    struct Cas {
        const char* nom;
        std::function<void(Connection& altra)> abans;  // what another station does meanwhile
        QString cami;
        long numero;
        QString descripcio = QString();  // when it matters
        bool senseInstalacio = false;  // no machine id, and the machine settings cannot keep an id
    };
    // A machine settings folder that cannot be made: a file stands in its place.
    const QString bloquejada = t.temp.file(QStringLiteral("no-és-carpeta"));
    {
        QFile f(bloquejada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString perduda = t.temp.file(QStringLiteral("no-hi-és")) + QStringLiteral("/remesa.txt");
    const Cas casos[] = {
        {"carpeta inexistent", {}, perduda, 76},
        {"una carpeta al lloc del fitxer", {}, carpeta, 75},
        {"rebut canviat en una altra estació",
         [](Connection& altra) {
             altra.execute(QStringLiteral("Update Rebuts Set Import=99 Where NumFactura='0000000004'"));
         },
         cami, error_numbers::kRowChangedElsewhere},
        {"rebut esborrat en una altra estació",
         [](Connection& altra) { altra.execute(QStringLiteral("Delete From Rebuts Where NumFactura='0000000001'")); },
         cami, error_numbers::kRowChangedElsewhere},
        {"rebut passat a un altre banc",
         [](Connection& altra) {
             altra.execute(QStringLiteral("Update Rebuts Set CodiBancFact='B9' Where NumFactura='0000000003'"));
         },
         cami, error_numbers::kRowChangedElsewhere},
        // Another station's remittance charged it meanwhile; then the other
        // station's "Cobrar" paid the returned one: this file would charge
        // them again.
        {"rebut cobrat per la remesa d'una altra estació",
         [](Connection& altra) {
             altra.execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/16/2026#, Impres=True Where "
                                          "NumFactura='0000000001'"));
         },
         cami, error_numbers::kRowChangedElsewhere, kRebutCobratEnAltraEstacio.arg(QStringLiteral("A/0000000001"))},
        {"rebut tornat cobrat en una altra estació",
         [](Connection& altra) {
             altra.execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/16/2026#, DataImpagament=Null Where "
                                          "NumFactura='0000000004'"));
         },
         cami, error_numbers::kRowChangedElsewhere, kRebutCobratEnAltraEstacio.arg(QStringLiteral("A/0000000004"))},
        // Held by a remittance that has not finished (read as it stands: the
        // marks went before this remittance read the receipts).
        {"rebut d'una remesa que no consta com a acabada",
         [](Connection& altra) {
             altra.execute(QStringLiteral(
                 "Insert Into RemesesPendents (IdRemesa, Ordinador, Execucio, DataHora, Cami, DataCobrament, "
                 "NumRebuts) Values ('altra', 'OFICINA', '0123456789abcdef/b/1/1', #12/16/2026 18:30:00#, "
                 "'/remeses/desembre.xml', #12/16/2026#, 1)"));
             altra.execute(QStringLiteral("Insert Into RemesesPendentsRebuts (IdRemesa, Serie, NumFactura, Impres) "
                                          "Values ('altra', 'a', '0000000003', 0)"));
         },
         cami, error_numbers::kRowChangedElsewhere,
         kRebutEnRemesaPendent.arg(QStringLiteral("A/0000000003"),
                                   kRemesaEnCami.arg(QStringLiteral("/remeses/desembre.xml"),
                                                     QStringLiteral("16/12/2026 18:30"), QStringLiteral("OFICINA")))},
        // Another station writing: the write lock does not come.
        {"fitxer de dades ocupat", [](Connection& altra) { altra.begin(true); }, cami, SQLITE_BUSY},
        // Another station reading: the marks are made and the file is in
        // place, but the commit cannot take the data file.
        {"la confirmació falla",
         [](Connection& altra) {
             altra.begin();
             altra.scalar(QStringLiteral("Select Count(*) From Rebuts"));
         },
         cami, SQLITE_BUSY},
        // A run that died part-way would leave a row no later start knew as its own.
        {"sense identificador d'instal·lació", {}, cami, error_numbers::kUnspecified,
         kSenseInstalacio.arg(bloquejada + QStringLiteral("/machine")), true},
    };
    t.shortBusyWait();
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        QFile::remove(cami);
        posaAnterior();
        const std::vector<RebutRemesa> rebuts = llegeix({1, 3, 4}).rebuts;
        Connection altra;
        altra.open(t.context.CadenaConnexio);
        if (c.abans) c.abans(altra);
        const QStringList ara = marques();
        // Nor a machine id to name the computer by.
        SettingsStore senseCarpeta(bloquejada + QStringLiteral("/user"), bloquejada + QStringLiteral("/machine"),
                                   {bloquejada + QStringLiteral("/machine-id")});
        try {
            GravaRemesa(db(), c.senseInstalacio ? senseCarpeta : t.settings, c.cami, "nova", rebuts,
                        QDate(2026, 12, 17));
            ADD_FAILURE() << "the remittance was written";
        } catch (const Error& error) {
            // The engine's extended code carries its primary code in the low byte.
            const long n = error.number();
            EXPECT_TRUE(n == c.numero || (n > 0 && (n & 0xff) == c.numero)) << n << " " << error.description().toStdString();
            if (!c.descripcio.isEmpty()) {
                EXPECT_EQ(error.description(), c.descripcio);
            }
        }
        EXPECT_EQ(carpetaAra(), QStringList{"remesa.txt=remesa anterior"});
        EXPECT_EQ(marques(), ara);
        EXPECT_FALSE(db().inTransaction());
        if (altra.inTransaction()) altra.rollback();
        // Put back what the other station changed.
        db().execute(QStringLiteral("Delete From RemesesPendents"));
        db().execute(QStringLiteral("Delete From RemesesPendentsRebuts"));
        db().execute(QStringLiteral("Delete From Rebuts"));
        rebut(1, "00001", "121", QStringLiteral("B1"));
        rebut(2, "00002", "0,5", QStringLiteral("B1"));
        rebut(3, "00003", "1.234,505", {});
        rebut(4, "00002", "12,3", QStringLiteral("B1"));
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#11/2/2026#, DataImpagament=#11/9/2026# Where "
                                    "NumFactura='0000000004'"));
    }
}

// Receipt 1 as the collections list showed it, then as another station left
// it: before the press read it, or while the press's dialogs were open.
// Charged since it was shown, it is refused, named, and nothing is marked;
// shown charged on the day it is still charged (chosen so on purpose), or
// not charged now, it is charged again.
TEST_F(GravaRemesaTest, AReceiptChargedSinceTheListShowedItIsRefused) {
    const EstatMostrat pendent{}, tornat{QDate(2026, 11, 2), QDate(2026, 11, 9)};
    const EstatMostrat cobrat1{QDate(2026, 12, 1), {}}, cobrat16{QDate(2026, 12, 16), {}};
    const struct {
        const char* cas;
        EstatMostrat mostrat;
        const char* altra;  // what the other station sets on receipt 1
        bool mentreDialegs;
        bool refusat;
    } casos[] = {
        {"pendent, cobrat per una remesa", pendent, "DataCobrament=#12/16/2026#, Impres=True", false, true},
        {"pendent, cobrat mentre els diàlegs", pendent, "DataCobrament=#12/16/2026#, Impres=True", true, true},
        {"tornat, cobrat amb Cobrar", tornat, "DataCobrament=#12/16/2026#, DataImpagament=Null", false, true},
        {"cobrat, tornat i cobrat un altre dia", cobrat1, "DataCobrament=#12/16/2026#", false, true},
        {"cobrat aquell dia, triat a posta", cobrat16, "DataCobrament=#12/16/2026#", false, false},
        {"pendent, i un retorn l'ha tornat", pendent, "DataImpagament=#12/16/2026#", false, false},
        {"cobrat, i un retorn l'ha tornat", cobrat16,
         "DataCobrament=#12/16/2026#, DataImpagament=#12/17/2026#", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, DataImpagament=Null, Impres=0"));
        QFile::remove(cami);
        posaAnterior();
        Connection altra;
        altra.open(t.context.CadenaConnexio);
        const QString canvi =
            QStringLiteral("Update Rebuts Set %1 Where NumFactura='0000000001'").arg(QString::fromUtf8(c.altra));
        if (!c.mentreDialegs) altra.execute(canvi);
        std::vector<RebutRemesa> rebuts = llegeix({1, 2}).rebuts;
        rebuts[0].mostrat = c.mostrat;
        rebuts[1].mostrat = pendent;
        if (c.mentreDialegs) altra.execute(canvi);
        const QStringList abans = marques();
        try {
            GravaRemesa(db(), t.settings, cami, "nova", rebuts, QDate(2026, 12, 17));
            EXPECT_FALSE(c.refusat) << "written";
            EXPECT_EQ(carpetaAra(), QStringList{"remesa.txt=nova"});
            EXPECT_EQ(marques().mid(0, 2),
                      QStringList({"1|2026-12-17 00:00:00|Null|-1", "2|2026-12-17 00:00:00|Null|-1"}));
        } catch (const RebutsCobratsDesDeMostrats& refusats) {
            EXPECT_TRUE(c.refusat) << "refused";
            ASSERT_EQ(refusats.rebuts().size(), 1u);
            EXPECT_EQ(refusats.rebuts()[0].referencia(), "A/0000000001");
            EXPECT_EQ(refusats.number(), error_numbers::kRowChangedElsewhere);
            EXPECT_EQ(refusats.description(),
                      "No s'ha generat el disquet:\n" + kCobratsDesDeMostrats +
                          "\nA/0000000001 (soci 00001 Núria Puig Sàez)");
            EXPECT_EQ(carpetaAra(), QStringList{"remesa.txt=remesa anterior"});
            EXPECT_EQ(marques(), abans);
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
    }
}

}  // namespace
}  // namespace orvalda::test
