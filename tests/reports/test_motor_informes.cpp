// The print engine from a caller's side: a job through ImprimeixInforme, as
// the pay desk and the collections window send it, printed into the
// station's PDF folder and read back with poppler and zbar.
#include <QFileInfo>
#include <QImage>

#include "motor_fixture.h"
#include "reports/impressio/seleccio_consulta.h"

namespace orvalda::test {
namespace {

// Each part is wrapped in its own parentheses before being joined with And, so an Or inside the
// query's own Where cannot widen the result. The added text carries its own blanks, which is why
// two stand before Order By in the expected string: the comparison is exact, blanks included. In a
// Union both halves take the condition, otherwise the second would still return all its rows.
TEST(SeleccioConsulta, AConditionGoesIntoTheWhereOfEachSelectFoundOnTheTokens) {
    struct Cas {
        const char* consulta;
        const char* condicio;
        const char* esperat;
    } casos[] = {
        {"Select * From Tiquets", "NumTiquet=3", "Select * From Tiquets Where (NumTiquet=3) "},
        {"Select * From Tiquets Where Tancat Is Null Order By NumTiquet", "NumTiquet=3",
         "Select * From Tiquets Where ( Tancat Is Null) And (NumTiquet=3)  Order By NumTiquet"},
        {"Select Serie, Count(*) From Tiquets Group By Serie", "Serie='A'",
         "Select Serie, Count(*) From Tiquets Where (Serie='A')  Group By Serie"},
        // Words in quotes, brackets and subqueries are not clauses of the query.
        {"Select [Order] From T Where Nom = 'x where y' And Id In (Select Id From U Where A = 1)", "B=2",
         "Select [Order] From T Where ( Nom = 'x where y' And Id In (Select Id From U Where A = 1)) And (B=2) "},
        // A note at the end never comments the condition out.
        {"Select * From T -- tots\n", "A=1", "Select * From T Where (A=1)  -- tots\n"},
        {"Select A From T Union Select A From U Order By A", "A=1",
         "Select A From T Where (A=1)  Union Select A From U Where (A=1)  Order By A"},
        {"Select * From T", "", "Select * From T"},
    };
    // The condition travels as a list of one entry, even when it is empty. The last case therefore
    // shows that an empty entry is skipped and adds no "Where ()", which would not be valid SQL.
    for (const Cas& c : casos)
        EXPECT_EQ(AfegeixCondicions(QString::fromUtf8(c.consulta), {QString::fromUtf8(c.condicio)}), QString::fromUtf8(c.esperat))
            << c.consulta;
}

// A selection has to stay inside the parentheses put around it. "1=1) Or (1=1" is the telling
// case: pasted in, it gives "Where (1=1) Or (1=1)", which balances as a whole, so the selection
// must be judged alone and may not close a parenthesis it did not open. "NumTiquet = ?" is refused
// too, since a list of plain texts brings no value for the mark.
TEST(SeleccioConsulta, ASelectionThatIsNotOneConditionIsRefused) {
    for (const char* s : {"1=1; Delete From Tiquets", "1=1) Or (1=1", "(1=1", "NumTiquet = ?", "1=1 Union Select * From Usuaris",
                          "1=1 Order By 1", "Serie='A' Group By Serie"}) {
        EXPECT_THROW(AfegeixCondicions(QStringLiteral("Select * From Tiquets"), {QString::fromUtf8(s)}), Error) << s;
    }
    // The counterpart of the refusals: a semicolon within quotes and a Where within a subquery are
    // part of one condition. A plain search for ";" or "Where" in the text would wrongly refuse
    // this one.
    EXPECT_NO_THROW(AfegeixCondicions(QStringLiteral("Select * From Tiquets"),
                                      {QStringLiteral("NumTiquet In (Select NumTiquet From Tiquets Where Serie = ';')")}));
}

// Follows one ticket from its row to the paper: file name, text on the page, then the bars as a
// scanner reads them.
TEST_F(MotorTest, ATicketPrintsIntoThePdfFolderWithItsValuesAndBars) {
    CarregaDefinicio(db(), QStringLiteral("Tiquet.sql"));
    // Ticket 41 is there only to be left out. With a single row in the table, a selection that was
    // ignored would go unnoticed.
    Tiquet(41, "16/12/2026", "09:15", 3.5, "0123456");
    Tiquet(42, "17/12/2026", "08:05", 12.25, "0765432");

    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("TIQUET"), QStringLiteral("Tiquets.NumTiquet=42"),
                                 QStringLiteral("Tiquets.NumTiquet=42")));
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    ASSERT_EQ(pdfs.size(), 1);
    // The name is the report's key followed by the date and time of the job, here 17/12/2026 at
    // 10:00:00. An exact match works only while the test's clock stands at that moment.
    EXPECT_EQ(QFileInfo(pdfs[0]).fileName(), QStringLiteral("TIQUET_20261217-100000.pdf"));
    // The folder is compared as a whole, so a working file left beside the finished PDF would fail
    // here.
    EXPECT_EQ(Carpeta(), QStringList{QStringLiteral("TIQUET_20261217-100000.pdf")});

