// The layout view against paper: one definition printed to a PDF and shown
// in the layout view, and the words pdftotext finds on the page compared
// with the ink on the view's plane. Every printed word has ink under it in
// the view, and every inked pixel of a text item in the view lies on a
// printed word, within the little the two scales differ (the view draws
// fonts at 28 zoom units to a millimetre of the page, paper at 28.35).
#include <QImage>
#include <tuple>

#include "motor_fixture.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"

namespace orvalda::test {
namespace {

// How far the view's ink may stand from a printed word, in millimetres:
// across, a line of up to 100 mm drawn 1.25 % wider; down, a pixel or two.
constexpr double kMargeX = 1.5, kMargeY = 0.6;

bool Tinta(QRgb p) { return qGray(p) < 140; }

class VistaPaperTest : public MotorTest {
protected:
    void SetUp() override {
        MotorTest::SetUp();
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
        t.context.printers = std::make_shared<FixedPrinters>(
            std::vector<FixedPrinters::Printer>{FixedPrinters::Printer{QStringLiteral("A4"), QSizeF(210, 297)}},
            QStringLiteral("A4"));
        InicialitzaImpressores(t.context);
    }

    // A text item of the page or of body `numCos`.
    void Texte(int numCos, int numLinia, int tipus, const QString& text, double x1, double y1, double x2, int alineacio,
               bool multiLinia, double interliniat) {
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
                     "Color, NomFont, MidaFont, Alineacio, MultiLinia, Interliniat) "
                     "Values ('PAPER', ?, ?, ?, ?, ?, ?, ?, 0, 0, 'Liberation Sans', 10, ?, ?, ?)",
                     {numCos, numLinia, tipus, text.isNull() ? Value() : Value(text), x1, y1, x2, alineacio, multiLinia,
                      interliniat});
    }

    std::unique_ptr<frmModImpGrafic> Vista() {
        auto f = std::make_unique<frmModImpGrafic>(t.context);
        f->Clau = QStringLiteral("PAPER");
        f->Impresora = QStringLiteral("A4");
        f->Form_Load();
        f->show();
        QApplication::processEvents();
        return f;
    }
};

// The pixels of the frames the view draws around its elements: they are
// the view's own, not text.
struct Marcs {
    std::vector<QRect> caixes;
    explicit Marcs(const frmModImpGrafic& f) {
        const SuperficieMm& s = f.picPlana->Superficie();
        for (int i = 0; i < f.NumElements(); ++i) {
            const ElementPlana& e = f.Elements(i);
            caixes.push_back(QRect(s.Pixel(QPointF(e.X1, e.Y1)), s.Pixel(QPointF(e.X2, e.Y2))).normalized());
        }
    }
    bool conte(const QPoint& p) const {
        for (const QRect& r : caixes) {
            const bool filaVora = std::abs(p.y() - r.top()) <= 1 || std::abs(p.y() - r.bottom()) <= 1;
            const bool columnaVora = std::abs(p.x() - r.left()) <= 1 || std::abs(p.x() - r.right()) <= 1;
            if (filaVora && p.x() >= r.left() - 1 && p.x() <= r.right() + 1) return true;
            if (columnaVora && p.y() >= r.top() - 1 && p.y() <= r.bottom() + 1) return true;
        }
        return false;
    }
};

// Inked pixels of the plane inside a rectangle of the page, frames left out.
std::vector<QPoint> TintaA(const frmModImpGrafic& f, const Marcs& marcs, const QRectF& mm) {
    const SuperficieMm& s = f.picPlana->Superficie();
    const QImage& imatge = f.picPlana->Imatge();
    const QRect r = QRect(s.Pixel(mm.topLeft()), s.Pixel(mm.bottomRight())).normalized() & imatge.rect();
    std::vector<QPoint> punts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Tinta(imatge.pixel(x, y)) && !marcs.conte({x, y})) punts.push_back({x, y});
    return punts;
}

