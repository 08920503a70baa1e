/*
 * Prints a document for each row of a query by placing a report definition's items, in
 * millimetres, on sheets or labels. Imprimeix works out the sizes and sets each document's origin,
 * ImprimeixDocument reads the rows of its bodies, and DibuixaPagina is then called until it
 * answers that the document is finished. A body row goes first to a one-pixel scratch image, which
 * gives its height, and then to the page; Mesura switches between the two painters. The next row
 * of each body, the running sums and the nested rows already read are members that start afresh
 * with each document.
 */
#include "reports/impressio/compositor_informe.h"

#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>

#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/impressio/texte_valor.h"
#include "reports/layout/dibuix_items.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

// Full size: the layout view's zoom that draws fonts at their own size.
constexpr double kAmpliacioPaper = 28;
// Pen widths are stored as screen pixels.
constexpr double kPixelsPantalla = 96;

bool EsTexte(int tipus) {
    using namespace tipus_item;
    // DibuixaPagina passes over a page item in silence when its kind is neither listed here nor
    // handled there by name.
    switch (tipus) {
    case Texte: case Camp: case DataImpressio: case HoraImpressio: case NumeroPagina: case TexteSuma:
    case ValorSuma: case NumeroRegistre: case TexteCompost: case Filtre: case CampCB39: case CampCB128C:
        return true;
    default:
        return false;
    }
}
// What a body's rows may hold besides bodies: the texts that have a value per row.
bool EsTexteDeCos(int tipus) {
    using namespace tipus_item;
    return tipus == Texte || tipus == Camp || tipus == NumeroRegistre || tipus == TexteCompost ||
           tipus == Filtre || tipus == CampCB39 || tipus == CampCB128C;
}

}  // namespace

Value CompositorInforme::Fila::valor(const QString& camp) const {
    if (!files) throw Error(kCampInexistent, QStringLiteral("L'informe no té consulta per al camp «%1».").arg(camp));
    const int c = files->columna(camp);
    if (c < 0)
        throw Error(kCampInexistent, QStringLiteral("La consulta de l'informe no té el camp «%1».").arg(camp));
    // The column is looked up before the row, so a wrong name throws even when the query gave no
    // rows. A row past the end gives an empty value, which the single document of an empty query
    // relies on.
    if (index >= files->files.size()) return Value();
    return files->files[index][static_cast<size_t>(c)];
}

// The connection, the definition and the answers are held by reference and must outlive this
// object.
CompositorInforme::CompositorInforme(Entrada entrada) : e_(std::move(entrada)) {}
// `pintorEsborrany_` is declared after `esborrany_` and so is destroyed first: a QPainter has to
// be gone before the image it paints on.
CompositorInforme::~CompositorInforme() = default;

// Moves the millimetre window instead of the items: with x = 70 the window starts at -70, so an
// item with X1 = 0 lands 70 mm from the sheet's left edge. The scale is taken from the real device
// even for what is later measured on the scratch image.
void CompositorInforme::PosaOrigen(double x, double y) {
    QPaintDevice* d = pintor_->device();
    superficie_.PosaEscala(QRectF(-x, -y, ampleMm_, altMm_), QRectF(0, 0, d->width(), d->height()));
}

// The painter and `mesurant_` change together, since DibuixaCos reads the flag to know which
// painter to put back. The origin is left alone: PosaOrigen sets it once per document, before the
// first call here.
void CompositorInforme::Mesura(bool esborrany) {
    mesurant_ = esborrany;
    superficie_.PrestaPintor(esborrany ? pintorEsborrany_.get() : pintor_);
}

