// The layout view on a real data file: the page it takes from the printer
// list or the label, the layout at both zooms with its rulers probed pixel
// by pixel, selection marks that appear and vanish, a drag sent with the
// mouse and read back with the sqlite3 tool, add, delete and the editor, a
// read-only user, and failures shown as number and description.
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

#include "forms/activar_botons.h"
#include "platform/computer_name.h"
#include "grafic_fixture.h"
#include "reports/frm_mod_imp_def_general.h"
#include "reports/finestres_informes.h"
#include "reports/frm_mod_imp_detall.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/rutines_impressions.h"

using namespace orvalda;

using namespace orvalda::test;

// Checks the opening state at the larger zoom, then probes single ruler pixels at positions given
// in millimetres.
TEST_F(GraficTest, OpensOnTheNamedPrintersPageWithRulersOnWholeMillimetres) {
    auto f = obreVista(QStringLiteral("Oficina"));
    EXPECT_EQ(f->windowTitle(), "Modificar impressions R1");
    EXPECT_EQ(f->Borrar->toolTip(), "Eliminar registre");
    EXPECT_EQ(f->Altas->toolTip(), "Afegir registre");
    EXPECT_EQ(f->Cancelar->toolTip(), "Sortir de modificar impressions");
    EXPECT_EQ(f->cmbAmplia->toolTip(), "Ampliar");
    EXPECT_EQ(f->cmbRedueix->toolTip(), "Reduir");
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f->Ampliacio(), 32);
    EXPECT_EQ(QSizeF(f->AmplePagina(), f->AltPagina()), QSizeF(200, 280));
    EXPECT_EQ(f->Seleccionat(), -1);
    EXPECT_EQ(f->NumElements(), 0);

    // 64 twips a millimetre at zoom 32.
    EXPECT_EQ(f->picPlana->width(), f->Pixels(64 * 200));
    EXPECT_EQ(f->picPlana->height(), f->Pixels(64 * 280));
    // Each ruler has the plane's length along its own axis, so both can be scrolled by the same
    // offset and stay in line.
    EXPECT_EQ(f->picReglaHor->width(), f->picPlana->width());
    EXPECT_EQ(f->picReglaVert->height(), f->picPlana->height());
    EXPECT_NEAR(f->picPlana->Superficie().PixelsPerMmX(), f->logicalDpiX() * 64 / 1440.0, 0.01);

    // Ticks from the base line at 5: every millimetre to 10, every 5 to 15, every 10 to 20.
    // (The tick at the far edge falls just outside the picture.)
    for (int i = 0; i < 200; ++i) {
        // Traced: 7 is black at depth 8 alone, 15 at 8 and 13, and 20 at 8, 13 and 18. Depth 2
        // lies before the base line and stays white, as that strip is where selection marks
        // appear.
        const bool deDeu = i % 10 == 0, deCinc = i % 5 == 0;
        EXPECT_EQ(reglaHor(*f, i, 8), kNegre) << i;
        EXPECT_EQ(reglaHor(*f, i, 13), deCinc ? kNegre : kBlanc) << i;
        EXPECT_EQ(reglaHor(*f, i, 18), deDeu ? kNegre : kBlanc) << i;
        EXPECT_EQ(reglaHor(*f, i, 2), kBlanc) << i;
        // The half millimetre must be white, which proves separate thin ticks and not a filled
        // band.
        EXPECT_EQ(reglaHor(*f, i + 0.5, 8), kBlanc) << "between " << i << " and the next";
    }
    // A sample is enough here: a plain tick, a five, some tens and 279, the last tick inside a
    // page 280 high.
    for (int i : {0, 3, 5, 10, 270, 279}) {
        EXPECT_EQ(reglaVert(*f, 8, i), kNegre) << i;
        EXPECT_EQ(reglaVert(*f, 18, i), i % 10 == 0 ? kNegre : kBlanc) << i;
    }
    EXPECT_EQ(reglaVert(*f, 5, 140.5), kNegre) << "the base line";
}

TEST_F(GraficTest, ThePageComesFromThePrinterTheDefaultAnA4OrOneLabel) {
    EXPECT_EQ(obreVista(QStringLiteral("oficina"))->AmplePagina(), 210)
        << "a name in another case is no printer of the list: the default's page";
    // With the printer-kind switch on, the kind's paper for this computer, else for every computer ("*").
    db().execute("Insert Into ImpressionsAssignacions (Ordinador, TipusImpresora, OrientacioVertical, AmplePaper, "
                 "AltPaper) Values ('*', 'Tiquets', False, 800, 2000), ('*', 'Oficina', True, 1000, 1500), "
                 "(?, 'Oficina', True, 1480, 2100)",
                 {NomOrdinador()});
    // Opens a new view for each question, because the page is settled when the view opens.
    auto pagina = [this](const QString& impresora) {
        auto f = obreVista(impresora);
        return QSizeF(f->AmplePagina(), f->AltPagina());
    };
    EXPECT_EQ(pagina(QStringLiteral("Tiquets")), QSizeF(210, 297)) << "the switch is off";
    t.context.Impressions.UsarTipusImpressora = true;
    // Paper sizes are stored in tenths of a millimetre, so 800 by 2000 is 80 by 200. The row is
    // not vertical, which swaps the sides to 200 by 80.
    EXPECT_EQ(pagina(QStringLiteral("Tiquets")), QSizeF(200, 80)) << "landscape: turned";
    // Oficina has two rows, 100 by 150 for "*" and 148 by 210 for this computer. The particular
    // one has to win over the general one.
    EXPECT_EQ(pagina(QStringLiteral("Oficina")), QSizeF(148, 210)) << "this computer's row first";
    EXPECT_EQ(pagina(QStringLiteral("Taquilla")), QSizeF(210, 297)) << "no row: the printer's page";
    // Switched off again so that the assignment rows cannot supply the page for Oficina in the
    // checks that follow.
    t.context.Impressions.UsarTipusImpressora = false;

    // No printers and no default at all: the page falls back to A4.
    posaImpressores({}, QString());
    auto a4 = obreVista(QStringLiteral("Oficina"));
    EXPECT_EQ(QSizeF(a4->AmplePagina(), a4->AltPagina()), QSizeF(210, 297));
    // For a label the page is one label, DeltaX by DeltaY, whatever printer is named.
    db().execute("Update ImpressionsDefinicioGeneral Set Etiqueta = True, DeltaX = 70, DeltaY = 37.5");
    auto etiqueta = obreVista(QStringLiteral("Oficina"));
    EXPECT_EQ(QSizeF(etiqueta->AmplePagina(), etiqueta->AltPagina()), QSizeF(70, 37.5));
    // 70 millimetres are 4480 twips at this zoom, less than the viewport's width, so there is
    // nothing to scroll.
    EXPECT_EQ(etiqueta->scrHor->maximum(), 0) << "a label fits the viewport";
}

