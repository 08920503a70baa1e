// Where a job goes and what it asks first: the printer of the report on this
// computer, the filter questions through the dialog port, a data file other
// than the one in use, and the four documents a fresh data file prints.
#include <QComboBox>
#include <QDialog>
#include <QRegularExpression>


#include "cups_peer.h"
#include "motor_fixture.h"
#include "platform/qt_printers.h"
#include "platform/printers.h"
#include "reports/impressio/frm_filtre_impressio.h"

namespace orvalda::test {
namespace {

// Follows a print job from the choice of its printer to the document it leaves. The printer rule
// is checked as a plain function over a table of cases, while the other tests run whole jobs.
// Filter questions take answers queued beforehand in the dialog port, in the order in which they
// will be asked, and the recorded calls are compared afterwards. Most output is read back as PDF
// text and barcodes; the last test sends a job to a print scheduler it starts itself.
TEST_F(MotorTest, ThePrinterIsThisComputersChoiceForTheReportThenItsStarThenTheDefinitionsThenTheDefault) {
    std::vector<FixedPrinters::Printer> installades;
    for (const char* nom : {"Caixa", "Oficina", "Magatzem", "PerDefecte"}) installades.push_back({QString::fromUtf8(nom)});
    const FixedPrinters impressores(installades, QStringLiteral("PerDefecte"));
    // A row ties a report key and a computer to a printer; the key * stands for any report on that
    // computer.
    const QString insereix = QStringLiteral("Insert Into ImpressionsPerOrdinador (Clau, Ordinador, Impressora) Values (?, ?, ?)");
    struct Cas {
        const char* perInforme;   // row (TIQUET, CAIXA1), "" none
        const char* perOrdinador; // row (*, CAIXA1)
        const char* definicio;
        // The printer the rule must return, spelled as in the list of installed ones.
        const char* esperada;
    } casos[] = {
        {"Caixa", "Oficina", "Magatzem", "Caixa"},
        {"", "Oficina", "Magatzem", "Oficina"},
        {"", "", "Magatzem", "Magatzem"},
        {"", "", "", "PerDefecte"},
        {"NoInstal·lada", "oficina", "Magatzem", "Oficina"},  // case ignored, the system's spelling given back
        {"NoInstal·lada", "Tampoc", "Tampoc", "PerDefecte"},
    };
    // The table is emptied for each case, or a row of an earlier case would decide this one.
    for (const Cas& c : casos) {
        db().execute("Delete From ImpressionsPerOrdinador");
        // Tests the first character of the name: with "" no row is inserted at all, rather than a
        // row with an empty printer.
        if (*c.perInforme) db().execute(insereix, {QStringLiteral("TIQUET"), QStringLiteral("CAIXA1"), QString::fromUtf8(c.perInforme)});
        // The row is stored under caixa1 and looked up as Caixa1, so computer names have to match
        // whatever their case.
        if (*c.perOrdinador) db().execute(insereix, {QStringLiteral("*"), QStringLiteral("caixa1"), QString::fromUtf8(c.perOrdinador)});
        // Rows of other computers and other reports never count.
        db().execute(insereix, {QStringLiteral("TIQUET"), QStringLiteral("CAIXA2"), QStringLiteral("Caixa")});
        db().execute(insereix, {QStringLiteral("ALTRE"), QStringLiteral("CAIXA1"), QStringLiteral("Caixa")});
        EXPECT_EQ(ImpressoraInforme(db(), impressores, QStringLiteral("Caixa1"), QStringLiteral("TIQUET"), QString::fromUtf8(c.definicio)),
                  QString::fromUtf8(c.esperada))
            << c.perInforme << " / " << c.perOrdinador << " / " << c.definicio;
    }
    // With no printer installed the answer is empty, even though the definition names one.
    EXPECT_EQ(ImpressoraInforme(db(), FixedPrinters(), QStringLiteral("CAIXA1"), QStringLiteral("TIQUET"), QStringLiteral("Caixa")), QString());
}

// A report over the members with one filter of each kind, asked in turn.
class MotorFiltresTest : public MotorTest {
public:
    void SetUp() override {
        MotorTest::SetUp();
        db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values ('SOCIS', 'Socis', "
                     "'Select Socis.CodiSoci, Socis.Nom From Socis Order By CodiSoci')");
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, Color, MidaFont) "
                     "Values ('SOCIS', 0, 1, 6, 'Nom', 10, 10, 0, 10)");
        // The parameters are the column, the title shown as the question, the data type, the list
        // of choices and the field type.
        const QString filtre = QStringLiteral("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp, Titol, TipusDada, InstruccioSQL, TipusCamp) "
                                              "Values ('SOCIS', 0, ?, ?, ?, ?, ?)");
        // Entered before DataAlta although it is asked after it, so the order of the questions
        // cannot come from the order of insertion.
        db().execute(filtre, {QStringLiteral("[Socis].[Dins]"), QStringLiteral("A dins?"), 0, QString(), QStringLiteral("3")});
        db().execute(filtre, {QStringLiteral("[Socis].[DataAlta]"), QStringLiteral("Alta el dia"), 1, QString(), QStringLiteral("2")});
        db().execute(filtre, {QStringLiteral("[Socis].[Poblacio]"), QStringLiteral("Població"), 2, QString(), QStringLiteral("0")});
        // Choices are parted by a slash, and each is a stored value and its label parted by a
        // semicolon: the user sees Nocturn and the rows are compared with N.
        db().execute(filtre, {QStringLiteral("[Socis].[TipusSoci]"), QStringLiteral("Tipus"), 3, QStringLiteral("D;Diürn/N;Nocturn"), QStringLiteral("0")});
        // This item names the title of a filter, Tipus, and prints the label chosen in answer to
        // it.
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, Color, MidaFont) "
                     "Values ('SOCIS', 0, 2, 15, 'Tipus', 10, 20, 0, 10)");
        const QString soci = QStringLiteral("Insert Into Socis (CodiSoci, Nom, Dins, DataAlta, Poblacio, TipusSoci) Values (?, ?, ?, ?, ?, ?)");
        // The one member that meets all four answers; each of the others misses exactly one: Dins,
        // the date, the town or the type. Its time of 09:30 means that a date answer has to cover
        // the whole day.
        db().execute(soci, {QStringLiteral("00001"), QStringLiteral("Encertat"), true, QDateTime(QDate(2026, 3, 2), QTime(9, 30)), QStringLiteral("Vic"), QStringLiteral("N")});
        db().execute(soci, {QStringLiteral("00002"), QStringLiteral("Fora"), false, QDate(2026, 3, 2), QStringLiteral("Vic"), QStringLiteral("N")});
        db().execute(soci, {QStringLiteral("00003"), QStringLiteral("AltreDia"), true, QDate(2026, 3, 3), QStringLiteral("Vic"), QStringLiteral("N")});
        db().execute(soci, {QStringLiteral("00004"), QStringLiteral("AltrePoble"), true, QDate(2026, 3, 2), QStringLiteral("Olot"), QStringLiteral("N")});
        db().execute(soci, {QStringLiteral("00005"), QStringLiteral("Diurn"), true, QDate(2026, 3, 2), QStringLiteral("Vic"), QStringLiteral("D")});
    }
    // The drop-down answers its second choice with Aceptar, or Cancel.
    void triaDesplegable(bool accepta) {
        // Only queues the function, which runs when the job opens the form. The labels are
        // therefore filled in during printing and can be read only afterwards.
        t.dialogs.answerModal([this, accepta](QWidget& w) {
            // A cast to a reference throws if some other dialog is opened, so a wrong form cannot
            // pass unnoticed.
            auto& f = dynamic_cast<frmFiltreImpressio&>(w);
            // A test may open the drop-down more than once; only the labels of the last time are
            // kept.
            etiquetes.clear();
            for (int i = 0; i < f.comboValors->count(); ++i) etiquetes << f.comboValors->itemText(i);
            // Index 1 is Nocturn, which stands for N.
            f.comboValors->setCurrentIndex(1);
            return accepta ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    // Labels read from the drop-down when it was last shown.
    QStringList etiquetes;
};

TEST_F(MotorFiltresTest, EachAnswerRestrictsTheRowsWithItsValueBound) {
    // Asked in the order of their columns: DataAlta, Dins, Poblacio, TipusSoci.
    t.dialogs.answerInput(QStringLiteral("31/02/2026"));  // no such day: asked again
    t.dialogs.answerInput(QStringLiteral("02/03/2026"));
    t.dialogs.answerMessage(msg::Yes);
    // Pasted into the SQL between quotes, this would read 'Vic' Or 'x'='x' and hold for any row.
    // Bound as a value it is the name of a town that nobody lives in.
    t.dialogs.answerInput(QStringLiteral("Vic' Or 'x'='x"));  // a quote is just a character
    triaDesplegable(true);
    // Closes the notice that there are no rows; the yes/no question took its own answer above.
    t.dialogs.answerMessage(msg::OK);
    EXPECT_FALSE(ImprimeixInforme(t.context, QStringLiteral("SOCIS"), QString(), QString()));
    // The quoted answer selects no one: the job says so and prints nothing.
    ASSERT_EQ(t.dialogs.messages().size(), 2u);
    // Message 0 is the yes/no question, which goes through the same port, so the notice is message
    // 1.
    EXPECT_EQ(t.dialogs.messages()[1], QStringLiteral("L'informe «SOCIS» no té cap registre per imprimir."));
    EXPECT_TRUE(Carpeta().isEmpty());

    // Starts the record afresh, so that the count of four calls below covers the second job alone.
    t.dialogs.clear();
    t.dialogs.answerInput(QStringLiteral("02/03/2026"));
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerInput(QStringLiteral("Vic"));
    triaDesplegable(true);
    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("SOCIS"), QString(), QString()));
    EXPECT_EQ(etiquetes, (QStringList{QStringLiteral("Diürn"), QStringLiteral("Nocturn")}));
    const std::vector<DialogCall>& crides = t.dialogs.calls();
    // One call for each filter: with a valid date there is no repeated question, unlike in the
    // first job.
    ASSERT_EQ(crides.size(), 4u);
    EXPECT_EQ(crides[0].text, QStringLiteral("Alta el dia"));
    EXPECT_EQ(crides[1].text, QStringLiteral("A dins?"));
    EXPECT_EQ(crides[1].buttons(), msg::YesNoCancel);
    EXPECT_EQ(crides[2].text, QStringLiteral("Població"));
    // A form has no question text to compare; its labels were checked above.
    EXPECT_EQ(crides[3].kind, DialogCall::Modal);
    // The first job left no PDF, so entry 0 belongs to the second.
    const QStringList pagines = PaginesPdf(pdfs.value(0));
    ASSERT_EQ(pagines.size(), 1);
    EXPECT_TRUE(pagines[0].contains(QStringLiteral("Encertat")));
    EXPECT_TRUE(pagines[0].contains(QStringLiteral("Nocturn")));  // the `Filtre` item shows the answer
}

