/*
 * Reads a report definition from its tables into one DefinicioInforme and refuses it when its
 * bodies cannot be laid out. LlegeixDefinicio takes the general row first, then the items,
 * relations and filters in a fixed order, and ends with ComprovaCossos, which needs the items
 * loaded. From then on the definition is looked up by body number, with 0 for the page. The
 * lookups of items and filters point into the definition, so it must stay alive and unchanged
 * while their results are in use.
 */
#include "reports/impressio/definicio_informe.h"

#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "platform/error.h"
#include "reports/cossos_informe.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

double Nombre(const Recordset& r, const char* columna) {
    const Value v = r.value(QString::fromLatin1(columna));
    return v.isNull() ? 0.0 : v.toDouble();
}
// Drops the decimals and turns Null into 0, so an item without a `NumCos` belongs to the page.
int Sencer(const Recordset& r, const char* columna) { return static_cast<int>(Nombre(r, columna)); }
// Leaves Null as it is, for fields whose readers tell it apart from 0 or an empty text.
Value V(const Recordset& r, const char* columna) { return r.value(QString::fromLatin1(columna)); }
QString Text(const Recordset& r, const char* columna) {
    const Value v = V(r, columna);
    return v.isNull() ? QString() : v.toString();
}

ItemInforme LlegeixItem(const Recordset& r) {
    ItemInforme it;
    it.numCos = Sencer(r, "NumCos");
    it.numLinia = Sencer(r, "NumLinia");
    it.tipus = Sencer(r, "TipusCamp");
    it.nomCamp = V(r, "NomCamp");
    it.x1 = Nombre(r, "X1");
    it.y1 = Nombre(r, "Y1");
    it.x2 = Nombre(r, "X2");
    it.y2 = Nombre(r, "Y2");
    it.gruix = V(r, "Gruix");
    it.color = V(r, "Color");
    it.interliniat = V(r, "Interliniat");
    it.nomFont = V(r, "NomFont");
    it.midaFont = V(r, "MidaFont");
    it.negreta = V(r, "Negreta");
    it.italica = V(r, "Italica");
    it.alineacio = V(r, "Alineacio");
    it.longitudMaxima = V(r, "LongitudMaxima");
    it.instruccioSql = V(r, "InstruccioSQL");
    it.formatNumeric = V(r, "FormatNumeric");
    it.multiLinia = ValorBoolea(V(r, "MultiLinia"));
    it.sumar = ValorBoolea(V(r, "Sumar"));
    it.absolut = ValorBoolea(V(r, "Absolut"));
    it.imprimirEnPlanes = Sencer(r, "ImprimirEnPlanes");
    return it;
}

}  // namespace

int ItemInforme::numeroCos() const { return NumeroCos(text()).value_or(-1); }

const std::vector<ItemInforme>& DefinicioInforme::itemsCos(int numCos) const {
    // Static, so that the reference returned for a body without items stays valid after the call.
    static const std::vector<ItemInforme> kCap;
    if (numCos < 0) return kCap;  // a body without a number holds nothing
    const auto it = items.find(numCos);
    return it == items.end() ? kCap : it->second;
}

// Returns copies, in the order they were read in.
std::vector<RelacioInforme> DefinicioInforme::relacionsCos(int numCos) const {
    std::vector<RelacioInforme> r;
    for (const RelacioInforme& rel : relacions)
        if (rel.numCos2 == numCos) r.push_back(rel);
    return r;
}

// The pointers lead into `filtres` and hold only until that vector changes.
std::vector<const FiltreInforme*> DefinicioInforme::filtresCos(int numCos) const {
    std::vector<const FiltreInforme*> r;
    for (const FiltreInforme& f : filtres)
        if (f.numCos == numCos) r.push_back(&f);
    return r;
}

