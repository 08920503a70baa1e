// The item editor on a real data file: the kinds each level offers, the
// window as a user sees it, a stored item loaded into its boxes, every check
// of the save with its message, and what the save writes for each kind.
#include <QApplication>
#include <QDir>
#include <QTest>

#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "report_items_fixture.h"

using namespace orvalda;
using test::ReportItemsTest;

namespace {

// The texts come back in index order, so comparing the result with a QStringList checks the order
// of a box's choices as well as what they are. An empty box gives an empty list.
QStringList entrades(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The four corners of a composite text (X1 10, X2 90) and its spacing.
void cantonades(frmModImpDetall& f) {
    // Boxes 28 and 27 take X1 and Y1, 26 and 25 take X2 and Y2, and 29 takes the spacing. X2 is
    // well above X1 and the spacing is a whole number, so a save that starts from these values
    // passes the coordinate and spacing checks, and a case can then spoil a single box to reach
    // one particular message.
    f.PosaTextCamp(28, "10");
    f.PosaTextCamp(27, "5");
    f.PosaTextCamp(26, "90");
    f.PosaTextCamp(25, "12");
    f.PosaTextCamp(29, "0");
}

// The order of the numbers is kept, so the expected captions can be compared directly with what
// entrades reads from the kind box.
QStringList noms(const std::vector<int>& tipus) {
    QStringList items;
    for (int t : tipus) items << NomTipusItem(t);
    return items;
}

}  // namespace

// The same checks run at three depths: the page, a body, and a body inside a body. Levels 1 and 2
// are both opened on body 3, so between those two the column list stays the same while the kinds
// and the caption change.
TEST_F(ReportItemsTest, EachLevelOffersItsKindsUnderItsCaption) {
    // A row of kind 7 is a body. Its NumCos says where the row itself is filed (0, the page),
    // while its NomCamp holds, as text, the number under which the body's own items are filed,
    // here 3. Its query supplies the columns Serie and Import expected below.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '3', 'Select Serie, Import From Rebuts')");
    const struct {
        int nivell;
        std::vector<int> tipus;
        const char* titol;
    } casos[] = {
        {0, TipusPermesos(0), "Modificar camps d'impressió"},
        {1, {1, 2, 5, 6, 7, 13, 14, 16, 17}, "Modificar camps d'impressió (2)"},
        {2, {5, 6, 13, 14, 16, 17}, "Modificar camps d'impressió (3)"},
    };
    for (const auto& c : casos) {
        // The arguments are the level, whether the item is new, and the body number the item is
        // filed under. At level 0 that number is 0; at the others it is 3, which must match the
        // NomCamp of the row inserted above.
        auto f = obre(c.nivell, true, c.nivell == 0 ? 0 : 3);
        EXPECT_EQ(entrades(f->comboTipus), noms(c.tipus)) << c.nivell;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titol));
        // The sum box belongs to items in bodies; filters to the page's bodies.
        EXPECT_EQ(f->frameSuma->isHidden(), c.nivell == 0);
        EXPECT_EQ(f->SSTab1->isTabEnabled(frmModImpDetall::kTabFiltres), c.nivell == 0);
        EXPECT_TRUE(f->SSTab1->isTabEnabled(frmModImpDetall::kTabRelacions));
        // Columns of the level's source query: the report's, or the body's.
        EXPECT_EQ(entrades(f->comboCamps(1)), c.nivell == 0 ? QStringList({"CodiSoci", "Nom", "Cognom1"})
                                                            : QStringList({"Serie", "Import"}));
        EXPECT_EQ(f->NumLinia, c.nivell == 0 ? 2 : 1);
        // No kind has been picked yet, so no frame may show. isHidden is used because this window
        // is never shown: isVisible would be false for the frames whatever the editor had done
        // with them.
        for (QWidget* frame : {f->frameLinies, f->frameBitmap, f->frameCamp, f->frameCos, f->frameTextCompost})
            EXPECT_TRUE(frame->isHidden());
    }
    // The loop above takes its expected kinds for level 0 from TipusPermesos itself, so it would
    // still pass if that function lost a kind. This pins the number.
    EXPECT_EQ(entrades(obre(0, true)->comboTipus).size(), 17);
}

