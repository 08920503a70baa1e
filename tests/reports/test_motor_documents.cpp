// The four documents a fresh data file ships, printed as their callers print
// them (a collected ticket, shift closings of 1, 3 and 200 tickets, the day's
// series A list, a run of receipts) and read back from the PDF as a cashier
// would look at it: every word within what a printer prints of the sheet,
// no text over another, a page number on every page of a long document, the
// receipt's frame around its lines, bars that a scanner reads. The layout
// view is asked where it shows the same items, and the paper must agree.
#include <QApplication>
#include <QImage>

#include "motor_fixture.h"
#include "platform/printers.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/rutines_impressions.h"

namespace orvalda::test {
namespace {

// What an ordinary printer leaves unprinted at each edge (a sixth of an inch).
constexpr double kMargeImpressora = 25.4 / 6;
// A ticket prints on an 80 mm roll.
constexpr double kAmpleRotllo = 80;

class DocumentsTest : public MotorTest {
protected:
    QString clau(const char* parametre) {
        return db().scalar("Select Valor From Configuracio Where Parametre = ?", {QString::fromUtf8(parametre)}).toString();
    }

    // Prints as the caller does; the PDF it made, kept for a person to look
    // at when ORVALDA_DESA_PDFS names a folder.
    QString imprimeix(const char* document, const QString& filtre1, const QString& filtre2, const QString& nom) {
        pdfs.clear();
        EXPECT_TRUE(ImprimeixInforme(t.context, clau(document), filtre1, filtre2)) << document;
        EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
        if (pdfs.size() != 1) return QString();
        const QString desa = qEnvironmentVariable("ORVALDA_DESA_PDFS");
        if (!desa.isEmpty()) {
            QFile::remove(QDir(desa).filePath(nom + QStringLiteral(".pdf")));
            QFile::copy(pdfs[0], QDir(desa).filePath(nom + QStringLiteral(".pdf")));
        }
        return pdfs[0];
    }

    // Every word inside `area`, and no word over another.
    static void ComprovaPagina(const PaginaPdf& pagina, const QRectF& area, const std::string& quina) {
        for (const TextPdfAmbLloc& p : pagina.paraules)
            EXPECT_TRUE(area.adjusted(-0.01, -0.01, 0.01, 0.01).contains(p.caixa))
                << quina << ": \"" << p.text.toStdString() << "\" at (" << p.caixa.left() << ", " << p.caixa.top() << ")-("
                << p.caixa.right() << ", " << p.caixa.bottom() << ") leaves the printable area";
        for (size_t i = 0; i < pagina.paraules.size(); ++i)
            for (size_t j = i + 1; j < pagina.paraules.size(); ++j) {
                const QRectF comu = pagina.paraules[i].caixa.intersected(pagina.paraules[j].caixa);
                EXPECT_FALSE(comu.width() > 0.05 && comu.height() > 0.05)
                    << quina << ": \"" << pagina.paraules[i].text.toStdString() << "\" and \""
                    << pagina.paraules[j].text.toStdString() << "\" overlap at y " << comu.top();
            }
    }
    static QRectF AreaA4() {
        return QRectF(QPointF(kMargeImpressora, kMargeImpressora), QPointF(210 - kMargeImpressora, 297 - kMargeImpressora));
    }

