// IBAN check digits (ISO 13616, ISO 7064 MOD 97-10). The same computation
// serves every identifier built from a country code and a national part: the
// members' IBANs, the fill-in of missing IBANs from domestic accounts, and the
// creditor and debtor identifiers of the direct-debit remittances.
#pragma once

#include <QString>

namespace orvalda {

class DialogPort;

// The two check digits ("02" to "98") of a text that already ends with its
// country code: the national part followed by the country. Letters count as
// 10-35, lower case as upper case; blanks, hyphens and any other character
// are dropped.
QString DigitsControlIBAN(const QString& text);

// The same, offering the user the change: when `preguntar` is set and the
// computed digits differ from `digitsActuals`, the user is asked; No gives
// `digitsActuals` back, Yes (and every other case) the computed digits.
QString DigitsControlIBAN(DialogPort& dialogs, const QString& text, const QString& digitsActuals, bool preguntar);

// The check digits of the identifier `pais` + digits + `compte`.
QString CalculaDigitsIBAN(DialogPort& dialogs, const QString& pais, const QString& digitsActuals,
                          const QString& compte, bool preguntar);

// Another name of CalculaDigitsIBAN, the one the remittance writers use.
QString DigitsIBAN(DialogPort& dialogs, const QString& pais, const QString& digitsActuals, const QString& compte,
                   bool preguntar);

}  // namespace orvalda
