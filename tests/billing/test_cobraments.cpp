// The collections list's filter, count and sum, and the actions on selected
// receipts, on a real keyed data file.
#include <QProcess>
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <utility>

#include "cobraments_fixture.h"
#include "support/motor_sql.h"

namespace orvalda::test {
namespace {

using Cobraments = CobramentsTest;

QStringList numeros(Connection& db, const ConsultaCobraments& c) {
    QStringList out;
    Statement s = db.prepare(c.sql);
    s.bindAll(c.parametres);
    while (s.step()) out << QString::number(s.column(kColumnaNumFactura).toString().toInt());
    s.reset();
    return out;
}

TEST_F(Cobraments, EachFilterListsCountsAndSumsTheSameReceipts) {
    struct Cas {
        const char* nom;
        FiltreCobraments filtre;
        const char* llista;  // numbers, highest first
        const char* suma;
    };
    const QDate desde(1980, 1, 1), finsA(2029, 1, 1);
    const auto f = [&](EstatFiltre e, ImpresFiltre i = ImpresFiltre::Tots, std::optional<int64_t> forma = {},
                       std::optional<QString> banc = {}) { return FiltreCobraments{desde, finsA, e, i, forma, banc}; };
    const auto entre = [&](const QDate& de, const QDate& fins) { return FiltreCobraments{de, fins, EstatFiltre::Tots, ImpresFiltre::Tots, {}, {}}; };
    const Cas casos[] = {
        // The receipt of a member who is gone is neither listed nor counted.
        {"tots", f(EstatFiltre::Tots), "4,3,2,1", "4 / 1.295,07 €"},
        // Pending: no payment date, a return date or not.
        {"pendents", f(EstatFiltre::Pendents), "4,1", "2 / 1.245,07 €"},
        {"cobrats", f(EstatFiltre::Cobrats), "2", "1 / 20,00 €"},
        {"impagats", f(EstatFiltre::Impagats), "4,3", "2 / 1.264,57 €"},
        {"impresos", f(EstatFiltre::Tots, ImpresFiltre::Si), "4,2", "2 / 1.254,57 €"},
        {"no impresos", f(EstatFiltre::Tots, ImpresFiltre::No), "3,1", "2 / 40,50 €"},
        {"forma 2", f(EstatFiltre::Tots, ImpresFiltre::Tots, 2), "3", "1 / 30,00 €"},
        {"banc B1", f(EstatFiltre::Tots, ImpresFiltre::Tots, {}, QStringLiteral("B1")), "4,1", "2 / 1.245,07 €"},
        {"banc amb cometa", f(EstatFiltre::Tots, ImpresFiltre::Tots, {}, QStringLiteral("B1' Or '1'='1")), "", "0 / "},
        {"febrer a març", entre(QDate(2026, 2, 1), QDate(2026, 3, 1)), "3,2", "2 / 50,00 €"},
        {"desde després de fins", entre(QDate(2026, 6, 1), QDate(2026, 1, 1)), "", "0 / "},
    };
    // Through the issue-date index or reading in the grid's order, the same rows.
    for (const CamiRebuts cami : {CamiRebuts::PerData, CamiRebuts::PerOrdre}) {
        for (const Cas& c : casos) {
            SCOPED_TRACE(std::string(c.nom) + (cami == CamiRebuts::PerData ? " per data" : " per ordre"));
            for (const char* camp : {"NumFactura", "Cognom1"}) {
                const ConsultaCobraments consulta =
                    ConsultaGraellaCobraments(c.filtre, QString::fromLatin1(camp), true, cami);
                QStringList llista = numeros(db(), consulta);
                if (QLatin1String(camp) != QLatin1String("NumFactura"))
                    std::sort(llista.begin(), llista.end(), [](const QString& a, const QString& b) { return a > b; });
                EXPECT_EQ(llista.join(','), QString::fromUtf8(c.llista)) << camp;
            }
            EXPECT_EQ(TextSuma(SumaFiltre(db(), c.filtre, cami)), QString::fromUtf8(c.suma));
            EXPECT_EQ(TextSuma(SumaFiltre(db(), c.filtre)), QString::fromUtf8(c.suma));
            EXPECT_TRUE(NoActiveStatement(db()));
        }
    }
    // A receipt without a member code is no member's either.
    db().execute(QStringLiteral("Insert Into Rebuts (Serie, NumFactura, Data, Import) Values ('A', '0000000006', ?, 7)"),
                 {Value(QDate(2026, 1, 15))});
    for (const CamiRebuts cami : {CamiRebuts::PerData, CamiRebuts::PerOrdre})
        EXPECT_EQ(TextSuma(SumaFiltre(db(), casos[0].filtre, cami)), QString::fromUtf8(casos[0].suma));
}

TEST_F(Cobraments, APeriodCoveringMostReceiptsIsReadInTheGridsOrder) {
    // The receipts run from 1 January to 1 May 2026.
    struct Cas {
        QDate desde, finsA;
        CamiRebuts cami;
    } casos[] = {
        {QDate(1980, 1, 1), QDate(2029, 1, 1), CamiRebuts::PerOrdre},
        {QDate(2026, 1, 1), QDate(2026, 4, 1), CamiRebuts::PerOrdre},
        {QDate(2026, 2, 1), QDate(2026, 3, 1), CamiRebuts::PerData},
        {QDate(2027, 1, 1), QDate(2027, 12, 31), CamiRebuts::PerData},  // none of them
        {QDate(2026, 6, 1), QDate(2026, 1, 1), CamiRebuts::PerData},
    };
    for (const Cas& c : casos) {
        const FiltreCobraments filtre{c.desde, c.finsA, EstatFiltre::Tots, ImpresFiltre::Tots, {}, {}};
        EXPECT_EQ(TriaCami(db(), filtre), c.cami) << c.desde.toString(Qt::ISODate).toStdString();
    }
    db().execute(QStringLiteral("Delete From Rebuts"));
    EXPECT_EQ(TriaCami(db(), FiltreCobraments{QDate(1980, 1, 1), QDate(2029, 1, 1), EstatFiltre::Tots,
                                              ImpresFiltre::Tots, {}, {}}),
              CamiRebuts::PerData);
}

TEST_F(Cobraments, OrderingTakesOnlyTheGridsColumns) {
    const FiltreCobraments tots{QDate(1980, 1, 1), QDate(2029, 1, 1), EstatFiltre::Tots, ImpresFiltre::Tots, {}, {}};
    for (const CamiRebuts cami : {CamiRebuts::PerData, CamiRebuts::PerOrdre}) {
        SCOPED_TRACE(cami == CamiRebuts::PerData ? "per data" : "per ordre");
        const auto ordre = [&](const char* camp, bool desc) {
            return numeros(db(), ConsultaGraellaCobraments(tots, QString::fromUtf8(camp), desc, cami)).join(',');
        };
        EXPECT_EQ(ordre("Cognom1", false), "2,1,4,3");
        EXPECT_EQ(ordre("Cognom1", true), "3,4,1,2");
        EXPECT_EQ(ordre("Import", false), "1,2,3,4");
        EXPECT_EQ(ordre("Import", true), "4,3,2,1");
        EXPECT_EQ(ordre("BancsFact.Descripcio", false), "3,2,1,4");
        EXPECT_EQ(ordre("CodiSoci", false), "1,4,2,3");
        EXPECT_EQ(ordre("Data", true), "4,3,2,1");
        // Anything that is not a column of the grid never reaches the query.
        EXPECT_EQ(ordre("(Select 1)", false), "1,2,3,4");
        // The whole filter's keys come in the same order.
        for (const char* camp : {"Cognom1", "BancsFact.Descripcio", "NumFactura"}) {
            QStringList claus;
            const ConsultaCobraments c = ConsultaClausCobraments(tots, QString::fromUtf8(camp), false, cami);
            Statement s = db().prepare(c.sql);
            s.bindAll(c.parametres);
            while (s.step()) claus << QString::number(s.column(1).toString().toInt());
            s.reset();
            EXPECT_EQ(claus.join(','), ordre(camp, false)) << camp;
        }
    }
    EXPECT_FALSE(EsCampOrdenable(QStringLiteral("1; Drop Table Rebuts")));
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "5");
}

TEST_F(Cobraments, LabelGroupsThousands) {
    EXPECT_EQ(TextSuma({1234567, Money::parse("-12345,6"), std::nullopt, std::nullopt}), "1.234.567 / -12.345,60 €");
    EXPECT_EQ(TextSuma({0, std::nullopt, std::nullopt, std::nullopt}), "0 / ");
}

TEST_F(Cobraments, ActionsChangeOnlyTheReceiptsTheirRuleAllows) {
    const QDate avui(2026, 12, 17);
    // Paid and returned: paid today, return cleared. Paid: unchanged. Pending: paid today.
    RebutsCanviats cobrats, impagats;
    EXPECT_EQ(CobraRebuts(db(), seleccio({3, 2, 1}), avui, &cobrats), 2);
    // Paid: returned today, payment kept. Pending: unchanged.
    EXPECT_EQ(ImpagaRebuts(db(), seleccio({2, 4}), avui, &impagats), 1);
    // The receipts each changed, as it left them (the window shows them so).
    std::sort(cobrats.begin(), cobrats.end(),
              [](const auto& a, const auto& b) { return a.first.NumFactura < b.first.NumFactura; });
    EXPECT_EQ(cobrats, RebutsCanviats({{clau(1), {avui, {}}}, {clau(3), {avui, {}}}}));
    EXPECT_EQ(impagats, RebutsCanviats({{clau(2), {QDate(2026, 2, 5), avui}}}));
    // Receipts without a bank keep none.
    EXPECT_EQ(CanviaBancRebuts(db(), seleccio({1, 3}), QStringLiteral("B2")), 1);
    const QString hui = QStringLiteral("2026-12-17 00:00:00");
    EXPECT_EQ(rebuts(), QStringList({"1|" + hui + "|Null|B2|0|Null", "2|2026-02-05 00:00:00|" + hui + "|B2|-1|Null",
                                     "3|" + hui + "|Null|Null|0|Null", "4|Null|2026-04-09 00:00:00|B1|-1|Null",
                                     "5|Null|Null|Null|0|Null"}));
    // Two receipts of one member and one of a member without the mark.
    EXPECT_EQ(BorraPrimerRebut(db(), seleccio({1, 4, 2})), 1);
    EXPECT_EQ(files(QStringLiteral("Select CodiSoci, PrimerRebut From Socis Order By CodiSoci")),
              QStringList({"00001|0", "00002|0", "00003|-1"}));
    EXPECT_TRUE(NoActiveStatement(db()));
    EXPECT_FALSE(db().inTransaction());
}

// Runs `abans` once, the moment `db` begins its next transaction: another
// station's write that lands just before an action takes its write lock.
class EnComencar {
public:
    EnComencar(Connection& db, std::function<void()> abans) : db_(db.handle()), abans_(std::move(abans)) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &EnComencar::traca, this);
    }
    ~EnComencar() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    EnComencar(const EnComencar&) = delete;
    EnComencar& operator=(const EnComencar&) = delete;

