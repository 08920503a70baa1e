// The text a report item prints for a value: through Jet's Format with the
// item's `FormatNumeric` when it has one, else as Jet's CStr writes it (dates
// "dd/mm/yyyy", decimals with ","), cut to `LongitudMaxima` characters.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "data/value.h"

namespace orvalda {

QString TexteValor(const Value& valor, const Value& formatNumeric);

// What the print date (kind 8) and print time (kind 9) items show of the
// moment `ara`, on paper and in the layout view alike, so that the view
// shows the width that prints: through the item's `FormatNumeric` when it
// has one, else "dd/mm/yyyy" for the date and "hh:nn" (hours of 24 and
// minutes) for the time. "" for any other kind.
QString TexteMomentImpressio(int tipusCamp, const QDateTime& ara, const Value& formatNumeric);

// At most `longitudMaxima` characters; Null, 0 or a negative length cut nothing.
QString Retalla(const QString& text, const Value& longitudMaxima);

// A composite text with each "{Camp}" replaced by what `valor` gives for that
// column, and "{{" by a literal "{". An unclosed "{" stays as written.
QString OmpleTexteCompost(const QString& text, const std::function<QString(const QString&)>& valor);

}  // namespace orvalda
