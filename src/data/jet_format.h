// Jet's Format function: named formats ("Short Date", "Currency", "Fixed"...),
// date patterns ("dd/mm/yyyy hh:nn"), number patterns ("00000", "#,##0.00",
// with up to four ";" sections) and text patterns ("@", ">", "<"). Numbers
// come out with the workstation's separators: decimal ",", thousands ".".
#pragma once

#include <QString>
#include <optional>

#include "data/jet_value.h"

namespace orvalda::jet {

// Nothing for a Null value without a section for Null.
std::optional<QString> formatValue(const JetValue& value, const QString& format);

}  // namespace orvalda::jet