private:
    static int traca(unsigned, void* jo, void*, void* text) {
        auto& self = *static_cast<EnComencar*>(jo);
        if (!self.abans_ || std::strncmp(static_cast<const char*>(text), "BEGIN", 5) != 0) return 0;
        const std::function<void()> abans = std::exchange(self.abans_, nullptr);
        try {
            abans();
        } catch (const Error& error) {
            ADD_FAILURE() << error.description().toStdString();
        }
        return 0;
    }
    sqlite3* db_;
    std::function<void()> abans_;
};

// Each receipt chosen with its charge as the list showed it; another station
// gives it its charge of now just as the action begins. A receipt changed
// since in a way that changes what the action does is left as it is and
// named (its member by code alone once the member is gone), in the order
// chosen; the rest get the action, and one with no charge shown is taken as
// it is stored.
TEST_F(Cobraments, ActionsLeaveAndNameTheReceiptsChangedElsewhereSinceTheyWereShown) {
    const QDate avui(2026, 12, 17), dia(2026, 12, 16), cobrat(2026, 3, 5), retornat(2026, 3, 9);
    const EstatMostrat pendent{}, impagat{cobrat, retornat}, pagat{cobrat, {}}, pagatAlla{dia, {}};
    const struct {
        int numero;
        const char* soci;
        std::optional<EstatMostrat> mostrat;
        EstatMostrat ara;  // given by the other station
        EstatMostrat cobra, impaga;  // as "Cobrar" and "Impagar" leave it
        bool deixaCobra, deixaImpaga;  // named
    } casos[] = {
        {10, "00001", pendent, pendent, {avui, {}}, pendent, false, false},
        {11, "00002", pendent, pagatAlla, pagatAlla, pagatAlla, true, true},
        {12, "00009", impagat, pagatAlla, pagatAlla, pagatAlla, true, true},
        {13, "00003", impagat, impagat, {avui, {}}, impagat, false, false},
        {14, "00001", pagat, pagat, pagat, {cobrat, avui}, false, false},
        // Charged on another day: "Cobrar" leaves it paid all the same.
        {15, "00002", pagat, pagatAlla, pagatAlla, pagatAlla, false, true},
        // Returned elsewhere since it was shown charged: "Cobrar" would pay
        // a return no one saw, "Impagar" finds its work done; both tell.
        {16, "00003", pagat, {cobrat, dia}, {cobrat, dia}, {cobrat, dia}, true, true},
        {17, "00001", std::nullopt, pagatAlla, pagatAlla, {dia, avui}, false, false},
    };
    const std::map<std::string, QString> noms{{"00001", QStringLiteral("00001 Soci Puig")},
                                              {"00002", QStringLiteral("00002 Soci Abril")},
                                              {"00003", QStringLiteral("00003 Soci Zamora")},
                                              {"00009", QStringLiteral("00009")}};
    const auto text = [](int numero, const EstatMostrat& e) {
        const auto data = [](const QDate& d) {
            return d.isValid() ? d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00") : QStringLiteral("Null");
        };
        return QStringLiteral("%1|%2|%3").arg(numero).arg(data(e.DataCobrament), data(e.DataImpagament));
    };
    for (const bool impaga : {false, true}) {
        SCOPED_TRACE(impaga ? "Impagar" : "Cobrar");
        db().execute(QStringLiteral("Delete From Rebuts Where NumFactura>='0000000010'"));
        SeleccioRebuts s;
        QStringList esperats;
        RebutsNoTocats deixats;
        // Chosen from the last row up.
        for (auto c = std::rbegin(casos); c != std::rend(casos); ++c) {
            const EstatMostrat abans = c->mostrat.value_or(c->ara);
            rebut(c->numero, QString::fromLatin1(c->soci), QDate(2026, 6, 1), "1", 1, "B1", false,
                  abans.DataCobrament.isValid() ? std::optional(abans.DataCobrament) : std::nullopt,
                  abans.DataImpagament.isValid() ? std::optional(abans.DataImpagament) : std::nullopt);
            s.afegeix(clau(c->numero), c->mostrat);
            if (impaga ? c->deixaImpaga : c->deixaCobra)
                deixats.push_back({clau(c->numero), QStringLiteral("A/%1 (soci %2)")
                                                        .arg(NumFacturaText(c->numero), noms.at(c->soci))});
        }
        for (const auto& c : casos) esperats << text(c.numero, impaga ? c.impaga : c.cobra);
        Connection altra;
        altra.open(t.context.CadenaConnexio);
        const EnComencar alla(db(), [&] {
            for (const auto& c : casos)
                altra.execute(QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=? Where NumFactura=?"),
                              {c.ara.DataCobrament.isValid() ? Value(c.ara.DataCobrament) : Value(),
                               c.ara.DataImpagament.isValid() ? Value(c.ara.DataImpagament) : Value(),
                               NumFacturaText(c.numero)});
        });
        RebutsNoTocats noTocats;
        const int canviats = impaga ? ImpagaRebuts(db(), s, avui, nullptr, &noTocats)
                                    : CobraRebuts(db(), s, avui, nullptr, &noTocats);
        EXPECT_EQ(canviats, 2);
        EXPECT_EQ(noTocats, deixats);
        EXPECT_EQ(files(QStringLiteral("Select CAST(NumFactura AS INTEGER), DataCobrament, DataImpagament From Rebuts "
                                       "Where NumFactura>='0000000010' Order By NumFactura")),
                  esperats);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(MissatgeNoTocats({{clau(11), QStringLiteral("A/0000000011 (soci 00002 Soci Abril)")}}),
              kNoTocats + QStringLiteral("\nA/0000000011 (soci 00002 Soci Abril)"));
}

TEST_F(Cobraments, ActionsOnManyReceiptsOfTwoSeriesWriteEachOneOnce) {
    // 1,200 pending receipts in series A and B; the selection takes every
    // third of them, the series interleaved, so batches fill, end part-way
    // and change series.
    test::ExecutaMotor(db(), QStringLiteral(
                                 "WITH RECURSIVE s(n) AS (SELECT 100 UNION ALL SELECT n + 1 FROM s WHERE n < 699) "
                                 "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, Impres) "
                                 "SELECT '00002', serie, substr('000000000' || n, -10), '2026-06-01 00:00:00', 1, "
                                 "n % 2 = 0 FROM s, (SELECT 'A' AS serie UNION ALL SELECT 'B')"));
    SeleccioRebuts s;
    std::vector<ClauRebut> triades;
    for (int n = 699; n >= 100; n -= 3)
        for (const char* serie : {"B", "A"}) {
            const ClauRebut c{QString::fromLatin1(serie), NumFacturaText(n)};
            s.afegeix(c);
            triades.push_back(c);
        }
    ASSERT_EQ(triades.size(), 400u);
    // The selection lower-cased finds the same receipts, as the engine compares keys.
    SeleccioRebuts minuscules;
    for (const ClauRebut& c : triades) minuscules.afegeix({c.Serie.toLower(), c.NumFactura});

    EXPECT_EQ(CobraRebuts(db(), minuscules, QDate(2026, 12, 17)), 400);
    QStringList pagats;
    for (const ClauRebut& c : triades) pagats << c.Serie + QLatin1Char('|') + c.NumFactura;
    EXPECT_EQ(files(QStringLiteral("Select Serie, NumFactura From Rebuts Where DataCobrament Is Not Null And "
                                   "NumFactura >= '0000000100' Order By NumFactura Desc, Serie Desc")),
              pagats);

    const MarquesImpressio m = MarcaPerImprimir(db(), s, QStringLiteral("JOAN"));
    EXPECT_EQ(m.marcats, 400);
    // The ones not printed before, in the order the user chose them.
    std::vector<ClauRebut> noImpresos;
    for (const ClauRebut& c : triades)
        if (c.NumFactura.toInt() % 2 != 0) noImpresos.push_back(c);
    EXPECT_EQ(m.nousImpresos, noImpresos);
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where Marca='JOAN' And Impres<>0"), "400");
    DesfesImpres(db(), m.nousImpresos);
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where Marca='JOAN' And Impres=0"), "200");
    EXPECT_TRUE(NoActiveStatement(db()));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(Cobraments, AFailedWriteLeavesEveryReceiptAsItWas) {
    const QStringList abans = rebuts();
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER refusa BEFORE UPDATE ON Rebuts WHEN new.NumFactura = '0000000003' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(CobraRebuts(db(), seleccio({1, 3}), QDate(2026, 12, 17)), Error);
    EXPECT_THROW(MarcaPerImprimir(db(), seleccio({1, 3}), QStringLiteral("JOAN")), Error);
    EXPECT_EQ(rebuts(), abans);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(Cobraments, ThePrintMarksExactlyTheSelectionForTheUserAsTheEngineReadsIt) {
    const QString usuari = QStringLiteral("O'NEIL");
    db().execute(QStringLiteral("Update Rebuts Set Marca=? Where NumFactura In ('0000000001', '0000000002')"), {usuari});
    // Receipt 9 was deleted by another station: it is not marked.
    SeleccioRebuts s = seleccio({3, 4});
    s.afegeix(clau(9));
    const MarquesImpressio m = MarcaPerImprimir(db(), s, usuari + QStringLiteral("  "));
    EXPECT_EQ(m.marcats, 2);
    ASSERT_EQ(m.nousImpresos.size(), 1u);  // receipt 4 was printed already
    EXPECT_EQ(m.nousImpresos[0], clau(3));
    const QString filtre = FiltreImpressioRebuts(usuari);
    EXPECT_EQ(filtre, "(((Rebuts.Marca)='O''NEIL'))");
    const auto llegits = sortidaShell(QStringLiteral("sqlcipher"), path, contrasenya(),
                                      QStringLiteral("Select CAST(NumFactura AS INTEGER) From Rebuts Where ") + filtre +
                                          QStringLiteral(" Order By NumFactura"));
    ASSERT_TRUE(llegits.has_value());
    EXPECT_EQ(*llegits, QStringList({"3", "4"}));

    DesfesImpres(db(), m.nousImpresos);
    EXPECT_EQ(valor("Select Impres From Rebuts Where NumFactura='0000000003'"), "0");
    EXPECT_EQ(valor("Select Impres From Rebuts Where NumFactura='0000000004'"), "-1");
    BorraMarquesUsuari(db(), usuari);
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where Marca=''"), "4");
}

TEST_F(Cobraments, AWholeFilterSelectionReadsItsKeysInTheGridsOrder) {
    SeleccioRebuts s;
    s.seleccionaTot({FiltreCobraments{QDate(1980, 1, 1), QDate(2029, 1, 1), EstatFiltre::Pendents, ImpresFiltre::Tots, {}, {}},
                     QStringLiteral("Import"), false},
                    2);
    EXPECT_FALSE(s.esBuida());
    EXPECT_TRUE(s.conte(clau(3)));  // everything shown counts as selected
    const std::vector<ClauRebut> esperades = {clau(1), clau(4)};
    EXPECT_EQ(s.claus(db()), esperades);
    s.concreta(db());
    EXPECT_FALSE(s.esTotElFiltre());
    EXPECT_FALSE(s.conte(clau(3)));
    s.treu(clau(1));
    s.afegeix(clau(2));
    s.afegeix(clau(4));
    const std::vector<ClauRebut> ara = {clau(4), clau(2)};
    EXPECT_EQ(s.claus(db()), ara);
}

// "Marcar Tots", then another station charges receipts of the list: made
// into its keys, the selection finds every receipt charged since it was
// shown (not charged then, or shown charged on another day by a row the
// grid had read) and keeps it, after the filter's, even where the filter no
// longer lists it; a receipt the filter gained since is no exception. A
// receipt shown charged and still so, or one changed otherwise, is not one.
TEST_F(Cobraments, AWholeFilterFindsItsReceiptsChargedSinceItWasShown) {
    const QDate dia(2026, 12, 16);
    FiltreCobraments filtre{QDate(1980, 1, 1), QDate(2029, 1, 1), EstatFiltre::Tots, ImpresFiltre::Tots, {}, {}};
    const auto pendents = [&] {
        FiltreCobraments f = filtre;
        f.estat = EstatFiltre::Pendents;
        return f;
    }();
    const struct {
        const char* cas;
        FiltreCobraments filtre;
        std::vector<int> filesVistes;  // rows the grid had read
        std::vector<int> claus, cobrats;
    } casos[] = {
        // 1 leaves the pending list; 4 is changed but not charged.
        {"pendents", pendents, {}, {4, 1}, {1}},
        // 3 was returned, 2 charged: 2 is not known to be charged again.
        {"tots", filtre, {}, {6, 4, 3, 2, 1}, {6, 3, 1}},
        // The grid showed 2 charged on 5/2: charged again since.
        {"tots, amb files vistes", filtre, {4, 2}, {6, 4, 3, 2, 1}, {6, 3, 2, 1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        rebutsInicials();
        SeleccioRebuts s;
        s.seleccionaTot({c.filtre, QStringLiteral("NumFactura"), true}, SumaFiltre(db(), c.filtre).quants,
                        NoCobratsDelFiltre(db(), c.filtre));
        for (int n : c.filesVistes)
            s.mostra(clau(n), EstatDe(db().scalar(QStringLiteral("Select DataCobrament From Rebuts Where "
                                                                  "NumFactura=?"), {NumFacturaText(n)}),
                                      db().scalar(QStringLiteral("Select DataImpagament From Rebuts Where "
                                                                 "NumFactura=?"), {NumFacturaText(n)})));
        // Another station: charges 1 and the returned 3, charges 2 again,
        // returns 4 on another day, and invoices 6, which it charges.
        Connection altra;
        altra.open(t.context.CadenaConnexio);
        CobraRebuts(altra, seleccio({1, 3}), dia);
        altra.execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/16/2026# Where NumFactura='0000000002'"));
        altra.execute(QStringLiteral("Update Rebuts Set DataImpagament=#12/16/2026# Where NumFactura='0000000004'"));
        rebut(6, "00002", QDate(2026, 6, 1), "6", 1, "B1", false, dia, {});
        std::vector<ClauRebut> claus, cobrats;
        for (int n : c.claus) claus.push_back(clau(n));
        for (int n : c.cobrats) cobrats.push_back(clau(n));
        EXPECT_EQ(s.concreta(db()), cobrats);
        EXPECT_EQ(s.claus(db()), claus);
        EXPECT_FALSE(s.mostrat(clau(1))->cobrat());
        // As its row showed it, else as it is now.
        const bool vista = std::find(c.filesVistes.begin(), c.filesVistes.end(), 4) != c.filesVistes.end();
        EXPECT_EQ(*s.mostrat(clau(4)), (EstatMostrat{{}, vista ? QDate(2026, 4, 9) : dia}));
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(Cobraments, ASelectionKeepsOnlyTheReceiptsItsFilterListsWhicheverWayTheyAreFound) {
    const FiltreCobraments tot{QDate(1980, 1, 1), QDate(2029, 1, 1), EstatFiltre::Tots, ImpresFiltre::Tots, {}, {}};
    const auto filtre = [&](EstatFiltre estat, ImpresFiltre impres, std::optional<QString> banc) {
        FiltreCobraments f = tot;
        f.estat = estat;
        f.impres = impres;
        f.bancFact = std::move(banc);
        return f;
    };
    const struct {
        const char* cas;
        FiltreCobraments filtre;
        std::vector<ClauRebut> queden;
    } casos[] = {
        {"every receipt of an existing member", tot, {clau(4), clau(2), clau(1), clau(3)}},
        {"pending", filtre(EstatFiltre::Pendents, ImpresFiltre::Tots, {}), {clau(4), clau(1)}},
        {"returned and printed", filtre(EstatFiltre::Impagats, ImpresFiltre::Si, {}), {clau(4)}},
        {"of bank B1, not printed", filtre(EstatFiltre::Tots, ImpresFiltre::No, QStringLiteral("B1")), {clau(1)}},
        {"issued in 1980", FiltreCobraments{QDate(1980, 1, 1), QDate(1980, 12, 31), EstatFiltre::Tots,
                                             ImpresFiltre::Tots, {}, {}},
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        // The list read whole (a count no longer than the selection's) or the selection looked up in it;
        // a receipt whose member is gone, and one that does not exist, are never listed.
        for (const int64_t quants : {int64_t{0}, int64_t{1000}}) {
            SeleccioRebuts s = seleccio({5, 4, 2, 1, 3});
            s.afegeix({QStringLiteral("Z"), NumFacturaText(1)});
            s.nomesLlistats(db(), c.filtre, quants);
            EXPECT_EQ(s.claus(db()), c.queden) << quants;
        }
    }
    // A whole-filter selection stays the whole filter, of its new count.
    SeleccioRebuts s;
    s.seleccionaTot({tot, QStringLiteral("NumFactura"), true}, 4);
    s.nomesLlistats(db(), tot, 0);
    EXPECT_TRUE(s.esTotElFiltre());
    EXPECT_TRUE(s.esBuida());
}

TEST_F(Cobraments, TwoStationsPrintingAtOnceEachSelectOnlyTheirOwnMarks) {
    for (int n = 6; n <= 40; ++n) rebut(n, "00002", QDate(2026, 6, 1), "5", 1, "B1", false, {}, {});
    QStringList deA, deB;
    for (int n = 1; n <= 40; ++n) (n % 2 ? deA : deB) << QString::number(n);
    const auto estacio = [&](const QString& usuari, const QStringList& numeros) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(COBRAMENTS_PEER), QStringList{t.context.CadenaConnexio, usuari} + numeros);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    };
    const auto linia = [](QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) break;
        return QString::fromUtf8(p.readLine()).trimmed();
    };
    auto a = estacio(QStringLiteral("ANNA"), deA);
    auto b = estacio(QStringLiteral("BERT'S"), deB);
    ASSERT_EQ(linia(*a), "open");
    ASSERT_EQ(linia(*b), "open");
    a->write("go\n");
    b->write("go\n");
    EXPECT_EQ(linia(*a), "job (((Rebuts.Marca)='ANNA'))");
    EXPECT_EQ(linia(*b), "job (((Rebuts.Marca)='BERT''S'))");
    EXPECT_EQ(linia(*a), "rows " + deA.join(','));
    EXPECT_EQ(linia(*b), "rows " + deB.join(','));
    a->waitForFinished();
    b->waitForFinished();
    EXPECT_EQ(shell("Select count(*) From Rebuts Where Impres <> 0"), "40");
}

}  // namespace
}  // namespace orvalda::test
