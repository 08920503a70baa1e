// The text a report item prints for a value: through Jet's Format with the
// item's `FormatNumeric` when it has one, else as Jet's CStr writes it (dates
// "dd/mm/yyyy", decimals with ","), cut to `LongitudMaxima` characters.
#pragma once

#include <QString>
#include <functional>

#include "data/value.h"

namespace orvalda {

QString TexteValor(const Value& valor, const Value& formatNumeric);

// At most `longitudMaxima` characters; Null, 0 or a negative length cut nothing.
QString Retalla(const QString& text, const Value& longitudMaxima);

// A composite text with each "{Camp}" replaced by what `valor` gives for that
// column, and "{{" by a literal "{". An unclosed "{" stays as written.
QString OmpleTexteCompost(const QString& text, const std::function<QString(const QString&)>& valor);

}  // namespace orvalda
