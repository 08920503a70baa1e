#include "forms/nif.h"

#include "forms/text_helpers.h"
#include "platform/dialog_port.h"

namespace orvalda {
namespace {

constexpr char16_t kLetters[] = u"TRWAGMYFPDXBNJZSQVHLCKE";

// Whether the text starts with a number greater than 0, read as a leading
// number: leading blanks skipped, an optional sign, digits with at most one
// decimal point, up to the first character that cannot go on.
bool startsWithPositiveNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool point = false, nonZero = false;
    for (; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('.') && !point) {
            point = true;
        } else if (isAsciiDigit(text[i])) {
            nonZero = nonZero || text[i] != QLatin1Char('0');
        } else {
            break;
        }
    }
    return nonZero && !negative;
}

}  // namespace

QChar LletraNIF(const QString& digits) {
    // Digit by digit, so a number of any length gives its exact remainder
    // (a double stops being exact past 15 digits).
    int remainder = 0;
    for (QChar c : digits) {
        if (!isAsciiDigit(c)) break;
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 23;
    }
    return QChar(kLetters[remainder]);
}

QString ComprovaNIF(DialogPort& dialogs, const QString& nif) {
    const QString cleaned = NomesAlfanumerics(MajusculesAscii(TreuBlancs(nif)));
    if (!startsWithPositiveNumber(nif) || cleaned.isEmpty()) return cleaned;

    const QChar last = cleaned.back();
    const QString number = isAsciiDigit(last) ? cleaned : cleaned.chopped(1);
    const QChar letter = LletraNIF(number);
    if (last == letter) return cleaned;

    const int answer = dialogs.messageBox(QStringLiteral("La lletra del nif correcta es la '%1'").arg(letter),
                                          msg::YesNo | msg::Information, QString());
    return answer == msg::Yes ? number + letter : nif;
}

}  // namespace orvalda
