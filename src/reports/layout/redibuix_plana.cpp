#include "reports/layout/redibuix_plana.h"

#include <cmath>

#include "data/connection.h"
#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/finestres_informes.h"
#include "reports/layout/dades_vista.h"
#include "reports/layout/dibuix_items.h"
#include "reports/layout/element_plana.h"
#include "reports/layout/superficie_mm.h"
#include "reports/layout/texte_exemple.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

// Ticks from the base line at 5: every millimetre, every 5 and every 10.
struct PassadaRegle {
    int pas;
    double fins;
};
constexpr PassadaRegle kPassades[] = {{1, 10}, {5, 15}, {10, 20}};
constexpr double kBaseRegle = 5;

float Coordenada(const Recordset& item, const char* columna) {
    const Value v = item.value(QString::fromLatin1(columna));
    return v.isNull() ? 0.0f : static_cast<float>(v.toDouble());
}

// A page item: the stored coordinates moved down by what grew above it.
struct ItemPagina {
    int tipus;
    int numLinia;
    float x1, y1, x2, y2;
};

ItemPagina LlegeixItemPagina(const Recordset& item, float desplacament) {
    ItemPagina it{};
    const Value tipus = item.value(QStringLiteral("TipusCamp"));
    it.tipus = tipus.isNull() ? 0 : static_cast<int>(tipus.toLong());
    it.numLinia = static_cast<int>(item.value(QStringLiteral("NumLinia")).toLong());
    it.y1 = Coordenada(item, "Y1");
    it.y2 = Coordenada(item, "Y2");
    it.x1 = Coordenada(item, "X1");
    it.x2 = Coordenada(item, "X2");
    if (!ValorBoolea(item.value(QStringLiteral("Absolut")))) {
        it.y1 += desplacament;
        // A picture's Y2 is its height; an item ending at 0 keeps 0.
        const bool imatge = it.tipus == tipus_item::Imatge || it.tipus == tipus_item::ImatgeEnCamp;
        if (it.y2 != 0 && !imatge) it.y2 += desplacament;
    }
    return it;
}

QString NomCampOBuit(const Recordset& fila) {
    const Value nom = fila.value(QStringLiteral("NomCamp"));
    return nom.isNull() ? QString() : nom.toString();
}

FormatTexte FormatTexteFila(const Recordset& fila) {
    auto v = [&fila](const char* columna) { return fila.value(QString::fromLatin1(columna)); };
    return FormatTexteDe(v("TipusCamp"), v("NomFont"), v("MidaFont"), v("Negreta"), v("Italica"), v("Color"),
                         v("Alineacio"), v("Interliniat"));
}

// A text of the page: its sample in its font, framed in black. An open-ended
// composite text pushes the items below it down by its height.
void DibuixaTextePagina(Redibuix& r, const Recordset& fila, const ItemPagina& it) {
    const QString text = TexteExemple(ItemExempleDe(fila), r.columnesOrigen, r.ara);
    const FormatTexte format = FormatTexteFila(fila);
    PosaFontTexte(r.plana, format, r.ampliacio);
    const QRectF caixa = DibuixaTexteItem(r.plana, format, text, it.x1, it.x1, it.x2, it.y1, it.y2);
    const bool compost = it.tipus == tipus_item::TexteCompost;
    if (compost && it.y2 == 0) r.desplacament += static_cast<float>(caixa.bottom() - caixa.top());
    r.plana.DrawWidth = 1;
    r.plana.Rectangle(caixa.topLeft(), caixa.bottomRight(), Qt::black);
    r.elements.AfegeixElement(static_cast<float>(caixa.left()), static_cast<float>(caixa.top()),
                              static_cast<float>(caixa.right()), static_cast<float>(caixa.bottom()), 0, it.numLinia,
                              0, it.tipus, compost ? QString() : NomCampOBuit(fila));
}

void DibuixaItemPagina(Redibuix& r, const Recordset& fila, const ItemPagina& it) {
    switch (it.tipus) {
    case tipus_item::Linia:
    case tipus_item::Caixa: {
        const PlomaItem ploma = PlomaDeItem(fila.value(QStringLiteral("Gruix")), fila.value(QStringLiteral("Interliniat")),
                                            fila.value(QStringLiteral("Color")));
        DibuixaLiniaOCaixa(r.plana, it.tipus, QPointF(it.x1, it.y1), QPointF(it.x2, it.y2), ploma);
        r.elements.AfegeixElement(it.x1, it.y1, it.x2, it.y2, 0, it.numLinia, 0, it.tipus, QString());
        break;
    }
    case tipus_item::Texte:
    case tipus_item::Camp:
    case tipus_item::DataImpressio:
    case tipus_item::HoraImpressio:
    case tipus_item::NumeroPagina:
    case tipus_item::TexteSuma:
    case tipus_item::ValorSuma:
    case tipus_item::NumeroRegistre:
    case tipus_item::TexteCompost:
    case tipus_item::Filtre:
    case tipus_item::CampCB39:
    case tipus_item::CampCB128C:
        DibuixaTextePagina(r, fila, it);
        break;
    default:
        // Kinds without a drawing of their own are neither drawn nor listed.
        break;
    }
}

}  // namespace

int MmSencersRegle(double mm) { return static_cast<int>(std::nearbyint(mm)); }

void DibuixaReglaHoritzontal(SuperficieMm& regla, double ample) {
    regla.Linia(QPointF(0, kBaseRegle), QPointF(ample, kBaseRegle), Qt::black);
    const int darrer = MmSencersRegle(ample);
    for (const PassadaRegle& passada : kPassades)
        for (int i = 0; i <= darrer; i += passada.pas)
            regla.Linia(QPointF(i, kBaseRegle), QPointF(i, passada.fins), Qt::black);
}

void DibuixaReglaVertical(SuperficieMm& regla, double alt) {
    regla.Linia(QPointF(kBaseRegle, 0), QPointF(kBaseRegle, alt), Qt::black);
    const int darrer = MmSencersRegle(alt);
    for (const PassadaRegle& passada : kPassades)
        for (int i = 0; i <= darrer; i += passada.pas)
            regla.Linia(QPointF(kBaseRegle, i), QPointF(passada.fins, i), Qt::black);
}

bool DibuixaItemsPagina(Redibuix& r) {
    r.elements.Buida();
    r.desplacament = 0;
    r.columnesOrigen.clear();
    Recordset definicio(r.connexio, QStringLiteral("Select * From ImpressionsDefinicioGeneral Where Clau = ?"), {r.clau});
    if (definicio.eof()) throw InformeDesaparegut();
    if (ValorBoolea(definicio.value(QStringLiteral("Proporcional")))) return false;

    const Value consulta = definicio.value(QStringLiteral("InstruccioSQL"));
    if (consulta.isNull()) {
        for (int i = 0; i < definicio.fieldCount(); ++i) r.columnesOrigen.push_back(definicio.field(i));
    } else {
        r.columnesOrigen = ColumnesNivell(r.connexio, consulta.toString());
    }

    Recordset items(r.connexio,
                    QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? And NumCos = 0 "
                                   "Order By Y1, X1"),
                    {r.clau});
    for (; !items.eof(); items.moveNext()) DibuixaItemPagina(r, items, LlegeixItemPagina(items, r.desplacament));
    return true;
}

}  // namespace orvalda