// Compares the view's text items with the printed page: every printed word
// has ink in its middle, and every inked pixel around a listed text item
// lies on a printed word. Returns the number of disagreements, each reported.
int Desacords(const frmModImpGrafic& f, const PaginaPdf& pagina) {
    const Marcs marcs(f);
    const SuperficieMm& s = f.picPlana->Superficie();
    int desacords = 0;
    for (const TextPdfAmbLloc& p : pagina.paraules) {
        const QRectF& c = p.caixa;
        const QRectF mig(c.left() + c.width() * 0.2, c.top() + c.height() * 0.3, c.width() * 0.6, c.height() * 0.4);
        if (TintaA(f, marcs, mig).empty()) {
            ADD_FAILURE() << "printed \"" << p.text.toStdString() << "\" at (" << c.left() << ", " << c.top()
                          << ") has no ink under it in the view";
            ++desacords;
        }
    }
    for (int i = 0; i < f.NumElements(); ++i) {
        const ElementPlana& e = f.Elements(i);
        if (e.Descripcio.startsWith(QStringLiteral("Cos"))) continue;
        const QRectF zona = QRectF(QPointF(e.X1, e.Y1), QPointF(e.X2, e.Y2)).normalized().adjusted(-2, -2, 2, 2);
        int fora = 0;
        QPointF primer;
        for (const QPoint& px : TintaA(f, marcs, zona)) {
            const QPointF mm = s.Mm(px);
            const bool sobreParaula = std::any_of(pagina.paraules.begin(), pagina.paraules.end(), [&](const TextPdfAmbLloc& p) {
                return p.caixa.adjusted(-kMargeX, -kMargeY, kMargeX, kMargeY).contains(mm);
            });
            if (!sobreParaula && fora++ == 0) primer = mm;
        }
        if (fora > 0) {
            ADD_FAILURE() << e.Descripcio.toStdString() << ": " << fora << " inked pixels of the view print nothing, the first at ("
                          << primer.x() << ", " << primer.y() << ")";
            ++desacords;
        }
    }
    return desacords;
}

// The printed lines whose tops lie between two heights.
std::vector<TextPdfAmbLloc> LiniesEntre(const PaginaPdf& pagina, double des, double fins) {
    std::vector<TextPdfAmbLloc> linies;
    for (const TextPdfAmbLloc& l : pagina.linies)
        if (l.caixa.top() >= des && l.caixa.top() < fins) linies.push_back(l);
    return linies;
}

const ElementPlana* Element(const frmModImpGrafic& f, const QString& descripcio) {
    for (int i = 0; i < f.NumElements(); ++i)
        if (f.Elements(i).Descripcio == descripcio) return &f.Elements(i);
    return nullptr;
}

// The printed rows of words lying wholly inside a zone of the page, top to
// bottom: each row's words joined by a blank and the rectangle they cover.
// Words, not pdftotext's lines, so that two texts side by side stay apart.
std::vector<TextPdfAmbLloc> FilesDins(const PaginaPdf& pagina, const QRectF& zona) {
    std::vector<TextPdfAmbLloc> paraules;
    for (const TextPdfAmbLloc& p : pagina.paraules)
        if (zona.contains(p.caixa)) paraules.push_back(p);
    std::sort(paraules.begin(), paraules.end(), [](const TextPdfAmbLloc& a, const TextPdfAmbLloc& b) {
        return std::abs(a.caixa.top() - b.caixa.top()) < 0.5 ? a.caixa.left() < b.caixa.left()
                                                              : a.caixa.top() < b.caixa.top();
    });
    std::vector<TextPdfAmbLloc> files;
    for (const TextPdfAmbLloc& p : paraules) {
        if (files.empty() || std::abs(files.back().caixa.top() - p.caixa.top()) >= 0.5) {
            files.push_back(p);
            continue;
        }
        files.back().text += QStringLiteral(" ") + p.text;
        files.back().caixa = files.back().caixa.united(p.caixa);
    }
    return files;
}

