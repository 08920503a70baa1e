// The value list of a drop-down filter (`CadenaValors`): what the print
// engine offers when a filter's contents are not a query. Entries are
// separated by "/"; each is one character, or one character, ";" and its
// label, or a text of two characters or more without ";" ("S;Sí/N;No",
// "Abonats/Tiquets"). Blanks are ordinary characters.
#pragma once

#include <QString>

namespace orvalda {

// Whether the text, as the user typed it once its leading and trailing
// blanks are removed, is a well-formed value list. A value before ";" is
// exactly one character; an entry of one character alone, an empty entry, a
// label without value and a second ";" in one entry are refused.
bool CadenaValorsCorrecta(const QString& text);

}  // namespace orvalda
