// Bodies at print time: rows that run onto new pages with the page items
// printed again, `ImprimirEnPlanes`, record numbers and sums; bodies tied to
// their parent row by relations, nested bodies; label sheets.
#include <QRegularExpression>

#include "motor_fixture.h"

namespace orvalda::test {
namespace {

// Loads a report definition from an SQL script, adds the rows it reads, prints it through the
// engine and checks the text of the resulting PDF page by page. The helpers insert members, their
// receipts and their passes, and print one job that is expected to succeed without any message.
// Rows have to be in place before the job starts. The test of refused definitions calls the print
// function itself, because it expects a failure and a message.
class MotorCossosTest : public MotorTest {
protected:
    void Soci(const QString& codi, const QString& nom, const QString& poblacio) {
        db().execute("Insert Into Socis (CodiSoci, Nom, Cognom1, Poblacio) Values (?, ?, 'Puig', ?)", {codi, nom, poblacio});
    }
    // Series and date are the same for each receipt, so tests tell receipts apart by number and
    // amount.
    void Rebut(const QString& codi, const QString& num, double import) {
        db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import) Values (?, 'R', ?, #2026-12-01#, ?)",
                     {codi, num, import});
    }
    // Writes the same series 'R' as Rebut, so a pass given a receipt's member and number shares
    // its CodiSoci, Serie and NumFactura. The day is text such as 03/11/2026 that CDate turns into
    // a date.
    void Pas(const QString& codi, const QString& num, const QString& dia, double exces) {
        db().execute("Insert Into RegistreEntrades (CodiSoci, DataRegistre, Exces, Serie, NumFactura) Values (?, CDate(?), ?, 'R', ?)",
                     {codi, dia, exces, num});
    }
    // Clears the list of PDFs first, so that entry 0 is this job's file even when a test prints
    // twice. The dialogs are not cleared: a message left from an earlier job would fail the check
    // here.
    QString imprimeix(const QString& clau, const QString& filtre1 = QString(), const QString& filtre2 = QString()) {
        pdfs.clear();
        EXPECT_TRUE(ImprimeixInforme(t.context, clau, filtre1, filtre2));
        EXPECT_TRUE(t.dialogs.messages().empty()) << (t.dialogs.messages().empty() ? "" : t.dialogs.messages()[0].toStdString());
        return pdfs.value(0);
    }
};

TEST_F(MotorCossosTest, ABodyRunsOntoNewPagesWithThePageItemsAgainAndItsTotalOnTheLast) {
    CarregaDefinicio(db(), QStringLiteral("Tancament.sql"));
    // 30 open tickets of 1,10 € to 30,10 €, and one closed that stays out.
    for (int n = 1; n <= 30; ++n) Tiquet(n, "17/12/2026", "08:00", n + 0.1, "0000001");
    // An amount that would stand out: counted by mistake, it would show as 1.000,00 and lift the
    // total from 468 to 1.468.
    Tiquet(31, "17/12/2026", "08:00", 1000, "0000001");
    db().execute("Update Tiquets Set Tancat = 'ANNA' Where NumTiquet = 31");

    const QStringList pagines = PaginesPdf(imprimeix(QStringLiteral("TANCA")));
    // 60 mm of body, a row every 5 mm: 12 rows a page.
    ASSERT_EQ(pagines.size(), 3);
    // p counts from 0 while the printed page number counts from 1. The words checked below cover
    // the first page only, all pages but the last, and the last only.
    for (int p = 0; p < 3; ++p) {
        const QString& text = pagines[p];
        EXPECT_TRUE(text.contains(QStringLiteral("TANCAMENT DE CAIXA"))) << p;
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pagina\\s+%1\\b").arg(p + 1)))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Primera")), p == 0) << p;
        EXPECT_EQ(text.contains(QStringLiteral("Continua")), p < 2) << p;
        EXPECT_EQ(text.contains(QStringLiteral("Total:")), p == 2) << p;
        // Page 0 holds rows 1 to 12 and page 1 rows 13 to 24. On page 2 the first row is 25, and
        // the minimum cuts 36 down to 30.
        const int primer = p * 12 + 1, darrer = std::min(30, primer + 11);
        // The row number runs on across pages instead of starting again: page 1 must begin with
        // "Fila 13 T0013 13,10".
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Fila %1\\s+T%2\\s+%3,10").arg(primer).arg(primer, 4, 10, QLatin1Char('0')).arg(primer))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("T%1").arg(darrer, 4, 10, QLatin1Char('0')))) << p;
        // Together with the line above this fixes the page break: T0012 is on page 0 and T0013 is
        // not.
        EXPECT_FALSE(text.contains(QStringLiteral("T%1").arg(darrer + 1, 4, 10, QLatin1Char('0')))) << p;
    }
    // 1 + 2 + ... + 30 = 465, plus 30 × 0,10; the closed ticket is not counted.
    EXPECT_TRUE(pagines[2].contains(QRegularExpression(QStringLiteral("Total:\\s+468,00")))) << pagines[2].toStdString();
    EXPECT_FALSE(pagines.join(QString()).contains(QStringLiteral("1.000,00")));
}

