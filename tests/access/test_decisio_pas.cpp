#include <gtest/gtest.h>

#include "access/decisio_pas.h"
#include "access/euros.h"
#include "access/taules_nucli.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::euros;
using orvalda::test::TestContext;

namespace {

// Turnstile indexes of the fixture: 1 entry, 2 exit, 3 without direction,
// 4 a second entry.
constexpr int kEntrada = 0;
constexpr int kSortida = 1;
constexpr int kSenseSentit = 2;
constexpr int kEntrada2 = 3;

const QDate kAvui(2026, 12, 17);  // a Thursday ("J")

// Two members of the general type (window 08:00 to 20:00, every day written
// in mixed case), both outside: 00001 (card T1, no copy number, excess at
// tariff 1) and 00002 (card T2, copy 2, no excess). Other member types lack
// Thursday, days or hours.
QStringList dadesBase() {
    QStringList sql = test::taulesNucli();
    sql << "INSERT INTO TipusSoci VALUES ('GEN', 'General', '1899-12-30 08:00:00', '1899-12-30 20:00:00', 'LmXjVsD')"
        << "INSERT INTO TipusSoci VALUES ('FEINER', 'Sense dijous', '1899-12-30 08:00:00', '1899-12-30 20:00:00', 'lmxv')"
        << "INSERT INTO TipusSoci VALUES ('SENSEDIES', 'Cap dia', '1899-12-30 08:00:00', '1899-12-30 20:00:00', NULL)"
        << "INSERT INTO TipusSoci VALUES ('SENSEHORA', 'Sense hora', NULL, '1899-12-30 20:00:00', 'LMXJVSD')"
        << "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, Matricula, NumeroCarnet, Tarja, TipusSoci, "
           "CobrarExcesos, DataAlta, Dins, PassarPerRecepcio) VALUES "
           "('00001', ' Anna ', 'Puig ', NULL, '1234ABC', NULL, 'T1', 'GEN', '1', '2020-01-01 00:00:00', 0, 0)"
        << "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Cognom2, Matricula, NumeroCarnet, Tarja, TipusSoci, "
           "CobrarExcesos, DataAlta, Dins, PassarPerRecepcio) VALUES "
           "('00002', 'Pere', 'Vila', 'Roca', NULL, 2, 'T2', 'GEN', '0', '2020-01-01 00:00:00', 0, 0)";
    return sql;
}

const char* kRebutTornat =
    "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, DataCobrament, DataImpagament) VALUES "
    "('00001', 'A', '0000000001', '2026-11-01 00:00:00', 45.5, '2026-11-05 00:00:00', '2026-11-20 00:00:00')";

struct FilaRegistre {
    QString codi;
    bool correcte = false;
    Value perque;
    Money exces;
    int torn = 0;
};

// One console on a data file of its own.
class Escenari {
public:
    // A data file with the base rows and the given changes; the settings of
    // the turnstiles and tariffs; the console's load at the clock's moment.
    void prepara(const QStringList& canvis = {}) {
        cami = t.openNewDatabase(dadesBase() + canvis);
        DadesParametres& p = t.context.Parametres;
        p.IdParking = "12345";
        p.TornsTipus = {};
        p.TornsTipus[kEntrada] = 1;
        p.TornsTipus[kSortida] = 2;
        p.TornsTipus[kSenseSentit] = 0;
        p.TornsTipus[kEntrada2] = 1;
        p.MinutsGracia = 0;
        p.MinutsFacturacioMinima = 0;
        p.MinutsFacturacio = 1;
        p.MinutsTram = {0, 0, 0, 0};
        p.Tarifes[0][0] = euros("0,02");
        p.Tarifes[0][1] = euros("0,05");
        decisio.Carrega();
    }

    void a(const char* hora) { t.clock.set(QDateTime(kAvui, QTime::fromString(QString::fromLatin1(hora), "HH:mm:ss"))); }

    int files() { return static_cast<int>(t.context.Connexio.scalar("SELECT count(*) FROM RegistreEntrades").toLong()); }
    bool dins(const char* codi) {
        return t.context.Connexio.scalar("SELECT Dins FROM Socis WHERE CodiSoci = ?", {Value(codi)}).toBool();
    }
    FilaRegistre darreraFila() {
        Recordset rs(t.context.Connexio, "SELECT * FROM RegistreEntrades ORDER BY rowid DESC");
        if (rs.eof()) return {};
        return {rs.value("CodiSoci").toString(), rs.value("Correcte").toBool(), rs.value("Perque"),
                rs.value("Exces").toMoney(), static_cast<int>(rs.value("Torn").toLong())};
    }
    const FilaPas& mostrada() { return llista.fila(llista.filaDarrera()); }

    bool llegeix(const char* lectura, int torn, bool perTarja = true) {
        return decisio.ValidaPas(QString::fromUtf8(lectura), torn, perTarja);
    }

    TestContext t;
    QString cami;
    LlistaPassosRotativa llista;
    DecisioPas decisio{t.context, llista};
};

}  // namespace