TEST_F(GraficTest, ZoomLayoutAndScrolling) {
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    auto f = obreVista(QStringLiteral("Taquilla"));
    f->resize(f->Pixels(9000), f->Pixels(7000));
    // The resize has to be delivered before the frames and scroll bars are measured.
    QApplication::processEvents();
    // The viewport is what the window leaves; the bars run over the rest of the plane.
    const int ampleFinestra = qRound(f->TwipsDe(f->width()));
    // The width is read back from the window, not taken as 9000, because the conversion to whole
    // pixels may lose a few twips.
    EXPECT_EQ(f->frameDades->width(), f->Pixels(ampleFinestra - 1500));
    EXPECT_EQ(f->frameReglaHor->width(), f->frameDades->width());
    // The range is the plane's width less the viewport's. With a window of about 9000 twips that
    // is 13440 - 7500 = 5940, a page step of 594 and a single step of 59.
    EXPECT_EQ(f->scrHor->maximum(), qRound(64.0 * 210 - (ampleFinestra - 1500)));
    EXPECT_EQ(f->scrHor->pageStep(), qRound(f->scrHor->maximum() / 10.0));
    EXPECT_EQ(f->scrHor->singleStep(), qRound(f->scrHor->maximum() / 100.0));

    // Scrolling moves plane and rulers and redraws nothing.
    arrossega(*f, {30.3, 20.3}, {});
    ASSERT_EQ(f->Seleccionat(), 0);
    f->scrHor->setValue(1000);
    f->scrVert->setValue(600);
    // The plane moves along both axes, the top ruler just sideways and the left ruler just up and
    // down, so the rulers stay at the edges.
    EXPECT_EQ(f->picPlana->pos(), QPoint(-f->Pixels(1000), -f->Pixels(600)));
    EXPECT_EQ(f->picReglaHor->pos(), QPoint(-f->Pixels(1000), 0));
    EXPECT_EQ(f->picReglaVert->pos(), QPoint(0, -f->Pixels(600)));
    // Still selected, which shows that no redraw took place: a redraw ends the selection.
    EXPECT_EQ(f->Seleccionat(), 0);

    // Zooming in at the largest zoom changes nothing and keeps the selection.
    f->cmbAmplia_Click();
    EXPECT_EQ(f->Ampliacio(), 32);
    EXPECT_EQ(f->Seleccionat(), 0);
    EXPECT_EQ(f->scrHor->value(), 1000);
    f->cmbRedueix_Click();
    // A real zoom change redraws everything, so the selection and its text go and both scroll bars
    // return to the start.
    EXPECT_EQ(f->Ampliacio(), 16);
    EXPECT_EQ(f->Seleccionat(), -1);
    EXPECT_EQ(f->lblInfo->text(), "");
    EXPECT_EQ(std::make_pair(f->scrHor->value(), f->scrVert->value()), std::make_pair(0, 0));
    EXPECT_EQ(f->picPlana->pos(), QPoint(0, 0));
    // Zoom 16 has 32 twips to the millimetre, half of what zoom 32 has.
    EXPECT_EQ(f->picPlana->width(), f->Pixels(32 * 210));
    EXPECT_EQ(f->NumElements(), 1);
    // 16 is the smaller of the two zooms, so reducing again must leave it as it is.
    f->cmbRedueix_Click();
    EXPECT_EQ(f->Ampliacio(), 16);
    f->cmbAmplia_Click();
    EXPECT_EQ(f->Ampliacio(), 32);

    // Never smaller than 6000 by 4500 twips.
    f->resize(50, 40);
    // The minimum size is read after the pending resize has been handled.
    QApplication::processEvents();
    EXPECT_GE(f->width(), f->Pixels(6000));
    EXPECT_GE(f->height(), f->Pixels(4500));
}