// The test first reads fixed texts and defaults from a window not yet on screen, then shows it and
// walks through the kinds, because the visibility checks mean something only once the window is
// shown.
TEST_F(ReportItemsTest, TheWindowAsTheUserSeesIt) {
    auto f = obre(0, true);
    EXPECT_EQ(f->lblFields(0)->text(), "Tipus de camp:");
    EXPECT_EQ(f->lblFields(28)->text(), "Posició Y absoluta:");
    EXPECT_EQ(f->lblFields(26)->text(), "Nº cos:");
    EXPECT_EQ(f->lblFields(39)->text(), "Definició del text:");
    EXPECT_EQ(entrades(f->comboPlanes),
              QStringList({"Totes las pàgines", "Sols la primera pàgina", "Totes les pàgines menys la primera",
                           "Sols la darrera pàgina", "Totes les pàgines menys la última"}));
    // The position in the list is the number stored in Alineacio: 2 is "Centrar" in both boxes,
    // and 3, "Justificar", exists only in the second box, the one for composite texts. Reordering
    // the entries would change the meaning of stored items.
    EXPECT_EQ(entrades(f->comboJustificat(0)), QStringList({"Esquerra", "Dreta", "Centrar"}));
    EXPECT_EQ(entrades(f->comboJustificat(1)), QStringList({"Esquerra", "Dreta", "Centrar", "Justificar"}));
    // The style of a line is stored by its position here, in the Interliniat column, so a stored 2
    // reads back as "Punts". The picture modes in the next box use the same column in the same
    // way.
    EXPECT_EQ(entrades(f->comboCamps(5)), QStringList({"Sòlid", "Línees", "Punts", "Línia-punt", "Línia-punt-punt"}));
    EXPECT_EQ(entrades(f->comboCamps(6)), QStringList({"Omplir", "Ajustar", "Retallar"}));
    EXPECT_EQ(f->SSTab1->tabText(0), "Camps");
    EXPECT_EQ(f->SSTab1->tabText(2), "Filtres");
    EXPECT_EQ(f->Aceptar->toolTip(), "Gravar els canvis");
    EXPECT_EQ(f->Cancelar->toolTip(), "Sortir");
    EXPECT_EQ(f->Altas->toolTip(), "Afegir element");
    EXPECT_EQ(f->Borrar->toolTip(), "Esborrar element");
    // The defaults, and the font of a new item.
    EXPECT_EQ(f->TextCamp(4), "1");
    EXPECT_EQ(f->TextCamp(21), "6");
    EXPECT_EQ(f->TextCamp(24), "1");
    EXPECT_TRUE(f->chkAbsolut->isChecked());
    EXPECT_EQ(f->lblFont(1)->text(), "Arial 8 Standard");

    // Each kind shows its own frame, and in it its own boxes.
    f->show();
    // The rows give a kind, the one frame it must show, and the controls inside that frame that
    // must or must not be visible. Empty lists mean that the frame itself is all that is checked.
    const struct {
        int tipus;
        QWidget* frame;
        std::vector<QWidget*> visibles, amagats;
    } casos[] = {
        {1, f->frameLinies, {}, {}},
        {3, f->frameBitmap, {f->txtFields(9), f->cmbCami}, {f->comboCamps(0)}},
        {4, f->frameBitmap, {f->comboCamps(0)}, {f->txtFields(9), f->cmbCami}},
        {5, f->frameCamp, {f->txtFields(10), f->lblFields(12)}, {f->comboCamps(1), f->comboCamps(2), f->comboCamps(4)}},
        {6, f->frameCamp, {f->comboCamps(1)}, {f->txtFields(10), f->comboCamps(2)}},
        {8, f->frameCamp, {}, {f->txtFields(10), f->comboCamps(1), f->lblFields(12), f->comboCamps(2)}},
        {11, f->frameCamp, {f->txtFields(10), f->comboCamps(2), f->lblFields(27)}, {f->comboCamps(1)}},
        {12, f->frameCamp, {f->comboCamps(2), f->lblFields(12)}, {f->txtFields(10), f->lblFields(27)}},
        {15, f->frameCamp, {f->comboCamps(4)}, {f->txtFields(10), f->comboCamps(1), f->comboCamps(2)}},
        {7, f->frameCos, {f->SSTab1}, {}},
        {14, f->frameTextCompost, {f->txtFields(30)}, {}},
    };
    // One window goes through the kinds in turn, so picking a kind must also undo what the one
    // before it showed. Kind 3 shows box 9 and its file button, for example, and kind 4, which
    // comes next, must hide both again.
    for (const auto& c : casos) {
        tria(*f, c.tipus);
        // isVisible is true only if the parents are visible too, so a frame left inside a hidden
        // parent would also fail here.
        for (QWidget* frame : {f->frameLinies, f->frameBitmap, f->frameCamp, f->frameCos, f->frameTextCompost})
            EXPECT_EQ(frame->isVisible(), frame == c.frame) << c.tipus << " " << frame->objectName().toStdString();
        for (QWidget* w : c.visibles) EXPECT_TRUE(w->isVisible()) << c.tipus << " " << w->objectName().toStdString();
        for (QWidget* w : c.amagats) EXPECT_FALSE(w->isVisible()) << c.tipus << " " << w->objectName().toStdString();
    }
    // A sum's value takes the first row, a sum's text its own.
    tria(*f, 12);
    // Hiding or showing a control only marks the layout as out of date. Activating it works out
    // the positions at once, without waiting for the event loop, so that y() below is the new one.
    f->frameCamp->layout()->activate();
    const int filaValor = f->comboCamps(2)->y();
    tria(*f, 11);
    f->frameCamp->layout()->activate();
    // Kind 11 has a text box of its own as well as the sum's column, so the same column box has to
    // sit lower than it did for kind 12.
    EXPECT_GT(f->comboCamps(2)->y(), filaValor);
    // A text that names no kind changes nothing.
    f->comboTipus->setCurrentText("Cap tipus");
    // The frame of kind 11, the last valid choice, is still there after the unknown text.
    EXPECT_TRUE(f->frameCamp->isVisible());
    f->hide();
}

