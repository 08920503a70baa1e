// The console's pay desk and desk reader on a copy of the empty model
// database: pricing, collecting, the stored row and its print job, the keys,
// the reader simulator on a pseudo-terminal pair, and a ticket read at the
// desk, collected and then taken by an exit turnstile of the hub simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "access/dades_buida.h"
#include "access/frm_torns.h"
#include "access/lector_targetes.h"
#include "access/simulador_concentrador.h"
#include "access/simulador_lector.h"
#include "platform/computer_name.h"
#include "platform/serial_ports.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"

using namespace orvalda;
using orvalda::test::cosTrama;
using orvalda::test::SimuladorConcentrador;
using orvalda::test::SimuladorLector;
using orvalda::test::TestContext;

namespace {

constexpr int kPortLector = 2;

struct EscenariCaixa {
    // A pay desk on another workstation; with `lector`, a desk reader on its
    // own port; `tipus` is the hub kind.
    explicit EscenariCaixa(bool lector = false, const QString& tipus = QStringLiteral("Cap")) {
        cami = test::obreBuida(t);
        t.context.UsuariActual = "CAIXER";
        DadesParametres& p = t.context.Parametres;
        p.OrdinadorTorns = QStringLiteral("CAP-ALTRE");
        p.TipusTorns = tipus;
        p.NumTarifes = 2;
        // By the minute after 10 minutes' grace: 5 cents at T1, 10 at T2.
        p.MinutsGracia = 10;
        p.MinutsFacturacio = 1;
        p.Tarifes[0][0] = Money::fromCents(5);
        p.Tarifes[0][1] = Money::fromCents(10);
        p.DocTiquet = "TIQUET";
        if (lector) {
            p.PortTarges = kPortLector;
            setSerialDevicePath(t.settings, kPortLector, lectorSim.dispositiu());
        }
        t.clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    }

    // Loads and shows the console. With `banner`, the reader answers once
    // its port is open, during the console's wait.
    frmTorns& carrega(bool banner = true) {
        if (t.context.Parametres.PortTarges != 0 && banner) enviaBannerQuanSObri();
        torns.Form_Load();
        torns.show();
        torns.Form_Activate();
        return torns;
    }
    void enviaBannerQuanSObri(const QString& ordre = QStringLiteral("banner")) {
        auto* mira = new QTimer(&torns);
        QObject::connect(mira, &QTimer::timeout, [this, mira, ordre] {
            if (!torns.commTarges.isOpen()) return;
            mira->deleteLater();
            mira->stop();
            lectorSim.ordre(ordre);
        });
        mira->start(2);
    }

    // The reader answers as a real one does, each time it is powered: once
    // the console raises the lines it had set low.
    void enviaBannerQuanSEncen() {
        auto* mira = new QTimer(&torns);
        auto apagat = std::make_shared<bool>(false);
        QObject::connect(mira, &QTimer::timeout, [this, apagat] {
            if (!torns.commTarges.isOpen()) return;
            if (!torns.commTarges.rts()) *apagat = true;
            else if (*apagat) {
                *apagat = false;
                lectorSim.ordre(QStringLiteral("banner"));
            }
        });
        mira->start(2);
    }

    const TreballsEnregistrats& impressions() const {
        return dynamic_cast<const TreballsEnregistrats&>(*t.context.motorsImpressio);
    }
    QStringList files(const QString& columnes = QStringLiteral("NumTiquet, DataEntrada, HoraEntrada, DataSortida, "
                                                               "HoraSortida, Import, quote(NumIntern), Tarifa, "
                                                               "ValidacioSortida, quote(Tancat)")) {
        return test::sortidaShell("sqlite3", cami, QString(), "SELECT " + columnes + " FROM Tiquets ORDER BY 1")
            .value_or(QStringList{"(error)"});
    }
    void entrada(const QString& data, const QString& hora) {
        torns.txtDataEntrada->setText(data);
        torns.txtHoraEntrada->setText(hora);
    }
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &torns, key, mods);
    }

    SimuladorLector lectorSim;
    TestContext t;
    QString cami;
    frmTorns torns{t.context};
};

}  // namespace

