// What the report-definition windows share: the area of the user's rights
// they obey, the texts of their common messages, the four question types of
// a filter, and the filter list that both the general definition and a body
// show (its query and its grid's columns).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "data/recordset.h"
#include "data/value.h"

class QTableView;

namespace orvalda {

struct Context;
class Connection;
class ModelConsulta;

// The report definitions' letter in the user's rights (1-based).
constexpr int kPosicioInformes = 8;
// Whether the user may change report definitions ("E" at that position).
bool TeEscripturaInformes(const Context& context);

// A report or a body holds at most five filters.
constexpr int kMaxFiltresInforme = 5;
inline const QString kNomesCincFiltres = QStringLiteral("Només es poden assignar 5 filtres");
inline const QString kSegurEsborrar = QStringLiteral("¿Segur que vol esborrar aquest element?");
inline const QString kCampObligatoriBuit = QStringLiteral("Camp obligatori buit");
inline const QString kClauDuplicada = QStringLiteral("Clau duplicada");
inline const QString kCalPosarCamp = QStringLiteral("Cal posar un camp");
// A stored row that another station deleted while the window showed it.
inline const QString kElementDesaparegut = QStringLiteral("Aquest element ja no existeix: l'ha esborrat un altre usuari");
inline const QString kInformeDesaparegut = QStringLiteral("Aquest informe ja no existeix: l'ha esborrat un altre usuari");

// `ImpressionsFiltres.TipusDada` 0..3 as the filter editor offers them and
// the filter lists name them: "Sí/No", "Data", "Alfanumèric", "Desplegable".
const QStringList& TextosTipusFiltre();
constexpr int kTipusFiltreDesplegable = 3;

// Reads the filters of one level of a report into the model, ordered by
// column: Clau, NumCos, NomCamp, Titol, TipusDada and the type's text as
// Descripcio (columns 0 to 5). A Null level lists nothing.
void ObreLlistaFiltres(ModelConsulta& model, const QString& clau, const Value& numCos);

// Hides the grid's key columns and gives the shown ones their captions and
// widths (in twips, as the system laid its grids out), then makes the first
// row current. Nothing when the model has no columns (its query failed).
struct ColumnaGraella {
    int columna;
    const char* titol;
    int twips;
};
void ColumnesGraella(QTableView& grid, ModelConsulta& model, const std::vector<int>& amagades,
                     const std::vector<ColumnaGraella>& visibles);
// The filter list's grid as both windows show it.
void ColumnesGraellaFiltres(QTableView& grid, ModelConsulta& model, int twipsCamp, int twipsTitol);

// The source query of a level of a report: the report's own for 0, body n's
// (the item of kind 7 whose `NomCamp` holds n) otherwise; a Null query reads
// as "". Nothing when the report or the body is not there.
std::optional<QString> ConsultaNivell(Connection& connexio, const QString& clau, int numCos);
// The columns of a source query, learnt by preparing its one-row form, never
// by running it; none when the query is blank or no longer prepares.
std::vector<FieldInfo> ColumnesNivell(Connection& connexio, const QString& consulta);

// A stored number as a box shows it, with the decimal comma.
QString TextNumero(const Value& valor);

// Twips (1/1440 inch) in screen pixels at the system's 15 twips a pixel.
constexpr int Twips(int t) { return t / 15; }

}  // namespace orvalda
