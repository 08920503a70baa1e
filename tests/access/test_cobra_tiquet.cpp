// Storing collected tickets on a real data file made from the model: the
// number taken when collecting, the row's values, and a failed store that
// leaves nothing behind.
#include <gtest/gtest.h>

#include <QSet>

#include "access/cobra_tiquet.h"
#include "access/dades_buida.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/station_process.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

TiquetCobrat unTiquet() {
    TiquetCobrat t;
    t.DataEntrada = QDate(2026, 12, 16);
    t.HoraEntrada = QTime(23, 50);
    t.DataSortida = QDate(2026, 12, 17);
    t.HoraSortida = QTime(0, 20, 31);
    t.Import = Money::fromCents(250);
    t.NumIntern = QStringLiteral("P001234");
    t.Tarifa = 2;
    return t;
}

const QString kOberts = QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet");

}  // namespace

TEST(DesaTiquet, TakesTheNextNumberWhenCollectingAndStoresThePricedValues) {
    TestContext t;
    const QString cami = test::obreBuida(t);
    Recordset oberts(t.context.Connexio, kOberts);
    EXPECT_EQ(DesaTiquet(t.context.Connexio, oberts, unTiquet()), 1);  // an empty table starts at 1
    EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));

    // Another station stored number 7 meanwhile: the next one follows it.
    EXPECT_EQ(test::consultaSqlite3(cami, "INSERT INTO Tiquets (NumTiquet, Import, Tancat) VALUES (7, 1, 'ALTRE'); "
                                          "SELECT changes()"),
              QString("1"));
    TiquetCobrat manual = unTiquet();
    manual.NumIntern.clear();
    EXPECT_EQ(DesaTiquet(t.context.Connexio, oberts, manual), 8);
    EXPECT_EQ(oberts.recordCount(), 2);  // the console's open tickets hold both

    EXPECT_EQ(test::sortidaShell("sqlite3", cami, QString(), "SELECT NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, "
                                          "quote(NumIntern), Tarifa, ValidacioSortida, quote(Tancat), quote(Serie) "
                                          "FROM Tiquets WHERE NumTiquet IN (1, 8) ORDER BY 1"),
              QStringList({"1|2026-12-16 00:00:00|1899-12-30 23:50:00|2026-12-17 00:00:00|1899-12-30 00:20:31|2.5|'P001234'|2|0|NULL|NULL",
                           "8|2026-12-16 00:00:00|1899-12-30 23:50:00|2026-12-17 00:00:00|1899-12-30 00:20:31|2.5|''|2|0|NULL|NULL"}));
}

TEST(DesaTiquet, AStoreThatFailsLeavesNothingBehind) {
    TestContext t;
    const QString cami = test::obreBuida(t);
    Recordset oberts(t.context.Connexio, kOberts);
    DesaTiquet(t.context.Connexio, oberts, unTiquet());

    // The row is refused by the file (a rule another program added).
    t.context.Connexio.execute("CREATE TRIGGER refusa BEFORE INSERT ON Tiquets BEGIN SELECT RAISE(ABORT, 'refusat'); END");
    try {
        DesaTiquet(t.context.Connexio, oberts, unTiquet());
        ADD_FAILURE() << "stored";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("refusat")) << e.description().toStdString();
    }
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_EQ(oberts.recordCount(), 1);
    EXPECT_EQ(oberts.editMode(), Recordset::EditMode::None);
    t.context.Connexio.execute("DROP TRIGGER refusa");

    // Another station holds the file's write lock for longer than this one waits.
    t.shortBusyWait();
    {
        const test::ShellLockHolder altre(cami, test::ShellLockHolder::Lock::Write);
        EXPECT_THROW(DesaTiquet(t.context.Connexio, oberts, unTiquet()), Error);
        EXPECT_FALSE(t.context.Connexio.inTransaction());
    }
    EXPECT_EQ(oberts.recordCount(), 1);
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Tiquets").toLong(), 1);
    // Once it is free, the next ticket gets the next number.
    EXPECT_EQ(DesaTiquet(t.context.Connexio, oberts, unTiquet()), 2);
}

TEST(DesaTiquet, TwoPayDesksCollectingAtOnceGetDistinctNumbers) {
    TestContext t;
    const QString cami = test::obreBuida(t);
    t.context.Connexio.close();
    constexpr int kPerEstacio = 40;
    test::StationProcess a(QStringLiteral(STATION_DRIVER_PATH)), b(QStringLiteral(STATION_DRIVER_PATH));
    for (test::StationProcess* s : {&a, &b}) ASSERT_EQ(s->command("open " + t.context.CadenaConnexio), "ok");
    a.send(QStringLiteral("collect %1").arg(kPerEstacio));
    b.send(QStringLiteral("collect %1").arg(kPerEstacio));
    QSet<int> numeros;
    for (test::StationProcess* s : {&a, &b}) {
        const QString resposta = s->answer();
        EXPECT_EQ(test::StationProcess::figure(resposta, "collected"), kPerEstacio) << resposta.toStdString();
        const QStringList words = resposta.split(' ');
        for (const QString& n : words.value(words.indexOf("numbers") + 1).split(',')) numeros.insert(n.toInt());
    }
    EXPECT_EQ(numeros.size(), 2 * kPerEstacio);
    EXPECT_EQ(test::consultaSqlite3(cami, "SELECT count(DISTINCT NumTiquet) || ' ' || min(NumTiquet) || ' ' || max(NumTiquet) "
                                          "FROM Tiquets"),
              QStringLiteral("%1 1 %1").arg(2 * kPerEstacio));
}
