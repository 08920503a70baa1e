/*
 * Shared pieces of the report windows: the access check, the query and columns of a level, and the
 * filling and layout of their grids. A level is 0 for the report itself or a body's number;
 * `ConsultaNivell` fetches its query, whose text `ColumnesNivell` can turn into columns. For
 * filters, `ObreLlistaFiltres` opens the model first and `ColumnesGraellaFiltres` then lays out
 * the grid by the column positions of that query.
 */
#include "reports/finestres_informes.h"

#include <QTableView>

#include "data/columnes_consulta.h"
#include "data/context.h"
#include "data/sql_helpers.h"
#include "forms/amplada_columnes.h"
#include "forms/estat_edicio.h"
#include "forms/model_consulta.h"
#include "forms/text_helpers.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"

namespace orvalda {

bool TeEscripturaInformes(const Context& context) {
    return TeEscriptura(LletraAcces(context.AccessosUsuari, kPosicioInformes));
}

// The order is part of the data: each position is the `TipusDada` code that `ObreLlistaFiltres`
// shows with that text.
const QStringList& TextosTipusFiltre() {
    static const QStringList textos = {QStringLiteral("Sí/No"), QStringLiteral("Data"), QStringLiteral("Alfanumèric"),
                                       QStringLiteral("Desplegable")};
    return textos;
}

std::optional<QString> ConsultaNivell(Connection& connexio, const QString& clau, int numCos) {
    std::optional<Recordset> origen;
    if (numCos == 0)
        origen.emplace(connexio, QStringLiteral("Select InstruccioSQL From ImpressionsDefinicioGeneral Where Clau = ?"),
                       std::vector<Value>{clau});
    else
        origen.emplace(connexio,
                       QStringLiteral("Select InstruccioSQL From ImpressionsDefinicioCamps "
                                      "Where Clau = ? And TipusCamp = ? And NomCamp = ?"),
                       std::vector<Value>{clau, tipus_item::Cos, QString::number(numCos)});
    // No row gives nothing, while a row with a Null query gives an empty text, so a caller can
    // tell a missing level from one without a query.
    if (origen->eof()) return std::nullopt;
    const Value consulta = origen->value(0);
    return consulta.isNull() ? QString() : consulta.toString();
}

std::vector<FieldInfo> ColumnesNivell(Connection& connexio, const QString& consulta) {
    if (TreuBlancs(consulta).isEmpty()) return {};
    try {
        return ColumnesConsulta(connexio, SQLPrimerRegistre(consulta));
    } catch (const Error&) {
        // A query that cannot be used looks the same as a blank one: no columns and no message.
        return {};
    }
}

QString TextNumero(const Value& valor) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0,3". From 1e15 upwards
    // the text takes exponent form.
    if (valor.type() == Value::Type::Double)
        return QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return valor.toString();
}

void ObreLlistaFiltres(ModelConsulta& model, const QString& clau, const Value& numCos) {
    const QStringList& textos = TextosTipusFiltre();
    // The texts are quoted without escaping, so none may contain an apostrophe.
    auto literal = [&textos](int i) { return QLatin1Char('\'') + textos.at(i) + QLatin1Char('\''); };
    // Codes 0, 1 and 2 are tested in turn; any other number, not just 3, reads "Desplegable".
    const QString tipus =
        SQLIIf(QStringLiteral("TipusDada=0"), literal(0),
               SQLIIf(QStringLiteral("TipusDada=1"), literal(1),
                      SQLIIf(QStringLiteral("TipusDada=2"), literal(2), literal(3))));
    model.obre(QStringLiteral("Select Clau, NumCos, NomCamp, Titol, TipusDada, %1 As Descripcio "
                              "From ImpressionsFiltres Where Clau = ? And NumCos = ? "
                              "Order By Clau, NumCos, NomCamp")
                   .arg(tipus),
               {clau, numCos});
}

void ColumnesGraella(QTableView& grid, ModelConsulta& model, const std::vector<int>& amagades,
                     const std::vector<ColumnaGraella>& visibles) {
    if (model.columnCount() == 0) return;
    for (int column : amagades) grid.setColumnHidden(column, true);
    // The designed widths are the least each column takes; a caption or a
    // value that needs more widens it.
    AmpladaColumnes& amplades = AmpladaColumnes::de(grid);
    for (const ColumnaGraella& c : visibles) {
        model.setTitol(c.columna, QString::fromUtf8(c.titol));
        amplades.setMinim(c.columna, Twips(c.twips));
    }
    // Starts on the first visible column of the first row, as column 0 may be hidden.
    if (model.rowCount() > 0 && !visibles.empty()) grid.setCurrentIndex(model.index(0, visibles.front().columna));
}

void ColumnesGraellaFiltres(QTableView& grid, ModelConsulta& model, int twipsCamp, int twipsTitol) {
    // Positions in the `Select` of `ObreLlistaFiltres`: `Clau`, `NumCos` and the raw `TipusDada`
    // are hidden, and column 5 shows the type as text. A change to that list must be matched here.
    ColumnesGraella(grid, model, {0, 1, 4}, {{2, "Camp", twipsCamp}, {3, "Títol", twipsTitol}, {5, "Tipus", 1500}});
}

}  // namespace orvalda