    const QStringList pagines = PaginesPdf(pdfs[0]);
    ASSERT_EQ(pagines.size(), 1);
    const QString text = pagines[0];
    // The values must come out in their printed form: number 42 filled up to six digits, the time
    // 08:05 with its seconds, and 12.25 with a decimal comma and the euro sign. "10:00" would also
    // be found inside "10:00:00", so this list alone does not prove the short form of the print
    // time.
    for (const char* esperat : {"PARQUING CENTRAL", "Tiquet:", "000042", "Entrada 17/12/2026 a les 08:05:00", "Import:",
                                "12,25 €", "17/12/2026", "10:00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(esperat))) << esperat << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("000041")));
    // The print time shows hours and minutes, as the layout view shows it.
    EXPECT_FALSE(text.contains(QStringLiteral("10:00:00"))) << text.toStdString();
    // An odd count of digits gets a leading 0, printed under the bars as they read.
    EXPECT_EQ(BarresPdf(pdfs[0], t.temp.path()), QStringList{QStringLiteral("CODE-128:00765432")});
}

// With both filters empty the query returns the two tickets, and each job gives one file of two
// pages. The clock does not move between the jobs, so both ask for the same file name and the
// second must not overwrite the first.
TEST_F(MotorTest, EachRowIsAPageAndASecondJobInTheSameSecondGetsANameOfItsOwn) {
    CarregaDefinicio(db(), QStringLiteral("Tiquet.sql"));
    Tiquet(41, "16/12/2026", "09:15", 3.5, "0123456");
    Tiquet(42, "17/12/2026", "08:05", 12.25, "0765432");

    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("TIQUET"), QString(), QString()));
    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("TIQUET"), QString(), QString()));
    ASSERT_EQ(pdfs.size(), 2);
    // The second job's file is listed first because "-" has a lower character code than ".", so
    // "100000-2.pdf" sorts before "100000.pdf".
    EXPECT_EQ(Carpeta(), (QStringList{QStringLiteral("TIQUET_20261217-100000-2.pdf"), QStringLiteral("TIQUET_20261217-100000.pdf")}));
    // The second job's file is the one opened: it has to be a complete document, with the tickets
    // in order, and not just a new name.
    const QStringList pagines = PaginesPdf(pdfs[1]);
    ASSERT_EQ(pagines.size(), 2);
    EXPECT_TRUE(pagines[0].contains(QStringLiteral("000041")));
    EXPECT_TRUE(pagines[1].contains(QStringLiteral("000042")));
}