int CompositorInforme::Imprimeix(QPainter& pintor, QPagedPaintDevice& pagines, const FilesConsulta& filesPagina) {
    pintor_ = &pintor;
    pagines_ = &pagines;
    pixelsPerPolzada_ = pagines.logicalDpiY();
    // Device pixels to millimetres: 9921 pixels at 1200 per inch are 9921 * 25.4 / 1200, about 210
    // mm.
    ampleMm_ = pagines.width() * 25.4 / pagines.logicalDpiX();
    altMm_ = pagines.height() * 25.4 / pagines.logicalDpiY();
    // One pixel with the device's resolution: text measured on it measures as on the page.
    esborrany_ = QImage(1, 1, QImage::Format_RGB32);
    // Qt takes an image's resolution in dots per metre: 1200 per inch is 1200 / 0.0254, rounded to
    // 47244.
    esborrany_.setDotsPerMeterX(static_cast<int>(std::lround(pagines.logicalDpiX() / 0.0254)));
    esborrany_.setDotsPerMeterY(static_cast<int>(std::lround(pagines.logicalDpiY() / 0.0254)));
    pintorEsborrany_ = std::make_unique<QPainter>(&esborrany_);

    const DefinicioInforme& d = e_.definicio;
    const bool etiquetes = d.etiqueta && d.numX > 0 && d.numY > 0;
    // Without a step between labels in one direction, the label takes the whole sheet in that
    // direction.
    ampleDoc_ = etiquetes && d.deltaX > 0 ? d.deltaX : ampleMm_;
    altDoc_ = etiquetes && d.deltaY > 0 ? d.deltaY : altMm_;
    fulls_ = 0;

    // A query without rows still prints one document.
    const size_t documents = std::max<size_t>(1, filesPagina.files.size());
    const int perFull = etiquetes ? d.numX * d.numY : 1;
    for (size_t n = 0; n < documents; ++n) {
        // With 3 labels across and 8 down, n = 24 is position 0 and opens a new sheet; n = 28 is
        // position 4, which is column 4 % 3 = 1 and row 4 / 3 = 1.
        const int posicio = static_cast<int>(n % static_cast<size_t>(perFull));
        if (n > 0 && posicio == 0) pagines.newPage();
        if (posicio == 0) ++fulls_;
        if (etiquetes) PosaOrigen(d.x1 + (posicio % d.numX) * d.deltaX, d.y1 + (posicio / d.numX) * d.deltaY);
        else PosaOrigen(0, 0);
        numDocument_ = static_cast<int>(n) + 1;
        ImprimeixDocument(Fila{&filesPagina, n});
        // Each further page of a document took a sheet of its own.
        if (!etiquetes) fulls_ += pagina_ - 1;
    }
    // `pintor` belongs to the caller, so the surface lets go of it before the call returns.
    superficie_.PrestaPintor(nullptr);
    pintorEsborrany_->end();
    return fulls_;
}

// Only the bodies that stand on the page are restricted by `filtre2`: ImprimeixDocument asks for
// it and FilesNiat does not.
std::vector<Condicio> CompositorInforme::CondicionsCos(const ItemInforme& cos, const Fila& pare, bool ambFiltre2) const {
    std::vector<Condicio> c;
    if (ambFiltre2) c.push_back({e_.filtre2, {}});
    const int numero = cos.numeroCos();
    for (const Condicio& resposta : e_.respostes.condicionsCos(numero)) c.push_back(resposta);
    // Each relation ties a column of the body to the parent row's value.
    for (const RelacioInforme& rel : e_.definicio.relacionsCos(numero)) {
        if (rel.nomCamp2.trimmed().isEmpty() || rel.nomCamp1.trimmed().isEmpty()) continue;
        // The column name becomes part of the SQL text, so it is checked first; the parent's value
        // travels as the parameter of the "?".
        ValidaCondicio(rel.nomCamp2);
        c.push_back({rel.nomCamp2 + QStringLiteral(" = ?"), {pare.valor(rel.nomCamp1)}});
    }
    return c;
}