TEST_F(GraficTest, APressMarksTheItemOnThePlaneAndBothRulersAndAnEmptyPlaceClearsIt) {
    // The two boxes overlap between 40 and 50 across and 30 and 45 down; the press at 45.3, 40.3
    // falls in that shared part.
    posaItem(1, tipus_item::Caixa, 20, 30, 50, 45);
    posaItem(2, tipus_item::Caixa, 40, 30, 80, 60);  // drawn later, over the first
    posaItem(3, tipus_item::Linia, 100, 103, 150, 103);
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 3);
    EXPECT_EQ(plana(*f, 40, 30), kNegre);
    EXPECT_EQ(reglaHor(*f, 60, 2), kBlanc);

    arrossega(*f, {45.3, 40.3}, {});
    // Elements count from 0 in drawing order, so 1 is the second box.
    EXPECT_EQ(f->Seleccionat(), 1) << "the item drawn last wins";
    // The text gives Y before X, both for the item's top left corner.
    EXPECT_EQ(f->lblInfo->text(), "Y: 30 X: 40 Caixa");
    // The right edge of the second box under the mark. The mark is mixed with what lies below, so
    // over black it has a colour of its own.
    EXPECT_EQ(plana(*f, 80, 45), kMarcaPlanaSobreNegre);
    // 60 lies inside the box's span of 40 to 80 and 90 outside it, so the ruler is marked for the
    // item's extent and no further.
    EXPECT_EQ(reglaHor(*f, 60, 2), kMarcaRegle);
    EXPECT_EQ(reglaVert(*f, 2, 50), kMarcaRegle);
    EXPECT_EQ(reglaHor(*f, 90, 2), kBlanc);

    // Another item: the first mark goes, the line's comes.
    arrossega(*f, {120.3, 103.3}, {});
    EXPECT_EQ(f->Seleccionat(), 2);
    EXPECT_EQ(f->lblInfo->text(), "Y: 103 X: 100 Linia");
    // The edge is plain black again: taking the mark away must bring back the drawing under it.
    EXPECT_EQ(plana(*f, 80, 45), kNegre);
    EXPECT_EQ(reglaHor(*f, 60, 2), kBlanc);
    EXPECT_EQ(reglaHor(*f, 120, 2), kMarcaRegle) << "a horizontal line fills its width on the top ruler";
    EXPECT_EQ(reglaVert(*f, 15, 103), kMarcaRegle) << "and is a line on the left one";

    arrossega(*f, {180.3, 200.3}, {});
    EXPECT_EQ(f->Seleccionat(), -1);
    EXPECT_EQ(f->lblInfo->text(), "");
    EXPECT_EQ(reglaHor(*f, 120, 2), kBlanc);
    // Clearing the selection removes the mark but leaves the item drawn.
    EXPECT_EQ(plana(*f, 120, 103), kNegre);
}

TEST_F(GraficTest, ADraggedPageLineIsStoredAndRedrawn) {
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    auto f = obreVista();
    // From 30.3, 20.3 to 42.3, 24.3 is 12 across and 4 down, so X goes from 10 and 60 to 22 and
    // 72, and Y from 20 to 24. The intermediate move must not add to the total.
    arrossega(*f, {30.3, 20.3}, {{35.3, 22.3}, {42.3, 24.3}});
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "22.0|24.0|72.0|24.0");
    EXPECT_EQ(f->Seleccionat(), -1) << "the redraw after a stored drag ends the selection";
    EXPECT_EQ(f->lblInfo->text(), "");
    EXPECT_EQ(plana(*f, 50, 24), kNegre);
    // The old place is white, so the line was moved and not drawn a second time.
    EXPECT_EQ(plana(*f, 50, 20), kBlanc);
    EXPECT_EQ(f->Elements(0).X1, 22);

    // A move that comes back to the press's millimetre stores nothing and keeps the mark.
    arrossega(*f, {30.3, 24.3}, {{40.3, 24.3}, {30.6, 24.6}});
    // Positions count by their whole millimetre: 30.6 and 24.6 fall in 30 and 24, where the press
    // was. Rounding to the nearest would give 31 and 25 and store a move.
    EXPECT_EQ(f->Seleccionat(), 0);
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "22.0|24.0|72.0|24.0");
    EXPECT_EQ(reglaHor(*f, 50, 2), kMarcaRegle);

    // Above the top and left of the left edge it stops at 0.
    arrossega(*f, {30.3, 24.3}, {{0.3, 0.3}});
    // The move asks for 30 to the left, which would put X1 at -8. It stops at 0 and X2 becomes 50,
    // not 42, so the line keeps its length of 50.
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "0.0|0.0|50.0|0.0");
}

TEST_F(GraficTest, AReleaseOnARowGoneOrHeldElsewhereSaysSoAndTheViewGoesOn) {
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    posaItem(2, tipus_item::Linia, 10, 50, 60, 50);
    auto f = obreVista();
    arrossega(*f, {30.3, 20.3}, {});
    // The row goes while the view still lists and marks it, as when another station deletes it.
    db().execute("Delete From ImpressionsDefinicioCamps Where NumLinia = 1");
    arrossega(*f, {30.3, 20.3}, {{40.3, 30.3}});
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{"3021 Aquest element ja no existeix: l'ha esborrat un altre usuari"});
    // The failed store still redraws, which drops the deleted line and leaves the second one.
    EXPECT_EQ(f->NumElements(), 1) << "redrawn from the rows as they stand";

    t.dialogs.clear();
    t.shortBusyWait();
    {
        // The other station's write lock lasts for this block alone, so the drag inside it must
        // fail and the one after it must succeed.
        test::ShellLockHolder altre(fitxer, test::ShellLockHolder::Lock::Write);
        arrossega(*f, {30.3, 50.3}, {{40.3, 60.3}});
    }
    // Just the number of messages is checked here, not the wording.
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 2), "10.0|50.0|60.0|50.0");
    // The same drag again. It ends at 20, 60, exactly 10 and 10 from the stored place, so nothing
    // of the failed move was kept in the view.
    arrossega(*f, {30.3, 50.3}, {{40.3, 60.3}});
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 2), "20.0|60.0|70.0|60.0") << "usable once the other station is done";
}