TEST(DecisioPas, EachOutcomeIsRecordedFlippedAndShownAsTheChecksInTheirOrderSay) {
    struct Cas {
        const char* nom;
        QStringList canvis;
        const char* lectura;
        bool perTarja;
        int torn;
        const char* motiu;  // "" allowed
        bool fila;          // a row is appended
        bool dinsAbans;
        bool dinsDespres;
        bool nomMostrat;
    };
    const QString baixaAhir = "UPDATE Socis SET DataBaixa = '2026-12-16 00:00:00' WHERE CodiSoci = '00001'";
    const QString baixaAvui = "UPDATE Socis SET DataBaixa = '2026-12-17 00:00:00' WHERE CodiSoci = '00001'";
    const QString aDins = "UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'";
    const QString recepcio = "UPDATE Socis SET PassarPerRecepcio = -1 WHERE CodiSoci = '00001'";
    auto tipus = [](const char* t) { return QString("UPDATE Socis SET TipusSoci = '%1' WHERE CodiSoci = '00001'").arg(t); };
    const Cas casos[] = {
        {"unknown card", {}, "T9", true, kEntrada, "Tarja inexistent", false, false, false, false},
        {"card compared as a value", {}, "T*", true, kEntrada, "Tarja inexistent", false, false, false, false},
        {"number of 9 characters", {}, "123450000", false, kEntrada, "Tarja incorrecte", false, false, false, false},
        {"number of 13 characters", {}, "1234500001023", false, kEntrada, "Tarja incorrecte", false, false, false, false},
        {"code with a dash", {}, "12345000-1", false, kEntrada, "N. de Soci incorrecte", false, false, false, false},
        {"blank code", {}, "12345     ", false, kEntrada, "N. de Soci incorrecte", false, false, false, false},
        {"unknown code", {}, "1234599999", false, kEntrada, "N. de Soci inexistent", false, false, false, false},
        {"type without its row", {tipus("CAP")}, "T1", true, kEntrada, "Tarja inexistent", false, false, false, false},
        {"cancelled copy", {"UPDATE Socis SET NumeroCarnet = 2 WHERE CodiSoci = '00001'"}, "123450000101", false,
         kEntrada, "Tarja anul·lada", true, false, false, false},
        {"returned receipt at the exit", {aDins, kRebutTornat}, "T1", true, kSortida, "Rebuts pendents de pagament",
         true, true, false, true},
        {"discharged yesterday", {baixaAhir}, "T1", true, kEntrada, "Soci de baixa", true, false, false, true},
        {"entering while inside", {aDins}, "T1", true, kEntrada, "Sentit incorrecte", true, true, true, true},
        {"leaving while outside", {}, "T1", true, kSortida, "Sentit incorrecte", true, false, false, true},
        {"reception at the exit", {aDins, recepcio}, "T1", true, kSortida, "Passi per recepcio", true, true, false, true},
        {"Thursday not allowed", {tipus("FEINER")}, "T1", true, kEntrada, "Dia/hora no permes", true, false, false, true},
        {"no weekdays", {tipus("SENSEDIES")}, "T1", true, kEntrada, "Dia/hora no permes", true, false, false, true},
        {"no access window", {tipus("SENSEHORA")}, "T1", true, kEntrada, "Dia/hora no permes", true, false, false, true},
        {"allowed entry", {}, "T1", true, kEntrada, "", true, false, true, true},
        {"allowed entry by member number", {}, "1234500001", false, kEntrada, "", true, false, true, true},
        {"allowed exit", {aDins}, "T1", true, kSortida, "", true, true, false, true},
        {"discharged today still passes", {baixaAvui}, "T1", true, kEntrada, "", true, false, true, true},
        {"no direction: no direction, receipt or reception check, no flip", {aDins, recepcio, kRebutTornat}, "T1",
         true, kSenseSentit, "", true, true, true, true},
        {"receipt of 0 does not block",
         {aDins, "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Import, DataImpagament) VALUES "
                 "('00001', 'A', '0000000002', 0, '2026-11-20 00:00:00')"},
         "T1", true, kSortida, "", true, true, false, true},
        {"charged receipt does not block",
         {aDins, "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Import, DataCobrament) VALUES "
                 "('00001', 'A', '0000000003', 12, '2026-11-20 00:00:00')"},
         "T1", true, kSortida, "", true, true, false, true},
        {"another member's receipt does not block",
         {aDins, "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Import, DataImpagament) VALUES "
                 "('00002', 'A', '0000000004', 12, '2026-11-20 00:00:00')"},
         "T1", true, kSortida, "", true, true, false, true},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        Escenari e;
        e.prepara(c.canvis);
        ASSERT_EQ(e.dins("00001"), c.dinsAbans);

        const bool permes = *c.motiu == '\0';
        EXPECT_EQ(e.llegeix(c.lectura, c.torn, c.perTarja), permes);
        EXPECT_EQ(e.files(), c.fila ? 1 : 0);
        if (c.fila) {
            const FilaRegistre fila = e.darreraFila();
            EXPECT_EQ(fila.codi, "00001");
            EXPECT_EQ(fila.correcte, permes);
            EXPECT_EQ(fila.perque, permes ? Value() : Value(QString::fromUtf8(c.motiu)));
            EXPECT_EQ(fila.torn, c.torn + 1);
        }
        EXPECT_EQ(e.dins("00001"), c.dinsDespres);

        const FilaPas& fila = e.mostrada();
        EXPECT_EQ(fila.lblMotiu, QString::fromUtf8(c.motiu));
        EXPECT_EQ(fila.lblTarja, QString::fromUtf8(c.lectura));
        EXPECT_EQ(fila.lblCodi, c.fila ? "00001" : "0");
        EXPECT_EQ(fila.lblTorn, QString::number(c.torn + 1));
        EXPECT_EQ(fila.lblNom, c.nomMostrat ? "Anna Puig " : "");
        EXPECT_EQ(fila.lblMatricula, c.nomMostrat ? "1234ABC" : "");
        EXPECT_EQ(fila.picOK, permes);
        EXPECT_EQ(fila.picStop, !permes);
        EXPECT_TRUE(e.t.dialogs.calls().empty()) << "the decision shows no message";
    }
}

