// The invoicing window: what it shows, the date check, the question asked
// before a run and again when another station billed the date meanwhile,
// rights, progress while the run works in the background, and the outcome's
// message.
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

#include "billing/frm_facturacio.h"
#include "billing_fixture.h"

namespace orvalda::test {
namespace {

// Each test starts with the two subscribers added here, and the expected counts and totals (2
// receipts, 72,6) follow from them. A test that adds or removes subscribers has to work out new
// figures.
class FrmFacturacio : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        afegeix("00001");
        afegeix("00002", "Q12", 2);
    }

    // Clicks the run button and waits for the run to end, when one starts.
    void factura(frmFacturacio& f) {
        // The spy exists before the click so that the end of the run cannot be missed. A refused
        // date or a declined question leaves facturant() false, and the helper then returns at
        // once instead of waiting 30 seconds for a signal that will not come.
        QSignalSpy acabada(&f, &frmFacturacio::facturacioAcabada);
        QTest::mouseClick(f.Facturar, Qt::LeftButton);
        if (f.facturant()) {
            // In a helper, ASSERT_TRUE leaves only the helper: after a timeout the calling test is
            // marked as failed but carries on with its next line.
            ASSERT_TRUE(acabada.wait(30000));
        }
    }
    // Needs at least one recorded dialog, since back() on an empty list is undefined. The tests
    // therefore assert the number of dialogs first or call it where one must have appeared.
    const DialogCall& darrer() { return t.dialogs.calls().back(); }
};

TEST_F(FrmFacturacio, OpensOnTheFirstOfTheMonthThirtyDaysAheadWithExcessesBilled) {
    // The default date is today plus 30 days, taken back to the first of that month. 17/12/2026
    // gives 16/01/2027 and so 01/01/2027; 31/01/2027 gives 02/03/2027, which skips February
    // altogether; 01/03/2027 gives 31/03/2027 and stays in March.
    const std::pair<QDate, const char*> casos[] = {
        {QDate(2026, 12, 17), "01/01/2027"}, {QDate(2027, 1, 31), "01/03/2027"}, {QDate(2027, 2, 1), "01/03/2027"},
        {QDate(2027, 3, 1), "01/03/2027"},
    };
    for (const auto& [avui, data] : casos) {
        // The clock is set before the window is built, because the date is already expected in the
        // field straight after construction.
        t.clock.set(QDateTime(avui, QTime(9, 0)));
        frmFacturacio f(t.context);
        EXPECT_EQ(f.mtxtData->text(), QString::fromLatin1(data)) << data;
    }
    frmFacturacio f(t.context);
    EXPECT_EQ(f.windowTitle(), "Procés de facturació");
    EXPECT_EQ(f.Label1->text(), "Data facturació:");
    EXPECT_EQ(f.Frame1->title(), "Excesos");
    EXPECT_EQ(f.chkFacturar->text(), "Facturar-los:");
    EXPECT_EQ(f.chkBorrar->text(), "Borrar-los:");
    EXPECT_EQ(f.Facturar->toolTip(), "Realitzar el procés de facturació");
    EXPECT_EQ(f.Salida->toolTip(), "Sortir");
    EXPECT_FALSE(f.pbFacturacio->isVisible());
    EXPECT_TRUE(f.chkFacturar->isChecked());
    EXPECT_FALSE(f.chkBorrar->isEnabled());

    // Discarding is offered only while excesses are not billed; its tick
    // stays while it is disabled.
    f.show();
    QTest::mouseClick(f.chkFacturar, Qt::LeftButton);
    EXPECT_TRUE(f.chkBorrar->isEnabled());
    f.chkBorrar->setChecked(true);
    QTest::mouseClick(f.chkFacturar, Qt::LeftButton);
    EXPECT_FALSE(f.chkBorrar->isEnabled());
    EXPECT_TRUE(f.chkBorrar->isChecked());
}

TEST_F(FrmFacturacio, ADateThatIsNotRealIsRefusedAndNothingHappens) {
    frmFacturacio f(t.context);
    // Covers a day the month lacks, month and day swapped, a zero day, a thirteenth month and an
    // empty field. The last text names a real day but is refused as well, for want of two-digit
    // day and month.
    for (const char* text : {"31/02/2027", "12/31/2026", "00/01/2027", "01/13/2027", "", "1/1/2027"}) {
        t.dialogs.clear();
        f.mtxtData->setText(QString::fromLatin1(text));
        factura(f);
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << text;
        EXPECT_EQ(darrer().text, "Data Incorrecte");
        EXPECT_EQ(darrer().style, msg::OKOnly | msg::Critical);
    }
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "0");
}