// Texts that may run onto several lines are broken in the view where they
// break on paper: right-aligned in the box X1..X2, right-aligned on X1 with
// no X2 (their box then from the page's left edge), left-aligned in a box
// of a body, and cut at a stored bottom; and the print time stands in the
// view as wide as it prints.
TEST_F(VistaPaperTest, AMultiLineTextAndThePrintTimeStandInTheViewWhereTheyPrint) {
    const QString tarifes = QStringLiteral(
        "Les tarifes del pàrquing es cobren per fraccions de quinze minuts des de l'entrada fins a la sortida del vehicle");
    const QString avis = QStringLiteral(
        "Aquest tiquet dona dret a sortir durant els quinze minuts següents al pagament. Conserveu-lo fins a la "
        "barrera de sortida i no el doblegueu.");
    const QString cos = QStringLiteral("Observacions del soci que ocupen unes quantes línies dins la banda del cos");
    db().execute("Insert Into Socis (CodiSoci, Nom) Values ('00001', 'Anna')");
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('PAPER', 'x')");
    Texte(0, 1, tipus_item::Texte, tarifes, 20, 20, 90, alineacio::Dreta, true, 5);
    Texte(0, 2, tipus_item::HoraImpressio, QString(), 190, 20, 0, alineacio::Dreta, false, 0);
    Texte(0, 3, tipus_item::Texte, avis, 100, 60, 0, alineacio::Dreta, true, 0);
    // A stored bottom: lines whose top would fall below it are not printed.
    Texte(0, 5, tipus_item::Texte, tarifes, 120, 80, 190, alineacio::Esquerra, true, 4);
    db().execute("Update ImpressionsDefinicioCamps Set Y2 = 86 Where Clau = 'PAPER' And NumLinia = 5");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
                 "Interliniat, InstruccioSQL) Values ('PAPER', 0, 4, 7, '1', 0, 110, 0, 0, 0, 'Select CodiSoci From Socis')");
    Texte(1, 1, tipus_item::Texte, cos, 120, 0, 170, alineacio::Esquerra, true, 0);

    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("PAPER"), QString(), QString()));
    ASSERT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    ASSERT_EQ(pdfs.size(), 1);
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdfs[0]);
    ASSERT_EQ(pagines.size(), 1u);
    const PaginaPdf& pagina = pagines[0];

    // Each text is broken into lines on paper, or the comparison shows nothing.
    struct Cas {
        const char* nom;
        double des, fins;
        double dreta;  // where the lines end, 0 when left-aligned
        double esquerra;
    } casos[] = {
        {"right in X1..X2", 19, 50, 90, 20},
        {"right on X1 without X2", 59, 78, 100, 0},
        {"left in a body's X1..X2", 109, 140, 0, 120},
    };
    EXPECT_EQ(LiniesEntre(pagina, 79, 100).size(), 2u) << "the lines whose tops stand above the stored bottom\n"
                                                       << pagina.text().toStdString();
    for (const Cas& c : casos) {
        const std::vector<TextPdfAmbLloc> linies = LiniesEntre(pagina, c.des, c.fins);
        EXPECT_GE(linies.size(), 3u) << c.nom << "\n" << pagina.text().toStdString();
        for (const TextPdfAmbLloc& l : linies) {
            if (l.text == QStringLiteral("10:00")) continue;
            if (c.dreta > 0) EXPECT_NEAR(l.caixa.right(), c.dreta, 0.3) << c.nom << ": " << l.text.toStdString();
            else EXPECT_NEAR(l.caixa.left(), c.esquerra, 0.3) << c.nom << ": " << l.text.toStdString();
            EXPECT_GE(l.caixa.left(), c.esquerra - 0.3) << c.nom << ": " << l.text.toStdString();
        }
    }

    auto f = Vista();
    ASSERT_GT(f->NumElements(), 0);
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    EXPECT_EQ(Desacords(*f, pagina), 0);
    // The view frames where the lines stand: without X2, from the longest
    // line's start to X1; and as far down as they go on paper.
    const ElementPlana* sensX2 = Element(*f, QStringLiteral("Texte: ") + avis);
    ASSERT_NE(sensX2, nullptr);
    const std::vector<TextPdfAmbLloc> liniesAvis = LiniesEntre(pagina, 59, 78);
    double esquerraAvis = 1e9;
    for (const TextPdfAmbLloc& l : liniesAvis) esquerraAvis = std::min(esquerraAvis, l.caixa.left());
    EXPECT_NEAR(sensX2->X2, 100, 0.3);
    EXPECT_NEAR(sensX2->X1, esquerraAvis, kMargeX);
    EXPECT_NEAR(sensX2->Y2, liniesAvis.back().caixa.bottom(), 1);

    // The print time prints hours and minutes, as the view shows it, and takes as much room.
    const auto paraula = std::find_if(pagina.paraules.begin(), pagina.paraules.end(), [](const TextPdfAmbLloc& p) {
        return p.caixa.left() > 150 && p.caixa.top() < 30;
    });
    ASSERT_NE(paraula, pagina.paraules.end());
    EXPECT_EQ(paraula->text, QStringLiteral("10:00"));
    const ElementPlana* elementHora = Element(*f, QStringLiteral("Hora impressió"));
    ASSERT_NE(elementHora, nullptr);
    EXPECT_NEAR(elementHora->X1, paraula->caixa.left(), 0.4);
    EXPECT_NEAR(elementHora->X2, paraula->caixa.right(), 0.4);
}