// A member number carries the copy of the card in its 11th and 12th
// characters; a card code is never tested against it.
TEST(DecisioPas, TheCopyNumberOfAMemberNumberMustMatchTheCurrentCard) {
    const struct {
        const char* lectura;
        bool perTarja;
        const char* codi;
        bool permes;
    } casos[] = {
        {"1234500001", false, "00001", true},     // no copy number: copy 0, the card has none
        {"12345000017", false, "00001", true},    // an 11th character alone is ignored
        {"123450000100", false, "00001", true},
        {"123450000101", false, "00001", false},  // copy 1 of a card without copies
        {"123450000202", false, "00002", true},   // the card's copy is 2
        {"123450000201", false, "00002", false},
        {"1234500002", false, "00002", false},    // copy 0 of a card at copy 2
        {"12345000022", false, "00002", false},
        {"12345000020A", false, "00002", false},  // "0A" reads as 0
        {"T2", true, "00002", true},              // a card code is never tested for its copy
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lectura);
        Escenari e;
        e.prepara();
        EXPECT_EQ(e.llegeix(c.lectura, kEntrada, c.perTarja), c.permes);
        ASSERT_EQ(e.files(), 1);
        EXPECT_EQ(e.darreraFila().codi, c.codi);
        EXPECT_EQ(e.mostrada().lblMotiu, c.permes ? "" : "Tarja anul·lada");
        EXPECT_EQ(e.dins(c.codi), c.permes) << "a cancelled copy leaves the member where he was";
    }
}

