// A list read a page at a time by key rather than by position: each page is
// found from the order values of the row next to it (the last row of the page
// above, or the first row of the page below when reading up from the end),
// so rows that another station adds or removes elsewhere in the list never
// make a page repeat rows of its neighbour or skip rows between them.
//
// The list's order must be total: its last terms are a unique key of the
// rows. Each term is an expression of the select list, ordered ascending
// (Nulls first, as the engine sorts them) or descending (Nulls last); a read
// up from the end runs every term the other way, which is the same list
// exactly reversed.
#pragma once

#include <QString>
#include <vector>

#include "data/value.h"

namespace orvalda {

struct LlistaPerClau {
    struct Terme {
        QString expressio;       // as written after Order By
        int columna = 0;         // the column of the select list that holds its value
        bool descendent = false;
        bool potSerNul = true;   // false for a column the list never holds Null in
    };

    // "Select ... From ...", in the system's dialect, without Where or Order
    // By; its select list holds no "?" and no query of its own.
    QString seleccio;
    QString condicio;   // the rows listed, without "Where"; "" for all of them
    std::vector<Value> parametres;  // the values of the "?" in `seleccio`'s From and in `condicio`, in order
    std::vector<Terme> ordre;
    // The rows counted when the list was read (with its first page): the
    // length the grid starts with. Where it proves wrong, the grid finds out
    // while reading and grows or shrinks there.
    qint64 files = 0;
};

enum class SentitLectura { Endavant, Enrere };

// A query's text and the values of its "?", in order.
struct TextLectura {
    QString sql;
    std::vector<Value> parametres;
};

// The order values of one row, as stored (see ValorsOrdre in the model).
using ClauOrdre = std::vector<Value>;

// "Order By ..." of the list read down (Endavant) or up from the end (Enrere).
QString TextOrdre(const LlistaPerClau& llista, SentitLectura sentit);

// The list's rows strictly after the row `abans` and strictly before the row
// `despres` (null: from the list's start, to its end), in reading order, in
// the system's dialect. Its values are the list's own, then those of the two
// bounds.
TextLectura ConsultaEntre(const LlistaPerClau& llista, SentitLectura sentit, const ClauOrdre* abans,
                          const ClauOrdre* despres);
// The same rows with only their order values, one column a term: a jump far
// into the list skips its rows so (a sorted list carries far less through
// its sort) and then reads its page from the row it lands on.
TextLectura ConsultaClausEntre(const LlistaPerClau& llista, SentitLectura sentit, const ClauOrdre* abans,
                               const ClauOrdre* despres);

}  // namespace orvalda