// The rows of every body on the page are read before anything is drawn, so a failing query throws
// before this document has put an item on paper.
void CompositorInforme::ImprimeixDocument(const Fila& fila) {
    const DefinicioInforme& d = e_.definicio;
    filaPagina_ = fila;
    sumes_.clear();
    // The keys hold the parent's row index, which starts again at 0 in each document: rows kept
    // from the document before would be taken for this one's.
    niats_.clear();
    cossos_.clear();
    for (const ItemInforme& it : d.itemsCos(0)) {
        if (it.tipus != tipus_item::Cos) continue;
        const QString consulta = it.instruccioSql.isNull() ? QString() : it.instruccioSql.toString();
        EstatCos estat;
        estat.item = &it;
        // A body without a query still gets its entry, with no rows, because DibuixaPagina pairs
        // `cossos_` with the body items by position.
        if (!consulta.trimmed().isEmpty()) estat.files = LlegeixFiles(e_.connexio, consulta, CondicionsCos(it, fila, true));
        cossos_.push_back(std::move(estat));
    }

    // Items shown only on the last page, or on all but the last, need the
    // number of pages first: the document is laid out once on the scratch image.
    totalPagines_ = cossos_.empty() ? 1 : 0;
    const bool calTotal = std::any_of(d.itemsCos(0).begin(), d.itemsCos(0).end(), [](const ItemInforme& it) {
        return it.imprimirEnPlanes == planes::SolsDarrera || it.imprimirEnPlanes == planes::TotesMenysDarrera;
    });
    if (totalPagines_ == 0 && calTotal) {
        Mesura(true);
        pagina_ = 1;
        while (!DibuixaPagina()) ++pagina_;
        totalPagines_ = pagina_;
        // The trial layout has used up the rows and added them to the sums, so both go back to the
        // start. `niats_` is kept, as the same nested rows are needed again.
        for (EstatCos& c : cossos_) c.seguent = 0;
        sumes_.clear();
    }
    Mesura(false);
    pagina_ = 1;
    while (!DibuixaPagina()) {
        pagines_->newPage();
        ++pagina_;
    }
}

// While `totalPagines_` is 0, items for the last page and items for all but the last both show.
// That happens only in the trial layout, since ImprimeixDocument finds the total before the real
// one whenever such an item exists.
bool CompositorInforme::Visible(const ItemInforme& it) const {
    switch (it.imprimirEnPlanes) {
    case planes::SolsPrimera: return pagina_ == 1;
    case planes::TotesMenysPrimera: return pagina_ > 1;
    case planes::SolsDarrera: return totalPagines_ == 0 || pagina_ == totalPagines_;
    case planes::TotesMenysDarrera: return totalPagines_ == 0 || pagina_ < totalPagines_;
    default: return true;
    }
}

// Draws one page and returns true when the document is finished. `desplacament` gathers the height
// the bodies have taken so far: after a body at Y1 = 100 that prints 45 mm, an item at Y1 = 110
// goes to 155. This needs the items in order of Y1.
bool CompositorInforme::DibuixaPagina() {
    const DefinicioInforme& d = e_.definicio;
    const bool etiqueta = d.etiqueta && d.numX > 0 && d.numY > 0;
    double desplacament = 0;
    bool acabat = true;
    size_t cos = 0;
    // Sums print after the bodies of the page, so they hold this page's rows.
    struct Pendent {
        const ItemInforme* item;
        double y1, y2;
    };
    std::vector<Pendent> sumes;
    for (const ItemInforme& it : d.itemsCos(0)) {
        double y1 = it.y1, y2 = it.y2;
        const bool imatge = it.tipus == tipus_item::Imatge || it.tipus == tipus_item::ImatgeEnCamp;
        if (!it.absolut) {
            y1 += desplacament;
            // A Y2 of 0 stands for no bottom and has to stay 0; a picture's Y2 is its height, not
            // a position, so it does not move.
            if (y2 != 0 && !imatge) y2 += desplacament;
        }
        if (it.tipus == tipus_item::Cos) {
            // Bodies print on every page they run onto, whatever the item says.
            EstatCos& estat = cossos_[cos++];
            // A body whose Y2 is not below its Y1 has no band of its own and may run to the end of
            // the sheet or label.
            const double limit = it.y2 > it.y1 ? y2 : altDoc_;
            const double baix = DibuixaCos(estat, y1, limit);
            desplacament += baix - y1;
            if (estat.seguent < estat.files.files.size()) acabat = false;
            continue;
        }
        if (!Visible(it)) continue;
        switch (it.tipus) {
        case tipus_item::Linia:
        case tipus_item::Caixa:
            DibuixaLinia(it, QPointF(it.x1, y1), QPointF(it.x2, y2));
            break;
        case tipus_item::Imatge:
        case tipus_item::ImatgeEnCamp:
            DibuixaImatge(it, filaPagina_, y1);
            break;
        case tipus_item::TexteSuma:
        case tipus_item::ValorSuma:
            // The position is fixed now, with the bodies met so far; those that come later do not
            // move it.
            sumes.push_back({&it, y1, y2});
            break;
        default:
            if (EsTexte(it.tipus)) {
                const QRectF caixa = DibuixaTexte(it, TexteItem(it, filaPagina_, numDocument_), it.x1, y1, y2);
                // A composed text without a bottom takes the height it needs and pushes what
                // follows down, as a body does.
                if (it.tipus == tipus_item::TexteCompost && it.y2 == 0) desplacament += caixa.height();
            }
            break;
        }
    }
    for (const Pendent& p : sumes) DibuixaTexte(*p.item, TexteItem(*p.item, filaPagina_, numDocument_), p.item->x1, p.y1, p.y2);
    // A label holds what fits on it; the rest of its bodies is not printed.
    return acabat || etiqueta;
}