// A text that may run onto several lines and has no `X2` is anchored on its
// `X1` as the layout view shows it: right-aligned lines end there, centred
// ones are centred on it, left ones start there.
TEST_F(MotorTest, AMultiLineTextWithoutItsRightEdgeIsAnchoredOnItsX1) {
    // About 240 characters at 10 points are far wider than an A4 sheet, so the text has to be
    // broken whatever the exact widths of the font.
    const QString llarg = QStringLiteral("Aquest text no hi cap en una sola línia i s'ha de partir en unes quantes línies. ").repeated(3).trimmed();
    // The report is given no query. It still prints, as one page made of its fixed texts, so no
    // ticket rows are needed.
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('LINIES', 'x')");
    // For items of type 5 `NomCamp` holds the text to print, not the name of a column. The marks
    // take, in order, the line number, the text, `X1`, `Y1` and the alignment; `X2` stays at 0,
    // which is the case under test.
    const QString item = QStringLiteral(
        "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Color, NomFont, "
        "MidaFont, Alineacio, MultiLinia, Interliniat) Values ('LINIES', 0, ?, 5, ?, ?, ?, 0, 0, 0, 'Liberation Sans', 10, ?, 1, 5)");
    // The three items start at 20, 80 and 140 mm. With 5 mm between lines, the space between them
    // keeps each one's lines in a band of its own, which is how the loop below tells them apart.
    db().execute(item, {1, llarg, 150, 20, 1});
    db().execute(item, {2, llarg, 60, 80, 2});
    // This text is short enough for one line, so its two lines can only come from the line break
    // it contains.
    db().execute(item, {3, QStringLiteral("Primera línia\r\nSegona"), 20, 140, 0});
    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("LINIES"), QString(), QString()));
    ASSERT_EQ(pdfs.size(), 1);
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdfs[0]);
    ASSERT_EQ(pagines.size(), 1u);
    struct Cas {
        const char* alineacio;
        double des, fins;  // the lines' tops lie in this band
        std::function<double(const QRectF&)> ancora;
        double x1;
        size_t linies;
    } casos[] = {
        {"right", 19, 70, [](const QRectF& c) { return c.right(); }, 150, 3},
        {"centre", 79, 130, [](const QRectF& c) { return c.center().x(); }, 60, 3},
        {"left", 139, 160, [](const QRectF& c) { return c.left(); }, 20, 2},
    };
    for (const Cas& c : casos) {
        size_t linies = 0;
        for (const TextPdfAmbLloc& l : pagines[0].linies) {
            // Each band opens 1 mm above the item's `Y1`, which leaves room for a small difference
            // in where the letters' box begins.
            if (l.caixa.top() < c.des || l.caixa.top() > c.fins) continue;
            ++linies;
            EXPECT_NEAR(c.ancora(l.caixa), c.x1, 0.3) << c.alineacio << ": " << l.text.toStdString();
            // Being anchored is not enough, the lines must also stay on the sheet. A text centred
            // on 60 mm, for instance, has room for lines of at most 120 mm before it passes the
            // left edge.
            EXPECT_GE(l.caixa.left(), 0) << c.alineacio;
            EXPECT_LE(l.caixa.right(), pagines[0].mida.width()) << c.alineacio;
        }
        // Counting the lines keeps the loop from passing on an empty band. It is a minimum because
        // the exact number of lines depends on the widths of the installed font.
        EXPECT_GE(linies, c.linies) << c.alineacio << "\n" << pagines[0].text().toStdString();
    }
}

// A single-line text is anchored on its `X1` by its alignment, as the
// layout view shows it; justified reads as left on one line.
TEST_F(MotorTest, ASingleLineTextIsAnchoredOnItsX1ByItsAlignment) {
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('UNA', 'x')");
    const QString item = QStringLiteral(
        "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Color, NomFont, "
        "MidaFont, Alineacio, MultiLinia) Values ('UNA', 0, ?, 5, ?, 100, ?, 0, 0, 0, 'Liberation Sans', 10, ?, 0)");
    // The alignment codes as stored: 0 left, 1 right, 2 centred, 3 justified. Each case names the
    // point of the printed line that must fall on `X1`.
    struct Cas {
        const char* text;
        int alineacio;
        std::function<double(const QRectF&)> ancora;
    } casos[] = {
        {"Esquerra", 0, [](const QRectF& c) { return c.left(); }},
        {"Dreta", 1, [](const QRectF& c) { return c.right(); }},
        {"Centrat", 2, [](const QRectF& c) { return c.center().x(); }},
        {"Justificat", 3, [](const QRectF& c) { return c.left(); }},
    };
    int n = 0;
    for (const Cas& c : casos) {
        ++n;
        // All four texts share `X1` = 100 and stand 20 mm apart, at 20, 40, 60 and 80 mm, so they
        // are read back as separate lines.
        db().execute(item, {n, QString::fromUtf8(c.text), 20 * n, c.alineacio});
    }
    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("UNA"), QString(), QString()));
    ASSERT_EQ(pdfs.size(), 1);
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdfs[0]);
    ASSERT_EQ(pagines.size(), 1u);
    for (const Cas& c : casos) {
        const auto l = std::find_if(pagines[0].linies.begin(), pagines[0].linies.end(),
                                    [&](const TextPdfAmbLloc& l) { return l.text == QString::fromUtf8(c.text); });
        // This has to stop the test, because the next check reads through `l`, which must not be
        // done at the end of the list.
        ASSERT_NE(l, pagines[0].linies.end()) << c.text << "\n" << pagines[0].text().toStdString();
        EXPECT_NEAR(c.ancora(l->caixa), 100, 0.3) << c.text;
    }
}