TEST_F(MotorCossosTest, BodiesPrintTheRowsTiedToTheirParentRowAndTheSecondSelection) {
    CarregaDefinicio(db(), QStringLiteral("Socis.sql"));
    Soci("00001", "Anna", "Vic");
    Soci("00002", "Pere", "Olot");
    // Member 00001 has two receipts, of which 101 gets two passes and 102 none; member 00002 has
    // one receipt with one pass.
    Rebut("00001", "101", 30);
    Rebut("00001", "102", 12.5);
    Rebut("00002", "103", 40);
    Pas("00001", "101", "03/11/2026", 1.5);
    Pas("00001", "101", "04/11/2026", 2);
    Pas("00002", "103", "05/11/2026", 3);

    QStringList pagines = PaginesPdf(imprimeix(QStringLiteral("FITXA")));
    // One page for each member, the row of the main selection.
    ASSERT_EQ(pagines.size(), 2);
    EXPECT_TRUE(pagines[0].contains(QStringLiteral("Soci 00001: Anna Puig")));
    // A single pattern checks the order too: both passes must stand after their own receipt and
    // before the next one, and a receipt without passes still prints its line.
    EXPECT_TRUE(pagines[0].contains(QRegularExpression(QStringLiteral("Rebut R/101\\s+30,00\\s+Pas 03/11/2026\\s+1,50\\s+Pas 04/11/2026\\s+2,00\\s+Rebut R/102\\s+12,50"))))
        << pagines[0].toStdString();
    // 30 + 12,50: the sum takes this member's receipts alone, without the 40 of the other.
    EXPECT_TRUE(pagines[0].contains(QRegularExpression(QStringLiteral("Total rebuts:\\s+42,50"))));
    EXPECT_FALSE(pagines[0].contains(QStringLiteral("R/103")));
    EXPECT_FALSE(pagines[0].contains(QStringLiteral("05/11/2026")));
    EXPECT_TRUE(pagines[1].contains(QRegularExpression(QStringLiteral("Rebut R/103\\s+40,00\\s+Pas 05/11/2026\\s+3,00"))));
    EXPECT_TRUE(pagines[1].contains(QRegularExpression(QStringLiteral("Total rebuts:\\s+40,00"))));

    // The first selection restricts the pages, the second the bodies on them.
    pagines = PaginesPdf(imprimeix(QStringLiteral("FITXA"), QStringLiteral("CodiSoci='00001'"), QStringLiteral("Rebuts.Import > 20")));
    ASSERT_EQ(pagines.size(), 1);
    EXPECT_TRUE(pagines[0].contains(QStringLiteral("R/101")));
    EXPECT_FALSE(pagines[0].contains(QStringLiteral("R/102")));
    // Receipt 102, at 12,50, fails "Import > 20", so the sum drops to 30 along with the printed
    // rows.
    EXPECT_TRUE(pagines[0].contains(QRegularExpression(QStringLiteral("Total rebuts:\\s+30,00"))));
}