// Two separate defences are checked: the controls are locked, and the save itself refuses, even
// when a value reaches a box without the user typing it.
TEST_F(ReportItemsTest, AReadOnlyUserSeesOnlyCancelarAndChangesNothing) {
    // The rights are set before the window is opened, because the checks right after obre expect
    // the buttons and boxes to be locked already.
    t.context.AccessosUsuari = "EEEEEEELE";
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1) "
                 "Values ('R1', 0, 1, 5, 'Hola', 10, 20)");
    auto f = obre(0, false, 0, 1);
    for (const char* boto : {"Aceptar", "Altas", "Borrar"}) EXPECT_FALSE(BotoVisible(*f, boto)) << boto;
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));
    EXPECT_TRUE(ControlBloquejat(*f->txtFields(10)));
    EXPECT_FALSE(f->cmbColor(1)->isEnabled());
    // Setting the text from code gets past a lock on typing, and the handler is called although
    // its button is hidden. The stored "Hola" therefore survives only if Aceptar_Click checks the
    // rights itself, which it does without a message.
    f->PosaTextCamp(10, "Adéu");
    f->Aceptar_Click();
    EXPECT_EQ(item("NomCamp", 0, 1), "Hola");
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// Five rows of different kinds are stored and opened one at a time. Several columns change meaning
// with the kind: Interliniat holds a line style in row 1, a picture mode in row 3 and a spacing in
// row 5.
TEST_F(ReportItemsTest, AStoredItemIsShownInItsKindsBoxes) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, Gruix, "
                 "Color, Interliniat, Absolut, ImprimirEnPlanes) Values ('R1', 0, 1, 1, 10.5, 20, 30, 40, 2, 255, 2, "
                 "False, 3)");
    // Interliniat is left out, so it is Null; the check on this picture expects the first mode in
    // the list for it.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2) "
                 "Values ('R1', 0, 2, 3, '/srv/logo.bmp', 1, 2, 30, 15)");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, Interliniat) "
                 "Values ('R1', 0, 3, 4, 'Foto', 1)");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, NomFont, "
                 "MidaFont, Italica, Negreta, Alineacio, LongitudMaxima, MultiLinia, FormatNumeric, Color) "
                 "Values ('R1', 0, 4, 6, 'Nom', 5, 6, 'Courier', Null, True, False, 2, 12, True, '#,##0', 65280)");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, X1, Y1, X2, Y2, "
                 "Interliniat, NomFont, MidaFont, Alineacio, InstruccioSQL) "
                 "Values ('R1', 0, 5, 14, 1, 2, 90, 4, 1, 'Arial', 10, 3, 'Sr. {Nom} {Cognom1}')");

    // The window is not shown, so isVisibleTo asks whether the frame would be visible if its
    // window were.
    auto linia = obre(0, false, 0, 1);
    EXPECT_TRUE(linia->frameLinies->isVisibleTo(linia.get()));
    EXPECT_EQ(linia->comboTipus->currentText(), "Linia");
    // Stored numbers appear in the boxes with a decimal comma: 10.5 in the data file becomes
    // "10,5". Whole values show no decimals.
    EXPECT_EQ((QStringList{linia->TextCamp(0), linia->TextCamp(1), linia->TextCamp(2), linia->TextCamp(3),
                           linia->TextCamp(4)}),
              QStringList({"10,5", "20", "30", "40", "2"}));
    EXPECT_EQ(linia->comboCamps(5)->currentText(), "Punts");
    // Colours are stored as one number with red in the lowest byte: 255 is pure red, and the 65280
    // of row 4 is 255 times 256, pure green. Reading the bytes in the opposite order would turn
    // this line blue.
    EXPECT_EQ(linia->ColorMostrat(0), QColor(255, 0, 0));
    EXPECT_FALSE(linia->chkAbsolut->isChecked());
    EXPECT_EQ(linia->comboPlanes->currentIndex(), 3);

    auto imatge = obre(0, false, 0, 2);
    EXPECT_EQ(imatge->TextCamp(9), "/srv/logo.bmp");
    EXPECT_EQ(imatge->comboCamps(6)->currentText(), "Omplir");  // a Null mode
    EXPECT_EQ(imatge->TextCamp(7), "30");
    auto foto = obre(0, false, 0, 3);
    EXPECT_EQ(foto->comboCamps(0)->currentText(), "Foto");
    EXPECT_EQ(foto->comboCamps(6)->currentText(), "Ajustar");

    auto camp = obre(0, false, 0, 4);
    EXPECT_EQ(camp->comboCamps(1)->currentText(), "Nom");
    EXPECT_EQ(camp->TextCamp(14), "8") << "a Null size keeps the default";
    // The label joins the name, the size and the style. The name and the italics come from the
    // row, while the 8 is the default size left in the box by the Null MidaFont.
    EXPECT_EQ(camp->lblFont(0)->text(), "Courier 8 Italica");
    EXPECT_EQ(camp->comboJustificat(0)->currentText(), "Centrar");
    EXPECT_EQ(camp->TextCamp(17), "12");
    EXPECT_TRUE(camp->chkLinies->isChecked());
    EXPECT_EQ(camp->TextCamp(23), "#,##0");
    EXPECT_EQ(camp->ColorMostrat(1), QColor(0, 255, 0));
    // The font shown is the one a new item gets.
    EXPECT_EQ(t.context.Impressions.NomFontDefecte, "Courier");
    // The flag is kept as a number, 1 for italics. It is read here, before the next window opens
    // on an item with a font of its own, Arial.
    EXPECT_EQ(t.context.Impressions.ItalicaDefecte, 1);

    auto compost = obre(0, false, 0, 5);
    // The boxes are read in the order 28, 27, 26, 25, which gives X1, Y1, X2, Y2.
    EXPECT_EQ((QStringList{compost->TextCamp(28), compost->TextCamp(27), compost->TextCamp(26), compost->TextCamp(25)}),
              QStringList({"1", "2", "90", "4"}));
    EXPECT_EQ(compost->comboJustificat(1)->currentText(), "Justificar");
    EXPECT_EQ(compost->TextCamp(30), "Sr. {Nom} {Cognom1}");
    EXPECT_EQ(compost->lblFont(1)->text(), "Arial 10 Standard");
}