// The excess is the time outside the member type's window priced at the
// member's excess tariff, signed so that one day's rows add up to it. Window
// 08:00 to 20:00; tariff 1 costs 0,02 a minute, tariff 2 0,05.
TEST(DecisioPas, TimeOutsideTheWindowIsChargedWithItsSignNeverRefused) {
    const QString aDins = "UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'";
    auto cobrar = [](const char* v) { return QString("UPDATE Socis SET CobrarExcesos = %1 WHERE CodiSoci = '00001'").arg(v); };
    const struct {
        const char* nom;
        QStringList canvis;
        const char* hora;
        int torn;
        const char* exces;
        const char* motiu;
    } casos[] = {
        {"early entry", {}, "07:30:00", kEntrada, "0,60", ""},
        {"late exit", {aDins}, "21:00:00", kSortida, "1,20", ""},
        {"late entry is credited", {}, "21:00:00", kEntrada, "-1,20", ""},
        {"early exit is credited", {aDins}, "07:00:00", kSortida, "-1,20", ""},
        {"seconds are dropped", {}, "07:30:59", kEntrada, "0,60", ""},
        {"inside the window", {}, "12:00:00", kEntrada, "0", ""},
        {"on the window's edges", {}, "08:00:00", kEntrada, "0", ""},
        {"tariff 2", {cobrar("'2'")}, "07:30:00", kEntrada, "1,50", ""},
        {"excess \"0\"", {cobrar("'0'")}, "07:30:00", kEntrada, "0", ""},
        {"excess empty", {cobrar("NULL")}, "07:30:00", kEntrada, "0", ""},
        {"excess not a tariff", {cobrar("'7'")}, "07:30:00", kEntrada, "0", ""},
        {"no direction", {}, "07:30:00", kSenseSentit, "0", ""},
        {"refused for reception", {aDins, "UPDATE Socis SET PassarPerRecepcio = -1 WHERE CodiSoci = '00001'"},
         "21:00:00", kSortida, "0", "Passi per recepcio"},
        {"refused for receipts", {aDins, kRebutTornat}, "21:00:00", kSortida, "0", "Rebuts pendents de pagament"},
        {"a refused day still records the excess", {"UPDATE Socis SET TipusSoci = 'FEINER' WHERE CodiSoci = '00001'"},
         "07:30:00", kEntrada, "0,60", "Dia/hora no permes"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        Escenari e;
        e.prepara(c.canvis);
        e.a(c.hora);
        EXPECT_EQ(e.llegeix("T1", c.torn), *c.motiu == '\0');
        const FilaRegistre fila = e.darreraFila();
        EXPECT_EQ(fila.exces, euros(c.exces));
        EXPECT_EQ(e.mostrada().lblMotiu, QString::fromUtf8(c.motiu));
    }
}

TEST(DecisioPas, OneDaysRowsAddUpToItsTimeOutsideTheWindow) {
    Escenari e;
    e.prepara();
    const struct {
        const char* hora;
        int torn;
        const char* exces;
    } passos[] = {
        {"07:30:00", kEntrada, "0,60"},   // the early part
        {"21:00:00", kSortida, "1,20"},   // the late part
        {"21:00:05", kEntrada, "-1,20"},  // back in after the window: the next exit counts it again
        {"22:00:00", kSortida, "2,40"},
    };
    Money total;
    for (const auto& p : passos) {
        e.a(p.hora);
        EXPECT_TRUE(e.llegeix("T1", p.torn)) << p.hora;
        EXPECT_EQ(e.darreraFila().exces, euros(p.exces)) << p.hora;
        total += e.darreraFila().exces;
    }
    EXPECT_EQ(total, euros("3,00")) << "30 minutes before 08:00 and 120 after 20:00";
    EXPECT_EQ(e.files(), 4);
    EXPECT_FALSE(e.dins("00001"));
}

TEST(DecisioPas, TheRepeatFilterAnswersACardHeldAgainstTheReaderSilently) {
    Escenari e;
    e.prepara();
    e.a("10:00:00");
    ASSERT_TRUE(e.llegeix("T1", kEntrada));
    ASSERT_TRUE(e.dins("00001"));
    const int posicio = e.llista.PosicioPas();

    // Read again at the same turnstile, however much later: open, no row, no flip back.
    e.a("10:45:00");
    EXPECT_TRUE(e.llegeix("T1", kEntrada));
    EXPECT_TRUE(e.llegeix("1234500001", kEntrada, false)) << "the same member by number";
    EXPECT_EQ(e.files(), 1);
    EXPECT_TRUE(e.dins("00001"));
    EXPECT_EQ(e.llista.PosicioPas(), posicio) << "nothing shown";

    // Another turnstile in the same second of the last decision gets its verdict...
    e.a("10:50:00");
    ASSERT_TRUE(e.llegeix("T2", kEntrada));  // another member's decision comes between
    EXPECT_TRUE(e.llegeix("T2", kEntrada2));
    EXPECT_EQ(e.files(), 2);
    // ...one second later the decision runs in full: already inside.
    e.a("10:50:01");
    EXPECT_FALSE(e.llegeix("T2", kEntrada2));
    EXPECT_EQ(e.mostrada().lblMotiu, "Sentit incorrecte");
    EXPECT_EQ(e.files(), 3);

    // A refusal repeats silently only within its own second.
    EXPECT_FALSE(e.llegeix("T2", kEntrada2));
    EXPECT_EQ(e.files(), 3);
    e.a("10:50:02");
    EXPECT_FALSE(e.llegeix("T2", kEntrada2));
    EXPECT_EQ(e.files(), 4);

    // After the member's last allowed passage is no longer the last decision,
    // the same turnstile decides in full again.
    e.a("10:51:00");
    EXPECT_FALSE(e.llegeix("T1", kEntrada));
    EXPECT_EQ(e.mostrada().lblMotiu, "Sentit incorrecte");
}

// The exit refusal for receipts records the member as outside and sends him
// to the desk; while the receipt stays returned every exit is refused for it,
// and once it is paid and the console refreshed the member, recorded outside,
// is refused for direction (the desk's inside-flag correction mends that).
TEST(DecisioPas, AnExitRefusedForReceiptsLeavesTheMemberOutside) {
    Escenari e;
    e.prepara({"UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'", kRebutTornat});
    EXPECT_TRUE(e.decisio.HiHaRebutsPendents());
    e.a("18:00:00");
    EXPECT_FALSE(e.llegeix("T1", kSortida));
    EXPECT_EQ(e.mostrada().lblMotiu, "Rebuts pendents de pagament");
    EXPECT_FALSE(e.dins("00001"));
    e.a("18:00:30");
    EXPECT_FALSE(e.llegeix("T1", kSortida));
    EXPECT_EQ(e.mostrada().lblMotiu, "Rebuts pendents de pagament") << "receipts come before direction";

    e.t.context.Connexio.execute("UPDATE Rebuts SET DataImpagament = NULL, DataCobrament = '2026-12-17 00:00:00'");
    e.t.context.Connexio.execute("UPDATE Socis SET Dins = 0 WHERE CodiSoci = '00001'");
    e.decisio.Refresca();
    e.a("18:05:00");
    EXPECT_FALSE(e.llegeix("T1", kSortida));
    EXPECT_EQ(e.mostrada().lblMotiu, "Sentit incorrecte");
    EXPECT_FALSE(e.dins("00001"));
    EXPECT_EQ(e.files(), 3);
}

// Receipts are read when the console loads: a receipt returned later reaches
// the exit check only once the console is opened again, as the refresh keeps
// the flag it took at load.
TEST(DecisioPas, ReceiptsReturnedAfterTheLoadBlockFromTheNextLoad) {
    Escenari e;
    e.prepara({"UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'",
               "INSERT INTO Socis (CodiSoci, Tarja, TipusSoci, Dins) VALUES ('00003', 'T3', 'GEN', -1)"});
    EXPECT_FALSE(e.decisio.HiHaRebutsPendents());
    e.t.context.Connexio.execute(kRebutTornat);
    e.decisio.Refresca();
    EXPECT_FALSE(e.decisio.HiHaRebutsPendents());
    EXPECT_TRUE(e.llegeix("T1", kSortida));

    e.decisio.Carrega();
    EXPECT_TRUE(e.decisio.HiHaRebutsPendents());
    e.t.context.Connexio.execute("UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'");
    e.decisio.Refresca();
    EXPECT_FALSE(e.llegeix("T1", kSortida));
    EXPECT_EQ(e.mostrada().lblMotiu, "Rebuts pendents de pagament");
}

TEST(DecisioPas, TheRefreshBringsMembersChangedElsewhere) {
    Escenari e;
    e.prepara();
    e.t.context.Connexio.execute("INSERT INTO Socis (CodiSoci, Tarja, TipusSoci, Dins) VALUES ('00009', 'T9', 'GEN', 0)");
    e.t.context.Connexio.execute("UPDATE Socis SET Tarja = 'T1b' WHERE CodiSoci = '00001'");
    EXPECT_FALSE(e.llegeix("T9", kEntrada)) << "members are read once per console";
    EXPECT_TRUE(e.llegeix("T1", kEntrada));
    e.decisio.Refresca();
    e.a("10:00:01");
    EXPECT_TRUE(e.llegeix("T9", kEntrada));
    EXPECT_FALSE(e.llegeix("T1", kSortida));
    EXPECT_EQ(e.mostrada().lblMotiu, "Tarja inexistent");
}

TEST(DecisioPas, AnEmptyMemberTableKnowsNoCardAndNoNumber) {
    Escenari e;
    e.prepara({"DELETE FROM Socis"});
    EXPECT_FALSE(e.llegeix("T1", kEntrada));
    EXPECT_EQ(e.mostrada().lblMotiu, "Tarja inexistent");
    EXPECT_FALSE(e.llegeix("1234500001", kEntrada, false));
    EXPECT_EQ(e.mostrada().lblMotiu, "N. de Soci inexistent");
    EXPECT_EQ(e.files(), 0);
}

TEST(DecisioPas, TheRecordedRowCarriesTheMomentTheTurnstileAndNothingBilled) {
    Escenari e;
    e.prepara({"INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte) VALUES "
               "('00002', '2026-12-17 00:00:00', '1899-12-30 07:00:00', 1, -1)",
               "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte) VALUES "
               "('00002', '2026-12-17 00:00:00', '1899-12-30 07:05:00', 1, 0)",
               "INSERT INTO RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte) VALUES "
               "('00002', '2026-12-16 00:00:00', '1899-12-30 07:00:00', 1, -1)"});
    EXPECT_EQ(e.decisio.rsRegistre().recordCount(), 1) << "today's correct passages only";

    e.t.clock.set(QDateTime(kAvui, QTime(9, 41, 7, 850)));
    ASSERT_TRUE(e.llegeix("T1", kEntrada2));
    Recordset rs(e.t.context.Connexio, "SELECT * FROM RegistreEntrades ORDER BY rowid DESC");
    EXPECT_EQ(rs.value("CodiSoci").toString(), "00001");
    EXPECT_EQ(rs.value("DataRegistre").toDateTime(), QDateTime(kAvui, QTime(0, 0)));
    EXPECT_EQ(rs.value("HoraEntrada").toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 41, 7)));
    EXPECT_EQ(rs.value("Torn").toLong(), 4);
    EXPECT_TRUE(rs.value("Correcte").toBool());
    EXPECT_TRUE(rs.value("Perque").isNull());
    EXPECT_EQ(rs.value("Exces").toMoney(), Money());
    EXPECT_FALSE(rs.value("FacturatOBorrat").toBool());
    EXPECT_EQ(e.t.context.Connexio.scalar("SELECT typeof(FacturatOBorrat) FROM RegistreEntrades ORDER BY rowid DESC")
                  .toString(),
              "integer");
    EXPECT_TRUE(rs.value("Serie").isNull());
    EXPECT_TRUE(rs.value("NumFactura").isNull());
    EXPECT_EQ(e.decisio.rsRegistre().recordCount(), 2);

    EXPECT_EQ(e.decisio.DarrerSoci(), "00001");
    EXPECT_EQ(e.decisio.DarreraHora(), QTime(9, 41, 7));
    EXPECT_EQ(e.decisio.DarrerTorn(), kEntrada2);
    EXPECT_TRUE(e.decisio.DarrerResultat());
}

