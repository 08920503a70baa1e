// The two barcode kinds a report item prints: Code 39 (kind 16) and Code 128
// set C (kind 17). A symbol is given as the widths, in modules, of its bars
// and spaces in turn, starting with a bar; the quiet zones are the caller's.
#pragma once

#include <QString>
#include <vector>

namespace orvalda {

// Number of the error a value that the symbol cannot carry gives.
constexpr long kValorCodiBarres = 5;  // "Llamada a procedimiento o argumento no válido"

// Code 39 with its start and stop "*": digits, capital letters, blank and
// "-.$/+%"; small letters are taken as capitals. A narrow element is one
// module, a wide one three. Throws Error naming the character it cannot carry.
std::vector<int> BarresCode39(const QString& valor);

// Code 128 in set C: the digits in pairs, the check symbol and the stop. An
// odd number of digits gets a leading 0 in `valor`, so the text printed under
// the bars is what they read. Throws Error for anything but digits, or none.
std::vector<int> BarresCode128C(QString& valor);

// Quiet zone each side, in modules.
constexpr int kZonaSilenci = 10;

// What a sample value becomes so that the symbol can carry it, with the
// same number of characters: the layout view draws bars of the width a
// value of that length takes. Code 39 (kind 16) puts "0" for each character
// it has no symbol for; Code 128 C (kind 17) for each one that is not a
// digit, and "0" for an empty value.
QString MostraCodiBarres(int tipusCamp, const QString& mostra);

}  // namespace orvalda
