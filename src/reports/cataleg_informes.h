// What the report catalogue does to whole definitions on the data file:
// copying one under a new key and deleting one with everything that hangs
// from its key. Each runs as one transaction, so a failure leaves the
// definitions as they were.
#pragma once

#include <QString>

namespace orvalda {

class Connection;

enum class ResultatDuplicat { Copiat, ClauDuplicada, OrigenDesaparegut };

// Copies definition `clau` (general row, items, relations and filters; not
// its per-computer printers) under `novaClau`, taken exactly as given.
// Nothing is copied when `novaClau` names a definition already (including
// `clau` itself) or when `clau` is no longer there. Errors reach the caller.
ResultatDuplicat DuplicaInforme(Connection& connexio, const QString& clau, const QString& novaClau);

// Deletes the definition's relations, general row, items, filters and
// per-computer printer rows.
void EsborraInforme(Connection& connexio, const QString& clau);

}  // namespace orvalda
