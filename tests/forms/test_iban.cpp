#include <gtest/gtest.h>

#include "forms/iban.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::kNoQuestion;
using orvalda::test::ScriptedDialogPort;

TEST(CalculaDigitsIBAN, GivesTheCheckDigitsAndAsksOnlyWhenTheyDiffer) {
    struct Case {
        const char* country;
        const char* current;
        const char* national;
        bool ask;
        int answer;
        const char* result;
    } cases[] = {
        {"ES", "00", "12345678061234567890", false, kNoQuestion, "68"},
        {"ES", "68", "12345678061234567890", true, kNoQuestion, "68"},
        {"ES", "12", "12345678061234567890", true, msg::No, "12"},
        {"ES", "12", "12345678061234567890", true, msg::Yes, "68"},
        // Blanks and hyphens are dropped, lower case counts as upper case.
        {"ES", "00", "1234 5678-06 1234567890", false, kNoQuestion, "68"},
        {"es", "00", "12345678061234567890", false, kNoQuestion, "68"},
        // An empty national part: "ES00" alone, 142800 mod 97 = 16.
        {"ES", "00", "", false, kNoQuestion, "82"},
        // The creditor identifier of a remittance: tax number A00000000.
        {"ES", "00", "A00000000", false, kNoQuestion, "37"},
        // 19 digits: the remainder of the whole number, however it is cut.
        {"ES", "00", "1234567806123456789", false, kNoQuestion, "03"},
    };
    for (const auto& c : cases) {
        ScriptedDialogPort dialogs;
        if (c.answer != kNoQuestion) dialogs.answerMessage(c.answer);
        const QString country = QString::fromUtf8(c.country), current = QString::fromUtf8(c.current),
                      national = QString::fromUtf8(c.national);
        EXPECT_EQ(CalculaDigitsIBAN(dialogs, country, current, national, c.ask), QLatin1String(c.result)) << c.national;
        if (c.answer == kNoQuestion) {
            EXPECT_TRUE(dialogs.calls().empty()) << c.national;
        } else {
            ASSERT_EQ(dialogs.calls().size(), 1u);
            const auto& call = dialogs.calls()[0];
            EXPECT_EQ(call.text, QString::fromUtf8("Els dígits correctes són 68 Vol canviar-los?"));
            EXPECT_EQ(call.buttons(), msg::YesNo);
            EXPECT_EQ(call.icon(), msg::Question);
        }
        // The remittance writers' name and the underlying routine agree.
        if (!c.ask) {
            EXPECT_EQ(DigitsIBAN(dialogs, country, current, national, false), QLatin1String(c.result));
            EXPECT_EQ(DigitsControlIBAN(national + country), QLatin1String(c.result));
        }
    }
}