// A composite text in a body fills its box from X1 to X2 whatever its
// alignment, on paper and in the view: right-aligned and centred ones break
// into the lines that print, where a box started left of X1 by the text's
// width would hold them on fewer. A fixed text with a maximum length shows
// cut where it prints cut, left- and right-aligned.
TEST_F(VistaPaperTest, ACompositeTextInABodyAndACutFixedTextStandInTheViewWhereTheyPrint) {
    const QString compost = QStringLiteral(
        "El soci pot entrar i sortir tantes vegades com vulgui durant el mes pagat sense cap recàrrec");
    db().execute("Insert Into Socis (CodiSoci, Nom) Values ('00001', 'Anna')");
    db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('PAPER', 'x')");
    Texte(0, 1, tipus_item::Texte, QStringLiteral("Aparcament municipal de Vic"), 20, 20, 0, alineacio::Esquerra, false, 0);
    Texte(0, 2, tipus_item::Texte, QStringLiteral("Tarifa nocturna"), 190, 20, 0, alineacio::Dreta, false, 0);
    db().execute("Update ImpressionsDefinicioCamps Set LongitudMaxima = 12 Where Clau = 'PAPER' And NumLinia = 1");
    db().execute("Update ImpressionsDefinicioCamps Set LongitudMaxima = 9 Where Clau = 'PAPER' And NumLinia = 2");
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, "
                 "Interliniat, InstruccioSQL) Values ('PAPER', 0, 3, 7, '1', 0, 40, 0, 0, 0, 'Select CodiSoci From Socis')");
    for (const auto& [numLinia, x1, x2, alineacio] : {std::tuple{1, 20.0, 80.0, alineacio::Dreta},
                                                      std::tuple{2, 120.0, 180.0, alineacio::Centrar}})
        db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, InstruccioSQL, X1, Y1, "
                     "X2, Y2, Color, NomFont, MidaFont, Alineacio, Interliniat) "
                     "Values ('PAPER', 1, ?, 14, ?, ?, 0, ?, 0, 0, 'Liberation Sans', 10, ?, 5)",
                     {numLinia, compost, x1, x2, alineacio});

    ASSERT_TRUE(ImprimeixInforme(t.context, QStringLiteral("PAPER"), QString(), QString()));
    ASSERT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    ASSERT_EQ(pdfs.size(), 1);
    const std::vector<PaginaPdf> pagines = PaginesAmbLloc(pdfs[0]);
    ASSERT_EQ(pagines.size(), 1u);
    const PaginaPdf& pagina = pagines[0];

    // On paper each composite text breaks inside its own box.
    const std::vector<TextPdfAmbLloc> dreta = FilesDins(pagina, QRectF(QPointF(0, 39), QPointF(100, 80)));
    const std::vector<TextPdfAmbLloc> centre = FilesDins(pagina, QRectF(QPointF(100, 39), QPointF(210, 80)));
    EXPECT_GE(dreta.size(), 3u) << pagina.text().toStdString();
    EXPECT_EQ(centre.size(), dreta.size()) << pagina.text().toStdString();
    for (const TextPdfAmbLloc& l : dreta) {
        EXPECT_NEAR(l.caixa.right(), 80, 0.3) << l.text.toStdString();
        EXPECT_GE(l.caixa.left(), 20 - 0.3) << l.text.toStdString();
    }
    for (const TextPdfAmbLloc& l : centre) {
        EXPECT_NEAR(l.caixa.center().x(), 150, 0.5) << l.text.toStdString();
        EXPECT_GE(l.caixa.left(), 120 - 0.3) << l.text.toStdString();
    }
    // The fixed texts print cut.
    const std::vector<TextPdfAmbLloc> fixos = FilesDins(pagina, QRectF(QPointF(0, 19), QPointF(210, 30)));
    ASSERT_EQ(fixos.size(), 1u) << pagina.text().toStdString();
    EXPECT_EQ(fixos[0].text, QStringLiteral("Aparcament m Tarifa no"));

    auto f = Vista();
    ASSERT_GT(f->NumElements(), 0);
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
    EXPECT_EQ(Desacords(*f, pagina), 0);
    // Both composite boxes are framed from X1 to X2, as deep as their lines go.
    std::vector<const ElementPlana*> composts;
    for (int i = 0; i < f->NumElements(); ++i)
        if (f->Elements(i).Descripcio == QStringLiteral("Texte compost")) composts.push_back(&f->Elements(i));
    ASSERT_EQ(composts.size(), 2u);
    EXPECT_EQ(std::make_pair(composts[0]->X1, composts[0]->X2), std::make_pair(20.0f, 80.0f));
    EXPECT_EQ(std::make_pair(composts[1]->X1, composts[1]->X2), std::make_pair(120.0f, 180.0f));
    EXPECT_NEAR(composts[0]->Y2, dreta.back().caixa.bottom(), 1.5);
    // The cut texts are framed as wide as they print.
    const TextPdfAmbLloc aparcament = FilesDins(pagina, QRectF(QPointF(0, 19), QPointF(100, 30))).at(0);
    const TextPdfAmbLloc tarifa = FilesDins(pagina, QRectF(QPointF(100, 19), QPointF(210, 30))).at(0);
    for (const auto& [nom, paper] : {std::pair{"Texte: Aparcament municipal de Vic", aparcament},
                                     std::pair{"Texte: Tarifa nocturna", tarifa}}) {
        const ElementPlana* e = Element(*f, QString::fromUtf8(nom));
        ASSERT_NE(e, nullptr) << nom;
        EXPECT_NEAR(e->X1, paper.caixa.left(), kMargeX) << nom;
        EXPECT_NEAR(e->X2, paper.caixa.right(), kMargeX) << nom;
    }
}

}  // namespace
}  // namespace orvalda::test
