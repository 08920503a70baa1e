// The sample text the layout view shows for a text item in place of a real
// value: what kind of value stands there and how wide it may get. Data fields
// take it from the type and declared size of the column that feeds them, as a
// prepared query describes it; no report data is read.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "data/recordset.h"
#include "data/value.h"

namespace orvalda {

// The columns of an item's definition row that the sample reads.
struct ItemExemple {
    int tipusCamp = 0;
    Value nomCamp;
    Value instruccioSql;
    Value longitudMaxima;
    Value formatNumeric;  // the print date and time show through it, as they print
};
ItemExemple ItemExempleDe(const Recordset& item);

// `PosicioCamp`: the index of the first column named exactly `nomCamp`
// (letter case counts), -1 when none is.
int PosicioCamp(const QString& nomCamp, const std::vector<FieldInfo>& columnes);

// `TexteExemple`: "" for kinds without text. The texts that print as they
// stand show as they print: a fixed text (kinds 5 and 11) and kinds 8 and 9
// (`ara`, through TexteMomentImpressio), cut to the item's `LongitudMaxima`
// by the engine's own rule (Retalla).
// Throws Error when the text the kind shows is Null (a fixed text, a
// composite text): the redraw stops there.
QString TexteExemple(const ItemExemple& item, const std::vector<FieldInfo>& columnes, const QDateTime& ara);

}  // namespace orvalda
