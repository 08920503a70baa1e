/*
 * Turns a value into the bar and space widths of a Code 39 or Code 128 C barcode, counted in units
 * of the narrowest bar. Both encoders return a flat list that begins and ends with a bar and
 * alternates bar and space, so even positions are bars. They throw on a value the code cannot
 * hold, while `MostraCodiBarres` replaces unusable characters so that a sample can always be
 * encoded.
 */
#include "reports/impressio/codis_barres.h"

#include <algorithm>

#include "platform/error.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

// Code 39: for each character, its nine elements (bar, space, ... bar), 1 for wide.
struct Simbol39 {
    char c;
    const char* elements;
};
// Each pattern has exactly three wide elements out of nine, so every character takes 6 + 3 × 3 =
// 15 units.
constexpr Simbol39 kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};
constexpr int kAmple39 = 3;

// Returns null for a character Code 39 lacks, so callers must test the result. It also finds the
// asterisk, which callers have to exclude from values themselves.
const char* Elements39(QChar c) {
    for (const Simbol39& s : kCode39)
        if (c == QLatin1Char(s.c)) return s.elements;
    return nullptr;
}

// Code 128: the six widths of each symbol value 0..105; the stop has seven.
constexpr const char* kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr const char* kStop128 = "2331112";
constexpr int kInici128C = 105;

void Afegeix(std::vector<int>& barres, const char* amples) {
    // Each width is a single digit, so the character '2' becomes the number 2.
    for (const char* p = amples; *p; ++p) barres.push_back(*p - '0');
}

}  // namespace

std::vector<int> BarresCode39(const QString& valor) {
    // Lower case is accepted by raising it, since the table has capitals only.
    const QString text = valor.toUpper();
    std::vector<int> barres;
    auto simbol = [&barres](const char* elements) {
        // A pattern starts and ends with a bar, so this space keeps the alternation. The value "A"
        // is drawn as *A*: 3 × 9 + 2 = 29 elements, 47 units wide.
        if (!barres.empty()) barres.push_back(1);  // the narrow gap between characters
        for (const char* p = elements; *p; ++p) barres.push_back(*p == '1' ? kAmple39 : 1);
    };
    simbol(Elements39(QLatin1Char('*')));
    for (const QChar c : text) {
        // The asterisk marks the start and end of the code, so inside a value it counts as not
        // printable.
        const char* elements = c == QLatin1Char('*') ? nullptr : Elements39(c);
        if (!elements)
            throw Error(kValorCodiBarres, QStringLiteral("El valor «%1» no es pot imprimir en Code 39 (caràcter «%2»)").arg(valor, c));
        simbol(elements);
    }
    simbol(Elements39(QLatin1Char('*')));
    return barres;
}

std::vector<int> BarresCode128C(QString& valor) {
    QString digits = valor.trimmed();
    // The empty test is needed because `all_of` is true for an empty text. Only the characters 0
    // to 9 pass, as the subtraction of '0' below requires.
    const bool nomesDigits =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (!nomesDigits)
        throw Error(kValorCodiBarres, QStringLiteral("El valor «%1» no es pot imprimir en Code 128 C: només hi caben xifres").arg(valor));
    // Each symbol holds two digits, so an odd count gets a leading zero: "123" becomes "0123".
    if (digits.size() % 2 != 0) digits.prepend(QLatin1Char('0'));
    // The caller gets back the digits really encoded, padding included, and can print the same
    // text; when the value is refused it stays unchanged.
    valor = digits;
    std::vector<int> barres;
    Afegeix(barres, kCode128[kInici128C]);
    long suma = kInici128C;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int parell = (digits[i].unicode() - '0') * 10 + (digits[i + 1].unicode() - '0');
        Afegeix(barres, kCode128[parell]);
        // Each pair is weighted by its place, starting at 1. For "0123" the pairs are 1 and 23, so
        // the sum is 105 + 1 × 1 + 23 × 2 = 152.
        suma += parell * static_cast<long>(i / 2 + 1);
    }
    // The remainder is the check symbol, here 152 % 103 = 49; it is at most 102, so it stays
    // inside the table.
    Afegeix(barres, kCode128[suma % 103]);
    Afegeix(barres, kStop128);
    return barres;
}

QString MostraCodiBarres(int tipusCamp, const QString& mostra) {
    QString valor = mostra.trimmed();
    if (tipusCamp == tipus_item::CampCB39) {
        valor = valor.toUpper();
        for (QChar& c : valor)
            if (c == QLatin1Char('*') || !Elements39(c)) c = QLatin1Char('0');
        return valor;
    }
    for (QChar& c : valor)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) c = QLatin1Char('0');
    // "12-4" has become "1204" by now. An empty sample turns into "0" because `BarresCode128C`
    // refuses an empty value, whereas `BarresCode39` accepts one.
    return valor.isEmpty() ? QStringLiteral("0") : valor;
}

}  // namespace orvalda