TEST(Caixa, ATariffKeyPricesTheStayUpToNow) {
    EscenariCaixa e;
    frmTorns& f = e.carrega();
    // Entered yesterday at 23:50, priced at 00:20: 30 minutes less the grace.
    e.t.clock.set(QDateTime(QDate(2026, 12, 18), QTime(0, 20, 31)));
    e.entrada("17/12/2026", "23:50");
    f.cmbImport[0]->click();
    EXPECT_EQ(f.lblImportEuros->text(), "1");
    EXPECT_EQ(f.txtCobratEuros->text(), "0");
    EXPECT_EQ(f.lblCanviEuros->text(), "-1");
    EXPECT_EQ(f.TarifaTiquet, 1);
    EXPECT_EQ(f.DataSortidaTiquet, QDate(2026, 12, 18));
    EXPECT_EQ(f.HoraSortidaTiquet, QTime(0, 20, 31));
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
    // F2 prices at the second tariff; F3 with two tariffs does nothing.
    e.tecla(Qt::Key_F2);
    EXPECT_EQ(f.lblImportEuros->text(), "2");
    EXPECT_EQ(f.TarifaTiquet, 2);
    e.tecla(Qt::Key_F3);
    EXPECT_EQ(f.TarifaTiquet, 2);
    // A function key with Ctrl held is no console key.
    e.tecla(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(f.TarifaTiquet, 2);
    e.tecla(Qt::Key_F1);
    EXPECT_EQ(f.TarifaTiquet, 1);
    EXPECT_EQ(f.lblImportEuros->text(), "1");
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    // Typed amounts: the keypad's decimal key types a comma.
    f.txtCobratEuros->setFocus();
    f.txtCobratEuros->clear();
    QTest::keyClicks(f.txtCobratEuros, "12");
    QTest::keyClick(f.txtCobratEuros, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(f.txtCobratEuros, "5");
    EXPECT_EQ(f.txtCobratEuros->text(), "12,5");
    EXPECT_EQ(f.lblCanviEuros->text(), "11,5");
    EXPECT_TRUE(f.cmbCobrar1->isEnabled());

    // Editing the entry takes the price away: nothing to collect until priced again.
    f.txtHoraEntrada->setFocus();
    QTest::keyClick(f.txtHoraEntrada, Qt::Key_Backspace);
    EXPECT_EQ(f.lblImportEuros->text(), "");
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files(), QStringList());
}

TEST(Caixa, EntriesThatCannotBePricedLeaveNothingToCollect) {
    struct Cas {
        const char* data;
        const char* hora;
        bool sortidaAnterior;
    };
    const Cas casos[] = {
        {"17/12/2026", "10:01", true},   // later today
        {"18/12/2026", "09:00", true},   // tomorrow
        {"31/02/2026", "09:00", false},  // no such day
        {"17/12/2026", "25:00", false},  // no such time
        {"17/12/2026", "", false},       // no time
        {"", "09:00", false},            // no day
    };
    for (const Cas& c : casos) {
        EscenariCaixa e;
        frmTorns& f = e.carrega();
        e.entrada(c.data, c.hora);
        f.cmbImport[0]->click();
        EXPECT_EQ(f.lblImportEuros->text(), "0") << c.data << " " << c.hora;
        if (c.sortidaAnterior) {
            ASSERT_EQ(e.t.dialogs.messages(), std::vector<QString>{frmTorns::kSortidaAnterior});
            EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        } else {
            EXPECT_TRUE(e.t.dialogs.calls().empty());
        }
        // However much is typed, a failed pricing is never collected.
        f.txtCobratEuros->setText("20");
        EXPECT_FALSE(f.cmbCobrar1->isEnabled());
        f.cmbCobrar_Click(1);
        EXPECT_EQ(e.files(), QStringList());
        EXPECT_TRUE(e.impressions().treballs().empty());
    }
}

TEST(Caixa, CollectingStoresTheTicketWithTheNextNumberAndPrintsIt) {
    EscenariCaixa e;
    e.t.context.Connexio.execute("INSERT INTO Tiquets (NumTiquet, Import, Tancat) VALUES (9, 2.5, 'ALTRE')");
    frmTorns& f = e.carrega();
    e.entrada("17/12/2026", "08:30");
    f.cmbImport[0]->click();
    EXPECT_EQ(f.lblImportEuros->text(), "4");  // 90 minutes less 10 at 5 cents
    // Nothing collected, or less than the price: F6 does nothing.
    e.tecla(Qt::Key_F6);
    f.txtCobratEuros->setText("3,99");
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files().size(), 1);

    // Another station collects meanwhile: the number is taken when collecting.
    EXPECT_EQ(test::consultaSqlite3(e.cami, "INSERT INTO Tiquets (NumTiquet, Import) VALUES (10, 1); SELECT changes()"),
              QString("1"));
    f.txtCobratEuros->setText("5");
    EXPECT_EQ(f.lblCanviEuros->text(), "1");
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files().last(),
              "11|2026-12-17 00:00:00|1899-12-30 08:30:00|2026-12-17 00:00:00|1899-12-30 10:00:00|4|''|1|0|NULL");
    EXPECT_EQ(f.ProperTiquet, 12);
    ASSERT_EQ(e.impressions().treballs().size(), 1u);
    EXPECT_EQ(e.impressions().treballs()[0].ClauInforme, "TIQUET");
    EXPECT_EQ(e.impressions().treballs()[0].Filtre1, "Tiquets.NumTiquet=11");
    EXPECT_EQ(e.impressions().treballs()[0].Filtre2, "Tiquets.NumTiquet=11");
    EXPECT_TRUE(test::NoActiveStatement(e.t.context.Connexio));
    // The desk is ready for the next visitor; price, amount and change stay shown.
    EXPECT_EQ(f.txtHoraEntrada->displayText(), "__:__");
    EXPECT_EQ(f.txtDataEntrada->text(), "17/12/2026");
    EXPECT_EQ(f.lblImportEuros->text(), "4");
    EXPECT_EQ(f.txtCobratEuros->text(), "5");
    EXPECT_EQ(f.lblCanviEuros->text(), "1");
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
    // The same money typed again collects nothing more.
    f.txtCobratEuros->setText("6");
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files().size(), 3);
    ASSERT_TRUE(f.rsTiquets());
    EXPECT_EQ(f.rsTiquets()->recordCount(), 1);  // the open ticket it collected; the other station's is not its own

    // A second visitor: the next number, its own print job.
    e.t.clock.advanceSeconds(60);
    e.entrada("17/12/2026", "09:31");
    f.cmbImport[1]->click();
    f.txtCobratEuros->setText("20");
    f.cmbCobrar1->click();
    EXPECT_EQ(e.files().last(),
              "12|2026-12-17 00:00:00|1899-12-30 09:31:00|2026-12-17 00:00:00|1899-12-30 10:01:00|2|''|2|0|NULL");
    ASSERT_EQ(e.impressions().treballs().size(), 2u);
    EXPECT_EQ(e.impressions().treballs()[1].Filtre1, "Tiquets.NumTiquet=12");
    EXPECT_TRUE(e.t.dialogs.calls().empty());
}

