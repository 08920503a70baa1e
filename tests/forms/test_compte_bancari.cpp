#include <gtest/gtest.h>

#include "forms/compte_bancari.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::kNoQuestion;
using orvalda::test::ScriptedDialogPort;

TEST(ComprovaCompteBancari, ChecksTheControlDigitsAndAsksBeforeCorrectingThem) {
    struct Case {
        const char* typed;
        int answer;
        const char* asked;
        const char* result;
    } cases[] = {
        {"12345678061234567890", kNoQuestion, "", "12345678061234567890"},
        {"12345678991234567890", msg::Yes, "06", "12345678061234567890"},
        {"12345678991234567890", msg::No, "06", "12345678991234567890"},
        {"1234567806123456789", kNoQuestion, "", "1234567806123456789"},     // 19 characters
        {"123456780612345678901", kNoQuestion, "", "123456780612345678901"}, // 21 characters
        {"", kNoQuestion, "", ""},
        // Blanks around do not count in the length; the digits are those of
        // the account itself, and no character of it is lost.
        {"12345678061234567890  ", kNoQuestion, "", "12345678061234567890"},
        {"  12345678991234567890", msg::Yes, "06", "12345678061234567890"},
        {"  12345678991234567890", msg::No, "06", "  12345678991234567890"},
        // A field padded with blanks by the member window: a blank counts as 0.
        {"49  1500010512345678", kNoQuestion, "", "49  1500010512345678"},
        {"49  1500990512345678", msg::Yes, "01", "49  1500010512345678"},
        // Remainders 0 and 1 give the digits 0 and 1.
        {"00000000000000000000", kNoQuestion, "", "00000000000000000000"},
        {"00000000010000023757", kNoQuestion, "", "00000000010000023757"},
    };
    for (const auto& c : cases) {
        ScriptedDialogPort dialogs;
        if (c.answer != kNoQuestion) dialogs.answerMessage(c.answer);
        EXPECT_EQ(ComprovaCompteBancari(dialogs, QString::fromUtf8(c.typed)), QString::fromUtf8(c.result)) << c.typed;
        if (c.answer == kNoQuestion) {
            EXPECT_TRUE(dialogs.calls().empty()) << c.typed;
        } else {
            ASSERT_EQ(dialogs.calls().size(), 1u) << c.typed;
            const auto& call = dialogs.calls()[0];
            EXPECT_EQ(call.text, QString::fromUtf8("Els dígits correctes són '%1'").arg(QLatin1String(c.asked)));
            EXPECT_EQ(call.buttons(), msg::YesNo);
            EXPECT_EQ(call.icon(), msg::Information);
        }
    }
}

// What may go into a bank file or an IBAN: twenty digits and their own
// control digits, nothing the member window would let through by a No.
TEST(CompteCorrecte, OnlyTwentyDigitsWithTheirControlDigits) {
    struct Case {
        const char* compte;
        bool correcte;
        const char* llegible;
    } cases[] = {
        {"12345678061234567890", true, "1234 5678 06 1234567890"},
        {"12345678991234567890", false, "1234 5678 99 1234567890"},
        {"00000000000000000000", true, "0000 0000 00 0000000000"},
        {"00000000010000023757", true, "0000 0000 01 0000023757"},
        // The control digits of a blank are those of a 0, but a blank is no digit.
        {"49  1500010512345678", false, "49   1500 01 0512345678"},
        {"1234567806123456789", false, "1234567806123456789"},
        {"123456780612345678901", false, "123456780612345678901"},
        {"1234567806123456789X", false, "1234 5678 06 123456789X"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompteCorrecte(QString::fromUtf8(c.compte)), c.correcte) << c.compte;
        EXPECT_EQ(CompteLlegible(QString::fromUtf8(c.compte)), QString::fromUtf8(c.llegible)) << c.compte;
    }
}