TEST_F(GraficTest, AddAndOpenGoIntoTheSelectedItemsContainerAndRedraw) {
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    auto f = obreVista();
    // Nothing selected: a page item. The editor adds a line; the view shows it.
    t.dialogs.answerModal([](QWidget& w) {
        auto& item = static_cast<frmModImpDetall&>(w);
        EXPECT_TRUE(item.Afegint);
        EXPECT_EQ(std::make_tuple(item.Clau, item.NumCos, item.NivellCos, item.NumLinia),
                  std::make_tuple(QString("R1"), 0, 0, 2)) << "numbered by the editor";
        return 0;
    });
    f->Form_KeyUp(Qt::Key_Insert);
    // Pressing Insert opens the editor once, with no question before it.
    EXPECT_EQ(t.dialogs.calls().size(), 1u);

    // An item of a body, as the redraw lists it: a new item goes into that body.
    f->AfegeixElement(10, 100, 60, 110, 3, 4, 1, tipus_item::Caixa, QString());
    arrossega(*f, {30.3, 105.3}, {});
    ASSERT_EQ(f->Seleccionat(), 1);
    t.dialogs.answerModal([](QWidget& w) {
        auto& item = static_cast<frmModImpDetall&>(w);
        EXPECT_EQ(std::make_tuple(item.Afegint, item.NumCos, item.NivellCos), std::make_tuple(true, 3, 1));
        return 0;
    });
    f->Altas_Click();
    EXPECT_EQ(f->Seleccionat(), -1);
    // The listed element without a row is gone, which proves the list was rebuilt from the table.
    EXPECT_EQ(f->NumElements(), 1) << "redrawn when the editor closed";

    // A double click opens the selected item.
    arrossega(*f, {30.3, 20.3}, {});
    t.dialogs.answerModal([](QWidget& w) {
        auto& item = static_cast<frmModImpDetall&>(w);
        // Opening passes the item's own line and Afegint false, where adding passed true.
        EXPECT_EQ(std::make_tuple(item.Afegint, item.NumCos, item.NumLinia, item.NivellCos),
                  std::make_tuple(false, 0, 1, 0));
        return 0;
    });
    QTest::mouseDClick(f->picPlana, Qt::LeftButton, {}, punt(*f, 30.3, 20.3));
    EXPECT_EQ(t.dialogs.calls().size(), 3u);
    // The editor's closing redraws even though this one changed nothing, so the selection ends
    // here too.
    EXPECT_EQ(f->Seleccionat(), -1);
}

TEST_F(GraficTest, DeleteAsksOnceForAnItemAndTwiceForABodyThatGoesWithAllItHolds) {
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    // Line numbers start again in each container. Body 1 spans 40 to 60 on the page, and body 2
    // begins 10 below its top, at 50.
    posaItem(2, tipus_item::Cos, 10, 40, 190, 60, 0, QStringLiteral("1"));
    posaItem(1, tipus_item::Camp, 10, 0, 0, 0, 1, QStringLiteral("Nom"));
    posaItem(2, tipus_item::Cos, 10, 0, 190, 10, 1, QStringLiteral("2"));  // nested in body 1, 10 below its top
    posaItem(1, tipus_item::Camp, 10, 0, 0, 0, 2, QStringLiteral("Cognom1"));
    db().execute("Update ImpressionsDefinicioCamps Set Interliniat = 4 Where TipusCamp = 7");
    // The relations form a chain, page to body 1 to body 2, so deleting body 1 has to reach body 2
    // as well.
    db().execute("Insert Into ImpressionsRelacions (Clau, NumCos1, NumCos2, NumLinia) Values "
                 "('R1', 0, 1, 1), ('R1', 1, 2, 1)");
    // One filter for each level. The page's own, on CodiSoci, has to outlive the deletion of both
    // bodies.
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp) Values ('R1', 1, 'Nom'), ('R1', 2, 'Cognom1'), "
                 "('R1', 0, 'CodiSoci')");
    auto f = obreVista();
    f->Form_KeyUp(Qt::Key_Delete);
    EXPECT_TRUE(t.dialogs.calls().empty()) << "nothing selected";

    arrossega(*f, {30.3, 20.3}, {});
    t.dialogs.answerMessage(msg::No);
    QTest::keyClick(f.get(), Qt::Key_Delete);  // asks when the key is released
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, kSegurEsborrar);
    // The second button is the default, so a careless Enter answers No.
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    // Five rows stand: the line, two bodies and a field in each. After the No none is gone, after
    // the Yes just the line.
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 5);
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 4);
    ASSERT_EQ(f->NumElements(), 4) << "the bodies and their fields, redrawn";
    EXPECT_EQ(f->Elements(0).Descripcio, "Cos: 1");

    // Body 1, pressed in its band where nothing of it is drawn.
    t.dialogs.clear();
    // At 47.3 the press is below body 1's top at 40 and above body 2's at 50, so it can take
    // nothing but body 1.
    arrossega(*f, {150.3, 47.3}, {});
    ASSERT_EQ(f->Seleccionat(), 0);
    t.dialogs.answerMessage(msg::Yes);
    // Answers are used in the order they are queued: Yes to the plain question, No to the one that
    // warns about a body.
    t.dialogs.answerMessage(msg::No);
    f->Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({kSegurEsborrar,
                                                          QStringLiteral("Està a punt d'eliminar un cos!\n") +
                                                              kSegurEsborrar}));
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 4);
    EXPECT_EQ(f->Seleccionat(), 0) << "no redraw after No";

    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    // One deletion takes the four remaining rows: body 1, its field, the nested body 2 and the
    // field in that one.
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 0);
    EXPECT_EQ(compta("ImpressionsRelacions"), 0);
    // The filters of bodies 1 and 2 went with them, and the page's filter stayed.
    EXPECT_EQ(llegeix("SELECT NomCamp FROM ImpressionsFiltres"), "CodiSoci");
}