TEST(Caixa, ATicketThatCannotBeStoredIsSaidSoAndTheDeskKeepsItsValues) {
    EscenariCaixa e;
    frmTorns& f = e.carrega();
    e.t.context.Connexio.execute(
        "CREATE TRIGGER refusa BEFORE INSERT ON Tiquets BEGIN SELECT RAISE(ABORT, 'disc ple'); END");
    e.entrada("17/12/2026", "09:00");
    f.cmbImport[0]->click();
    f.txtCobratEuros->setText("5");
    f.cmbCobrar1->click();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    const QString text = e.t.dialogs.calls()[0].text;
    EXPECT_TRUE(text.startsWith(frmTorns::kTiquetNoDesat + "\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("disc ple"));
    EXPECT_EQ(e.t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_TRUE(e.impressions().treballs().empty());
    EXPECT_EQ(f.txtHoraEntrada->text(), "09:00");
    EXPECT_EQ(f.lblImportEuros->text(), "2,5");
    EXPECT_TRUE(f.cmbCobrar1->isEnabled());
    EXPECT_EQ(f.rsTiquets()->recordCount(), 0);

    // Once the file takes it, the same collection goes through.
    e.t.context.Connexio.execute("DROP TRIGGER refusa");
    f.cmbCobrar1->click();
    EXPECT_EQ(e.files(QStringLiteral("NumTiquet, Import")), QStringList{"1|2.5"});
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
}

TEST(Caixa, APrintThatFailsIsShownAndTheStoredTicketStaysStored) {
    EscenariCaixa e;
    e.t.context.motorsImpressio = std::make_shared<TreballsEnregistrats>(e.t.dialogs, e.t.temp.file("cap/carpeta.log"));
    frmTorns& f = e.carrega();
    e.entrada("17/12/2026", "09:00");
    f.cmbImport[0]->click();
    f.txtCobratEuros->setText("5");
    f.cmbCobrar1->click();
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("75 ")) << e.t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(e.files(QStringLiteral("NumTiquet, Import")), QStringList{"1|2.5"});
    EXPECT_EQ(f.txtHoraEntrada->text(), ":");
    EXPECT_FALSE(f.cmbCobrar1->isEnabled());
}

TEST(Caixa, TheDeskReaderStartsOnlyWhenItAnswers) {
    {
        // No port: no reader, and nothing said.
        EscenariCaixa e;
        frmTorns& f = e.carrega();
        EXPECT_FALSE(f.LectorTargesPresent);
        EXPECT_TRUE(e.t.dialogs.calls().empty());
        EXPECT_FALSE(f.commTarges.isOpen());
    }
    {
        // A port with no device behind it.
        EscenariCaixa e(true);
        setSerialDevicePath(e.t.settings, kPortLector, e.t.temp.file("no-hi-es"));
        frmTorns& f = e.carrega(false);
        EXPECT_FALSE(f.LectorTargesPresent);
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_TRUE(e.t.dialogs.calls()[0].text.startsWith("Targes: ")) << e.t.dialogs.calls()[0].text.toStdString();
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        EXPECT_TRUE(f.txtDataEntrada->isEnabled());
        EXPECT_FALSE(f.cmbManual->isVisible());
    }
    {
        // A banner in other letters is no banner; No leaves the desk without a reader.
        EscenariCaixa e(true);
        e.enviaBannerQuanSObri(QStringLiteral("banner portpower reader"));
        e.t.dialogs.answerMessage(msg::No);
        frmTorns& f = e.carrega(false);
        EXPECT_FALSE(f.LectorTargesPresent);
        EXPECT_FALSE(f.commTarges.isOpen());
        ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_EQ(e.t.dialogs.calls()[0].text, lector::kPreguntaReintent);
        EXPECT_EQ(e.t.dialogs.calls()[0].style, msg::YesNo | msg::Question);
    }
    {
        // Yes tries again, and this time the reader answers.
        EscenariCaixa e(true);
        e.t.dialogs.answerMessage(msg::Yes);
        e.t.dialogs.whileShown([&] {
            EXPECT_FALSE(e.t.context.Connexio.inTransaction());
            e.enviaBannerQuanSObri();
        });
        frmTorns& f = e.carrega(false);
        EXPECT_TRUE(f.LectorTargesPresent);
        EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
        EXPECT_TRUE(f.commTarges.rts());
        EXPECT_TRUE(f.commTarges.dtr());
        // The reader fills the entry: the boxes are closed to typing until asked.
        EXPECT_FALSE(f.txtDataEntrada->isEnabled());
        EXPECT_FALSE(f.txtHoraEntrada->isEnabled());
        EXPECT_TRUE(f.cmbManual->isVisible());
        f.cmbManual->click();
        EXPECT_TRUE(f.txtDataEntrada->isEnabled());
        EXPECT_TRUE(f.txtHoraEntrada->isEnabled());
    }
}

TEST(Caixa, TheDeskReaderStaysThroughARefreshAndAShiftClosing) {
    // The reader is started again by each: its banner must reach the start,
    // not the console's reading of tickets.
    EscenariCaixa e(true);
    e.t.context.Parametres.DocTancament = "TANCA";
    e.enviaBannerQuanSEncen();
    // A reader lost would be asked about: No, so that the test ends and says so.
    e.t.dialogs.whileShown([&] {
        EXPECT_FALSE(e.t.context.Connexio.inTransaction());
        if (e.t.dialogs.calls().back().text == lector::kPreguntaReintent) e.t.dialogs.answerMessage(msg::No);
    });
    frmTorns& f = e.carrega(false);
    ASSERT_TRUE(f.LectorTargesPresent);
    ASSERT_TRUE(e.t.dialogs.calls().empty());

    f.cmdRefresc_Click();
    EXPECT_TRUE(f.LectorTargesPresent);
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    e.t.dialogs.answerMessage(msg::Yes);
    e.tecla(Qt::Key_F8);
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{frmTorns::kPreguntaTancament});
    EXPECT_EQ(e.impressions().treballs().size(), 1u);
    EXPECT_TRUE(f.LectorTargesPresent);
    EXPECT_TRUE(f.commTarges.isOpen());
    EXPECT_FALSE(f.txtDataEntrada->isEnabled());
    EXPECT_FALSE(f.txtHoraEntrada->isEnabled());
    EXPECT_TRUE(f.cmbManual->isVisible());
    EXPECT_EQ(f.TextLector, "");

    // The next ticket is read and priced with no key pressed.
    e.t.clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 30)));
    e.lectorSim.tiquet("2612170930", "P004321");
    ASSERT_TRUE(test::esperaFins([&] { return f.NumInternLlegit == "P004321"; }));
    EXPECT_EQ(f.txtHoraEntrada->text(), "09:30");
    EXPECT_EQ(f.lblImportEuros->text(), "2,5");
    EXPECT_EQ(e.t.dialogs.calls().size(), 1u);
}