DefinicioInforme LlegeixDefinicio(Connection& connexio, const QString& clau) {
    DefinicioInforme d;
    {
        // Each block destroys its Recordset before the next query opens.
        Recordset g(connexio, QStringLiteral("Select * From ImpressionsDefinicioGeneral Where Clau = ?"), {clau});
        if (g.eof())
            throw Error(kInformeInexistent, QStringLiteral("L'informe «%1» no existeix en aquesta base de dades.").arg(clau));
        d.clau = Text(g, "Clau");
        d.impresora = Text(g, "Impresora");
        d.instruccioSql = V(g, "InstruccioSQL");
        d.proporcional = ValorBoolea(V(g, "Proporcional"));
        d.etiqueta = ValorBoolea(V(g, "Etiqueta"));
        d.x1 = Nombre(g, "X1");
        d.y1 = Nombre(g, "Y1");
        d.deltaX = Nombre(g, "DeltaX");
        d.deltaY = Nombre(g, "DeltaY");
        d.numX = Sencer(g, "NumX");
        d.numY = Sencer(g, "NumY");
    }
    {
        // The printing code depends on this order: it starts a new line of a row when Y1 changes
        // and pushes items down by the bodies above them. NumLinia settles ties, so items at the
        // same place are drawn in a steady order.
        Recordset r(connexio,
                    QStringLiteral("Select * From ImpressionsDefinicioCamps Where Clau = ? Order By NumCos, Y1, X1, NumLinia"),
                    {clau});
        for (; !r.eof(); r.moveNext()) {
            const ItemInforme it = LlegeixItem(r);
            d.items[it.numCos].push_back(it);
        }
    }
    {
        Recordset r(connexio,
                    QStringLiteral("Select * From ImpressionsRelacions Where Clau = ? Order By NumCos2, NumLinia"), {clau});
        for (; !r.eof(); r.moveNext())
            d.relacions.push_back({Sencer(r, "NumCos1"), Sencer(r, "NumCos2"), Text(r, "NomCamp1"), Text(r, "NomCamp2")});
    }
    {
        Recordset r(connexio, QStringLiteral("Select * From ImpressionsFiltres Where Clau = ? Order By NumCos, NomCamp"),
                    {clau});
        for (; !r.eof(); r.moveNext())
            d.filtres.push_back({Sencer(r, "NumCos"), Text(r, "NomCamp"), Text(r, "Titol"), Sencer(r, "TipusDada"),
                                 Text(r, "InstruccioSQL"), Text(r, "TipusCamp").trimmed()});
    }
    // Runs last and on the whole definition, so the caller never receives one whose bodies hold
    // themselves.
    ComprovaCossos(d);
    return d;
}

void ComprovaCossos(const DefinicioInforme& d) {
    // A walk from the page through the bodies each body holds, with a stack
    // of its own (a long chain of bodies cannot exhaust the program's), each
    // body's items gone through once: a body met again while it is still
    // on the way down holds itself.
    enum class Estat { Pendent, EnCami, Fet };
    // A number not met before enters the map as Pendent, because that is the enumerator with value
    // 0.
    std::map<int, Estat> estat;
    struct Pas {
        int numero;
        size_t seguent;  // the next of its items to look at
    };
    std::vector<Pas> cami;
    // Also catches the -1 that numeroCos gives for a text that is no number. A body numbered 0
    // would stand for the page's own items.
    const auto numero = [&d](const ItemInforme& cos) {
        const int n = cos.numeroCos();
        if (n < 1)
            throw Error(kCossosIncorrectes, QStringLiteral("El cos «%1» de l'informe «%2» no té un número vàlid: "
                                                           "ha de ser un nombre enter a partir d'1.")
                                                .arg(cos.text(), d.clau));
        return n;
    };
    const auto entra = [&](const ItemInforme& cos) {
        const int n = numero(cos);
        Estat& e = estat[n];
        // A body may be held by several others. Its items were gone through without finding a
        // loop, so they are not walked again, which keeps the work linear.
        if (e == Estat::Fet) return;
        if (e == Estat::EnCami) {
            QStringList entremig;
            // `n` is on the way down, so it is in `cami` and the search ends. If the page holds 1,
            // 1 holds 2, 2 holds 3 and 3 holds 2, `cami` is 1, 2, 3: the search stops at 2 and the
            // message names 3 as the body in between. A body that holds itself directly leaves the
            // list empty.
            size_t i = 0;
            while (cami[i].numero != n) ++i;
            for (++i; i < cami.size(); ++i) entremig << QString::number(cami[i].numero);
            QString text = QStringLiteral("El cos %1 de l'informe «%2» es conté a si mateix").arg(n).arg(d.clau);
            if (entremig.size() == 1) text += QStringLiteral(" a través del cos %1").arg(entremig[0]);
            else if (entremig.size() > 1) text += QStringLiteral(" a través dels cossos %1").arg(entremig.join(QStringLiteral(", ")));
            throw Error(kCossosIncorrectes, text + QLatin1Char('.'));
        }
        e = Estat::EnCami;
        cami.push_back({n, 0});
    };
    // Only bodies that can be reached from the page are checked; one that nothing holds is not
    // refused.
    for (const ItemInforme& arrel : d.itemsCos(0)) {
        if (arrel.tipus != tipus_item::Cos) continue;
        entra(arrel);
        while (!cami.empty()) {
            Pas& pas = cami.back();
            const std::vector<ItemInforme>& items = d.itemsCos(pas.numero);
            while (pas.seguent < items.size() && items[pas.seguent].tipus != tipus_item::Cos) ++pas.seguent;
            if (pas.seguent == items.size()) {
                // Marked as done only once all the bodies below it are, so meeting it earlier
                // still counts as a loop.
                estat[pas.numero] = Estat::Fet;
                cami.pop_back();
                continue;
            }
            // `seguent` moves on before the step down, so on the way back the walk goes on with
            // the next item instead of entering the same body again.
            entra(items[pas.seguent++]);  // may grow `cami`: `pas` is not used after it
        }
    }
}

}  // namespace orvalda
