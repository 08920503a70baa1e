// A report definition as the print engine reads it, whole, before printing:
// the general row, the items of the page and of every body, the relations
// that tie each body to its parent's rows and the filters asked at print
// time. The key always travels as a bound parameter.
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "data/value.h"

namespace orvalda {

class Connection;

struct ItemInforme {
    int numCos = 0;
    int numLinia = 0;
    int tipus = 0;
    Value nomCamp;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Null reads as 0
    Value gruix, color, interliniat, nomFont, midaFont, negreta, italica, alineacio;
    Value longitudMaxima, instruccioSql, formatNumeric;
    bool multiLinia = false;
    bool sumar = false;
    bool absolut = false;
    int imprimirEnPlanes = 0;

    QString text() const { return nomCamp.isNull() ? QString() : nomCamp.toString(); }
    // A body item's number: its `NomCamp` as a whole number from 1; -1 when
    // it is none, so that such a body never holds the page's items.
    int numeroCos() const;
};

struct RelacioInforme {
    int numCos1 = 0;  // the parent: 0 the page
    int numCos2 = 0;  // the body
    QString nomCamp1;  // column of the parent's query
    QString nomCamp2;  // column of the body's query, "[Taula].[Camp]"
};

struct FiltreInforme {
    int numCos = 0;
    QString nomCamp;  // the filtered column or expression
    QString titol;
    int tipusDada = 0;  // 0 Sí/No, 1 Data, 2 Alfanumèric, 3 Desplegable
    QString contingut;  // a drop-down's query or value list
    QString tipusCamp;  // "0" text, "1" number, "2" date, "3" yes/no
};

struct DefinicioInforme {
    QString clau;
    QString impresora;
    Value instruccioSql;
    bool proporcional = false;
    bool etiqueta = false;
    double x1 = 0, y1 = 0, deltaX = 0, deltaY = 0;
    int numX = 0, numY = 0;
    // Items by `NumCos` (0 the page), each list by `Y1` then `X1`.
    std::map<int, std::vector<ItemInforme>> items;
    std::vector<RelacioInforme> relacions;
    std::vector<FiltreInforme> filtres;

    const std::vector<ItemInforme>& itemsCos(int numCos) const;
    std::vector<RelacioInforme> relacionsCos(int numCos) const;
    std::vector<const FiltreInforme*> filtresCos(int numCos) const;
    bool teConsulta() const { return !instruccioSql.isNull() && !instruccioSql.toString().trimmed().isEmpty(); }
};

// ADO's "no current record": the definition is not in the file.
constexpr long kInformeInexistent = 3021;
// ADO's "arguments in conflict": a body the engine cannot lay out.
constexpr long kCossosIncorrectes = 3001;

// Throws Error kInformeInexistent when no definition has that key, and
// kCossosIncorrectes when its bodies cannot print (ComprovaCossos).
DefinicioInforme LlegeixDefinicio(Connection& connexio, const QString& clau);

// Refuses, before anything prints, a definition whose bodies cannot be laid
// out: a body reached from the page whose number is not a whole number from
// 1 ("x", "0", "" as an imported or scripted definition may hold), or a body
// that holds itself, directly or through the bodies it holds. The message
// names the report and the body. Linear in the definition's items.
void ComprovaCossos(const DefinicioInforme& definicio);

}  // namespace orvalda