TEST_F(FrmFacturacio, ARunShowsProgressAndEndsWithTheCountAndTotal) {
    frmFacturacio f(t.context);
    f.show();
    std::vector<int> valors;
    // Collects every value the bar takes, because it is hidden again by the time the run has ended
    // and only its final state could be read then.
    QObject::connect(f.pbFacturacio, &QProgressBar::valueChanged, [&](int v) { valors.push_back(v); });
    factura(f);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(darrer().text, "S'han creat 2 rebuts per un import total de 72,6");
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Information);
    EXPECT_EQ(darrer().title, "");
    ASSERT_FALSE(valors.empty());
    EXPECT_EQ(valors.back(), 2);
    EXPECT_EQ(f.pbFacturacio->maximum(), 2);
    EXPECT_FALSE(f.pbFacturacio->isVisible());
    EXPECT_TRUE(f.Facturar->isEnabled());
    EXPECT_TRUE(f.isVisible());  // the window stays open
    // No date was typed, so the receipts carry the window's default date, stored with a midnight
    // time.
    EXPECT_EQ(files("Select CodiSoci, Data From Rebuts Order By CodiSoci"),
              QStringList({"00001|2027-01-01 00:00:00", "00002|2027-01-01 00:00:00"}));
}

TEST_F(FrmFacturacio, ADateAlreadyBilledIsAskedAboutBeforeTheRun) {
    frmFacturacio f(t.context);
    factura(f);
    // Drops the first run's outcome message, so that the single call counted below can only be the
    // question.
    t.dialogs.clear();
    t.dialogs.answerMessage(msg::No);
    factura(f);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(darrer().text, "Ja hi ha rebuts amb aquesta data.\r\nSegur que vol seguir?");
    EXPECT_EQ(darrer().style, msg::YesNo | msg::Question);
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "2");

    t.dialogs.answerMessage(msg::Yes);
    factura(f);
    EXPECT_EQ(t.dialogs.messages().back(), "S'han creat 2 rebuts per un import total de 72,6");
    // Answering Yes adds a second set of receipts for the same date, 2 + 2 = 4; the earlier ones
    // are not replaced.
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "4");
}

TEST_F(FrmFacturacio, ADateAnotherStationBillsMeanwhileIsAskedAboutAgainNeverBilledUnasked) {
    frmFacturacio f(t.context);
    // The same window serves both rounds, so the second also shows that a run can be started after
    // one that was declined.
    for (const int resposta : {msg::No, msg::Yes}) {
        SCOPED_TRACE(resposta == msg::Yes ? "Yes" : "No");
        // Both rounds need the date unbilled at the click; receipts left from the first would
        // bring up the question before the run.
        db().execute("Delete From Rebuts");
        t.dialogs.clear();
        // The other station is billing the date, its receipts not yet committed.
        QProcess altra;
        altra.start(QStringLiteral(FACTURACIO_PEER),
                    {t.context.CadenaConnexio, QStringLiteral("01/01/2027"), QStringLiteral("--stop"), QStringLiteral("1")});
        ASSERT_TRUE(altra.waitForStarted(10000));
        // Reads one line of the peer's output. If the peer ends or stays silent for 60 seconds the
        // loop breaks, and the comparison with the expected word fails instead of the test
        // hanging.
        const auto linia = [&altra] {
            while (!altra.canReadLine())
                if (!altra.waitForReadyRead(60000)) break;
            return QString::fromUtf8(altra.readLine()).trimmed();
        };
        ASSERT_EQ(linia(), "open");
        altra.write("go\n");
        // From here until "continue" the peer holds its transaction open, which is the moment the
        // click below has to fall in.
        ASSERT_EQ(linia(), "midway");

        // This station finds no receipt of the date, so asks nothing, and its run waits for the file.
        t.dialogs.answerMessage(resposta);
        QSignalSpy acabada(&f, &frmFacturacio::facturacioAcabada);
        QTest::mouseClick(f.Facturar, Qt::LeftButton);
        // The run has started without a question: the check before it cannot see uncommitted
        // receipts.
        ASSERT_TRUE(f.facturant());
        EXPECT_TRUE(t.dialogs.calls().empty());
        altra.write("continue\n");
        EXPECT_TRUE(linia().startsWith("ok 2 "));
        // This wait does not run the window's event loop, so the end of the run is still to be
        // delivered when acabada.wait begins. That matters because the spy's wait counts only
        // signals arriving after it starts.
        altra.waitForFinished();

        // Under the lock the run finds the other station's receipts: the question, then only what it allows.
        ASSERT_TRUE(acabada.wait(30000));
        ASSERT_FALSE(t.dialogs.calls().empty());
        EXPECT_EQ(t.dialogs.calls()[0].text, "Ja hi ha rebuts amb aquesta data.\r\nSegur que vol seguir?");
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question);
        if (resposta == msg::No) {
            // Declining ends the run with no outcome message, and the 2 receipts left are the
            // peer's.
            EXPECT_EQ(t.dialogs.calls().size(), 1u);
            EXPECT_EQ(valor("Select Count(*) From Rebuts"), "2");
        } else {
            EXPECT_EQ(t.dialogs.messages(),
                      std::vector<QString>({"Ja hi ha rebuts amb aquesta data.\r\nSegur que vol seguir?",
                                            "S'han creat 2 rebuts per un import total de 72,6"}));
            EXPECT_EQ(valor("Select Count(*) From Rebuts"), "4");
        }
        EXPECT_FALSE(f.facturant());
    }
}