// Fonts named as on Windows print in the families fontconfig gives for them,
// the same the layout view shows: serif stays serif.
TEST_F(MotorTest, WindowsFontsPrintInTheirInstalledTwins) {
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('FONTS', 'x')");
    const QString item = QStringLiteral(
        "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, Color, NomFont, MidaFont, "
        "Alineacio) Values ('FONTS', 0, ?, 5, ?, 20, ?, 0, ?, 10, 0)");
    db().execute(item, {1, QStringLiteral("Romana"), 20, QStringLiteral("Times New Roman")});
    db().execute(item, {2, QStringLiteral("Pal"), 30, QStringLiteral("Arial")});
    db().execute(item, {3, QStringLiteral("Fixa"), 40, QStringLiteral("Courier New")});
    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("FONTS"), QString(), QString()));
    ASSERT_EQ(pdfs.size(), 1);
    // The PDF's own font list is read, since the words on the page would look the same in any
    // family.
    const QString fonts = Sortida(QStringLiteral("pdffonts"), {pdfs[0]});
    // Looked for as part of the output: `pdffonts` prints a table, and the name of a font embedded
    // in part has a prefix before it.
    for (const char* font : {"LiberationSerif", "LiberationSans", "LiberationMono"})
        EXPECT_TRUE(fonts.contains(QString::fromUtf8(font))) << font << "\n" << fonts.toStdString();
    // DejaVu is a common last resort of fontconfig, so its presence would mean that one of the
    // names found no twin.
    EXPECT_FALSE(fonts.contains(QStringLiteral("DejaVu"))) << fonts.toStdString();
}

// Pictures print from their file, or from the file a column of the row names.
TEST_F(MotorTest, PicturesPrintFromTheirFileOrFromTheColumnThatNamesIt) {
    // The resolution is stored in the file so that its 200 by 100 pixels have a known size on
    // paper. The full path is returned, ready to go into the definition or the row.
    auto imatge = [this](const char* nom, QColor color) {
        QImage i(200, 100, QImage::Format_RGB32);  // 20 by 10 mm at a tenth of a millimetre a pixel
        i.fill(color);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        const QString cami = t.temp.file(QString::fromUtf8(nom));
        EXPECT_TRUE(i.save(cami));
        return cami;
    };
    const QString vermella = imatge("vermella.png", Qt::red);
    const QString blava = imatge("blava.png", Qt::blue);
    // A path of any length: the member's notes hold it, wherever the test runs.
    db().execute("Insert Into Socis (CodiSoci, Observacions) Values ('00001', ?)", {blava});
    // The query renames the column to `Foto`, and the item must use that name: fields are looked
    // up in the query's result, not in the table.
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values ('FOTO', 'x', 'Select Observacions As Foto From Socis')");
    // Type 3 holds the picture's path in `NomCamp`; type 4, below, holds the column where the path
    // is found. For both, `X2` and `Y2` are 20 and 10, the picture's width and height and not its
    // far corner.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Interliniat) "
                 "Values ('FOTO', 0, 1, 3, ?, 10, 10, 20, 10, 0)", {vermella});
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Interliniat) "
                 "Values ('FOTO', 0, 2, 4, 'Foto', 40, 10, 20, 10, 0)");
    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("FOTO"), QString(), QString()));
    ASSERT_EQ(pdfs.size(), 1);
    const QString png = t.temp.file(QStringLiteral("foto"));
    Sortida(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdfs[0], png});
    const QImage pagina(png + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    // At 254 dpi a millimetre is 10 pixels; the picture's compression moves a colour by a step or two.
    auto rgb = [&pagina](int x, int y) {
        const QColor c = pagina.pixelColor(x, y);
        // Each channel is reduced to 16 steps, so anything from 240 to 255 reads as 15 and
        // anything from 0 to 15 as 0. Small changes from compression then do not matter.
        return QStringLiteral("%1,%2,%3").arg(c.red() / 16).arg(c.green() / 16).arg(c.blue() / 16);
    };
    // The red picture covers 10 to 30 mm across and 10 to 20 mm down, the blue one 40 to 60 mm
    // across. The four points are the inside of each, the gap at 35 mm, and 25 mm down, where a
    // picture printed too tall would show.
    EXPECT_EQ(rgb(150, 150), QStringLiteral("15,0,0"));
    EXPECT_EQ(rgb(500, 150), QStringLiteral("0,0,15"));
    EXPECT_EQ(rgb(350, 150), QStringLiteral("15,15,15"));
    EXPECT_EQ(rgb(150, 250), QStringLiteral("15,15,15"));
}

