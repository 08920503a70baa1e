// The invoicing run with other stations: two processes billing one data file
// at once, and a run killed part-way through. The file is read back by the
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

    // A station process, started and open on the data file.
    std::unique_ptr<QProcess> estacio(const QStringList& extra = {}) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(FACTURACIO_PEER), QStringList{t.context.CadenaConnexio, "01/01/2027"} + extra);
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

TEST_F(FacturacioEstacions, TwoStationsAtOnceNeverShareAReceiptNumber) {
    auto a = estacio();
    auto b = estacio();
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
    auto p = estacio({"25"});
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