// The font lives in four hidden boxes: 13 the name, 14 the size, 15 italics and 16 bold. A click
// on a font button passes them on to the label and to the defaults in the context that the next
// new item starts from.
TEST_F(ReportItemsTest, FontsAreShownAndBecomeTheNextItemsFont) {
    auto f = obre(0, true);
    const struct {
        const char *nom, *italica, *negreta, *text;
        int italicaDefecte, negretaDefecte;
    } casos[] = {
        {"Arial", "1", "1", "Arial 8 Italica Bold", 1, 1},
        {"Arial", "0", "0", "Arial 8 Standard", 0, 0},
        {"Times", "0", "1", "Times 8 Bold", 0, 1},
        {"Times", "1", "0", "Times 8 Italica", 1, 0},
    };
    // The window and the context are shared by the rows, so the second row also proves that
    // italics and bold are cleared again after the first one has set both.
    for (const auto& c : casos) {
        f->PosaTextCamp(13, c.nom);
        f->PosaTextCamp(14, "8");
        f->PosaTextCamp(15, c.italica);
        f->PosaTextCamp(16, c.negreta);
        t.dialogs.answerFont(std::nullopt);  // Cancel shows the font the boxes hold
        f->cmbFont_Click(0);
        EXPECT_EQ(f->lblFont(0)->text(), c.text);
        EXPECT_EQ(t.context.Impressions.ItalicaDefecte, c.italicaDefecte);
        EXPECT_EQ(t.context.Impressions.NegretaDefecte, c.negretaDefecte);
    }
    // A font picked in the dialog fills the hidden boxes.
    QFont triada("Courier");
    // A size with a half shows what becomes of decimals: the hidden box and the label keep "10,5",
    // while the whole-number default in the context ends up as 10.
    triada.setPointSizeF(10.5);
    triada.setBold(true);
    t.dialogs.answerFont(triada);
    f->cmbFont_Click(1);
    // The second button was clicked, yet the same boxes 13 to 16 are filled: both buttons share
    // one font, and the index only decides which label shows it.
    EXPECT_EQ((QStringList{f->TextCamp(13), f->TextCamp(14), f->TextCamp(15), f->TextCamp(16)}),
              QStringList({"Courier", "10,5", "0", "1"}));
    EXPECT_EQ(f->lblFont(1)->text(), "Courier 10,5 Bold");
    EXPECT_EQ(t.context.Impressions.MidaFontDefecte, 10);
    // An empty name changes nothing.
    f->PosaTextCamp(13, " ");
    t.dialogs.answerFont(std::nullopt);
    // The name box holds a single blank, which counts as empty. The label and the default name
    // must then stay at Courier instead of being blanked.
    f->cmbFont_Click(1);
    EXPECT_EQ(f->lblFont(1)->text(), "Courier 10,5 Bold");
    EXPECT_EQ(t.context.Impressions.NomFontDefecte, "Courier");
}

// A composite text mixes plain text with column names in braces. AnalitzaTextCompost can be called
// without choosing kind 14, since it takes the text as an argument and looks the names up in the
// query the window was opened on.
TEST_F(ReportItemsTest, CompositeTextsNameColumnsOfTheSourceQuery) {
    auto f = obre(0, true);
    // A doubled opening brace is plain text and so is a lone closing one, but a single opening
    // brace must be closed around an existing column. Blanks inside the braces are not trimmed, so
    // "{ Nom}" fails. In "{{Nom} {Cap}" the first part passes as plain text and the refusal comes
    // from {Cap}, which is no column.
    const struct {
        const char* text;
        bool valid;
    } casos[] = {
        {"Sr. {Nom} {Cognom1}", true},
        {"{nom}", true},  // names match in any case, as a recordset's fields
        {"{{literal", true},
        {"preu} 3", true},
        {"sense res", true},
        {"", true},
        {"{Nom", false},
        {"{}", false},
        {"{ Nom}", false},
        {"{Adreca}", false},
        {"{{Nom} {Cap}", false},
    };
    for (const auto& c : casos) EXPECT_EQ(f->AnalitzaTextCompost(c.text), c.valid) << c.text;

    // A source query that no longer prepares finds no name.
    db().execute("Update ImpressionsDefinicioGeneral Set InstruccioSQL = 'Select Nom From NoHiEs'");
    // A fresh window is opened after the query is changed, so that it loads the broken one. A text
    // without names stays valid there because it needs no column to check against.
    auto trencat = obre(0, true);
    EXPECT_FALSE(trencat->AnalitzaTextCompost("{Nom}"));
    EXPECT_TRUE(trencat->AnalitzaTextCompost("text"));
    EXPECT_EQ(trencat->comboCamps(1)->count(), 0);
}