TEST_F(MotorFiltresTest, ACancelledQuestionPrintsNothingAndSaysNothing) {
    struct Cas {
        const char* quina;
        // Takes the fixture as a parameter because the table's functions capture nothing. This
        // needs the fixture's members to be public: a test class derived from it may not reach
        // protected ones through a reference to the base.
        std::function<void(MotorFiltresTest&)> respon;
    } casos[] = {
        {"date", [](MotorFiltresTest& m) { m.t.dialogs.answerInput(QString()); }},
        {"yes/no", [](MotorFiltresTest& m) {
             // Each case answers the questions that come before the one it cancels, in the order
             // in which they are asked.
             m.t.dialogs.answerInput(QStringLiteral("02/03/2026"));
             m.t.dialogs.answerMessage(msg::Cancel);
         }},
        {"text", [](MotorFiltresTest& m) {
             m.t.dialogs.answerInput(QStringLiteral("02/03/2026"));
             // No is an answer like Yes, so the job goes on to the next question; only Cancel ends
             // it.
             m.t.dialogs.answerMessage(msg::No);
             // An empty text from the input box counts as cancelled.
             m.t.dialogs.answerInput(QString());
         }},
        {"list", [](MotorFiltresTest& m) {
             m.t.dialogs.answerInput(QStringLiteral("02/03/2026"));
             m.t.dialogs.answerMessage(msg::No);
             m.t.dialogs.answerInput(QStringLiteral("Vic"));
             m.triaDesplegable(false);
         }},
    };
    for (const Cas& c : casos) {
        t.dialogs.clear();
        c.respon(*this);
        EXPECT_FALSE(ImprimeixInforme(t.context, QStringLiteral("SOCIS"), QString(), QString())) << c.quina;
        // Cancelling at the date comes before the yes/no question and leaves no message; the later
        // cases leave that one question. Any further message would be a notice about the
        // cancellation.
        EXPECT_TRUE(t.dialogs.messages().size() <= 1u) << c.quina;
        for (const QString& m : t.dialogs.messages()) EXPECT_EQ(m, QStringLiteral("A dins?")) << c.quina;
        EXPECT_TRUE(Carpeta().isEmpty()) << c.quina;
    }
}

