// What the record toolbar's `Cercar` and `Llista` open: the find dialog over
// the window's recordset in the chosen field, and the list viewer of a named
// list, which leaves the window's recordset on the record chosen there.
#pragma once

#include "forms/finestra_registre.h"

namespace orvalda {

// The find dialog, kept open between searches; the window shows each row found.
FinestraRegistre::ObreCercar ObreFrmCercar();

// The list viewer of the list `NomLlista`, keyed by up to three fields that
// both the list and the window's recordset have; the window follows the
// list's current row while it is open. The member window sets
// ObreFrmLlista("Abonats", "CodiSoci").
FinestraRegistre::ObreLlista ObreFrmLlista(const QString& NomLlista, const QString& NomCamp1Clau,
                                           const QString& NomCamp2Clau = QString(),
                                           const QString& NomCamp3Clau = QString(),
                                           const QString& Filtre = QString());

}  // namespace orvalda