// Each case starts from a new item, applies a few changes and expects exactly one message. The
// order of the checks matters, because a case may have several faults and the message shows which
// check came first.
TEST_F(ReportItemsTest, EachRefusedSaveShowsItsMessageAndWritesNothing) {
    // This body on the page has number 2, which the duplicate-number case runs into. It is also
    // the one row that must be counted after each refusal.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, InstruccioSQL) "
                 "Values ('R1', 0, 1, 7, '2', 'Select * From Rebuts')");
    // Number boxes are checked before the rest: kind 3 with a bad height complains about the
    // height although its file name is empty too. For a body the order is number, then query, then
    // whether the number is taken, so the bad numbers are reported while the query box is still
    // empty.
    const struct {
        int tipus;  // 0: the kind box holds a text that names no kind
        std::function<void(frmModImpDetall&)> omple;
        QString missatge;
    } casos[] = {
        {0, [](frmModImpDetall& f) { f.comboTipus->setCurrentText("Quadre"); }, "Tipus de camp incorrecte"},
        {1,
         [](frmModImpDetall& f) {
             // Three boxes are spoiled in three ways: empty, a letter and a blank. The save
             // gathers the captions of the bad boxes into a single message instead of stopping at
             // the first.
             f.PosaTextCamp(0, "");
             f.PosaTextCamp(3, "a");
             f.PosaTextCamp(4, " ");
         },
         "Paràmetres incorrectes:\r\n\r\nCoordenada X1\r\nCoordenada Y2\r\nGruix de línia\r\n"},
        {3, [](frmModImpDetall& f) { f.PosaTextCamp(8, "x"); }, "Paràmetres incorrectes:\r\n\r\nAlçada\r\n"},
        {3, [](frmModImpDetall&) {}, "Nom de fitxer incorrecte"},
        {4, [](frmModImpDetall& f) { f.comboCamps(0)->setCurrentText("  "); }, "Cal posar un camp"},
        {6, [](frmModImpDetall&) {}, "Cal posar un camp"},
        {11, [](frmModImpDetall& f) { f.PosaTextCamp(10, "Total"); }, "Cal posar un camp"},
        {12, [](frmModImpDetall&) {}, "Cal posar un camp"},
        {5, [](frmModImpDetall&) {}, "És obligatori posar algun texte"},
        {5, [](frmModImpDetall& f) { f.PosaTextCamp(17, "1,2,3"); },
         "Paràmetres incorrectes:\r\n\r\nTamany Màxim\r\n"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(24, "0"); }, "Paràmetres incorrectes:\r\n\r\nNº cos\r\n"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(24, "-1"); }, "Paràmetres incorrectes:\r\n\r\nNº cos\r\n"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(24, "1,5"); }, "Paràmetres incorrectes:\r\n\r\nNº cos\r\n"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(24, ""); }, "Paràmetres incorrectes:\r\n\r\nNº cos\r\n"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(22, ""); }, "Instrucció SQL incorrecta"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(22, "Select * From NoHiEs"); }, "Instrucció SQL incorrecta"},
        {7, [](frmModImpDetall& f) { f.PosaTextCamp(22, "Delete From Socis"); }, "Instrucció SQL incorrecta"},
        {7,
         [](frmModImpDetall& f) {
             // The query has to be a valid one here, otherwise its own message would come first
             // and the clash with body 2 would not be reached.
             f.PosaTextCamp(22, "Select * From Socis");
             f.PosaTextCamp(24, "2");
         },
         "Aquest número de cos ja el fa servir un altre cos de l'informe"},
        // A new composite text's corners start empty.
        {14, [](frmModImpDetall&) {},
         "Paràmetres incorrectes:\r\n\r\nCoordenada Y1\r\nCoordenada X1\r\nCoordenada Y2\r\nCoordenada X2\r\n"
         "Interlineat\r\n"},
        {14,
         [](frmModImpDetall& f) {
             // With the corners and the spacing filled in, the unclosed brace is the one thing
             // left to refuse.
             cantonades(f);
             f.PosaTextCamp(30, "{Nom");
         },
         "Definició incorrecta del text compost"},
        {14,
         [](frmModImpDetall& f) {
             cantonades(f);
             f.PosaTextCamp(30, "{Nom}");
             // X2 is set to 10, the same as X1, to test the limit: equal is refused as well, since
             // a text of no width has no room.
             f.PosaTextCamp(26, "10");
         },
         "X2 ha de ser major que X1 en el text compost"},
        {14,
         [](frmModImpDetall& f) {
             cantonades(f);
             // 1,5 is a valid number, so it passes the first round of checks and is not listed
             // among the wrong parameters. It is refused later, with a message of its own, because
             // the spacing of a composite text must be a whole number, zero or more.
             f.PosaTextCamp(29, "1,5");
         },
         "Valor incorrecte"},
        {14,
         [](frmModImpDetall& f) {
             cantonades(f);
             f.PosaTextCamp(29, "-1");
         },
         "Valor incorrecte"},
    };
    for (const auto& c : casos) {
        auto f = obre(0, true);
        if (c.tipus > 0) tria(*f, c.tipus);
        c.omple(*f);
        // Clearing the record just before the save makes the message found afterwards the one the
        // save gave.
        t.dialogs.clear();
        f->Aceptar_Click();
        // This has to be an ASSERT: the next line takes the first recorded dialog, which does not
        // exist if the save said nothing.
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{c.missatge}) << c.tipus;
        EXPECT_EQ(t.dialogs.calls().front().style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1) << c.missatge.toStdString();
        // A refused save leaves the window in adding mode, so the user can correct the boxes and
        // save the same item again.
        EXPECT_TRUE(f->Afegint);
    }
    // The spacing box takes the focus back.
    auto f = obre(0, true);
    f->show();
    // Qt reports a focus widget only for the active window, so without showing and activating it
    // the last check would find none.
    QApplication::setActiveWindow(f.get());
    tria(*f, 14);
    cantonades(*f);
    f->PosaTextCamp(29, "1,5");
    f->Aceptar_Click();
    EXPECT_EQ(QApplication::focusWidget(), f->txtFields(29));
}