TEST_F(MotorTest, AJobOnAnotherDataFileReadsItThroughAConnectionOfItsOwn) {
    const QString altre = t.temp.file(QStringLiteral("Altre.mdb"));
    // A copy of the model file brings all the tables the definition and the ticket need.
    ASSERT_TRUE(QFile::copy(builtModelPath(), altre));
    {
        // The inner scope closes this connection before the job opens the same file.
        Connection c;
        c.open(FormaCadenaConnexio(altre, QString()));
        CarregaDefinicio(c, QStringLiteral("Tiquet.sql"));
        c.execute("Insert Into Tiquets (NumTiquet, DataEntrada, HoraEntrada, Import, NumIntern) Values (77, #2026-12-17#, #08:00:00#, 2, '12')");
    }
    // The engine is driven directly here, since the data file is one of its own settings and has
    // to be set before Imprimir.
    const std::unique_ptr<MotorImpressio> motor = t.context.motorsImpressio->NouMotor();
    motor->CadenaConnexioBD = FormaCadenaConnexio(altre, QString());
    motor->ClauInforme = QStringLiteral("TIQUET");
    motor->Opcio1 = 1;
    motor->Opcio2 = true;
    EXPECT_TRUE(motor->Imprimir());
    ASSERT_EQ(pdfs.size(), 1);
    // Ticket 77 was entered only in the other file, and it is printed padded to six digits.
    EXPECT_TRUE(TextPdf(pdfs[0]).contains(QStringLiteral("000077")));
    // The file in use has no such report.
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsDefinicioGeneral Where Clau = 'TIQUET'").toLong(), 0);
}

