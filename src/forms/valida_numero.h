// The check of a typed number by kind. The result is an error flag: true
// means the caller must refuse the text.
#pragma once

#include <QString>
#include <optional>

namespace orvalda {

class DialogPort;

// Kinds; each plus 100 judges the same without a message.
namespace tipus_numero {
constexpr int kEnterPositiu = 0;   // a whole number, 0 or greater
constexpr int kPercentatge = 1;    // from 0 to 100, both included, decimals allowed
constexpr int kQualsevol = 2;      // any number (and every kind not listed)
constexpr int kEnter = 3;          // a whole number of either sign
constexpr int kSenseMissatge = 100;
}  // namespace tipus_numero

// The value of a number typed in the euro form ("1.234,56", "-7", "1,5E3"):
// "," decimal, "." between groups of three digits. Nothing when the text is
// not such a number.
std::optional<double> LlegeixNumero(const QString& text);

// Trims the text in place and judges it. When it is not acceptable and the
// kind is below 100, shows "Valor incorrecte" with the critical icon.
bool ValidaNumero(DialogPort& dialogs, QString& text, int tipus);
// The same for a text the caller does not keep.
bool ValidaNumero(DialogPort& dialogs, const QString& text, int tipus);

}  // namespace orvalda