// A thickness and a maximum length are whole numbers that their small-integer
// columns hold: one beyond either bound or with decimals is refused before
// anything is written, never stored out of range or rounded.
TEST_F(ReportItemsTest, WholeNumberBoxesTakeOnlyWhatTheirColumnsHold) {
    // One row for each box under test, with the caption the message must use and the column the
    // value must reach.
    const struct {
        int tipus, caixa;
        const char* etiqueta;
        const char* columna;
    } caixes[] = {{tipus_item::Linia, 4, "Gruix de línia", "Gruix"},
                  {tipus_item::Texte, 17, "Tamany Màxim", "LongitudMaxima"}};
    // The accepted range is 0 to 32767, the most a signed 16-bit column holds. A point is read as
    // a thousands separator, so "1.000" is one thousand and is stored, and outer blanks are
    // dropped. The decimal sign is the comma, which is why "1,5" is refused as not whole. An empty
    // box is refused too, not taken as zero.
    const struct {
        const char* text;
        const char* desat;  // nullptr: refused
    } valors[] = {{"0", "0"},         {"32767", "32767"}, {"1.000", "1000"}, {" 7 ", "7"},   {"32768", nullptr},
                  {"99999", nullptr}, {"1.000.000", nullptr}, {"-1", nullptr}, {"1,5", nullptr}, {"", nullptr}};
    for (const auto& c : caixes) {
        for (const auto& v : valors) {
            SCOPED_TRACE(std::string(c.columna) + " " + v.text);
            auto f = obre(0, true);
            tria(*f, c.tipus);
            // A text item without a text is refused, so one is given here to leave the number as
            // the single possible fault.
            f->PosaTextCamp(10, "Text");
            f->PosaTextCamp(c.caixa, v.text);
            // The count is taken anew for each value, because the accepted values before it have
            // added rows to the same table.
            const auto abans = compta("ImpressionsDefinicioCamps");
            t.dialogs.clear();
            f->Aceptar_Click();
            if (v.desat) {
                EXPECT_TRUE(t.dialogs.messages().empty());
                EXPECT_EQ(item(c.columna, 0, f->NumLinia), v.desat);
            } else {
                EXPECT_EQ(t.dialogs.messages(),
                          std::vector<QString>{"Paràmetres incorrectes:\r\n\r\n" + QString::fromUtf8(c.etiqueta) + "\r\n"});
                EXPECT_EQ(compta("ImpressionsDefinicioCamps"), abans);
                EXPECT_TRUE(f->Afegint);
            }
        }
    }
    // A stored line given a thickness its column cannot hold keeps the one it had.
    auto f = obre(0, true);
    tria(*f, tipus_item::Linia);
    f->PosaTextCamp(4, "3");
    // The first save adds the line and turns the window to updating, so the second one tests the
    // refusal on a stored row, where a row count would reveal nothing.
    f->Aceptar_Click();
    f->PosaTextCamp(4, "40000");
    f->Aceptar_Click();
    EXPECT_EQ(item("Gruix", 0, f->NumLinia), "3");
}