// Places rows from `seguent` on and returns the bottom of the last one. With the limit at 280, a
// row of 8 mm at 275 would reach 283 and waits for the next page. A body with rows left places at
// least one on each page, so the caller's loop over pages comes to an end.
double CompositorInforme::DibuixaCos(EstatCos& cos, double top, double limit) {
    double y = top;
    int posades = 0;
    // Read before the first Mesura below, which overwrites the flag; otherwise the trial layout
    // would draw on the real page.
    const bool real = !mesurant_;
    while (cos.seguent < cos.files.files.size()) {
        const Fila fila{&cos.files, cos.seguent};
        Mesura(true);
        const double alt = DibuixaFilaCos(*cos.item, fila, y);
        Mesura(!real);
        // A row that does not fit waits for the next page, unless it would
        // not fit on any: the first row of a page always goes.
        if (y + alt > limit + 1e-6 && posades > 0) break;
        if (real) DibuixaFilaCos(*cos.item, fila, y);
        // Summed here, once per row placed, because DibuixaFilaCos runs twice for a row that is
        // printed.
        Suma(*cos.item, fila, false);
        y += alt;
        ++cos.seguent;
        ++posades;
    }
    return y;
}

// Items with the same Y1 share a line of the row, and a change of Y1 opens the next line under the
// tallest text of the last one: texts 4 and 5 mm high at Y1 = 0 put those at Y1 = 1 five mm
// further down. Returns the height of the whole row, nested rows included.
double CompositorInforme::DibuixaFilaCos(const ItemInforme& cos, const Fila& fila, double y) {
    const double interliniat = cos.interliniat.isNull() ? 0 : cos.interliniat.toDouble();
    double filaTop = y, filaAlt = 0, filaClau = 0, baix = y, baixItem = y;
    for (const ItemInforme& it : e_.definicio.itemsCos(cos.numeroCos())) {
        if (it.y1 != filaClau) {
            filaTop += filaAlt;
            filaClau = it.y1;
            filaAlt = 0;
        }
        if (it.tipus == tipus_item::Linia || it.tipus == tipus_item::Caixa) {
            // Here Y1 and Y2 count line spacings, not millimetres: with a spacing of 5, Y2 = 2
            // ends at y + 1 + 10.
            const double ya = y + 1 + it.y1 * interliniat, yb = y + 1 + it.y2 * interliniat;
            DibuixaLinia(it, QPointF(it.x1, ya), QPointF(it.x2, yb));
            baixItem = yb;
        } else if (EsTexteDeCos(it.tipus)) {
            // Only the difference of Y2 and Y1 counts, as the box's height; its top depends on the
            // lines above.
            const double baixCaixa = it.y2 != 0 ? filaTop + (it.y2 - it.y1) : 0;
            const QRectF caixa = DibuixaTexte(it, TexteItem(it, fila, static_cast<int>(fila.index) + 1), it.x1, filaTop, baixCaixa);
            filaAlt = std::max(filaAlt, caixa.bottom() - filaTop);
            baixItem = filaTop + filaAlt;
        } else if (it.tipus == tipus_item::Cos) {
            // A nested body's Y2 is the gap from the top of the current line to its first row.
            filaTop += it.y2;
            filaTop = DibuixaCosNiat(it, fila, filaTop);
            baixItem = filaTop;
        }
        baix = std::max(baix, baixItem);
    }
    // A row that prints less than one line spacing, or nothing, still takes one.
    return std::max(baix - y, interliniat);
}

