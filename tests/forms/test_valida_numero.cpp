#include <gtest/gtest.h>

#include "forms/valida_numero.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::ScriptedDialogPort;

TEST(ValidaNumero, JudgesTypedNumbersByKind) {
    struct Case {
        const char* typed;
        int kind;
        bool refused;
    } cases[] = {
        {"12,5", 0, true},    {"12,5", 100, true},  {"12", 0, false},     {"-1", 0, true},
        {"0", 0, false},      {"100,00", 0, false}, {" 42 ", 0, false},   {"1.234", 0, false},
        {"100", 1, false},    {"100,01", 1, true},  {"0", 1, false},      {"-0,5", 1, true},
        {"99,99", 101, false}, {"-7", 3, false},    {"7,5", 3, true},     {"+7", 103, false},
        {"abc", 2, true},     {"", 2, true},        {"-1.234.567,89", 2, false}, {"1,5E3", 3, false},
        {"1E400", 2, true},   {"12 €", 2, true},    {"1.5", 2, true},     {"1234.567", 2, true},
        {"1.23", 2, true},    {"1.", 2, true},      {",5", 1, false},     {"5,", 0, false},
        {"1..234", 2, true},  {"-", 2, true},       {"1,2,3", 2, true},   {"7", 42, false},
    };
    for (const auto& c : cases) {
        ScriptedDialogPort dialogs;
        QString text = QString::fromUtf8(c.typed);
        EXPECT_EQ(ValidaNumero(dialogs, text, c.kind), c.refused) << c.typed << " kind " << c.kind;
        EXPECT_EQ(text, QString::fromUtf8(c.typed).trimmed()) << "trimmed in place";
        const bool message = c.refused && c.kind < 100;
        ASSERT_EQ(dialogs.calls().size(), message ? 1u : 0u) << c.typed << " kind " << c.kind;
        if (message) {
            EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Valor incorrecte"));
            EXPECT_EQ(dialogs.calls()[0].icon(), msg::Critical);
            EXPECT_EQ(dialogs.calls()[0].buttons(), msg::OKOnly);
        }
    }
}

TEST(ValidaNumero, ReadsTheEuroForm) {
    EXPECT_DOUBLE_EQ(*LlegeixNumero(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(*LlegeixNumero(QStringLiteral("-0,5")), -0.5);
    EXPECT_DOUBLE_EQ(*LlegeixNumero(QStringLiteral("1,5e-2")), 0.015);
    EXPECT_FALSE(LlegeixNumero(QStringLiteral("1,5e")));
    EXPECT_FALSE(LlegeixNumero(QStringLiteral("0x10")));
}