// Each case fills a few boxes of a new item, saves it and reads back the columns that kind is
// responsible for. Columns a kind does not use must stay Null, which some cases check with IS
// NULL.
TEST_F(ReportItemsTest, EachKindWritesItsOwnColumns) {
    // This row sits in body 4, not on the page, so it does not shift the line numbers of the items
    // saved below.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, Sumar) "
                 "Values ('R1', 4, 1, 6, 'Import', True)");
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol) Values ('R1', 0, 'Nom', 'Quin nom?')");
    // The third value is a list of SQL expressions and the fourth their results joined with bars.
    // A test such as NomCamp IS NULL therefore shows up as a 1 in its place.
    const struct {
        int tipus;
        std::function<void(frmModImpDetall&)> omple;
        QString columnes, esperat;
    } casos[] = {
        {2,
         [](frmModImpDetall& f) {
             // The typed "10,5" must reach the table as 10.5. Style 3 comes back as 3.0 in
             // Interliniat, and the unticked box as 0 in Absolut. The thickness 1 is the default
             // of its box, saved untouched.
             f.PosaTextCamp(0, "10,5");
             f.PosaTextCamp(3, "40");
             f.comboCamps(5)->setCurrentIndex(3);
             f.chkAbsolut->setChecked(false);
             f.comboPlanes->setCurrentIndex(2);
         },
         "TipusCamp, X1, Y2, Gruix, Color, Interliniat, Absolut, ImprimirEnPlanes, NomCamp IS NULL",
         "2|10.5|40.0|1|0|3.0|0|2|1"},
        {3,
         [](frmModImpDetall& f) {
             f.PosaTextCamp(9, "/srv/logo.bmp");
             f.PosaTextCamp(7, "30");
             f.comboCamps(6)->setCurrentIndex(2);
         },
         "NomCamp, X2, Interliniat", "/srv/logo.bmp|30.0|2.0"},
        {4, [](frmModImpDetall& f) { f.comboCamps(0)->setCurrentText("Nom"); }, "NomCamp", "Nom"},
        {5,
         [](frmModImpDetall& f) {
             // Three blanks are a legal text, unlike an empty box, and must be stored untrimmed.
             // The brackets in the query make them visible in the result.
             f.PosaTextCamp(10, "   ");
             f.PosaTextCamp(11, "2,5");
             // Spacing with decimals is allowed for a plain text, although a composite text
             // refuses the same 1,5.
             f.PosaTextCamp(18, "1,5");
             f.comboJustificat(0)->setCurrentIndex(1);
         },
         "'[' || NomCamp || ']', X1, Interliniat, NomFont, MidaFont, Italica, Negreta, Alineacio, LongitudMaxima",
         "[   ]|2.5|1.5|Arial|8.0|0|0|1|0"},
        {6,
         [](frmModImpDetall& f) {
             f.comboCamps(1)->setCurrentText("Cognom1");
             // A ticked box is stored as -1, which is how the result below shows True.
             f.chkLinies->setChecked(true);
             f.PosaTextCamp(23, "#,##0.00");
         },
         "NomCamp, MultiLinia, FormatNumeric, Sumar", "Cognom1|-1|#,##0.00|0"},
        {9, [](frmModImpDetall&) {}, "TipusCamp, NomCamp IS NULL", "9|1"},
        {11,
         [](frmModImpDetall& f) {
             // A sum with a text keeps the text in NomCamp and the summed column in InstruccioSQL.
             // The next kind has no text, so it puts the column in NomCamp and leaves
             // InstruccioSQL Null.
             f.PosaTextCamp(10, "Total");
             f.comboCamps(2)->setCurrentText("Import");
         },
         "NomCamp, InstruccioSQL", "Total|Import"},
        {12, [](frmModImpDetall& f) { f.comboCamps(2)->setCurrentText("Import"); }, "NomCamp, InstruccioSQL IS NULL",
         "Import|1"},
        {15, [](frmModImpDetall&) {}, "'[' || NomCamp || ']'", "[]"},  // a filter item needs no title
        {14,
         [](frmModImpDetall& f) {
             cantonades(f);
             f.PosaTextCamp(30, "Sr. {Nom}");
             // This replaces the X2 of 90 set by cantonades, as the next line does with the
             // spacing of 0, so that the values read back are the ones set last.
             f.PosaTextCamp(26, "80");
             f.PosaTextCamp(29, "2");
             f.comboJustificat(1)->setCurrentIndex(3);
         },
         "X1, X2, Interliniat, Alineacio, InstruccioSQL", "10.0|80.0|2.0|3|Sr. {Nom}"},
        {7,
         [](frmModImpDetall& f) {
             // Boxes 19 and 20 go to Y1 and Y2. The 6.0 read back from Interliniat was not typed
             // here: it is the default of box 21.
             f.PosaTextCamp(22, "Select * From Rebuts");
             f.PosaTextCamp(19, "100");
             f.PosaTextCamp(20, "180");
         },
         // The summed item above is filed under 4: the body is offered the number after it.
         "NomCamp, Y1, Y2, Interliniat, InstruccioSQL", "5|100.0|180.0|6.0|Select * From Rebuts"},
    };
    // The items are saved one after another on the page of the same report, so the position of a
    // case in the table is also the line number its item must get.
    int numLinia = 0;
    for (const auto& c : casos) {
        auto f = obre(0, true);
        tria(*f, c.tipus);
        c.omple(*f);
        t.dialogs.clear();
        f->Aceptar_Click();
        ++numLinia;
        EXPECT_TRUE(t.dialogs.calls().empty()) << c.tipus << ": " << (t.dialogs.messages().empty() ? std::string()
                                                                          : t.dialogs.messages()[0].toStdString());
        // After a successful save the window stops adding, so that another save updates the row
        // just written.
        EXPECT_FALSE(f->Afegint);
        EXPECT_EQ(f->NumLinia, numLinia);
        EXPECT_EQ(item(c.columnes, 0, numLinia), c.esperat) << c.tipus;
    }
}

TEST_F(ReportItemsTest, SavingTwiceAddsOnceThenUpdatesAndAChangedKindKeepsTheOtherColumns) {
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, NomFont, X1) "
                 "Values ('R1', 0, 7, 1, 'vell', 'Courier', 1)");
    auto f = obre(0, true);
    EXPECT_EQ(f->NumLinia, 8);
    tria(*f, 5);
    f->PosaTextCamp(10, "Hola");
    f->Aceptar_Click();
    f->PosaTextCamp(10, "Adéu");
    f->Aceptar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 2);
    EXPECT_EQ(item("NomCamp", 0, 8), "Adéu");

    // A line turned into a box keeps what a box does not write.
    auto linia = obre(0, false, 0, 7);
    // Going from kind 1 to kind 2 rewrites the columns a box uses, X1 among them, while "vell" and
    // "Courier" stay because neither is written for a box.
    tria(*linia, 2);
    linia->PosaTextCamp(0, "3");
    linia->Aceptar_Click();
    EXPECT_EQ(item("TipusCamp, NomCamp, NomFont, X1", 0, 7), "2|vell|Courier|3.0");

    // A stored item another station deleted meanwhile is not written again.
    db().execute("Delete From ImpressionsDefinicioCamps Where NumLinia = 7");
    t.dialogs.clear();
    linia->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Aquest element ja no existeix: l'ha esborrat un altre usuari"});
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1);
}