// The nested rows of a parent row are wanted to measure it, to print it and to sum it, so the
// first call runs the query and keeps the result. A std::map does not move its elements, so the
// reference stays valid until the next document clears `niats_`.
const FilesConsulta& CompositorInforme::FilesNiat(const ItemInforme& cos, const Fila& pare) {
    const auto clau = std::make_pair(cos.numeroCos(), pare.index);
    auto it = niats_.find(clau);
    if (it == niats_.end()) {
        const QString consulta = cos.instruccioSql.isNull() ? QString() : cos.instruccioSql.toString();
        FilesConsulta files;
        if (!consulta.trimmed().isEmpty()) files = LlegeixFiles(e_.connexio, consulta, CondicionsCos(cos, pare, false));
        it = niats_.emplace(clau, std::move(files)).first;
    }
    return it->second;
}

// Texts stand Y1 line spacings below the top of their row: with a spacing of 5, texts at Y1 = 0
// and 1 go at 0 and 5, and the next row starts at 10. With no spacing they all start level, and
// the next row goes under the tallest. No page break falls in here, because the result counts as
// part of the parent row's height.
double CompositorInforme::DibuixaCosNiat(const ItemInforme& cos, const Fila& pare, double inici) {
    const double interliniat = cos.interliniat.isNull() ? 0 : cos.interliniat.toDouble();
    const FilesConsulta& files = FilesNiat(cos, pare);
    double top = inici;
    for (size_t r = 0; r < files.files.size(); ++r) {
        const Fila fila{&files, r};
        double darrer = top, mesAlt = 0;
        for (const ItemInforme& it : e_.definicio.itemsCos(cos.numeroCos())) {
            if (!EsTexteDeCos(it.tipus)) continue;
            const double t = top + interliniat * it.y1;
            const double baixCaixa = it.y2 != 0 ? t + (it.y2 - it.y1) : 0;
            const QRectF caixa = DibuixaTexte(it, TexteItem(it, fila, static_cast<int>(r) + 1), it.x1, t, baixCaixa);
            darrer = std::max(darrer, t);
            mesAlt = std::max(mesAlt, caixa.height());
        }
        top = darrer + (interliniat > 0 ? interliniat : mesAlt);
    }
    return top;
}

// Totals go by column name and not by body: two bodies that sum a column of the same name add to
// one total.
void CompositorInforme::Suma(const ItemInforme& cos, const Fila& fila, bool niat) {
    for (const ItemInforme& it : e_.definicio.itemsCos(cos.numeroCos())) {
        if (it.tipus == tipus_item::Cos) {
            // Rows are summed as deep as they print: a body on the page and
            // the bodies it holds, never further.
            if (niat) continue;
            const FilesConsulta& files = FilesNiat(it, fila);
            for (size_t r = 0; r < files.files.size(); ++r) Suma(it, Fila{&files, r}, true);
            continue;
        }
        if (!it.sumar || it.text().trimmed().isEmpty()) continue;
        const Value v = fila.valor(it.text());
        // Null adds nothing. The name is trimmed and lowered exactly as TexteItem does to find the
        // total again.
        if (!v.isNull()) sumes_[it.text().trimmed().toLower()] += v.toMoney();
    }
}

