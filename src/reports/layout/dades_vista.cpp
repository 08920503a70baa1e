/*
 * Answers the layout view's questions about page size and item kind, and stores a dragged item's
 * new place. Each function reads its rows afresh through its own query, so nothing is cached
 * between calls. The page is settled in steps, where a later source replaces an earlier one: paper
 * of the printer kind, then the printer's own page, then the label size.
 */
#include "reports/layout/dades_vista.h"

#include "data/connection.h"
#include "data/context.h"
#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "platform/computer_name.h"
#include "platform/error.h"
#include "reports/finestres_informes.h"
#include "reports/layout/dibuix_items.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"

namespace orvalda {

InformeDesaparegut::InformeDesaparegut() : Error(error_numbers::kNoCurrentRecord, kInformeDesaparegut) {}

std::optional<QSizeF> PaginaTipusImpressora(Connection& connexio, const QString& ordinador, const QString& tipus) {
    // The computer's own row is tried before the shared "*" row, and the first one found decides.
    for (const QString& qui : {ordinador, QStringLiteral("*")}) {
        Recordset fila(connexio,
                       QStringLiteral("Select OrientacioVertical, AmplePaper, AltPaper From ImpressionsAssignacions "
                                      "Where Ordinador = ? And TipusImpresora = ?"),
                       {qui, tipus});
        if (fila.eof()) continue;
        // Paper sizes are stored in tenths of a millimetre: 2100 by 2970 gives 210 by 297, or 297
        // by 210 when the row is not vertical.
        const double ample = ValorNumeric(fila.value(1)) / 10, alt = ValorNumeric(fila.value(2)) / 10;
        if (ValorBoolea(fila.value(0))) return QSizeF(ample, alt);
        return QSizeF(alt, ample);
    }
    return std::nullopt;
}

QSizeF PaginaVista(Context& context, const QString& clau, const QString& impresora) {
    QSizeF pagina(0, 0);
    if (context.Impressions.UsarTipusImpressora)
        pagina = PaginaTipusImpressora(context.Connexio, NomOrdinador(), impresora).value_or(QSizeF(0, 0));
    // A width of 0 means no paper was found, because the switch is off, no row matched or the row
    // holds no width.
    if (pagina.width() == 0) pagina = PaginaImpressora(context, impresora);
    Recordset general(context.Connexio,
                      QStringLiteral("Select Etiqueta, DeltaX, DeltaY From ImpressionsDefinicioGeneral Where Clau = ?"),
                      {clau});
    // The row is needed for every report, not just labels, so a deleted report is noticed here
    // whatever the page size came from.
    if (general.eof()) throw InformeDesaparegut();
    if (ValorBoolea(general.value(0))) pagina = QSizeF(ValorNumeric(general.value(1)), ValorNumeric(general.value(2)));
    return pagina;
}

std::optional<int> TipusItem(Connection& connexio, const QString& clau, int numCos, int numLinia) {
    Recordset fila(connexio,
                   QStringLiteral("Select TipusCamp From ImpressionsDefinicioCamps "
                                  "Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   {clau, numCos, numLinia});
    if (fila.eof()) return std::nullopt;
    return static_cast<int>(fila.value(0).toLong());
}

void DesaDesplacament(Connection& connexio, const QString& clau, int numCos, int numLinia, int dX, int dY) {
    Recordset fila(connexio,
                   QStringLiteral("Select Clau, NumCos, NumLinia, TipusCamp, MultiLinia, X1, Y1, X2, Y2 "
                                  "From ImpressionsDefinicioCamps Where Clau = ? And NumCos = ? And NumLinia = ?"),
                   {clau, numCos, numLinia});
    if (fila.eof()) throw Error(error_numbers::kNoCurrentRecord, kElementDesaparegut);
    const bool dePagina = numCos == 0;
    // These are copies because `moure` may shorten them, and the far edges must use the shortened
    // values.
    double desplX = dX, desplY = dY;
    // The near edge stops at 0; the far corner then moves by what the near one did.
    auto moure = [&fila](const char* columna, double& despl) {
        const Value v = fila.value(QString::fromLatin1(columna));
        if (v.isNull()) return;
        double nou = v.toDouble() + despl;
        if (nou < 0) {
            nou = 0;
            // With X1 at 3 and a drag of -10, X1 becomes 0 and the shift becomes -3, so an X2 of
            // 50 goes to 47 and the width stays 47.
            despl = -v.toDouble();
        }
        fila.setValue(QString::fromLatin1(columna), nou);
    };
    auto suma = [&fila](const char* columna, double despl) {
        const Value v = fila.value(QString::fromLatin1(columna));
        if (!v.isNull()) fila.setValue(QString::fromLatin1(columna), v.toDouble() + despl);
    };
    auto sumaSiNoZero = [&fila, &suma](const char* columna, double despl) {
        const Value v = fila.value(QString::fromLatin1(columna));
        if (!v.isNull() && v.toDouble() != 0) suma(columna, despl);
    };
    // The near edges must move before any far edge, since only then is the shift that really
    // happened known.
    moure("X1", desplX);
    // An item inside a body keeps a row number in Y1, not millimetres, so the vertical drag is
    // ignored.
    if (dePagina) moure("Y1", desplY);
    const int tipus = static_cast<int>(fila.value(QStringLiteral("TipusCamp")).toLong());
    if (tipus == tipus_item::Linia || tipus == tipus_item::Caixa) {
        suma("X2", desplX);
        if (dePagina) suma("Y2", desplY);
    } else if (tipus == tipus_item::TexteCompost) {
        suma("X2", desplX);
        if (dePagina) sumaSiNoZero("Y2", desplY);
    } else if (EsMultiLinia(tipus, fila.value(QStringLiteral("MultiLinia")))) {
        // Its X2 and Y2 bound the lines it breaks into: they keep their
        // distance from X1 and Y1, so the text lands with the lines it had.
        // A 0 (no edge) stays 0, and so whether an edge bounds it never
        // changes with a drag.
        sumaSiNoZero("X2", desplX);
        if (dePagina) sumaSiNoZero("Y2", desplY);
    }
    // When the coordinates are Null nothing was set, and there is no edit to store.
    if (fila.editMode() != Recordset::EditMode::None) fila.update();
}

}  // namespace orvalda
