#include "forms/compte_bancari.h"

#include "forms/text_helpers.h"
#include "platform/dialog_port.h"

namespace orvalda {
namespace {

constexpr int kWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};

int digitValue(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : 0; }

// One control digit over the given characters, weighted from the end of the
// weight list: bank and branch (8 characters) take the last eight weights, as
// if preceded by "00"; the account number takes all ten.
QChar controlDigit(QStringView characters) {
    int sum = 0;
    const qsizetype offset = 10 - characters.size();
    for (qsizetype i = 0; i < characters.size(); ++i) sum += digitValue(characters[i]) * kWeights[offset + i];
    const int remainder = sum % 11;
    // 11 - r is no single digit for r = 0 and 1: those give themselves.
    const int digit = remainder < 2 ? remainder : 11 - remainder;
    return QChar(u'0' + digit);
}

}  // namespace

QString DigitsControlCompte(const QString& compte) {
    return QString(controlDigit(QStringView(compte).mid(0, 8))) + controlDigit(QStringView(compte).mid(10, 10));
}

bool CompteCorrecte(const QString& compte) {
    if (compte.size() != 20) return false;
    for (QChar c : compte)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return QStringView(compte).mid(8, 2) == DigitsControlCompte(compte);
}

QString CompteLlegible(const QString& compte) {
    if (compte.size() != 20) return compte;
    return compte.left(4) + QLatin1Char(' ') + compte.mid(4, 4) + QLatin1Char(' ') + compte.mid(8, 2) +
           QLatin1Char(' ') + compte.mid(10);
}

QString ComprovaCompteBancari(DialogPort& dialogs, const QString& compte) {
    // Positions are counted in the trimmed text: counted in the text as typed,
    // they would shift past any leading blank and drop the account's last
    // characters from the result.
    const QString account = TreuBlancs(compte);
    if (account.size() != 20) return compte;

    const QString digits = DigitsControlCompte(account);
    if (QStringView(account).mid(8, 2) == digits) return account;

    const int answer = dialogs.messageBox(QStringLiteral("Els dígits correctes són '%1'").arg(digits),
                                          msg::YesNo | msg::Information, QString());
    if (answer != msg::Yes) return compte;
    return account.left(8) + digits + account.mid(10);
}

}  // namespace orvalda