    // The layout view on a report: where it lists each item.
    std::unique_ptr<frmModImpGrafic> vista(const QString& clauInforme) {
        const std::vector<FixedPrinters::Printer> impressores{{QStringLiteral("Taquilla"), QSizeF(210, 297)}};
        t.context.printers = std::make_shared<FixedPrinters>(impressores, QStringLiteral("Taquilla"));
        InicialitzaImpressores(t.context);
        auto f = std::make_unique<frmModImpGrafic>(t.context);
        f->Clau = clauInforme;
        f->Impresora = QStringLiteral("Taquilla");
        f->Form_Load();
        f->show();
        QApplication::processEvents();
        EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
        return f;
    }
    static const ElementPlana* element(const frmModImpGrafic& f, const QString& descripcio) {
        for (int i = 0; i < f.NumElements(); ++i)
            if (f.Elements(i).Descripcio == descripcio) return &f.Elements(i);
        ADD_FAILURE() << "the view lists no " << descripcio.toStdString();
        return nullptr;
    }
};

TEST_F(DocumentsTest, ATicketFitsItsRollWithItsBarsClearOfTheText) {
    Tiquet(42, "17/12/2026", "08:05", 12.25, "0765432");
    const QString pdf = imprimeix("DocTiquet", "Tiquets.NumTiquet=42", "Tiquets.NumTiquet=42", "tiquet");
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdf);
    ASSERT_EQ(pagines.size(), 1u);
    ComprovaPagina(pagines[0], QRectF(QPointF(kMargeImpressora, kMargeImpressora), QPointF(kAmpleRotllo - kMargeImpressora, 297)),
                   "ticket");
    EXPECT_EQ(BarresPdf(pdf, t.temp.path()), QStringList{QStringLiteral("CODE-128:42")});
    // The bars stand 10 mm tall from 46 mm with the number under them; the
    // date and time below keep clear of both.
    QRectF numero;
    for (const TextPdfAmbLloc& p : pagines[0].paraules)
        if (p.text == QStringLiteral("42") && p.caixa.top() > 40) numero = p.caixa;
    EXPECT_NEAR(numero.top(), 56, 0.5);
    EXPECT_NEAR(numero.center().x(), 40, 0.5) << "centred under the bars";
    double data = 0;
    for (const TextPdfAmbLloc& p : pagines[0].paraules)
        if (p.text == QStringLiteral("17/12/2026")) data = std::max(data, p.caixa.top());
    EXPECT_GT(data, numero.bottom()) << "the print date below the bars";
}

TEST_F(DocumentsTest, EveryPageOfAClosingShowsItsNumberWhereTheViewShowsIt) {
    const auto vistaTancament = vista(clau("DocTancament"));
    const ElementPlana* peu = element(*vistaTancament, QStringLiteral("Texte: Pàgina"));
    const ElementPlana* numeroPagina = element(*vistaTancament, QStringLiteral("Número de pàgina"));
    ASSERT_TRUE(peu && numeroPagina);
    EXPECT_EQ(peu->Y1, 280);
    EXPECT_EQ(numeroPagina->Y1, 280);

    struct Cas {
        int tiquets;
        int pagines;
    } casos[] = {{1, 1}, {3, 1}, {4, 1}, {200, 5}};
    int fets = 0;
    for (const Cas& c : casos) {
        // Tickets of the shift still open: the closing selects them itself.
        for (; fets < c.tiquets; ++fets) Tiquet(fets + 1, "17/12/2026", "08:00", 1 + fets % 7, "0000001");
        const std::string quin = std::to_string(c.tiquets) + " tickets";
        const std::vector<PaginaPdf> pagines =
            PaginesAmbLloc(imprimeix("DocTancament", QString(), QString(), QStringLiteral("tancament-%1").arg(c.tiquets)));
        ASSERT_EQ(pagines.size(), static_cast<size_t>(c.pagines)) << quin;
        QStringList numeros;
        for (size_t p = 0; p < pagines.size(); ++p) {
            const PaginaPdf& pagina = pagines[p];
            ComprovaPagina(pagina, AreaA4(), quin + ", page " + std::to_string(p + 1));
            const TextPdfAmbLloc linia = pagina.fila(QStringLiteral("Pàgina"));
            EXPECT_EQ(linia.text, QStringLiteral("Pàgina %1").arg(p + 1)) << quin;
            EXPECT_NEAR(linia.caixa.top(), peu->Y1, 0.5) << quin << ", page " << p + 1;
            EXPECT_EQ(pagina.text().contains(QStringLiteral("Total:")), p + 1 == pagines.size()) << quin;
            // The rows of the body: the ticket's number, right-aligned at 30 mm.
            for (const TextPdfAmbLloc& w : pagina.paraules)
                if (w.caixa.top() > 32 && std::abs(w.caixa.right() - 30) < 0.3) numeros << w.text;
        }
        EXPECT_EQ(numeros.size(), c.tiquets) << quin << ": each ticket once";
        EXPECT_EQ(numeros.value(c.tiquets - 1), QString::number(c.tiquets)) << quin;
    }
}

TEST_F(DocumentsTest, TheDaysSeriesListNumbersEveryPage) {
    for (int n = 1; n <= 60; ++n) Tiquet(n, "17/12/2026", "08:00", 2, "0000001");
    db().execute("Update Tiquets Set Numero = NumTiquet");
    db().execute("Update Tiquets Set Serie = 'N', Numero = 0 Where NumTiquet > 55");
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(
        imprimeix("DocTancamentEspecial", QString(), QStringLiteral("DataSortida=CDate('17/12/2026') And Serie='A'"), QStringLiteral("serie")));
    ASSERT_EQ(pagines.size(), 2u);
    for (size_t p = 0; p < pagines.size(); ++p) {
        ComprovaPagina(pagines[p], AreaA4(), "series list, page " + std::to_string(p + 1));
        const TextPdfAmbLloc linia = pagines[p].fila(QStringLiteral("Pàgina"));
        EXPECT_EQ(linia.text, QStringLiteral("Pàgina %1").arg(p + 1));
        EXPECT_NEAR(linia.caixa.top(), 280, 0.5);
    }
    EXPECT_EQ(pagines[1].fila(QStringLiteral("Total")).text, QStringLiteral("Total sèrie A: 110,00 €"));
}

// The horizontal lines of a receipt's first page longer than 150 mm, as a
// 254 dpi picture shows them (a millimetre is ten pixels): their y in mm.
std::vector<double> LiniesLlargues(const QString& pdf, const QString& carpeta) {
    const QString base = QDir(carpeta).filePath(QStringLiteral("rebut"));
    Sortida(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    const QImage pagina(base + QStringLiteral(".png"));
    std::vector<double> linies;
    for (int y = 0; y < pagina.height(); ++y) {
        int seguits = 0, millor = 0;
        for (int x = 0; x < pagina.width(); ++x) {
            seguits = qGray(pagina.pixel(x, y)) < 128 ? seguits + 1 : 0;
            millor = std::max(millor, seguits);
        }
        if (millor > 1500) linies.push_back(y / 10.0);
    }
    return linies;
}

TEST_F(DocumentsTest, EachReceiptsFrameEnclosesItsLinesAndNothingOverlaps) {
    const char* socis[][4] = {{"00012", "Anna", "Puig", "Vic"}, {"00013", "Josep Maria", "Vilanova i Comas", "Sant Julià de Vilatorta"},
                              {"00014", "Pere", "Soler", "Olot"}};
    int n = 0;
    for (const auto& s : socis) {
        db().execute("Insert Into Socis (CodiSoci, Nom, Cognom1, Cognom2, NIF, Adreca, Poblacio) Values (?, ?, ?, 'Garcia', '12345678Z', "
                     "'C. Major 1', ?)",
                     {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]), QString::fromUtf8(s[3])});
        db().execute("Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import, Marca) Values (?, 'R26', ?, #2026-12-01#, 45.5, 'ANNA')",
                     {QString::fromUtf8(s[0]), QStringLiteral("%1").arg(123 + n++, 6, 10, QLatin1Char('0'))});
    }
    const QString marca = QStringLiteral("(((Rebuts.Marca)='ANNA'))");
    const QString pdf = imprimeix("DocRebut", marca, marca, QStringLiteral("rebuts"));
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdf);
    ASSERT_EQ(pagines.size(), 3u);

    const auto vistaRebut = vista(clau("DocRebut"));
    for (size_t p = 0; p < pagines.size(); ++p) {
        const PaginaPdf& pagina = pagines[p];
        ComprovaPagina(pagina, AreaA4(), "receipt " + std::to_string(p + 1));
        // Each label stands where the view shows it: nothing above pushed it.
        for (const char* etiqueta : {"Soci:", "NIF:", "Adreça:", "Import:"}) {
            const ElementPlana* e = element(*vistaRebut, QStringLiteral("Texte: ") + QString::fromUtf8(etiqueta));
            ASSERT_TRUE(e);
            EXPECT_NEAR(pagina.fila(QString::fromUtf8(etiqueta)).caixa.top(), e->Y1, 0.5) << etiqueta << ", receipt " << p + 1;
        }
        EXPECT_TRUE(pagina.text().contains(QStringLiteral("R26-%1").arg(123 + p, 6, 10, QLatin1Char('0')))) << pagina.text().toStdString();
    }
    // The frame's top and bottom, and the member's lines inside them.
    const std::vector<double> linies = LiniesLlargues(pdf, t.temp.path());
    ASSERT_GE(linies.size(), 2u);
    const double dalt = linies.front(), baix = linies.back();
    EXPECT_NEAR(dalt, 30, 0.3);
    EXPECT_NEAR(baix, 62, 0.3);
    for (const char* text : {"Soci:", "NIF:", "Adreça:", "Vic"}) {
        const QRectF c = pagines[0].fila(QString::fromUtf8(text)).caixa;
        EXPECT_GT(c.top(), dalt) << text;
        EXPECT_LT(c.bottom(), baix) << text;
    }
    EXPECT_EQ(BarresPdf(pdf, t.temp.path()), QStringList{QStringLiteral("CODE-39:000123")});
}

}  // namespace
}  // namespace orvalda::test
