// Display names of fields: `TraduccioCamp` looks a field name up in
// `NomCamps` and gives the name the users see.
#pragma once

#include <QString>

namespace orvalda {

class Connection;

// The display name of the field `NomCamp`: its row's `Traduccio0` in
// `NomCamps`. The field name itself when there is no row, no such table or
// column, or an empty display name; nothing here fails.
QString TraduccioCamp(Connection& connexio, const QString& NomCamp);

}  // namespace orvalda
