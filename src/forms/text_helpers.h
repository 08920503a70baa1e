// Small text helpers that every window and batch routine may call.
#pragma once

#include <QString>

namespace orvalda {

// The text with every character but "0"-"9" and "A"-"Z" removed, in order:
// lower-case and accented letters, blanks and punctuation all go.
QString NomesAlfanumerics(const QString& text);

// The text with every "'" doubled, so it can stand between single quotes in
// SQL text.
QString DoblaCometes(const QString& text);

// Leading and trailing blanks removed (blanks only, not tabs or line ends),
// as the original trimmed typed values.
QString TreuBlancs(const QString& text);

// Only "a"-"z" raised to capitals; every other character as it was, as the
// original's single-byte upper-casing left them.
QString MajusculesAscii(const QString& text);

}  // namespace orvalda
