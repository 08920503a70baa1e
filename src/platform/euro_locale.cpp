#include "platform/euro_locale.h"

#include <clocale>
#include <cstring>

#include "platform/dialog_port.h"

namespace orvalda {
namespace {

// A locale text item trimmed of blanks, so a padded symbol compares equal. The C
// library gives LC_MONETARY's texts in that locale's encoding; the euro
// locales are UTF-8.
QString item(const char* text) { return text ? QString::fromUtf8(text).trimmed() : QString(); }

}  // namespace

QString MissatgeEuro() {
    return QStringLiteral("L'ordinador no està correctament configurat per a treballar en euros\r\n"
                          "Faci els canvis necessaris en el panel de control");
}

bool EsConfiguracioEuro(const lconv& m) {
    // 1. Currency symbol.
    if (item(m.currency_symbol) != QStringLiteral("€")) return false;
    // 2. Monetary decimal separator.
    if (item(m.mon_decimal_point) != QStringLiteral(",")) return false;
    // 3. Monetary thousands separator.
    if (item(m.mon_thousands_sep) != QStringLiteral(".")) return false;
    // 4. Two decimals.
    if (m.frac_digits != 2) return false;
    // 5. Negative amounts as "-1,1 €": minus in front of everything, symbol
    //    after the amount with a blank between.
    if (item(m.negative_sign) != QStringLiteral("-") || m.n_sign_posn != 1 || m.n_cs_precedes != 0 ||
        m.n_sep_by_space != 1)
        return false;
    // 6. Positive amounts as "1,1 €".
    if (m.p_cs_precedes != 0 || m.p_sep_by_space != 1) return false;
    return true;
}

bool ComprovaEuro(DialogPort& dialogs) {
    const lconv* monetary = std::localeconv();
    if (monetary && EsConfiguracioEuro(*monetary)) return true;
    dialogs.messageBox(MissatgeEuro(), msg::OKOnly | msg::Critical, QString());
    return false;
}

}  // namespace orvalda
