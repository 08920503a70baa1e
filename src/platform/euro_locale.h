// The check that the workstation's currency settings are those of the euro:
// amounts are typed and shown as "1.234,56 €" everywhere, so the program
// refuses to start under any other monetary locale.
#pragma once

#include <QString>

struct lconv;

namespace orvalda {

class DialogPort;

// The message shown when the check fails.
QString MissatgeEuro();

// Whether a monetary locale description has the euro form: symbol "€",
// decimal ",", thousands ".", two decimals, "1,1 €" and "-1,1 €". The items are
// judged in that order and the first that differs ends the check.
bool EsConfiguracioEuro(const lconv& monetary);

// The check on the process's LC_MONETARY. When it fails it shows its message
// once, with the critical icon, and returns false; start-up then ends.
bool ComprovaEuro(DialogPort& dialogs);

}  // namespace orvalda