// A database that fails while a decision is written keeps the turnstile
// closed, writes nothing of that decision, shows the failure on the list and
// lets the next decision run as if the failed one had not been.
TEST(DecisioPas, ADatabaseFailureKeepsTheTurnstileClosedAndTheConsoleGoingOn) {
    const struct {
        const char* nom;
        const char* trigger;
    } fallades[] = {
        {"the passage row", "CREATE TRIGGER falla BEFORE INSERT ON RegistreEntrades BEGIN SELECT RAISE(ABORT, 'disc ple'); END"},
        {"the member row", "CREATE TRIGGER falla BEFORE UPDATE ON Socis BEGIN SELECT RAISE(ABORT, 'disc ple'); END"},
    };
    for (const auto& f : fallades) {
        SCOPED_TRACE(f.nom);
        Escenari e;
        e.prepara();
        e.t.context.Connexio.execute(f.trigger);

        EXPECT_FALSE(e.llegeix("T1", kEntrada));
        EXPECT_EQ(e.files(), 0) << "the row and the flag go together";
        EXPECT_FALSE(e.dins("00001"));
        const FilaPas& fila = e.mostrada();
        EXPECT_TRUE(fila.picStop);
        EXPECT_EQ(fila.lblCodi, "00001");
        EXPECT_TRUE(fila.lblMotiu.startsWith("Error de base de dades")) << fila.lblMotiu.toStdString();
        EXPECT_TRUE(fila.lblMotiu.contains("disc ple")) << fila.lblMotiu.toStdString();
        EXPECT_EQ(e.decisio.DarrerSoci(), "0") << "a failed decision does not count for the repeat filter";
        EXPECT_FALSE(e.t.context.Connexio.inTransaction());
        EXPECT_TRUE(e.t.dialogs.calls().empty());

        // Mended, the same presentation passes in full, from the stored state.
        e.t.context.Connexio.execute("DROP TRIGGER falla");
        EXPECT_TRUE(e.llegeix("T1", kEntrada));
        EXPECT_EQ(e.files(), 1);
        EXPECT_TRUE(e.dins("00001"));
        e.a("10:00:05");
        EXPECT_TRUE(e.llegeix("T1", kSortida));
        EXPECT_FALSE(e.dins("00001"));
        EXPECT_EQ(e.files(), 2);
    }
}

