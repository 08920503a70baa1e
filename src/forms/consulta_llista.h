// The text work behind the configurable lists: the SELECT that the list
// viewer builds over a list's stored query, the expression it sorts by, the
// name a column is matched to a key by, and the fields a query offers to the
// column editor.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/statement.h"

namespace orvalda {

// Position of the first whole word `paraula`, in any letter case, outside
// quoted text and bracketed names, searched from `desDe`; -1 when none.
qsizetype CercaParaula(const QString& sql, const QString& paraula, qsizetype desDe = 0);

// The list's own SELECT: "Select " (or "Select Distinct " when the stored
// query says Distinct) + the column items joined by "," + the stored query
// from the blank before its FROM to its end + `filtre`. The stored query's
// select list is thus replaced and the rest taken as it is. Empty when the
// stored query has no FROM or there are no items.
QString ConsultaBaseLlista(const QString& sqlLlista, const QStringList& items, const QString& filtre);

// A column item without its alias: the text before its " As " word.
QString ExpressioOrdre(const QString& item);

// The name a column is matched to a key field by: the part of the item after
// its first ".", without "`", "[" and "]", enclosed in brackets.
QString NomCoincidencia(const QString& nomCamp);

// A field of a query as the column editor offers it.
struct CampConsulta {
    QString nom;      // as a recordset names it ("Taula.Columna" where a join shares a name)
    QString taula;    // base table, "" for an expression
    QString columna;  // base column, "" for an expression
    DeclaredType tipus;
};
std::vector<CampConsulta> CampsConsulta(const Statement& consulta);

// A name between the identifier brackets; a name holding "]" is written
// between double quotes instead (doubled inside), so it cannot end early.
QString EntreClaudators(const QString& nom);

// The entry the column editor offers for a field: "[nom]"; for a field whose
// name carries its table ("Taula.Columna") "[Taula].[Columna]", which selects
// that column of that table.
QString EntradaCamp(const CampConsulta& camp);

}  // namespace orvalda
