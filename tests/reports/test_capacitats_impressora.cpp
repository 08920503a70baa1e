// What a printer's driver offers, first on a fixed list (the cases a real
// driver rarely shows), then on real CUPS queues of a scheduler of the test's
// own, read through the program's printer port.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "cups_peer.h"
#include "platform/qt_printers.h"
#include "reports/capacitats_impressora.h"
#include "reports/rutines_impressions.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// Sizes are in tenths of a millimetre: 2100 by 2970 is the 210 x 297 mm sheet.
PrinterPaper a4() { return {"A4", 9, 2100, 2970}; }

FixedPrinters::Printer oficina() {
    FixedPrinters::Printer p{"Oficina"};
    // The long names sit on either side of the cut: 64 characters must come through whole and 65
    // must lose one. The trays below do the same around their own limit, with 24 and 25.
    p.papers = {a4(), {QString(64, 'P'), 256, 800, 2000}, {QString(65, 'Q'), 257, 1000, 1000}};
    p.trays = {"Safata 1", QString(24, 'S'), QString(25, 'T')};
    return p;
}

}  // namespace

TEST(CapacitatsImpressora, AnotherNameOrCaseFindsNoPrinterAndLeavesTheListsAlone) {
    TestContext t;
    t.context.printers = std::make_shared<FixedPrinters>(std::vector{oficina()});
    // Both lists start with one entry, so a call that cleared or filled them would show in the
    // sizes checked at the end.
    std::vector<DadesPaper> papers{{"anterior", 1, 2, 3}};
    std::vector<DadesSafata> safates{{"anterior", 1}};
    // Two spellings that differ from "Oficina" only in case, a name not in the list, and an empty
    // one.
    for (const char* nom : {"OFICINA", "oficina", "Magatzem", ""}) {
        EXPECT_EQ(OmplePapers(t.context, nom, papers), 0) << nom;
        EXPECT_EQ(OmpleSafates(t.context, nom, safates), 0) << nom;
        EXPECT_FALSE(OrientacioImpressora(t.context, nom)) << nom;
    }
    EXPECT_EQ(papers.size(), 1u);
    EXPECT_EQ(safates.size(), 1u);
    // A name that matches no printer is a quiet 0 or false, with no message to the user.
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST(CapacitatsImpressora, ListsPapersAndTraysWithTheirNamesCutToTheDriversLength) {
    TestContext t;
    t.context.printers = std::make_shared<FixedPrinters>(std::vector{oficina()});
    std::vector<DadesPaper> papers;
    // An assertion that stops the test, because the lines below index three entries and a shorter
    // list would be read past its end.
    ASSERT_EQ(OmplePapers(t.context, "Oficina", papers), 3);
    EXPECT_EQ(papers[0].Nom, "A4");
    EXPECT_EQ(papers[0].Numero, 9);
    EXPECT_EQ(papers[0].Ample, 2100);
    EXPECT_EQ(papers[0].Alt, 2970);
    EXPECT_EQ(papers[1].Nom, QString(64, 'P')) << "a name that fills its 64 characters is whole";
    EXPECT_EQ(papers[2].Nom, QString(64, 'Q'));
    std::vector<DadesSafata> safates;
    ASSERT_EQ(OmpleSafates(t.context, "Oficina", safates), 3);
    EXPECT_EQ(safates[0].Nom, "Safata 1");
    EXPECT_EQ(safates[1].Nom, QString(24, 'S'));
    EXPECT_EQ(safates[2].Nom, QString(24, 'T'));
    // Numbers count from 1, so the third tray gets 3.
    EXPECT_EQ(safates[2].Numero, 3) << "trays are numbered by position";
    EXPECT_TRUE(OrientacioImpressora(t.context, "Oficina"));
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST(CapacitatsImpressora, ADriverThatOffersNothingOrFailsIsReportedAndEmptiesTheList) {
    TestContext t;
    // This printer answers but has no trays and no landscape; the second one below fails whatever
    // it is asked.
    FixedPrinters::Printer senseSafates{"Tiquets"};
    senseSafates.papers = {a4()};
    senseSafates.landscape = false;
    FixedPrinters::Printer trencada{"Trencada"};
    trencada.driverFails = true;
    t.context.printers = std::make_shared<FixedPrinters>(std::vector{senseSafates, trencada});

    std::vector<DadesSafata> safates{{"anterior", 1}};
    // The return value is 0, as for an unknown printer; what differs is that the old entry is
    // dropped and a message is shown.
    EXPECT_EQ(OmpleSafates(t.context, "Tiquets", safates), 0);
    EXPECT_TRUE(safates.empty());
    std::vector<DadesPaper> papers;
    EXPECT_EQ(OmplePapers(t.context, "Tiquets", papers), 1) << "the papers are read on their own";
    EXPECT_FALSE(OrientacioImpressora(t.context, "Tiquets"));

    EXPECT_EQ(OmplePapers(t.context, "Trencada", papers), 0);
    EXPECT_TRUE(papers.empty());
    EXPECT_TRUE(OrientacioImpressora(t.context, "Trencada")) << "a driver that cannot say counts as landscape";

    // One message from the trays of "Tiquets" and one from the papers of "Trencada", in the order
    // of the calls. The orientation question to the failing driver adds none.
    ASSERT_EQ(t.dialogs.calls().size(), 2u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Bins: -1 : La impressora no ofereix cap safata");
    EXPECT_EQ(t.dialogs.calls()[1].text, "Paper sizes: -1 : El controlador de la impressora no respon");
    for (const auto& call : t.dialogs.calls()) EXPECT_EQ(call.icon(), msg::Critical);
}

// The program's port on real queues: two printers with one driver
// description (three paper sizes, two trays), "Oficina" the default.
TEST(CapacitatsImpressora, RealQueuesThroughTheProgramsPrinterPort) {
    // Declared before the object that redirects the CUPS library, so it is destroyed after it: the
    // library is pointed back before the scheduler stops.
    test::CupsPeer cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "no print scheduler here: " << why.toStdString();
    const QString ppd = QStringLiteral(ORVALDA_SOURCE_DIR "/tests/fixtures/reports/Oficina.ppd");
    // Queues are added through lpadmin with the scheduler's address passed explicitly, so this
    // works before the library is redirected.
    ASSERT_TRUE(cups.addQueue("Oficina", ppd)) << cups.log().toStdString();
    ASSERT_TRUE(cups.addQueue("Caixa", ppd)) << cups.log().toStdString();
    ASSERT_TRUE(cups.setDefault("Oficina"));
    // Must stand before the first question to the printer port, which would otherwise go to the
    // machine's own scheduler.
    const test::UsesCupsServer servidor(cups.server());

    TestContext t;
    t.context.printers = std::make_shared<QtPrinters>();
    // The comparison includes the order: "Caixa" comes first although it was added second.
    EXPECT_EQ(t.context.printers->printerNames(), QStringList({"Caixa", "Oficina"}));
    EXPECT_EQ(t.context.printers->defaultPrinter(), "Oficina");

    InicialitzaImpressores(t.context);
    EXPECT_EQ(t.context.Impressions.ImpressoresOferides(), QStringList({"Caixa", "Oficina"}));

    std::vector<DadesPaper> papers;
    ASSERT_EQ(OmplePapers(t.context, "Oficina", papers), 3);
    QStringList llegits;
    // Each paper becomes one "name|number|width x height" text, so the checks below do not depend
    // on the order in which the driver lists them.
    for (const DadesPaper& p : papers)
        llegits << QStringLiteral("%1|%2|%3x%4").arg(p.Nom).arg(p.Numero).arg(p.Ample).arg(p.Alt);
    EXPECT_TRUE(llegits.contains("A4|9|2100x2970")) << llegits.join(", ").toStdString();
    EXPECT_TRUE(llegits.contains("US Letter|1|2159x2794")) << llegits.join(", ").toStdString();
    // The width is 801 and not 800, as a size in whole points gives: 227 x 25.4 / 72 = 80.08 mm.
    EXPECT_TRUE(llegits.contains("Tiquet 80 mm|256|801x2000")) << llegits.join(", ").toStdString();

    std::vector<DadesSafata> safates;
    ASSERT_EQ(OmpleSafates(t.context, "Oficina", safates), 2);
    EXPECT_EQ(safates[0].Nom, "Upper Tray");
    EXPECT_EQ(safates[0].Numero, 1);
    // The name ends in mid-word because it is cut to 24 characters, the same limit as on the fixed
    // list.
    EXPECT_EQ(safates[1].Nom, "Manual feed of single sh");
    EXPECT_EQ(safates[1].Numero, 2);
    EXPECT_TRUE(OrientacioImpressora(t.context, "Oficina"));
    EXPECT_EQ(OmplePapers(t.context, "oficina", papers), 0) << "names are exact";

    // The A4 page less the driver's margins: 18 and 36 points each side.
    const QSizeF pagina = PaginaImpressora(t.context, "Caixa");
    // Right edge less left edge, turned from points into millimetres: 559 points are about 197.2
    // mm, and the 770 points of height about 271.6 mm.
    EXPECT_NEAR(pagina.width(), (577 - 18) * 25.4 / 72, 0.5);
    EXPECT_NEAR(pagina.height(), (806 - 36) * 25.4 / 72, 0.5);
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// A station whose scheduler does not answer has no printers: start-up goes
// on with 30 empty entries and nothing is asked of a driver.
TEST(CapacitatsImpressora, NoSchedulerMeansNoPrinters) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port is read while the probe still listens, since a closed server reports 0. Once it is
    // closed, nothing should answer at that address.
    const QByteArray closed = "127.0.0.1:" + QByteArray::number(probe.serverPort());
    probe.close();
    const test::UsesCupsServer servidor(closed);

    TestContext t;
    t.context.printers = std::make_shared<QtPrinters>();
    InicialitzaImpressores(t.context);
    EXPECT_TRUE(t.context.Impressions.ImpressoresOferides().isEmpty());
    std::vector<DadesSafata> safates;
    EXPECT_EQ(OmpleSafates(t.context, "Oficina", safates), 0);
    EXPECT_FALSE(OrientacioImpressora(t.context, "Oficina"));
    // With no printer to ask, the page falls back to a full A4 sheet in millimetres, with no
    // margins taken off.
    EXPECT_EQ(PaginaImpressora(t.context, "Oficina"), QSizeF(210, 297));
    EXPECT_TRUE(t.dialogs.calls().empty());
}