// A body without a number, or one that holds itself, as an imported or
// scripted definition may hold: once such a body's items were the page's,
// or its own, and the sums and nested rows called each other until the
// program died. Now the definition is refused before anything prints.
TEST_F(MotorCossosTest, ABodyWithoutANumberOrHoldingItselfPrintsNothingAndSaysSo) {
    // Tickets are there to print, so an empty selection cannot be the reason that nothing comes
    // out.
    for (int n = 1; n <= 4; ++n) Tiquet(n, "17/12/2026", "08:00", n, "0000001");
    // The parameters are the body that holds the new one, its line there, and the new body's own
    // number, kept as text in NomCamp. {1, 4, "2"} puts body 2 inside body 1.
    const QString cos = QStringLiteral(
        "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, Y1, Y2, Interliniat, InstruccioSQL) "
        "Values ('TANCA', ?, ?, 7, ?, 0, 0, 5, 'Select NumTiquet, Import From Tiquets')");
    const QString numeroCos = QStringLiteral("Update ImpressionsDefinicioCamps Set NomCamp = ? Where Clau = 'TANCA' And NumLinia = 6 And NumCos = 0");
    struct Cas {
        const char* quin;
        std::function<void()> canvia;
        // Searched for inside the message, so a case may give the whole sentence or only its
        // telling part.
        const char* missatge;
    } casos[] = {
        {"letters", [&] { db().execute(numeroCos, {QStringLiteral("x")}); },
         "3001 El cos «x» de l'informe «TANCA» no té un número vàlid: ha de ser un nombre enter a partir d'1."},
        {"zero", [&] { db().execute(numeroCos, {QStringLiteral("0")}); }, "El cos «0» de l'informe «TANCA» no té un número vàlid"},
        {"negative", [&] { db().execute(numeroCos, {QStringLiteral("-1")}); }, "El cos «-1» de"},
        {"empty", [&] { db().execute(numeroCos, {Value()}); }, "El cos «» de"},
        {"itself", [&] { db().execute(cos, {1, 4, QStringLiteral("1")}); },
         "3001 El cos 1 de l'informe «TANCA» es conté a si mateix."},
        {"a loop", [&] {
             // Body 1 holds 2 and 2 holds 1, so the way back to 1 passes through 2.
             db().execute(cos, {1, 4, QStringLiteral("2")});
             db().execute(cos, {2, 1, QStringLiteral("1")});
         }, "El cos 1 de l'informe «TANCA» es conté a si mateix a través del cos 2."},
        {"a loop further down", [&] {
             // 1 holds 2, 2 holds 3, 3 holds 4 and 4 holds 2 again. Body 1 only leads into the
             // loop, so the message must name 2 as the body that contains itself.
             db().execute(cos, {1, 4, QStringLiteral("2")});
             db().execute(cos, {2, 1, QStringLiteral("3")});
             db().execute(cos, {3, 1, QStringLiteral("4")});
             db().execute(cos, {4, 1, QStringLiteral("2")});
         }, "El cos 2 de l'informe «TANCA» es conté a si mateix a través dels cossos 3, 4."},
        {"a nested body without a number", [&] { db().execute(cos, {1, 4, QStringLiteral("1a")}); },
         "El cos «1a» de l'informe «TANCA» no té un número vàlid"},
    };
    for (const Cas& c : casos) {
        // Both tables are emptied and the script loaded again, so that each case changes a fresh
        // definition; several cases insert at the same body and line.
        db().execute("Delete From ImpressionsDefinicioCamps");
        db().execute("Delete From ImpressionsDefinicioGeneral");
        CarregaDefinicio(db(), QStringLiteral("Tancament.sql"));
        c.canvia();
        t.dialogs.clear();
        t.dialogs.answerMessage(msg::OK);
        EXPECT_FALSE(ImprimeixInforme(t.context, QStringLiteral("TANCA"), QString(), QString())) << c.quin;
        // An assertion that stops the test, since the next line reads the first message.
        ASSERT_EQ(t.dialogs.messages().size(), 1u) << c.quin;
        const QString missatge = t.dialogs.messages()[0];
        EXPECT_TRUE(missatge.startsWith(QStringLiteral("No s'ha pogut imprimir l'informe «TANCA».\n\n"))) << missatge.toStdString();
        EXPECT_TRUE(missatge.contains(QString::fromUtf8(c.missatge))) << c.quin << ": " << missatge.toStdString();
        // The refusal must come before any output: no file may be left in the folder.
        EXPECT_TRUE(Carpeta().isEmpty()) << c.quin;
    }
    // A body may well sit in two others: that is no loop.
    db().execute("Delete From ImpressionsDefinicioCamps");
    db().execute("Delete From ImpressionsDefinicioGeneral");
    CarregaDefinicio(db(), QStringLiteral("Tancament.sql"));
    // Body 2 sits on the page and also in body 1. A check that merely noted bodies already met
    // would refuse this, so it has to follow the chain of parents.
    db().execute(cos, {0, 9, QStringLiteral("2")});
    db().execute(cos, {1, 4, QStringLiteral("2")});
    t.dialogs.clear();
    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("TANCA"), QString(), QString()));
    // The message is indexed only when the expectation fails, so an empty list is never read.
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
}

TEST_F(MotorCossosTest, ALabelSheetTakesOneLabelPerRowAcrossThenDown) {
    CarregaDefinicio(db(), QStringLiteral("Socis.sql"));
    const char* noms[] = {"Anna", "Pere", "Joan", "Marta", "Pau", "Laia", "Roc"};
    // Padding to five digits makes 00001 to 00007 sort as text in the order they are entered.
    for (int i = 0; i < 7; ++i) Soci(QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), QString::fromUtf8(noms[i]), QStringLiteral("Poble%1").arg(i + 1));

    const QStringList pagines = PaginesPdf(imprimeix(QStringLiteral("ETIQUETES")));
    ASSERT_EQ(pagines.size(), 2);
    // Gives the first line holding the text, with its runs of blanks reduced to one. Without a
    // match it gives an empty string, which fails the comparison.
    auto linia = [](const QString& pagina, const QString& text) {
        for (const QString& l : pagina.split(QLatin1Char('\n')))
            if (l.contains(text)) return l.simplified();
        return QString();
    };
    // Two labels across and three down. Filling downwards first would put Marta, the fourth,
    // beside Anna.
    EXPECT_EQ(linia(pagines[0], QStringLiteral("Anna")), QStringLiteral("Anna Pere"));
    EXPECT_EQ(linia(pagines[0], QStringLiteral("Poble3")), QStringLiteral("Poble3 Poble4"));
    EXPECT_EQ(linia(pagines[0], QStringLiteral("Pau")), QStringLiteral("Pau Laia"));
    // The seventh label opens a second sheet. Comparing the whole page shows that the five places
    // left over stay blank.
    EXPECT_EQ(pagines[1].simplified(), QStringLiteral("Roc Poble7"));
}

}  // namespace
}  // namespace orvalda::test