// A member deleted by another station: the first card's write is refused,
// the members are read again and the same card is answered at once as a card
// nobody has, with nothing recorded; a member added elsewhere comes with the
// same reading.
TEST(DecisioPas, AMemberDeletedElsewhereIsACardNobodyHasAtTheFirstPresentation) {
    Escenari e;
    e.prepara();
    Connection altra;
    altra.open(e.t.context.CadenaConnexio);
    altra.execute("DELETE FROM Socis WHERE CodiSoci = '00001'");
    altra.execute("INSERT INTO Socis (CodiSoci, Tarja, TipusSoci, Dins) VALUES ('00009', 'T9', 'GEN', 0)");

    EXPECT_FALSE(e.llegeix("T1", kEntrada));
    EXPECT_EQ(e.mostrada().lblMotiu, "Tarja inexistent");
    EXPECT_EQ(e.mostrada().lblCodi, "0");
    EXPECT_EQ(e.files(), 0);
    e.a("10:00:01");
    EXPECT_TRUE(e.llegeix("T9", kEntrada)) << "a member added elsewhere comes with the same reading";
    EXPECT_EQ(e.files(), 1);
}

// Another station changes Anna's row (the engine's shell, a process of its
// own, on the data file) while the console holds what it read before: her
// card is decided at its first presentation on the row as stored now and
// recorded once, whichever way her stale copy would have gone.
TEST(DecisioPas, AMemberChangedElsewhereIsDecidedAtTheFirstPresentationOnTheStoredRow) {
    struct Cas {
        const char* nom;
        const char* canvi;
        const char* lectura;
        bool perTarja;
        int torn;
        bool obre;
        QString motiu;
        int files;  // RegistreEntrades rows after the presentation
        bool dins;  // her flag as stored after it
        QString matricula;  // shown on the list
    };
    const char* kDinsAltra = "UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'";
    const char* kEsborrada = "DELETE FROM Socis WHERE CodiSoci = '00001'";
    const Cas casos[] = {
        // Her copy says outside: an entry would flip the flag it read.
        {"set inside elsewhere, entry", kDinsAltra, "T1", true, kEntrada, false, DecisioPas::kSentitIncorrecte, 1, true,
         "1234ABC"},
        // Her copy would refuse the exit without writing the flag.
        {"set inside elsewhere, exit", kDinsAltra, "T1", true, kSortida, true, "", 1, false, "1234ABC"},
        {"set inside elsewhere, member number at the exit", kDinsAltra, "1234500001", false, kSortida, true, "", 1, false,
         "1234ABC"},
        // The office's save changes no column the console writes.
        {"telephone edited elsewhere", "UPDATE Socis SET Telefon = '972000000' WHERE CodiSoci = '00001'", "T1", true,
         kEntrada, true, "", 1, true, "1234ABC"},
        // The member window saves her plate and her box "inside" at once.
        {"plate and flag edited elsewhere, exit",
         "UPDATE Socis SET Matricula = '9999ZZZ', Dins = -1 WHERE CodiSoci = '00001'", "T1", true, kSortida, true, "", 1,
         false, "9999ZZZ"},
        {"discharged and set inside elsewhere, exit",
         "UPDATE Socis SET DataBaixa = '2026-12-16 00:00:00', Dins = -1 WHERE CodiSoci = '00001'", "T1", true, kSortida,
         false, DecisioPas::kSociDeBaixa, 1, true, "1234ABC"},
        // Her row then holds the old type's days: the new type's are read.
        {"moved to a type without Thursdays and set inside elsewhere, exit",
         "UPDATE Socis SET TipusSoci = 'FEINER', Dins = -1 WHERE CodiSoci = '00001'", "T1", true, kSortida, false,
         DecisioPas::kDiaHoraNoPermes, 1, true, "1234ABC"},
        {"deleted, exit", kEsborrada, "T1", true, kSortida, false, DecisioPas::kTarjaInexistent, 0, false, ""},
        {"deleted, member number", kEsborrada, "1234500001", false, kEntrada, false, DecisioPas::kSociInexistent, 0,
         false, ""},
        {"deleted, turnstile without direction", kEsborrada, "T1", true, kSenseSentit, false,
         DecisioPas::kTarjaInexistent, 0, false, ""},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        Escenari e;
        e.prepara();
        ASSERT_EQ(test::consultaSqlite3(e.cami, QString::fromLatin1(c.canvi) + "; SELECT changes()"), QString("1"));

        EXPECT_EQ(e.llegeix(c.lectura, c.torn, c.perTarja), c.obre);
        const FilaPas& fila = e.mostrada();
        EXPECT_EQ(fila.lblMotiu, c.motiu);
        EXPECT_EQ(fila.picOK, c.obre);
        EXPECT_EQ(fila.lblMatricula, c.matricula);
        EXPECT_EQ(fila.lblCodi, c.files ? "00001" : "0");
        EXPECT_EQ(e.files(), c.files) << "recorded once";
        EXPECT_EQ(e.dins("00001"), c.dins);
        EXPECT_EQ(e.decisio.rsRegistre().recordCount(), c.files) << "no row of the refused attempt stays in the copy";
        EXPECT_EQ(e.decisio.DarrerSoci(), c.files ? "00001" : "0") << "a recorded decision counts for the repeat filter";
        EXPECT_FALSE(e.t.context.Connexio.inTransaction());

        // The console now holds her row as stored: the next presentation
        // needs no second reading (a discharged member, or one refused the
        // day, stays where she is).
        if (c.files == 0 || c.motiu == DecisioPas::kSociDeBaixa || c.motiu == DecisioPas::kDiaHoraNoPermes) continue;
        e.a("10:00:05");
        const int torn = c.dins ? kSortida : kEntrada;
        EXPECT_TRUE(e.llegeix("T1", torn)) << "then " << torn;
        EXPECT_EQ(e.files(), c.files + 1);
        EXPECT_EQ(e.dins("00001"), !c.dins);
    }
}