TEST_F(GraficTest, AReadOnlyUserLooksAndOpensButChangesNothing) {
    // Set before the view opens, since the buttons are checked straight after.
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    posaItem(1, tipus_item::Linia, 10, 20, 60, 20);
    auto f = obreVista();
    EXPECT_FALSE(BotoVisible(*f, "Altas"));
    EXPECT_FALSE(BotoVisible(*f, "Borrar"));
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));

    arrossega(*f, {30.3, 20.3}, {{42.3, 24.3}});
    EXPECT_EQ(f->Seleccionat(), 0) << "selecting is looking";
    EXPECT_EQ(f->Elements(0).X1, 10) << "the mark does not move";
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "10.0|20.0|60.0|20.0");
    // Keys and button handlers are called directly, past the hidden buttons. No dialog may appear,
    // so the refusal comes before any question or editor.
    f->Form_KeyUp(Qt::Key_Delete);
    f->Form_KeyUp(Qt::Key_Insert);
    f->Altas_Click();
    f->Borrar_Click();
    EXPECT_TRUE(t.dialogs.calls().empty());
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1);

    t.dialogs.answerModal([](QWidget& w) {
        EXPECT_FALSE(static_cast<frmModImpDetall&>(w).Afegint);
        return 0;
    });
    // Relies on the item selected by the attempted drag above. Opening it is allowed, with Afegint
    // false.
    f->picPlana_DblClick();
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
}

TEST_F(GraficTest, WhatIsDrawnAndWhatIsNot) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, Gruix, Color, Interliniat) "
                 "Values ('R1', 0, 1, 1, 3, 255, Null)");  // no coordinates: from the corner
    posaItem(2, tipus_item::Caixa, 100, 50, 120, 70);
    posaItem(3, tipus_item::Caixa, 90, 50, 95, 70);   // same Y1, smaller X1: listed first
    posaItem(4, tipus_item::Linia, 10, 10, 60, 10, 1);  // an item of a body: not a page item
    posaItem(5, tipus_item::Texte, 10, 10, 0, 0, 0, QStringLiteral("Títol"));
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp) Values ('R1', 0, 6, Null)");
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 4);
    // Missing coordinates count as 0.
    EXPECT_EQ(f->Elements(0).X1, 0);
    EXPECT_EQ(f->Elements(0).Y2, 0);
    EXPECT_EQ(f->Elements(1).Descripcio, QStringLiteral("Texte: Títol"));
    EXPECT_EQ(std::make_pair(f->Elements(2).NumLinia, f->Elements(3).NumLinia), std::make_pair(3, 2));
    EXPECT_EQ(plana(*f, 110, 50), kNegre) << "a box is its outline";
    EXPECT_EQ(plana(*f, 110, 60), kBlanc) << "and is not filled";

    // A proportional report shows only its rulers.
    db().execute("Update ImpressionsDefinicioGeneral Set Proporcional = True");
    // Called directly, as the redraw reads the report's definition again and so sees the new
    // switch without reopening the view.
    f->DibuixaPlana();
    EXPECT_EQ(f->NumElements(), 0);
    EXPECT_EQ(plana(*f, 110, 50), kBlanc);
    EXPECT_EQ(reglaHor(*f, 10, 18), kNegre);
}

TEST_F(GraficTest, AReportWithoutItsDefinitionSaysSoOnceAndShowsTheRulers) {
    auto f = obreVista(QStringLiteral("Oficina"), QStringLiteral("Cap"));
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>{"3021 Aquest informe ja no existeix: l'ha esborrat un altre usuari"});
    EXPECT_EQ(f->NumElements(), 0);
    EXPECT_EQ(reglaHor(*f, 10, 18), kNegre);
    // The page comes from the printer and needs no definition, so the view still opens at its
    // proper size.
    EXPECT_EQ(QSizeF(f->AmplePagina(), f->AltPagina()), QSizeF(200, 280));
    // Changing the zoom forces a second redraw, which meets the missing definition again and must
    // stay silent.
    f->cmbRedueix_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 1u) << "said once, not at every redraw";
    EXPECT_EQ(reglaHor(*f, 10, 18), kNegre);
}

TEST_F(GraficTest, TheDefinitionWindowOpensTheViewOnItsKeyAndPrinterBox) {
    frmModImpDefGeneral def(t.context);
    def.Afegint = false;
    def.Clau = QStringLiteral("R1");
    def.Form_Load();
    def.Form_Activate();
    // Chosen after the load, so the view must be given what the box shows now and not what was
    // stored.
    def.cmbImpresora->setCurrentText(QStringLiteral("Oficina"));
    EXPECT_TRUE(def.cmbGrafic->isEnabled());
    t.dialogs.answerModal([](QWidget& w) {
        // The cast to a reference throws if another window is opened, so it also checks the
        // window's type.
        auto& vista = dynamic_cast<frmModImpGrafic&>(w);
        EXPECT_EQ(vista.Clau, "R1");
        EXPECT_EQ(vista.Impresora, "Oficina");
        EXPECT_EQ(QSizeF(vista.AmplePagina(), vista.AltPagina()), QSizeF(200, 280));
        return 0;
    });
    def.cmbGrafic_Click();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    // For a window, unlike for a message, the recorded text is its class name.
    EXPECT_EQ(t.dialogs.calls()[0].text, "frmModImpGrafic");
}

