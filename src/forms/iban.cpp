/*
 * Computes the two check digits by one running remainder; the other functions put the text
 * together or ask the user, and all end in that computation.
 */
#include "forms/iban.h"

#include "platform/dialog_port.h"

namespace orvalda {

// For "ES" the digits are 1, 4, 2, 8 and then 0, 0. The remainder runs 1, 14, 45, 70, 21, 16, and
// 98 - 16 gives "82". A text with no letter or digit gives "98".
QString DigitsControlIBAN(const QString& text) {
    // The remainder modulo 97 of the digit string (text + "00", letters as two
    // digits each) is taken digit by digit, so no intermediate value grows
    // with the length of the text.
    int remainder = 0;
    auto add = [&remainder](int digit) { remainder = (remainder * 10 + digit) % 97; };
    for (QChar c : text + QStringLiteral("00")) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') u -= u'a' - u'A';
        if (u >= u'0' && u <= u'9') {
            add(u - u'0');
        } else if (u >= u'A' && u <= u'Z') {
            const int value = u - u'A' + 10;
            add(value / 10);
            add(value % 10);
        }
    }
    // The remainder is 0 to 96, so the result is 98 down to 2; the padding turns 8 into "08".
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0'));
}

QString DigitsControlIBAN(DialogPort& dialogs, const QString& text, const QString& digitsActuals, bool preguntar) {
    const QString digits = DigitsControlIBAN(text);
    if (!preguntar || digits == digitsActuals) return digits;
    const int answer = dialogs.messageBox(QStringLiteral("Els dígits correctes són %1 Vol canviar-los?").arg(digits),
                                          msg::YesNo | msg::Question, QString());
    return answer == msg::Yes ? digits : digitsActuals;
}

QString CalculaDigitsIBAN(DialogPort& dialogs, const QString& pais, const QString& digitsActuals,
                          const QString& compte, bool preguntar) {
    // The country goes after the account, the order the computation expects.
    return DigitsControlIBAN(dialogs, compte + pais, digitsActuals, preguntar);
}

QString DigitsIBAN(DialogPort& dialogs, const QString& pais, const QString& digitsActuals, const QString& compte,
                   bool preguntar) {
    return CalculaDigitsIBAN(dialogs, pais, digitsActuals, compte, preguntar);
}

}  // namespace orvalda