// Barcode values are formatted and cut to `longitudMaxima` like any other field, so the bars carry
// the resulting text. A composed text returns early and is not cut.
QString CompositorInforme::TexteItem(const ItemInforme& it, const Fila& fila, int numRegistre) const {
    using namespace tipus_item;
    QString text;
    switch (it.tipus) {
    case Texte:
    case TexteSuma: text = it.text(); break;
    case Camp:
    case CampCB39:
    case CampCB128C: text = TexteValor(fila.valor(it.text()), it.formatNumeric); break;
    case DataImpressio:
    case HoraImpressio: text = TexteMomentImpressio(it.tipus, e_.ara, it.formatNumeric); break;
    case NumeroPagina: text = TexteValor(Value(pagina_), it.formatNumeric); break;
    case NumeroRegistre: text = TexteValor(Value(numRegistre), it.formatNumeric); break;
    case ValorSuma: {
        // A column with nothing summed yet prints as zero. `sumes_` is not cleared between pages,
        // so the figure runs from the document's first row to the last one on this page.
        const auto s = sumes_.find(it.text().trimmed().toLower());
        text = TexteValor(Value(s == sumes_.end() ? Money() : s->second), it.formatNumeric);
        break;
    }
    case Filtre: text = e_.respostes.texte(it.text()); break;
    case TexteCompost: {
        const QString compost = it.instruccioSql.isNull() ? QString() : it.instruccioSql.toString();
        return OmpleTexteCompost(compost, [&](const QString& camp) { return TexteValor(fila.valor(camp), Value()); });
    }
    default: break;
    }
    return Retalla(text, it.longitudMaxima);
}

QRectF CompositorInforme::DibuixaTexte(const ItemInforme& it, const QString& text, double x, double top, double baix) {
    const FormatTexte format = FormatTexteDe(Value(it.tipus), it.nomFont, it.midaFont, it.negreta, it.italica, it.color,
                                             it.alineacio, it.interliniat, Value(it.multiLinia));
    PosaFontTexte(superficie_, format, kAmpliacioPaper);
    if (it.tipus == tipus_item::CampCB39 || it.tipus == tipus_item::CampCB128C)
        return DibuixaCodiBarresItem(superficie_, format, text, x, top);
    LlocTexte lloc;
    lloc.x1 = x;
    lloc.top = top;
    lloc.x2 = it.x2;
    lloc.ampleDocument = ampleDoc_;
    // `baix` counts only for a composed text. A multi-line text gets its bottom from the item's
    // own Y1 and Y2, and for other kinds the argument has no effect.
    if (format.tipusCamp == tipus_item::TexteCompost) lloc.baix = baix;
    else if (format.multiLinia) lloc.baix = BaixMultiLinia(top, it.y1, it.y2);
    // Rows grow by the heights of what they print; widths are never used here.
    return DibuixaTexteItem(superficie_, format, text, lloc, AmpleCaixa::NoCal);
}

void CompositorInforme::DibuixaLinia(const ItemInforme& it, const QPointF& a, const QPointF& b) {
    PlomaItem ploma = PlomaDeItem(it.gruix, it.interliniat, it.color);
    // Scales the width to the device: 2 screen pixels at 1200 per inch are 2 * 1200 / 96 = 25. The
    // minimum of 1 keeps a thin line from rounding to 0 on a coarse device.
    ploma.gruix = std::max(1, static_cast<int>(std::lround(ploma.gruix * pixelsPerPolzada_ / kPixelsPantalla)));
    DibuixaLiniaOCaixa(superficie_, it.tipus, a, b, ploma);
}

void CompositorInforme::DibuixaImatge(const ItemInforme& it, const Fila& fila, double y1) {
    // A picture from its file (kind 3), or named by a column of the row (kind 4:
    // a path, or the picture's own bytes). One that cannot be read prints
    // nothing; on paper a picture has no frame.
    QImage imatge;
    if (it.tipus == tipus_item::Imatge) {
        imatge = CarregaImatgeItem(it.text());
    } else {
        const Value v = fila.valor(it.text());
        if (v.type() == Value::Type::Bytes) imatge.loadFromData(v.toBytes());
        else if (!v.isNull()) imatge = CarregaImatgeItem(v.toString());
    }
    DibuixaImatgeItem(superficie_, imatge, QRectF(it.x1, y1, it.x2, it.y2), CodiInterliniat(it.interliniat),
                      kAmpliacioPaper);
}

}  // namespace orvalda