TEST_F(FrmFacturacio, OnlyWriteAccessToInvoicingStartsARun) {
    // The third character decides, and only a capital E there grants the right: "DDEDDDDDDDD" may
    // bill, while "EEDEE" and the lower-case "EEe" may not. A string too short to have a third
    // character counts as no access.
    const std::pair<const char*, bool> casos[] = {
        {"EEEEEEEEEEE", true}, {"DDEDDDDDDDD", true}, {"EELEEEEEEEE", false}, {"EEDEE", false}, {"EEe", false},
        {"EE", false}, {"", false},
    };
    for (const auto& [accessos, pot] : casos) {
        t.context.AccessosUsuari = QString::fromLatin1(accessos);
        frmFacturacio f(t.context);
        EXPECT_EQ(f.Facturar->isEnabled(), pot) << accessos;
        if (pot) continue;
        // Calls the handler directly, past the disabled button, to show that it checks the right
        // itself.
        f.Facturar_Click();
        EXPECT_TRUE(t.dialogs.calls().empty()) << accessos;
        EXPECT_FALSE(f.facturant());
    }
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "0");
}

TEST_F(FrmFacturacio, TheWindowStaysResponsiveAndOpenWhileTheRunWaitsForTheFile) {
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    // This open transaction keeps the run waiting until the rollback below, which gives the test
    // time to inspect the window in mid-run.
    altra.begin(true);
    frmFacturacio f(t.context);
    f.show();
    QSignalSpy acabada(&f, &frmFacturacio::facturacioAcabada);
    QTest::mouseClick(f.Facturar, Qt::LeftButton);
    ASSERT_TRUE(f.facturant());
    EXPECT_TRUE(f.pbFacturacio->isVisible());
    EXPECT_FALSE(f.Facturar->isEnabled());
    EXPECT_FALSE(f.Salida->isEnabled());
    EXPECT_FALSE(f.Frame1->isEnabled());
    EXPECT_FALSE(f.mtxtData->isEnabled());
    // Closing the window and pressing Escape must both be ignored during a run, as must the
    // disabled exit button.
    f.close();
    QTest::keyClick(&f, Qt::Key_Escape);
    QTest::qWait(100);  // events flow while the run waits
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(t.dialogs.calls().empty());

    altra.rollback();
    ASSERT_TRUE(acabada.wait(30000));
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"S'han creat 2 rebuts per un import total de 72,6"}));
    EXPECT_TRUE(f.Salida->isEnabled());
    f.Salida_Click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FrmFacturacio, ALockedFileProblemsAndErrorsAreShownAndNothingIsWritten) {
    frmFacturacio f(t.context);
    // Shortens the wait for a locked file, so that the run gives up after about 200 ms while the
    // other connection still holds it.
    f.esperaFitxerOcupatMs = 200;
    {
        Connection altra;
        altra.open(t.context.CadenaConnexio);
        altra.begin(true);
        factura(f);
        altra.rollback();
    }
    EXPECT_EQ(darrer().text, kTextFacturacioOcupada);
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Exclamation);

    // Without any bank the run stops with a list of what to correct. Only 00001 is named, so 00002
    // does not need a bank.
    db().execute("Delete From BancsFact");
    factura(f);
    EXPECT_EQ(darrer().text, "No s'ha facturat res. Corregiu primer:\n- No hi ha cap banc de facturació (BancsFact) "
                             "per als rebuts domiciliats dels abonats 00001.");
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Critical);

    // Puts a bank back so that the next run gets past that check and reaches the inserts.
    db().execute("Insert Into BancsFact (CodiBancFact, Ordre) Values ('B1', 1)");
    // The trigger rejects only the receipt of 00002. The one for 00001 is acceptable, so the zero
    // count below shows that a failure part way leaves nothing behind.
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER refusa BEFORE INSERT ON Rebuts WHEN NEW.CodiSoci = '00002' "
                           "BEGIN SELECT RAISE(ABORT, 'rebut refusat'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    factura(f);
    // A database error is shown as SQLite's extended result code followed by its message, here the
    // trigger's own text.
    EXPECT_EQ(darrer().text, QStringLiteral("%1 rebut refusat").arg(SQLITE_CONSTRAINT_TRIGGER));
    EXPECT_EQ(darrer().style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(valor("Select Count(*) From Rebuts"), "0");
    // One dialog for each of the three failed runs: none left receipts, so the question about an
    // already billed date never came up.
    EXPECT_EQ(t.dialogs.calls().size(), 3u);
}

}  // namespace
}  // namespace orvalda::test