// Changed again while it is decided once more (another station at every
// attempt: a trigger in the file flips her flag inside each write), or a file
// another station keeps busy: the turnstile stays closed, nothing of the
// decision is kept and the failure is on the list. A busy file is not read
// again (the turnstile would only wait longer); her next card is decided on
// what is stored.
TEST(DecisioPas, AMemberChangedAgainWhileDecidedOnceMoreOrABusyFileFailsSafe) {
    {
        SCOPED_TRACE("changed at every attempt");
        Escenari e;
        e.prepara();
        e.t.context.Connexio.execute(
            "CREATE TRIGGER altra AFTER INSERT ON RegistreEntrades BEGIN UPDATE Socis SET Dins = "
            "CASE WHEN Dins <> 0 THEN 0 ELSE -1 END WHERE CodiSoci = NEW.CodiSoci; END");
        EXPECT_FALSE(e.llegeix("T1", kEntrada));
        EXPECT_TRUE(e.mostrada().picStop);
        EXPECT_EQ(e.mostrada().lblCodi, "00001");
        EXPECT_EQ(e.mostrada().lblMotiu,
                  "Error de base de dades -2147217864: Otro usuario ha cambiado o eliminado el registro desde que se "
                  "leyó.");
        EXPECT_EQ(e.files(), 0);
        EXPECT_FALSE(e.dins("00001"));
        EXPECT_EQ(e.decisio.rsRegistre().recordCount(), 0);
        EXPECT_EQ(e.decisio.DarrerSoci(), "0");
        EXPECT_FALSE(e.t.context.Connexio.inTransaction());

        e.t.context.Connexio.execute("DROP TRIGGER altra");
        EXPECT_TRUE(e.llegeix("T1", kEntrada));
        EXPECT_EQ(e.files(), 1);
        EXPECT_TRUE(e.dins("00001"));
    }
    {
        SCOPED_TRACE("file busy");
        Escenari e;
        e.prepara();
        e.t.shortBusyWait();
        ASSERT_EQ(test::consultaSqlite3(e.cami, "UPDATE Socis SET Dins = -1 WHERE CodiSoci = '00001'; "
                                                "INSERT INTO Socis (CodiSoci, Tarja, TipusSoci, Dins) "
                                                "VALUES ('00009', 'T9', 'GEN', 0); SELECT total_changes()"),
                  QString("2"));
        {
            const test::ShellLockHolder altre(e.cami, test::ShellLockHolder::Lock::Write);
            EXPECT_FALSE(e.llegeix("T1", kSortida));
            EXPECT_TRUE(e.mostrada().lblMotiu.startsWith("Error de base de dades 5")) << e.mostrada().lblMotiu.toStdString();
            EXPECT_FALSE(e.t.context.Connexio.inTransaction());
        }
        EXPECT_EQ(e.files(), 0);
        EXPECT_TRUE(e.dins("00001"));
        EXPECT_EQ(e.decisio.DarrerSoci(), "0");
        e.a("10:00:01");
        EXPECT_FALSE(e.llegeix("T9", kEntrada)) << "the members were not read again";
        EXPECT_TRUE(e.llegeix("T1", kSortida));
        EXPECT_EQ(e.files(), 1);
        EXPECT_FALSE(e.dins("00001"));
    }
}

