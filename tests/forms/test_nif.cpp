#include <gtest/gtest.h>

#include "forms/nif.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::kNoQuestion;
using orvalda::test::ScriptedDialogPort;

TEST(ComprovaNIF, ChecksTheLetterAndAsksBeforeCorrectingIt) {
    struct Case {
        const char* typed;
        int answer;            // the user's answer, or no question expected
        const char* asked;     // the letter the question offers
        const char* result;
    } cases[] = {
        {"12345678Z", kNoQuestion, "", "12345678Z"},
        {"12345678z", kNoQuestion, "", "12345678Z"},
        {"12345678", msg::Yes, "Z", "12345678Z"},        // no letter typed: it gets one
        {"12345678", msg::No, "Z", "12345678"},
        {" 12.345.678-a ", msg::Yes, "Z", "12345678Z"},
        {" 12.345.678-a ", msg::No, "Z", " 12.345.678-a "},  // No keeps the text exactly as typed
        {"00000023T", kNoQuestion, "", "00000023T"},
        {"1", msg::Yes, "R", "1R"},
        // Only cleaned: foreign residents, companies, zeros, negative numbers.
        {"x1234567l", kNoQuestion, "", "X1234567L"},
        {"B-12345678", kNoQuestion, "", "B12345678"},
        {"0000", kNoQuestion, "", "0000"},
        {"-5", kNoQuestion, "", "5"},
        {"", kNoQuestion, "", ""},
        // More than 15 digits: the remainder stays exact.
        {"123456789012345678901234", msg::Yes, "A", "123456789012345678901234A"},
        {"99999999999999999999999999999999999999A", kNoQuestion, "", "99999999999999999999999999999999999999A"},
    };
    for (const auto& c : cases) {
        ScriptedDialogPort dialogs;
        if (c.answer != kNoQuestion) dialogs.answerMessage(c.answer);
        const QString result = ComprovaNIF(dialogs, QString::fromUtf8(c.typed));
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.typed;
        if (c.answer == kNoQuestion) {
            EXPECT_TRUE(dialogs.calls().empty()) << c.typed;
        } else {
            ASSERT_EQ(dialogs.calls().size(), 1u) << c.typed;
            const auto& call = dialogs.calls()[0];
            EXPECT_EQ(call.text, QStringLiteral("La lletra del nif correcta es la '%1'").arg(QLatin1String(c.asked)));
            EXPECT_EQ(call.buttons(), msg::YesNo);
            EXPECT_EQ(call.icon(), msg::Information);
            EXPECT_TRUE(call.title.isEmpty());
        }
    }
}

TEST(ComprovaNIF, LetterOfAVeryLongNumberIsItsExactRemainder) {
    // 10^40 mod 23 = 9 (D): a double would have lost the low digits.
    EXPECT_EQ(LletraNIF(QStringLiteral("1") + QString(40, QLatin1Char('0'))), QLatin1Char('D'));
    EXPECT_EQ(LletraNIF(QStringLiteral("12345678")), QLatin1Char('Z'));
    EXPECT_EQ(LletraNIF(QString()), QLatin1Char('T'));
}
