// The control digits of a 20-character Spanish bank account (CCC): bank (4),
// branch (4), control digits (2), account number (10), modulus 11.
#pragma once

#include <QString>

namespace orvalda {

class DialogPort;

// The two control digits for an account of 20 characters (the digits it
// carries at positions 9-10 are ignored). A character that is not a digit
// counts as 0.
QString DigitsControlCompte(const QString& compte);

// Whether a domestic account may be debited or credited: exactly 20 digits
// whose control digits are right. An account that fails would make the bank
// reject the debit, or reach someone else's account through a mistyped digit.
bool CompteCorrecte(const QString& compte);

// A 20-character account as people read it: "2100 0418 45 0200051332".
// Any other text comes back unchanged.
QString CompteLlegible(const QString& compte);

// The account to store for a typed one. A text that is not 20 characters
// once trimmed comes back unchanged. When its control digits are wrong the
// user is asked whether to take the right ones: Yes gives the account with
// them, No the text as it was.
QString ComprovaCompteBancari(DialogPort& dialogs, const QString& compte);

}  // namespace orvalda
