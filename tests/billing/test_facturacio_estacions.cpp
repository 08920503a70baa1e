// The invoicing run with other stations: two processes billing one data file
// at once, one date or two, and a run killed part-way through. The file is read back by the
// keyed engine's own shell.
#include <QProcess>
#include <QSet>

#include "billing_fixture.h"

namespace orvalda::test {
namespace {

class FacturacioEstacions : public BillingTest {
protected:
    static constexpr int kSocis = 40;

    void SetUp() override {
        BillingTest::SetUp();
        Transaction tx(db(), true);
        for (int i = 1; i <= kSocis; ++i) {
            const QString codi = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            afegeix(codi);
            exces(codi, "2,5");
        }
        tx.commit();
        db().execute("Insert Into Configuracio Values ('NumFactura', '100')");
    }

    // A station process, started and open on the data file, billing the date.
    std::unique_ptr<QProcess> estacio(const QStringList& extra = {}, const QString& data = QStringLiteral("01/01/2027")) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(FACTURACIO_PEER), QStringList{t.context.CadenaConnexio, data} + extra);
        EXPECT_TRUE(p->waitForStarted(10000));
        EXPECT_EQ(linia(*p), "open");
        return p;
    }
    static QString linia(QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000)) break;
        return QString::fromUtf8(p.readLine()).trimmed();
    }
};

TEST_F(FacturacioEstacions, TwoStationsBillingOneDateAtOnceBillItOnce) {
    // Both found no receipt of the date when they asked.
    auto a = estacio();
    auto b = estacio();
    a->write("go\n");
    b->write("go\n");
    QStringList respostes = {linia(*a), linia(*b)};
    respostes.sort();
    EXPECT_EQ(respostes, QStringList({"dated 40", "ok 40 100"}));
    a->waitForFinished();
    b->waitForFinished();
    EXPECT_EQ(shell("SELECT count(*) || ' ' || count(DISTINCT CodiSoci) FROM Rebuts"), "40 40");
    EXPECT_EQ(shell("SELECT Valor FROM Configuracio WHERE Parametre = 'NumFactura'"), "140");
    EXPECT_EQ(shell("SELECT count(*) FROM RegistreEntrades WHERE FacturatOBorrat = 0"), "0");

    // A station whose user was asked with those 40 there and said Yes bills
    // beside them; one asked before them is asked again.
    auto c = estacio({"--accepted", "0"});
    c->write("go\n");
    EXPECT_EQ(linia(*c), "dated 40");
    auto d = estacio({"--accepted", "40"});
    d->write("go\n");
    EXPECT_EQ(linia(*d), "ok 40 140");
    EXPECT_EQ(shell("SELECT count(*) FROM Rebuts"), "80");
}

TEST_F(FacturacioEstacions, TwoStationsBillingTwoDatesAtOnceNeverShareAReceiptNumber) {
    auto a = estacio();
    auto b = estacio({}, QStringLiteral("01/02/2027"));
    a->write("go\n");
    b->write("go\n");
    const QStringList respostes = {linia(*a), linia(*b)};
    for (const QString& resposta : respostes) EXPECT_TRUE(resposta.startsWith("ok 40 ")) << resposta.toStdString();
    EXPECT_NE(respostes[0], respostes[1]);
    a->waitForFinished();
    b->waitForFinished();

    EXPECT_EQ(shell("SELECT count(*) || ' ' || count(DISTINCT NumFactura) || ' ' || min(NumFactura) || ' ' || "
                    "max(NumFactura) FROM Rebuts"),
              "80 80 0000000100 0000000179");
    EXPECT_EQ(shell("SELECT Valor FROM Configuracio WHERE Parametre = 'NumFactura'"), "180");
    // Each member's excess went on exactly one receipt.
    EXPECT_EQ(shell("SELECT count(*) FROM RegistreEntrades WHERE FacturatOBorrat = 0"), "0");
    EXPECT_EQ(shell("SELECT count(*) FROM Rebuts WHERE Import = 38.8"), "40");
}

TEST_F(FacturacioEstacions, ARunKilledMidwayLeavesNoTrace) {
    const QString abans = shell("SELECT count(*) || ' ' || total(FacturatOBorrat) FROM RegistreEntrades");
    auto p = estacio({"--stop", "25"});
    p->write("go\n");
    ASSERT_EQ(linia(*p), "midway");
    // The run has written 25 receipts and marked 25 members' excess inside
    // its transaction.
    p->kill();  // SIGKILL
    p->waitForFinished();
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);

    t.context.Connexio.close();  // the shell rolls the journal back with the file to itself
    EXPECT_EQ(shell("SELECT count(*) FROM Rebuts"), "0");
    EXPECT_EQ(shell("SELECT count(*) || ' ' || total(FacturatOBorrat) FROM RegistreEntrades"), abans);
    EXPECT_EQ(shell("SELECT Valor FROM Configuracio WHERE Parametre = 'NumFactura'"), "100");
    EXPECT_EQ(abans, "40 0.0");
}

}  // namespace
}  // namespace orvalda::test