TEST(Caixa, AReaderPortThatCannotOpenIsSaidOncePerConsole) {
    EscenariCaixa e(true);
    setSerialDevicePath(e.t.settings, kPortLector, e.t.temp.file("no-hi-es"));
    frmTorns& f = e.carrega(false);
    ASSERT_EQ(e.t.dialogs.calls().size(), 1u);
    const QString avis = e.t.dialogs.calls()[0].text;
    EXPECT_TRUE(avis.startsWith("Targes: ")) << avis.toStdString();
    // The refresh and each closing start the reader again, silently.
    f.cmdRefresc_Click();
    e.t.dialogs.answerMessage(msg::Yes);
    e.tecla(Qt::Key_F8);
    e.t.dialogs.answerMessage(msg::Yes);
    e.tecla(Qt::Key_F8);
    EXPECT_EQ(e.t.dialogs.messages(),
              (std::vector<QString>{avis, frmTorns::kPreguntaTancament, frmTorns::kPreguntaTancament}));
    EXPECT_FALSE(f.LectorTargesPresent);
    EXPECT_TRUE(f.txtDataEntrada->isEnabled());
    EXPECT_FALSE(f.cmbManual->isVisible());

    // The next console says it again.
    e.t.dialogs.clear();
    frmTorns altra(e.t.context);
    altra.Form_Load();
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{avis});
}

