// The routines of the report definitions that several windows share:
// `InicialitzaImpressores` (start-up fills the printer list and the default
// item font), `ValorNumeric` (a typed number, 0 for anything else),
// `SQLPrimerRegistre` (the one-row form of a source query) and the page of a
// named printer for the layout view. None shows a message.
#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

#include "data/context.h"
#include "data/value.h"

namespace orvalda {

// Clears the print engine's second parameter, stores the device names of the
// first 30 installed printers (the rest of the 30 entries empty) and sets the
// default item font to Arial 8, not bold, not italic. Never throws: a station
// whose printers cannot be listed gets an empty list.
void InicialitzaImpressores(Context& context);

// 0 for Null, an empty or blank text and a text that is no number in the euro
// form ("1.234,56", blanks around allowed); otherwise the number.
double ValorNumeric(const Value& valor);

// The whole number a box holds, in the euro form ("1.000" is a thousand),
// when it is one from `minim` to `maxim`; nothing for a fraction ("1,5"), a
// number beyond either bound or no number. The editors check their boxes of
// whole-number columns with it before writing, so that a column never
// receives a number it cannot hold or one rounded without a word.
std::optional<qint64> EnterDeCaixa(const QString& text, qint64 minim, qint64 maxim);

// "Select Top 1 " + the query from its eighth character on, unless the query,
// in capitals, holds "DISTINCT" anywhere, " TOP " or " LIMIT ": then the
// query unchanged. Blanks and comments before the query's first word are kept
// in front and the characters are counted from that word, so a query stored
// with a comment line above it keeps working. A pure text rule: the query is
// not checked.
QString SQLPrimerRegistre(const QString& sql);

// The printable page, in millimetres, of the installed printer with exactly
// that name; of the default printer when none has it; an A4 sheet when the
// station has no printer at all.
QSizeF PaginaImpressora(const Context& context, const QString& impresora);

}  // namespace orvalda
