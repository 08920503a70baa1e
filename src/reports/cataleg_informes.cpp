/*
 * Copies and deletes a report definition by running one statement per table over fixed lists of
 * table names. A copy is made inside the database, with `Insert ... Select`, so no row passes
 * through the program. Both functions commit as their last step, after every table is done.
 */
#include "reports/cataleg_informes.h"

#include <QStringList>

#include "data/connection.h"

namespace orvalda {
namespace {

// Both texts are pasted into the SQL, not bound, so they must stay constants. A column missing
// from its list is not carried over to the copy.
struct TaulaCopiada {
    const char* taula;
    const char* columnes;  // every column but `Clau`
};

// In this order: the general row first, as a new key's rows hang from it.
constexpr TaulaCopiada kCopies[] = {
    {"ImpressionsDefinicioGeneral",
     "Descripcio, Impresora, InstruccioSQL, Proporcional, NumCaracters, Etiqueta, X1, Y1, DeltaX, DeltaY, NumX, "
     "NumY, ColorFons, Nivell, Categoria"},
    {"ImpressionsDefinicioCamps",
     "NumCos, NumLinia, TipusCamp, NomCamp, X1, Y1, X2, Y2, Gruix, Color, LongitudMaxima, MultiLinia, Interliniat, "
     "NomFont, Italica, Negreta, MidaFont, Alineacio, InstruccioSQL, FormatNumeric, Sumar, Absolut, "
     "ImprimirEnPlanes"},
    {"ImpressionsRelacions", "NumCos1, NumCos2, NumLinia, NomCamp1, NomCamp2, Separador"},
    {"ImpressionsFiltres", "NumCos, NomCamp, Titol, TipusDada, InstruccioSQL, TipusCamp"},
};

constexpr const char* kTaulesEsborrades[] = {"ImpressionsRelacions", "ImpressionsDefinicioGeneral",
                                             "ImpressionsDefinicioCamps", "ImpressionsFiltres",
                                             "ImpressionsPerOrdinador"};

bool existeixDefinicio(Connection& connexio, const QString& clau) {
    return connexio
               .scalar(QStringLiteral("Select Count(*) From ImpressionsDefinicioGeneral Where Clau = ?"), {clau})
               .toLong() > 0;
}

}  // namespace

ResultatDuplicat DuplicaInforme(Connection& connexio, const QString& clau, const QString& novaClau) {
    Transaction transaccio(connexio, true);
    // Asked before the source is looked for, so an existing `novaClau` gives `ClauDuplicada` even
    // when `clau` is gone too.
    if (existeixDefinicio(connexio, novaClau)) return ResultatDuplicat::ClauDuplicada;
    if (!existeixDefinicio(connexio, clau)) return ResultatDuplicat::OrigenDesaparegut;
    for (const TaulaCopiada& copia : kCopies) {
        const QString taula = QString::fromLatin1(copia.taula);
        const QString columnes = QString::fromLatin1(copia.columnes);
        // The column list goes in twice, so each value lands in its own column. The first "?" is
        // the new key, the same in every inserted row; the second picks the source rows. A table
        // with no rows for `clau` adds none.
        connexio.execute(QStringLiteral("Insert Into %1 (Clau, %2) Select ?, %2 From %1 Where Clau = ?")
                             .arg(taula, columnes),
                         {novaClau, clau});
    }
    transaccio.commit();
    return ResultatDuplicat::Copiat;
}

void EsborraInforme(Connection& connexio, const QString& clau) {
    Transaction transaccio(connexio, true);
    for (const char* taula : kTaulesEsborrades)
        connexio.execute(QStringLiteral("Delete From %1 Where Clau = ?").arg(QString::fromLatin1(taula)), {clau});
    transaccio.commit();
}

}  // namespace orvalda