TEST_F(GraficTest, AnItemOfABodyIsDraggedSidewaysOnly) {
    posaItem(2, tipus_item::Cos, 10, 90, 190, 130, 0, QStringLiteral("3"));
    // Inside a body Y1 and Y2 count rows, not millimetres, while X1 and X2 are still millimetres.
    posaItem(4, tipus_item::Caixa, 10, 1, 60, 2, 3);  // rows 1 to 2 of body 3
    db().execute("Update ImpressionsDefinicioCamps Set Interliniat = 5 Where TipusCamp = 7");
    auto f = obreVista();
    // Rows of 5 from a millimetre below the body's top.
    ASSERT_EQ(f->NumElements(), 2);
    // The body's top is 90 and its rows are 5 high, so row 1 lies at 90 + 1 + 5 = 96 and row 2 at
    // 90 + 1 + 10 = 101.
    EXPECT_EQ(std::make_pair(f->Elements(1).Y1, f->Elements(1).Y2), std::make_pair(96.0f, 101.0f));
    // Press, move and release are sent one by one so that the item can be checked while the button
    // is still down.
    QTest::mousePress(f->picPlana, Qt::LeftButton, {}, punt(*f, 30.3, 98.3));
    QTest::mouseMove(f->picPlana, punt(*f, 42.3, 100.3));
    ASSERT_EQ(f->Seleccionat(), 1);
    // The move of 12 across is followed and the 2 down are ignored.
    EXPECT_EQ(std::make_pair(f->Elements(1).X1, f->Elements(1).Y1), std::make_pair(22.0f, 96.0f));
    EXPECT_EQ(reglaVert(*f, 2, 98), kMarcaRegle) << "the mark stays on its rows";
    QTest::mouseRelease(f->picPlana, Qt::LeftButton, {}, punt(*f, 42.3, 100.3));
    // The stored Y values are still the rows 1 and 2; the 96 and 101 shown on the page must not be
    // written back.
    EXPECT_EQ(item("X1, Y1, X2, Y2", 3, 4), "22.0|1.0|72.0|2.0");
    EXPECT_TRUE(t.dialogs.messages().empty());
}

// A text broken into lines in the box its X2 (and Y2) give lands where it
// is dropped with the same box and so the same lines: one without a bottom
// as tall as before, one with a bottom with its bottom moved along.
TEST_F(GraficTest, ADraggedMultiLineTextTakesItsBoxAlongAndBreaksAsBefore) {
    const QString text = QStringLiteral(
        "Les tarifes es cobren per fraccions de quinze minuts des de l'entrada fins a la sortida del vehicle");
    // The same text twice: one with Y2 at 0, which stands for no bottom, and one with its bottom
    // at 170.
    for (const auto& [numLinia, y1, y2] : {std::tuple{1, 30.0, 0.0}, std::tuple{2, 150.0, 170.0}})
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, "
                     "Y2, Color, NomFont, MidaFont, Alineacio, MultiLinia, Interliniat) "
                     "Values ('R1', 0, ?, 5, ?, 20, ?, 80, ?, 0, 'Arial', 10, 0, True, 5)",
                     {numLinia, text, y1, y2});
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 2) << (t.dialogs.messages().empty() ? "" : t.dialogs.messages()[0].toStdString());
    // A copy, not a reference, because the drag rebuilds the list and the old measures are needed
    // afterwards.
    const ElementPlana abans = f->Elements(0);
    ASSERT_EQ(std::make_pair(abans.X1, abans.X2), std::make_pair(20.0f, 80.0f));
    const float alt = abans.Y2 - abans.Y1;
    ASSERT_GT(alt, 10) << "several lines of 5 mm";

    arrossega(*f, {40.3, 31.3}, {{46.3, 35.3}, {52.3, 41.3}});
    EXPECT_TRUE(t.dialogs.messages().empty());
    // A shift of 12 and 10. Y2 has to stay 0: moved along to 10 it would turn into a bottom, above
    // the text's own top at 40.
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 1), "32.0|40.0|92.0|0.0");
    const ElementPlana despres = f->Elements(0);
    EXPECT_EQ(std::make_pair(despres.X1, despres.X2), std::make_pair(32.0f, 92.0f));
    EXPECT_EQ(despres.Y1, 40);
    EXPECT_NEAR(despres.Y2 - despres.Y1, alt, 1e-4) << "as many lines as before";

    arrossega(*f, {40.3, 160.3}, {{30.3, 165.3}});
    // A shift of -10 and 5. This bottom is a real one, so it goes from 170 to 175 and the box
    // stays 20 high.
    EXPECT_EQ(item("X1, Y1, X2, Y2", 0, 2), "10.0|155.0|70.0|175.0");
    const ElementPlana ambBaix = f->Elements(1);
    EXPECT_EQ(std::vector<float>({ambBaix.X1, ambBaix.Y1, ambBaix.X2, ambBaix.Y2}), std::vector<float>({10, 155, 70, 175}));
}

