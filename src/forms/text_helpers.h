// Small text helpers that every window and batch routine may call.
#pragma once

#include <QString>

namespace orvalda {

// Whether the character is one of "0"-"9" (digits of other scripts are not).
inline bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The text with every character but "0"-"9" and "A"-"Z" removed, in order:
// lower-case and accented letters, blanks and punctuation all go.
QString NomesAlfanumerics(const QString& text);

// The text with every "'" doubled, so it can stand between single quotes in
// SQL text.
QString DoblaCometes(const QString& text);

// Leading and trailing blanks removed (blanks only, not tabs or line ends):
// the trim every typed value gets before it is checked or stored.
QString TreuBlancs(const QString& text);

// Only "a"-"z" raised to capitals; every other character as it was, so
// codes stored upper-cased this way (accented letters untouched) still match.
QString MajusculesAscii(const QString& text);

}  // namespace orvalda