TEST(Caixa, ATicketReadAtTheDeskIsPricedWithNoKeyPressed) {
    // Hub kind "Cap": nothing drives turnstiles, and the reader is read all the same.
    EscenariCaixa e(true);
    frmTorns& f = e.carrega();
    ASSERT_TRUE(f.LectorTargesPresent);
    e.t.clock.set(QDateTime(QDate(2026, 12, 18), QTime(0, 20)));
    const QString registre = SimuladorLector::registreTiquet("2612172350", "P001234");
    // In pieces, after noise.
    e.lectorSim.ordre(QStringLiteral("text \x7f#~~"));
    e.lectorSim.ordre(QStringLiteral("parts 30 %1 %2 %3")
                          .arg(QString::fromLatin1(registre.left(7).toLatin1().toHex()),
                               QString::fromLatin1(registre.mid(7, 20).toLatin1().toHex()),
                               QString::fromLatin1(registre.mid(27).toLatin1().toHex())));
    ASSERT_TRUE(test::esperaFins([&] { return f.lblImportEuros->text() == "1"; }));
    EXPECT_EQ(f.txtDataEntrada->text(), "17/12/2026");
    EXPECT_EQ(f.txtHoraEntrada->text(), "23:50");
    EXPECT_EQ(f.NumInternLlegit, "P001234");
    EXPECT_EQ(f.TarifaTiquet, 1);
    EXPECT_EQ(f.TextLector, "");
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    f.txtCobratEuros->setText("1");
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files(QStringLiteral("NumTiquet, DataEntrada, HoraEntrada, NumIntern")),
              QStringList{"1|2026-12-17 00:00:00|1899-12-30 23:50:00|P001234"});
    EXPECT_EQ(f.NumInternLlegit, "");
    EXPECT_FALSE(f.txtHoraEntrada->isEnabled());

    // Manual entry after a reading stores no internal number.
    e.lectorSim.tiquet("2612172355", "P001235");
    ASSERT_TRUE(test::esperaFins([&] { return f.NumInternLlegit == "P001235"; }));
    f.cmbManual->click();
    f.txtCobratEuros->setText("1");
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files(QStringLiteral("NumTiquet, quote(NumIntern)")).last(), "2|''");
}