TEST_F(GraficTest, PageTextsShowTheirSamplesAnchoredByAlignmentAndAnOpenCompositePushesItemsDown) {
    // Nom is a text column of the source query; 5 "X" by its maximum length.
    auto camp = [this](int numLinia, int tipus, double x1, double y1, int alineacio, const char* font) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, "
                     "Y2, Color, NomFont, MidaFont, Alineacio, LongitudMaxima) "
                     "Values ('R1', 0, ?, ?, 'Nom', ?, ?, 0, 0, 0, ?, 10, ?, 5)",
                     {numLinia, tipus, x1, y1, QString::fromLatin1(font), alineacio});
    };
    camp(1, tipus_item::Camp, 50, 5, 0, "Arial");
    camp(2, tipus_item::Camp, 100, 6, 1, "Arial");
    camp(3, tipus_item::Camp, 100, 7, 2, "Arial");
    camp(4, tipus_item::CampCB39, 50, 8, 0, "DejaVu Sans Mono");  // barcodes show in Arial
    camp(5, tipus_item::Camp, 50, 9, 0, "DejaVu Sans Mono");
    // The Insert itself evaluates the expression, so the column receives plain text with a line
    // break in it. Y2 at 0 leaves the text open below, its height given by its lines.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, X2, "
                 "Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) "
                 "Values ('R1', 0, 6, 14, 'Primera línia' || char(13, 10) || 'Segona', 20, 20, 120, 0, 0, 'Arial', 10, "
                 "0, 5)");
    posaItem(7, tipus_item::Caixa, 20, 40, 60, 50);
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 7) << (t.dialogs.messages().empty() ? "" : t.dialogs.messages()[0].toStdString());
    const ElementPlana esquerra = f->Elements(0), dreta = f->Elements(1), centre = f->Elements(2);
    EXPECT_EQ(esquerra.Descripcio, QStringLiteral("Camp: Nom"));
    EXPECT_EQ(esquerra.X1, 50);
    // The width depends on the installed font, so it serves as a measure for the other fields and
    // is not compared with a fixed number.
    const float ample = esquerra.X2 - esquerra.X1;
    EXPECT_GT(ample, 5);
    EXPECT_NEAR(dreta.X2, 100, 1e-4) << "a right-aligned text ends at X1";
    EXPECT_NEAR(dreta.X1, 100 - ample, 1e-4);
    EXPECT_NEAR((centre.X1 + centre.X2) / 2, 100, 1e-4) << "a centred one is centred on it";
    // The barcode field shows as it prints: "*XXXXX*" in Code 39 is 131
    // modules of a 75th of an inch with its quiet zones, 10 mm of bars, and
    // its sample under them in Arial.
    const ElementPlana barres = f->Elements(3);
    // Seven characters of 15 modules, six gaps of one and two quiet zones of 10 make 105 + 6 + 20
    // = 131, about 44.4 mm.
    EXPECT_NEAR(barres.X2 - barres.X1, 131 * 25.4 / 75, 1e-3);
    EXPECT_NEAR(barres.Y2 - barres.Y1, 10 + (esquerra.Y2 - esquerra.Y1), 1e-3);
    // The quiet zone of 10 modules comes first, about 3.4 mm. The further 0.15 lands inside the
    // first bar, which is about 0.34 mm wide, and 12 lies within the bars that run from 8 to 18.
    EXPECT_EQ(plana(*f, 50 + 10 * 25.4 / 75 + 0.15, 12), kNegre) << "the first bar";
    // The same sample in another font must differ in width by more than 1 mm, in either direction.
    EXPECT_GT(std::abs(f->Elements(4).X2 - f->Elements(4).X1 - ample), 1) << "a plain field keeps its own font";
    EXPECT_EQ(plana(*f, 50, 5), kNegre) << "framed";
    // 50 times 64 twips is 3200, and at 15 twips a pixel that gives 213. The number holds for 96
    // dpi alone.
    EXPECT_EQ(punt(*f, 50, 5).x(), 213) << "50 mm at zoom 32 on a 96 dpi screen";

    const ElementPlana compost = f->Elements(5);
    EXPECT_EQ(compost.Descripcio, QStringLiteral("Texte compost"));
    EXPECT_EQ(std::vector<float>({compost.X1, compost.Y1, compost.X2}), std::vector<float>({20, 20, 120}));
    const float alt = compost.Y2 - compost.Y1;
    EXPECT_GT(alt, 5) << "two lines, the second 5 mm below the first";
    // The box was stored at 40 and starts lower by the full height of the open text above it.
    EXPECT_NEAR(f->Elements(6).Y1, 40 + alt, 1e-4) << "the box below moved down by the text's height";
    EXPECT_TRUE(t.dialogs.messages().empty());
}

// An empty font size or colour, as an imported definition may hold: the
// view draws the text as the engine prints it, at 8 points in black, and
// every item after it is drawn and can be picked.
TEST_F(GraficTest, ATextWithoutItsSizeOrColourShowsAtEightPointsBlackAndTheRestOfThePageFollows) {
    const QString text = QStringLiteral(
        "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Color, NomFont, "
        "MidaFont, Alineacio, InstruccioSQL, Interliniat) Values ('R1', 0, ?, ?, 'Total', 20, ?, 100, ?, 'Arial', ?, 0, ?, ?)");
    db().execute(text, {1, tipus_item::Texte, 10, Value(), Value(), Value(), 0});             // no size, no colour
    // The yardstick: the same text with its size and colour written out, so that the row without
    // them can be compared by measure.
    db().execute(text, {2, tipus_item::Texte, 20, 0, 8, Value(), 0});                         // 8 points, black
    db().execute(text, {3, tipus_item::TexteCompost, 30, Value(), Value(), QStringLiteral("Total"), Value()});
    posaItem(4, tipus_item::Caixa, 20, 60, 60, 70);
    auto f = obreVista();
    // The first message is read just when the check fails, and then there is one to read.
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
    ASSERT_EQ(f->NumElements(), 4);
    const ElementPlana buit = f->Elements(0), vuit = f->Elements(1);
    EXPECT_NEAR(buit.X2 - buit.X1, vuit.X2 - vuit.X1, 1e-4);
    EXPECT_NEAR(buit.Y2 - buit.Y1, vuit.Y2 - vuit.Y1, 1e-4);
    EXPECT_NEAR(f->Elements(2).Y2 - f->Elements(2).Y1, vuit.Y2 - vuit.Y1, 1e-4) << "a composite text on one line";
    // The box after them (pushed down by the open composite text) is drawn
    // and taken by a click on its edge.
    const ElementPlana caixa = f->Elements(3);
    // The composite text has no bottom, so it pushes the box down by its one line, as tall as the
    // 8-point text.
    EXPECT_NEAR(caixa.Y1, 60 + vuit.Y2 - vuit.Y1, 1e-4);
    EXPECT_EQ(plana(*f, 40, caixa.Y1), kNegre);
    // Clicks the bottom edge after the top one was probed, so drawing and picking must agree on
    // the shifted place.
    QTest::mouseClick(f->picPlana, Qt::LeftButton, {}, punt(*f, 40, caixa.Y2));
    EXPECT_EQ(f->Seleccionat(), 3);
}

