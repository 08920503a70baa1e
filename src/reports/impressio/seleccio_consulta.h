// Where a print job's selections go: each condition (a caller's selection, a
// filter answer, a body's tie to its parent row) is put inside parentheses
// into the WHERE of the query it restricts. The place is found on the dialect
// bridge's tokens, never by searching the text, so a word inside a quoted
// value or a bracketed name never moves it. The engine then prepares the
// whole through the read-only query check: a condition that would make it a
// writing, multiple or broken statement refuses the job before a row is read.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace orvalda {

// A selection that is not one condition: an unbalanced parenthesis, a ";", a
// parameter mark (other than the `marques` of values the engine binds), or a
// clause of its own (SELECT, FROM, ORDER BY...) outside parentheses. Throws
// Error naming the selection.
void ValidaCondicio(const QString& condicio, int marques = 0);

// The query with the conditions added, joined by And, to the WHERE of each
// of its SELECTs (every part of a UNION); blank conditions restrict nothing.
// Throws Error for a condition ValidaCondicio refuses or a query the
// tokenizer cannot read.
// `marques` gives, condition by condition, how many values the engine binds
// to its "?" marks (none when the list is shorter).
QString AfegeixCondicions(const QString& consulta, const QStringList& condicions, const std::vector<int>& marques = {});

// How many SELECT parts the query has at its top level (a UNION has two or
// more): each part takes its own copy of the conditions and of their values.
int PartsConsulta(const QString& consulta);

}  // namespace orvalda