// A transaction another caller left open on the shared connection is never
// joined: the turnstile stays closed, nothing is written into it, and the
// next card after it ends is decided in full.
TEST(DecisioPas, ATransactionLeftOpenByAnotherCallerIsNeverJoined) {
    Escenari e;
    e.prepara();
    Connection& db = e.t.context.Connexio;
    db.begin();
    db.execute("UPDATE Socis SET Nom = 'Provisional' WHERE CodiSoci = '00002'");
    EXPECT_FALSE(e.llegeix("T1", kEntrada));
    EXPECT_TRUE(e.mostrada().picStop);
    EXPECT_EQ(e.mostrada().lblMotiu,
              "Error de base de dades -2147467259: La connexió té una transacció oberta per una altra operació: "
              "el pas no s'ha registrat.");
    EXPECT_TRUE(db.inTransaction()) << "the other caller's transaction is left to it";
    db.rollback();
    EXPECT_EQ(e.files(), 0);
    EXPECT_FALSE(e.dins("00001"));

    EXPECT_TRUE(e.llegeix("T1", kEntrada));
    EXPECT_EQ(e.files(), 1);
    EXPECT_TRUE(e.dins("00001"));
}

TEST(DecisioPas, AConsoleThatCouldNotLoadRefusesEveryPassage) {
    TestContext t;
    LlistaPassosRotativa llista;
    DecisioPas decisio(t.context, llista);
    EXPECT_FALSE(decisio.ValidaPas("T1", kEntrada, true));
    EXPECT_TRUE(llista.fila(0).picStop);
    EXPECT_TRUE(llista.fila(0).lblMotiu.startsWith("Error de base de dades"));
}

TEST(DecisioPas, AMemberCodeIsFiveDigitsOrLetters) {
    const struct {
        const char* codi;
        bool valid;
    } casos[] = {
        {"00001", true}, {"AbZz9", true}, {"     ", false}, {"0001 ", false}, {"00-01", false},
        {"0000", false}, {"000001", false}, {"0000Ç", false}, {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(DecisioPas::ValidaCodiSoci(QString::fromUtf8(c.codi)), c.valid) << c.codi;
}

TEST(LlistaPassos, SixRowsRollWithAnEmptyRowBeforeTheOldest) {
    LlistaPassosRotativa llista;
    std::vector<int> repintades;
    llista.filaCanviada = [&](int fila) { repintades.push_back(fila); };
    for (int i = 0; i < 7; ++i)
        llista.MostraPas(QString("Nom %1").arg(i), "M", "T", QString("0000%1").arg(i), i, i % 2 ? "Sentit incorrecte" : "",
                         i % 2 == 0);
    // Passages 0..6 went to rows 0,1,2,3,4,5,0; row 1 is now the empty one.
    EXPECT_EQ(llista.PosicioPas(), 1);
    EXPECT_EQ(llista.filaDarrera(), 0);
    EXPECT_EQ(llista.fila(0).lblCodi, "00006");
    EXPECT_EQ(llista.fila(0).lblTorn, "7");
    EXPECT_TRUE(llista.fila(0).picOK);
    EXPECT_FALSE(llista.fila(0).picStop);
    EXPECT_TRUE(llista.fila(1).buida());
    EXPECT_TRUE(llista.fila(1).lblMotiu.isEmpty());
    EXPECT_EQ(llista.fila(2).lblCodi, "00002");
    EXPECT_EQ(llista.fila(5).lblMotiu, "Sentit incorrecte");
    EXPECT_TRUE(llista.fila(5).picStop);
    EXPECT_FALSE(llista.fila(5).picOK);
    EXPECT_EQ(repintades.back(), 1);

    llista.Buida();
    EXPECT_EQ(llista.PosicioPas(), 0);
    for (int r = 0; r < LlistaPassosRotativa::kFiles; ++r) EXPECT_TRUE(llista.fila(r).buida());
}