TEST_F(GraficTest, AFixedTextWithoutItsTextStopsTheRedrawOnceAndKeepsWhatWasDrawn) {
    posaItem(1, tipus_item::Caixa, 20, 10, 60, 15);
    // The item helper leaves NomCamp Null when no text is given, which is what stops the redraw
    // here.
    posaItem(2, tipus_item::Texte, 20, 20, 0, 0);  // no text: Null
    posaItem(3, tipus_item::Caixa, 20, 40, 60, 50);
    auto f = obreVista();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"94 Uso no válido de Null"});
    // Items are handled from the top down: the box at 10 is done, the text at 20 fails, and the
    // box at 40 is not reached.
    EXPECT_EQ(f->NumElements(), 1);
    EXPECT_EQ(plana(*f, 40, 10), kNegre);
    f->cmbRedueix_Click();
    EXPECT_EQ(t.dialogs.messages().size(), 1u) << "said once, not at every redraw";
    db().execute("Update ImpressionsDefinicioCamps Set NomCamp = 'Títol' Where NumLinia = 2");
    // The zoom change redraws from the table as it now stands, so the repaired text and the box
    // after it appear.
    f->cmbAmplia_Click();
    EXPECT_EQ(f->NumElements(), 3);
}

TEST_F(GraficTest, PicturesAndTheirPlaceholderKeepTheirSizeWhenItemsAboveGrow) {
    QTemporaryDir dir;
    // 40 by 20 millimetres at 254 dpi: red on the left half, blue on the right.
    QImage png(400, 200, QImage::Format_RGB32);
    // 10000 pixels a metre are 10 a millimetre, so 400 by 200 pixels measure 40 by 20 mm.
    png.setDotsPerMeterX(10000);
    png.setDotsPerMeterY(10000);
    png.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is saved.
    QPainter(&png).fillRect(0, 0, 200, 200, Qt::red);
    ASSERT_TRUE(png.save(dir.filePath("logo.png")));
    // An open composite text at the top pushes what follows down by its height.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, X2, "
                 "Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) "
                 "Values ('R1', 0, 1, 14, 'Capçalera', 20, 5, 120, 0, 0, 'Arial', 10, 0, 5)");
    posaItem(2, tipus_item::Imatge, 20, 30, 40, 20, 0, dir.filePath("logo.png"));  // X2, Y2: width, height
    posaItem(3, tipus_item::Imatge, 100, 30, 30, 20, 0, dir.filePath("cap.png"));
    posaItem(4, tipus_item::ImatgeEnCamp, 20, 60, 30, 20, 0, QStringLiteral("Foto"));
    auto f = obreVista();
    ASSERT_EQ(f->NumElements(), 4) << (t.dialogs.messages().empty() ? "" : t.dialogs.messages()[0].toStdString());
    // The height depends on the font, so it is taken from the view and used as the shift expected
    // of everything below.
    const float alt = f->Elements(0).Y2 - f->Elements(0).Y1;
    ASSERT_GT(alt, 1);
    const float y = 30 + alt;
    const ElementPlana imatge = f->Elements(1), perduda = f->Elements(2), enCamp = f->Elements(3);
    // Since X2 and Y2 are a width and a height here, the right side is 20 + 40 = 60 and the bottom
    // y + 20. Just the top is pushed down; adding the shift to Y2 as well would stretch the
    // picture.
    EXPECT_EQ(std::vector<float>({imatge.X1, imatge.Y1, imatge.X2, imatge.Y2}), std::vector<float>({20, y, 60, y + 20}));
    EXPECT_EQ(imatge.Descripcio, "Imatge: " + dir.filePath("logo.png"));
    // Stretched over its box ("Omplir"), inside a black frame.
    EXPECT_EQ(plana(*f, 30, y + 10), qRgb(255, 0, 0));
    // 30 and 50 are the middles of the left and right halves of a box from 20 to 60, so the
    // picture fills it and is not mirrored.
    EXPECT_EQ(plana(*f, 50, y + 10), qRgb(0, 0, 255));
    EXPECT_EQ(plana(*f, 40, y), kNegre);
    // A file that is not there: its frame, empty, and its element.
    EXPECT_EQ(std::vector<float>({perduda.X1, perduda.Y1, perduda.X2, perduda.Y2}),
              std::vector<float>({100, y, 130, y + 20}));
    EXPECT_EQ(plana(*f, 115, y), kNegre);
    // Inside the frame and away from its edges: nothing stands in for the missing picture.
    EXPECT_EQ(plana(*f, 105, y + 5), kBlanc);
    // A picture of a column: its box crossed from corner to corner.
    EXPECT_EQ(std::vector<float>({enCamp.X1, enCamp.Y1, enCamp.X2, enCamp.Y2}),
              std::vector<float>({20, 60 + alt, 50, 80 + alt}));
    EXPECT_EQ(enCamp.Descripcio, "Imatge en camp: Foto");
    // The box runs from 20 to 50 and from 60 to 80 before the shift, so its centre is 35, 70. At
    // 62 the diagonals are near 23 and 47, which leaves 35 white.
    EXPECT_EQ(plana(*f, 35, 70 + alt), kNegre) << "where the two diagonals cross";
    EXPECT_EQ(plana(*f, 35, 62 + alt), kBlanc);
    // The missing picture file must not raise a message either.
    EXPECT_TRUE(t.dialogs.messages().empty());
}