// Whatever goes wrong, the user is told once, naming the report, with the
// error's number; nothing is printed and no partial file is left.
TEST_F(MotorTest, AJobThatCannotPrintSaysWhyAndLeavesNoFile) {
    // The ticket gives the jobs a row to work on, and lets the end of the test check that the
    // table was not touched.
    CarregaDefinicio(db(), QStringLiteral("Tiquet.sql"));
    Tiquet(42, "17/12/2026", "08:05", 12.25, "0765432");
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values ('TRENCAT', 'x', 'Select * From NoHiEs')");
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values ('CAMP', 'x', 'Select * From Tiquets')");
    // Unlike the report above, this one has a query that runs; what fails is its item, which asks
    // for a column the result does not have.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, Color, MidaFont) "
                 "Values ('CAMP', 0, 1, 6, 'NoHiEs', 5, 5, 0, 10)");
    struct Cas {
        const char* clau;
        const char* filtre;
        const char* missatge;
    } casos[] = {
        {"NOHIES", "", "3021 L'informe «NOHIES» no existeix"},
        {"TRENCAT", "", "NoHiEs"},
        {"TIQUET", "1=1; Delete From Tiquets", "-2147217900 La selecció «1=1; Delete From Tiquets» no és una condició"},
        {"TIQUET", "NumTiquet=42) Or (1=1", "-2147217900 La selecció"},
        {"TIQUET", "NoHiEs = 1", "No existeix la columna NoHiEs"},
        {"CAMP", "", "3265 La consulta de l'informe no té el camp «NoHiEs»"},
    };
    for (const Cas& c : casos) {
        // Messages are cleared for each case, so that the count of one below speaks of this job
        // alone.
        t.dialogs.clear();
        t.dialogs.answerMessage(msg::OK);
        EXPECT_FALSE(ImprimeixInforme(t.context, QString::fromUtf8(c.clau), QString::fromUtf8(c.filtre), QString()));
        const std::vector<QString> missatges = t.dialogs.messages();
        ASSERT_EQ(missatges.size(), 1u) << c.clau;
        EXPECT_TRUE(missatges[0].startsWith(QStringLiteral("No s'ha pogut imprimir l'informe «%1».").arg(QString::fromUtf8(c.clau))))
            << missatges[0].toStdString();
        // Only a part of the reason is compared. For the missing table that part is just its name,
        // as the rest of the text comes from the database.
        EXPECT_TRUE(missatges[0].contains(QString::fromUtf8(c.missatge))) << missatges[0].toStdString();
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_TRUE(Carpeta().isEmpty()) << Carpeta().join(QLatin1Char(' ')).toStdString();
    }
    // One of the selections carried a Delete. The ticket still being there shows that it was
    // refused before anything ran.
    EXPECT_EQ(db().scalar("Select Count(*) From Tiquets").toLong(), 1);
    EXPECT_TRUE(pdfs.isEmpty());
}

TEST_F(MotorTest, WithoutAPdfFolderNorAnyPrinterTheJobIsRefused) {
    CarregaDefinicio(db(), QStringLiteral("Tiquet.sql"));
    Tiquet(42, "17/12/2026", "08:05", 12.25, "0765432");
    // Without this value jobs can no longer go to a folder, and the test sets up no printer, so
    // the job has nowhere to print.
    t.settings.removeUserValue(QStringLiteral("Orvalda"), kSeccioImpressio, kValorCarpetaPdf);
    t.dialogs.answerMessage(msg::OK);
    EXPECT_FALSE(ImprimeixInforme(t.context, QStringLiteral("TIQUET"), QString(), QString()));
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    // Here the message is compared in full, which fixes its layout: the sentence naming the
    // report, an empty line, then the error's number and the reason.
    EXPECT_EQ(t.dialogs.messages()[0], QStringLiteral("No s'ha pogut imprimir l'informe «TIQUET».\n\n484 No hi ha cap "
                                                      "impressora instal·lada ni cap carpeta per als PDF."));
}

}  // namespace
}  // namespace orvalda::test