// A fresh data file prints the four documents as their callers send them.
TEST_F(MotorTest, AFreshDataFilePrintsTheFourDocumentsOfItsCallers) {
    // Takes the report's key from the configuration of the fresh file, so the test also proves
    // that each parameter names a report that exists there.
    auto clau = [this](const char* parametre) {
        return db().scalar("Select Valor From Configuracio Where Parametre = ?", {QString::fromUtf8(parametre)}).toString();
    };
    Tiquet(41, "17/12/2026", "08:05", 3.4, "1");
    Tiquet(42, "17/12/2026", "09:10", 12.25, "2");
    // The two tickets get different series, which is what lets the report by series print one and
    // leave out the other.
    db().execute("Update Tiquets Set Serie = 'A', Numero = 7 Where NumTiquet = 42");
    db().execute("Update Tiquets Set Serie = 'N', Numero = 0 Where NumTiquet = 41");
    db().execute("Insert Into Socis (CodiSoci, Nom, Cognom1, NIF, Adreca, Poblacio) Values ('00012', 'Anna', 'Puig', '12345678Z', 'C. Major 1', 'Vic')");
    db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import, Marca) Values ('00012', 'R26', '000123', #2026-12-01#, 45.5, 'ANNA')");

    // The first filter restricts the rows that make pages and the second the bodies on them; the
    // ticket and the receipt pass the same text for both.
    EXPECT_TRUE(ImprimeixInforme(t.context, clau("DocTiquet"), "Tiquets.NumTiquet=42", "Tiquets.NumTiquet=42"));
    EXPECT_TRUE(ImprimeixInforme(t.context, clau("DocTancament"), "", ""));
    // Only the second filter is given, so the condition on date and series acts on the bodies
    // alone.
    EXPECT_TRUE(ImprimeixInforme(t.context, clau("DocTancamentEspecial"), "", "DataSortida=CDate('17/12/2026') And Serie='A'"));
    EXPECT_TRUE(ImprimeixInforme(t.context, clau("DocRebut"), "(((Rebuts.Marca)='ANNA'))", "(((Rebuts.Marca)='ANNA'))"));
    ASSERT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
    // The checks below take the files by position, in the order of the four calls above.
    ASSERT_EQ(pdfs.size(), 4);

    const QString tiquet = TextPdf(pdfs[0]);
    for (const char* s : {"TIQUET DE PÀRQUING", "42", "17/12/2026", "09:10", "10:00", "12,25 €"})
        EXPECT_TRUE(tiquet.contains(QString::fromUtf8(s))) << s << tiquet.toStdString();
    // The barcode is decoded from the printed page, kind included: the ticket uses Code 128 with
    // the plain number.
    EXPECT_EQ(BarresPdf(pdfs[0], t.temp.path()), QStringList{QStringLiteral("CODE-128:42")});

    const QString tancament = TextPdf(pdfs[1]);
    EXPECT_TRUE(tancament.contains(QStringLiteral("TANCAMENT DE CAIXA")));
    EXPECT_TRUE(tancament.contains(QRegularExpression(QStringLiteral("41\\s+17/12/2026\\s+08:05\\s+17/12/2026\\s+10:00\\s+3,40 €"))))
        << tancament.toStdString();
    // 3,40 + 12,25: the general closing adds up both series.
    EXPECT_TRUE(tancament.contains(QRegularExpression(QStringLiteral("Total:\\s+15,65 €"))));

    const QString serie = TextPdf(pdfs[2]);
    // The number within the series, 7, comes first and the ticket number, 42, after it.
    EXPECT_TRUE(serie.contains(QRegularExpression(QStringLiteral("7\\s+42\\s+17/12/2026\\s+10:00\\s+12,25 €")))) << serie.toStdString();
    // Ticket 41 belongs to series N, so its amount must not appear.
    EXPECT_FALSE(serie.contains(QStringLiteral("3,40")));
    EXPECT_TRUE(serie.contains(QRegularExpression(QStringLiteral("Total sèrie A:\\s+12,25 €"))));

    const QString rebut = TextPdf(pdfs[3]);
    for (const char* s : {"REBUT", "R26-000123", "01/12/2026", "00012 Anna Puig", "12345678Z", "C. Major 1", "Vic", "45,50 €"})
        EXPECT_TRUE(rebut.contains(QString::fromUtf8(s))) << s << rebut.toStdString();
    // The receipt uses Code 39 and carries the number without its series; the leading zeros must
    // survive.
    EXPECT_EQ(BarresPdf(pdfs[3], t.temp.path()), QStringList{QStringLiteral("CODE-39:000123")});
}