TEST(Caixa, ReadingsThatAreNoTicketAreSaidAndChangeNothing) {
    EscenariCaixa e(true);
    frmTorns& f = e.carrega();
    ASSERT_TRUE(f.LectorTargesPresent);
    const QString dolent = SimuladorLector::registreTiquet("2613172350", "P001234");  // month 13
    const QString futur = SimuladorLector::registreTiquet("9912172350", "P001234");   // 2099
    e.lectorSim.ordre("short");
    ASSERT_TRUE(test::esperaFins([&] { return e.t.dialogs.calls().size() == 1; }));
    e.lectorSim.ordre("text " + dolent);
    ASSERT_TRUE(test::esperaFins([&] { return e.t.dialogs.calls().size() == 2; }));
    EXPECT_EQ(f.txtHoraEntrada->text(), ":");
    e.lectorSim.ordre("text " + futur);
    ASSERT_TRUE(test::esperaFins([&] { return e.t.dialogs.calls().size() == 3; }));
    EXPECT_EQ(e.t.dialogs.messages(), (std::vector<QString>{lector::kUnaCara, lector::kErrorLectura + "\r\n" + dolent,
                                                            frmTorns::kSortidaAnterior}));
    for (const auto& call : e.t.dialogs.calls()) EXPECT_EQ(call.icon(), msg::Critical);
    // The year's digits "99" are 2099, so that ticket was entered after now.
    EXPECT_EQ(f.txtDataEntrada->text(), "17/12/2099");
    EXPECT_EQ(f.lblImportEuros->text(), "0");
    EXPECT_EQ(e.files(), QStringList());

    // Stray characters before a one-sided reading: it is still said as one.
    e.t.dialogs.clear();
    e.lectorSim.ordre(QStringLiteral("raw 0d0a7e23"));
    e.lectorSim.ordre(QStringLiteral("short"));
    ASSERT_TRUE(test::esperaFins([&] { return e.t.dialogs.calls().size() == 1; }));
    EXPECT_EQ(e.t.dialogs.messages(), std::vector<QString>{lector::kUnaCara});
    EXPECT_EQ(f.TextLector, "");
}

TEST(Caixa, ATicketCollectedAtTheDeskOpensAnExitTurnstileOnce) {
    SimuladorConcentrador hub;
    EscenariCaixa e(true, QStringLiteral("Quimbra"));
    DadesParametres& p = e.t.context.Parametres;
    p.OrdinadorTorns = NomOrdinador();
    p.PortComunicacions = 1;
    p.UtilitzarTorns[0] = true;
    p.TornsTarges[0] = true;
    p.TornsTipus[0] = 2;  // an exit with a magnetic reader
    setSerialDevicePath(e.t.settings, 1, hub.dispositiu());
    hub.ordre("config 01 00810A006300");
    frmTorns& f = e.carrega();
    ASSERT_TRUE(f.Comunicacions);
    ASSERT_TRUE(f.LectorTargesPresent);
    EXPECT_TRUE(e.t.dialogs.calls().empty());

    // Read at the desk: priced at T1 with no key pressed, collected, stored, printed.
    e.t.clock.set(QDateTime(QDate(2026, 12, 17), QTime(11, 0)));
    e.lectorSim.tiquet("2612170930", "P004321");
    ASSERT_TRUE(test::esperaFins([&] { return f.lblImportEuros->text() == "4"; }));
    f.txtCobratEuros->setText("5");
    e.tecla(Qt::Key_F6);
    EXPECT_EQ(e.files(), QStringList{"1|2026-12-17 00:00:00|1899-12-30 09:30:00|2026-12-17 00:00:00|"
                                     "1899-12-30 11:00:00|4|'P004321'|1|0|NULL"});
    ASSERT_EQ(e.impressions().treballs().size(), 1u);
    EXPECT_EQ(e.impressions().treballs()[0].ClauInforme, "TIQUET");
    EXPECT_EQ(e.impressions().treballs()[0].Filtre1, "Tiquets.NumTiquet=1");

    // At the exit: it opens once, and the second time it is refused.
    const QString lectura = QLatin1Char('M') + SimuladorLector::registreTiquet("2612170930", "P004321");
    hub.oblida();
    hub.targeta(1, lectura);
    ASSERT_TRUE(hub.esperaRebudes(2));
    EXPECT_EQ(hub.rebudes(), QStringList({cosTrama(0, "5102000A"), cosTrama(0, "6000")}));
    EXPECT_EQ(f.files[0].lblNom->text(), "Tiquet");
    EXPECT_TRUE(f.files[0].picOK->isVisible());
    EXPECT_EQ(e.files(QStringLiteral("NumTiquet, ValidacioSortida")), QStringList{"1|1"});
    hub.oblida();
    hub.targeta(1, lectura);
    ASSERT_TRUE(hub.esperaRebudes(1));
    EXPECT_EQ(hub.rebudes(), QStringList{cosTrama(0, "5900")});
    EXPECT_TRUE(e.t.dialogs.calls().empty());
    f.Finalitza();
}
