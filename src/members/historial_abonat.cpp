/*
 * Builds the SQL for a member's receipts and turnstile passages, narrowed by a filter, and sets up
 * the grids that show them. The member's code stays a ? parameter for the caller to bind. Each
 * query selects the same columns whatever the filter, so a grid's headings and widths hold for all
 * of them.
 */
#include "members/historial_abonat.h"

#include <QHeaderView>
#include <QTableView>

#include "forms/amplada_columnes.h"
#include "forms/model_consulta.h"

namespace orvalda {
namespace {

struct Columna {
    const char* titol;
    bool amagada;
    int amplada;  // pixels, the least the column takes
};

// Matches columns by position alone, so each list must follow the order of its Select. Hidden
// columns get no minimum width.
void prepara(QTableView& grid, ModelConsulta& model, std::initializer_list<Columna> columnes) {
    AmpladaColumnes& amplades = AmpladaColumnes::de(grid);
    int i = 0;
    for (const Columna& c : columnes) {
        model.setTitol(i, QString::fromUtf8(c.titol));
        grid.setColumnHidden(i, c.amagada);
        if (!c.amagada) amplades.setMinim(i, c.amplada);
        ++i;
    }
}

}  // namespace

// Each condition starts with " And" to follow the Where. The last three filters do not overlap: a
// receipt with both DataCobrament and DataImpagament set is listed under Impagats, not Cobrats.
QString ConsultaRebuts(FiltreRebuts filtre) {
    QString condicio;
    switch (filtre) {
    case FiltreRebuts::Tots: break;
    case FiltreRebuts::Cobrats: condicio = QStringLiteral(" And DataCobrament Is Not Null And DataImpagament Is Null"); break;
    case FiltreRebuts::Impagats: condicio = QStringLiteral(" And DataImpagament Is Not Null"); break;
    case FiltreRebuts::Pendents: condicio = QStringLiteral(" And DataCobrament Is Null And DataImpagament Is Null"); break;
    }
    // Desc applies to NumFactura only, so series run upwards with the highest number first in
    // each.
    return QStringLiteral("Select Serie, NumFactura, CodiSoci, Data, Import, DataCobrament, DataImpagament "
                          "From Rebuts Where CodiSoci = ?") +
           condicio + QStringLiteral(" Order By Serie, NumFactura Desc");
}

QString ConsultaRegistre(FiltreRegistre filtre) {
    QString condicio;
    switch (filtre) {
    case FiltreRegistre::Tots: break;
    case FiltreRegistre::Correctes: condicio = QStringLiteral(" And Correcte <> 0"); break;
    // A passage whose flag was never set counts as refused, as a Null Yes/No reads False.
    case FiltreRegistre::Incorrectes: condicio = QStringLiteral(" And (Correcte = 0 Or Correcte Is Null)"); break;
    }
    return QStringLiteral("Select CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque "
                          "From RegistreEntrades Where CodiSoci = ?") +
           condicio + QStringLiteral(" Order By DataRegistre Desc, HoraEntrada Desc");
}

// Serie and CodiSoci, columns 0 and 2, are read but kept hidden.
void PreparaGridRebuts(QTableView& grid, ModelConsulta& model) {
    prepara(grid, model,
            {{"Serie", true, 0}, {"Nº", false, 100}, {"CodiSoci", true, 0}, {"Data", false, 90},
             {"Import", false, 90}, {"Cobrat", false, 90}, {"Impagat", false, 90}});
}

void PreparaGridRegistre(QTableView& grid, ModelConsulta& model) {
    prepara(grid, model,
            {{"CodiSoci", true, 0}, {"Data", false, 90}, {"Hora", false, 70}, {"Torn", false, 50},
             {"Ok", false, 40}, {"Perque", false, 220}});
}

}  // namespace orvalda
