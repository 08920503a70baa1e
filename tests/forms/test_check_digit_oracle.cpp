// The NIF letter, bank-account control digits and IBAN check digits against
// python-stdnum over a table of generated cases (fixed seed, so a failure
// repeats).
#include <gtest/gtest.h>

#include <random>

#include "forms/compte_bancari.h"
#include "forms/iban.h"
#include "forms/nif.h"
#include "forms/stdnum_oracle.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::ScriptedDialogPort;

namespace {

class Generator {
public:
    QString digits(int count) {
        QString text;
        for (int i = 0; i < count; ++i) text += QChar(u'0' + pick(10));
        return text;
    }
    // Digits and letters of both cases, with blanks and hyphens between.
    QString nationalPart(int count) {
        static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefxyz");
        QString text;
        for (int i = 0; i < count; ++i) {
            text += alphabet[pick(alphabet.size())];
            if (pick(8) == 0) text += pick(2) ? QLatin1Char(' ') : QLatin1Char('-');
        }
        return text;
    }
    QString country() { return QString(QChar(u'A' + pick(26))) + QChar(u'A' + pick(26)); }
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(engine_); }

private:
    std::mt19937 engine_{20261217};
};

}  // namespace

TEST(CheckDigitOracle, NifLettersMatchStdnumForNumbersOfAnyLength) {
    Generator gen;
    std::vector<QString> numbers;
    for (int i = 0; i < 300; ++i) {
        QString number = gen.digits(1 + gen.pick(40));
        if (number.count(QLatin1Char('0')) == number.size()) number.back() = QLatin1Char('7');
        numbers.push_back(number);
    }
    std::vector<std::pair<QString, QString>> cases;
    for (const auto& n : numbers) cases.push_back({QStringLiteral("nif"), n});
    const auto letters = test::askStdnum(cases);
    ASSERT_EQ(letters.size(), numbers.size());

    for (size_t i = 0; i < numbers.size(); ++i) {
        ScriptedDialogPort dialogs;
        EXPECT_EQ(ComprovaNIF(dialogs, numbers[i] + letters[i]), numbers[i] + letters[i]);
        EXPECT_TRUE(dialogs.calls().empty()) << numbers[i].toStdString();

        // Typed without its letter: the question offers stdnum's letter.
        dialogs.answerMessage(msg::Yes);
        EXPECT_EQ(ComprovaNIF(dialogs, numbers[i]), numbers[i] + letters[i]);
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back(), QStringLiteral("La lletra del nif correcta es la '%1'").arg(letters[i]));
    }
}

TEST(CheckDigitOracle, AccountControlDigitsAndSpanishIbansMatchStdnum) {
    Generator gen;
    std::vector<QString> accounts;
    for (int i = 0; i < 300; ++i) accounts.push_back(gen.digits(20));
    std::vector<std::pair<QString, QString>> cases;
    for (const auto& a : accounts) cases.push_back({QStringLiteral("ccc"), a});
    const auto control = test::askStdnum(cases);
    ASSERT_EQ(control.size(), accounts.size());

    // The accounts with stdnum's control digits, and the IBANs that the
    // fill-in of missing IBANs builds from them.
    std::vector<QString> corrected, ibans;
    for (size_t i = 0; i < accounts.size(); ++i) {
        EXPECT_EQ(DigitsControlCompte(accounts[i]), control[i]) << accounts[i].toStdString();
        EXPECT_EQ(CompteCorrecte(accounts[i]), accounts[i].mid(8, 2) == control[i]) << accounts[i].toStdString();
        const QString account = accounts[i].left(8) + control[i] + accounts[i].mid(10);
        EXPECT_TRUE(CompteCorrecte(account)) << account.toStdString();
        ScriptedDialogPort dialogs;
        EXPECT_EQ(ComprovaCompteBancari(dialogs, account), account);
        EXPECT_TRUE(dialogs.calls().empty());
        ibans.push_back(QStringLiteral("ES") +
                        CalculaDigitsIBAN(dialogs, QStringLiteral("ES"), QStringLiteral("00"), account, false) +
                        account);
    }
    cases.clear();
    for (const auto& iban : ibans) cases.push_back({QStringLiteral("esiban"), iban});
    const auto verdicts = test::askStdnum(cases);
    ASSERT_EQ(verdicts.size(), ibans.size());
    for (size_t i = 0; i < ibans.size(); ++i) EXPECT_EQ(verdicts[i], QStringLiteral("valid")) << ibans[i].toStdString();
}

TEST(CheckDigitOracle, IbanCheckDigitsMatchStdnumForAnyNationalPart) {
    Generator gen;
    std::vector<std::pair<QString, QString>> parts;  // (country, national part)
    for (int i = 0; i < 400; ++i) parts.push_back({gen.country(), gen.nationalPart(gen.pick(35))});
    std::vector<std::pair<QString, QString>> cases;
    for (const auto& [country, national] : parts) cases.push_back({QStringLiteral("iban"), national + country});
    const auto digits = test::askStdnum(cases);
    ASSERT_EQ(digits.size(), parts.size());

    for (size_t i = 0; i < parts.size(); ++i) {
        ScriptedDialogPort dialogs;
        EXPECT_EQ(CalculaDigitsIBAN(dialogs, parts[i].first, QStringLiteral("00"), parts[i].second, false), digits[i])
            << parts[i].first.toStdString() << " " << parts[i].second.toStdString();
    }
}