TEST_F(ReportItemsTest, AValueTooLongForItsColumnIsReportedAndNothingIsWritten) {
    auto f = obre(0, true);
    tria(*f, 5);
    f->PosaTextCamp(10, "Hola");
    // The editor has no check of its own for this, so the failure comes from the data file during
    // the save and must still reach the user as a message. The text is valid, so the font name is
    // the only cause.
    f->PosaTextCamp(13, QString(60, 'F'));  // a font name of 60 characters
    f->Aceptar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    // An error from the data file is shown as its number, a blank and the description. The test
    // relies on the number alone and leaves the wording free.
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(QString::number(error_numbers::kValueTooLong) + " "))
        << t.dialogs.messages()[0].toStdString();
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 0);
    // The failed write must not switch the window to updating, or the corrected save below would
    // look for a row that was never added.
    EXPECT_TRUE(f->Afegint);
    // Put right, the same window adds it.
    f->PosaTextCamp(13, "Arial");
    f->Aceptar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioCamps"), 1);
}

TEST_F(ReportItemsTest, PickersFillTheirBoxesAndCancelChangesNothing) {
    auto f = obre(0, true);
    tria(*f, 3);
    t.dialogs.answerFile("/srv/imatges/Logo.BMP");
    f->cmbCami_Click();
    EXPECT_EQ(f->TextCamp(9), "/srv/imatges/Logo.BMP");
    // An empty file name stands for a cancelled dialog, and the path picked before must stay in
    // the box.
    t.dialogs.answerFile("");
    f->cmbCami_Click();
    EXPECT_EQ(f->TextCamp(9), "/srv/imatges/Logo.BMP");
    const auto& calls = t.dialogs.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, test::DialogCall::OpenFile);
    EXPECT_EQ(calls[0].folder, QDir::homePath()) << "an empty path starts in the home folder";
    // With a path in the box, the dialog starts from that path and not from the home folder.
    EXPECT_EQ(calls[1].folder, "/srv/imatges/Logo.BMP");
    // The filter is a list of captions and patterns in turn, parted by bars, with semicolons
    // between the patterns of one caption. FiltreQt later turns it into the form Qt expects.
    EXPECT_EQ(calls[0].filter,
              "Pictures|*.bmp;*.wmf;*.emf;*.cur;*.ico;*.dib|Bitmaps (*.bmp)|*.bmp|Windows meta file (*.wmf)|*.wmf|"
              "Enhanced windows meta file (*.emf)|*.emf|Windows cursor (*.cur)|*.cur|Windows icon (*.ico)|*.ico|"
              "Bitmap (*.dib)|*.dib");
    // The dialog shows the captions as written and finds pictures in any case.
    EXPECT_TRUE(FiltreQt(calls[0].filter).startsWith("Pictures (*.[bB][mM][pP] *.[wW][mM][fF]"));

    t.dialogs.answerColor(QColor(0, 0, 255));
    f->cmbColor_Click(2);
    EXPECT_EQ(f->ColorMostrat(2), QColor(0, 0, 255));
    t.dialogs.answerColor(std::nullopt);
    f->cmbColor_Click(2);
    EXPECT_EQ(f->ColorMostrat(2), QColor(0, 0, 255));
    EXPECT_EQ(t.dialogs.calls().back().text, "#0000ff") << "the dialog opens on the colour shown";

    // A composite text's column goes in at the caret; "{}" when none is chosen.
    tria(*f, 14);
    // There are two blanks after "Sr." and the caret goes to position 4, between them. The
    // inserted name therefore ends up with one blank on either side.
    f->PosaTextCamp(30, "Sr.  de");
    auto* text = qobject_cast<QPlainTextEdit*>(f->txtFields(30));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(4);
    // textCursor returns a copy, so moving it has no effect on the box until it is handed back.
    text->setTextCursor(cursor);
    f->comboCamps(3)->setCurrentText("Nom");
    f->cmbCopiaCamp_Click();
    EXPECT_EQ(f->TextCamp(30), "Sr. {Nom} de");
    f->comboCamps(3)->setCurrentText("");
    f->cmbCopiaCamp_Click();
    // The second insertion lands at the very start and not after {Nom}: once a name has been
    // copied in, the caret is back at the beginning of the text.
    EXPECT_EQ(f->TextCamp(30), "{}Sr. {Nom} de");
}

TEST_F(ReportItemsTest, KeypadDecimalTypesACommaAndEnterMovesOnEvenInTheQueryBox) {
    auto f = obre(0, true);
    tria(*f, 7);
    f->show();
    // Key handling and focus changes need an active window, so it is shown and activated before
    // any box gets the focus.
    QApplication::setActiveWindow(f.get());
    QWidget* y1 = f->txtFields(19);
    y1->setFocus();
    // Pending focus events are delivered before typing begins, so whatever the box does on getting
    // the focus has already happened.
    QApplication::processEvents();
    f->PosaTextCamp(19, "");
    QTest::keyClicks(y1, "1");
    // The point key carries the keypad modifier, which sets it apart from the ordinary point. It
    // must come out as the comma that the number boxes read as the decimal sign.
    QTest::keyClick(y1, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(y1, "5");
    EXPECT_EQ(f->TextCamp(19), "1,5");
    QWidget* consulta = f->txtFields(22);
    consulta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(consulta, "Select");
    QTest::keyClick(consulta, Qt::Key_Period, Qt::KeypadModifier);
    // A box of several lines would normally take Return as a line break. The text below ends right
    // after the comma, which shows that the key was caught before it reached the box.
    QTest::keyClick(consulta, Qt::Key_Return);
    EXPECT_EQ(f->TextCamp(22), "Select,");
    EXPECT_NE(QApplication::focusWidget(), consulta) << "Enter moves on instead of starting a line";
}