// Without a PDF folder the job goes to the printer chosen for it: a queue of
// a print scheduler of the test's own. The job is read back from the
// scheduler's list of jobs, queue by queue.
TEST(MotorImpressora, WithoutAPdfFolderTheJobGoesToTheChosenQueue) {
    CupsPeer cups;
    QString why;
    // On a machine where no scheduler can be started the test is skipped, not failed.
    if (!cups.start(&why)) GTEST_SKIP() << "no print scheduler here: " << why.toStdString();
    TestContext t;
    openModelCopy(t);
    // A raw queue passes the data on unconverted, and this one discards it in /dev/null, so no
    // paper or real printer is needed.
    ASSERT_TRUE(cups.addRawQueue(QStringLiteral("Caixa"), QStringLiteral("file:///dev/null"))) << cups.log().toStdString();
    ASSERT_TRUE(cups.addRawQueue(QStringLiteral("Oficina"), QStringLiteral("file:///dev/null"))) << cups.log().toStdString();
    // The default differs from the printer named in the definition; otherwise a job sent to the
    // default would look the same as a right choice.
    ASSERT_TRUE(cups.setDefault(QStringLiteral("Oficina")));
    // Held in a named object so that it lasts until the end of the test; a temporary would be gone
    // at the end of this statement. Being declared after the scheduler, it is also destroyed
    // before it.
    const UsesCupsServer servidor(cups.server());
    // Jobs are kept after printing, so the list still shows them.
    Sortida(QStringLiteral("cupsdisable"), {QStringLiteral("-h"), QString::fromLatin1(cups.server()), QStringLiteral("Caixa")});
    // The system's printers go into the context before the engine factory is built from it, so the
    // factory cannot be made with the earlier ones.
    t.context.printers = std::make_shared<QtPrinters>();
    auto motors = std::make_shared<FabricaMotorInformes>(t.context);
    // The test adds no printer row for this computer, which leaves the choice to the definition.
    motors->ordinador = QStringLiteral("CAIXA1");
    t.context.motorsImpressio = motors;
    CarregaDefinicio(t.context.Connexio, QStringLiteral("Tiquet.sql"));
    t.context.Connexio.execute("Insert Into Tiquets (NumTiquet, DataEntrada, HoraEntrada, Import, NumIntern) "
                               "Values (42, #2026-12-17#, #08:05:00#, 12.25, '0765432')");

    EXPECT_TRUE(ImprimeixInforme(t.context, QStringLiteral("TIQUET"), QStringLiteral("Tiquets.NumTiquet=42"), QString()));
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
    // Asks for completed jobs as well as waiting ones, limited to one queue, and names the test's
    // own server so that the machine's scheduler is not consulted.
    auto feines = [&cups](const char* cua) {
        return Sortida(QStringLiteral("lpstat"), {QStringLiteral("-h"), QString::fromLatin1(cups.server()), QStringLiteral("-W"),
                                                  QStringLiteral("all"), QStringLiteral("-o"), QString::fromLatin1(cua)});
    };
    // The definition names "Caixa"; the default printer gets nothing.
    EXPECT_TRUE(feines("Caixa").startsWith(QStringLiteral("Caixa-1 "))) << feines("Caixa").toStdString();
    // An empty QString equals empty output, so this means that no job was listed.
    EXPECT_EQ(feines("Oficina"), QString());
}

}  // namespace
}  // namespace orvalda::test
