/*
 * Checks the euro settings at two levels: the whole check under real monetary locales, with the
 * message it sends to a scripted dialog port, and the rule alone on altered copies of the Spanish
 * lconv. The locale is process-wide state, so a guard object sets it and puts it back when its
 * scope ends, even when an assertion returns early.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "platform/euro_locale.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::ScriptedDialogPort;

namespace {

// Puts the process under a monetary locale for one test and back after it.
class MonetaryLocale {
public:
    // setlocale with a null name only reports the current locale. The result is copied into a
    // string because a later setlocale may overwrite it. An unknown name changes nothing and
    // leaves ok() false.
    explicit MonetaryLocale(const char* name) : previous_(std::setlocale(LC_MONETARY, nullptr)) {
        ok_ = std::setlocale(LC_MONETARY, name) != nullptr;
    }
    ~MonetaryLocale() { std::setlocale(LC_MONETARY, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

}  // namespace

TEST(ComprovaEuro, PassesInTheEuroLocalesAndFailsElsewhereWithItsMessage) {
    struct Case {
        const char* locale;
        bool euro;
    } cases[] = {
        {"es_ES.UTF-8", true}, {"ca_ES.UTF-8", true}, {"C", false}, {"C.UTF-8", false}, {"en_US.UTF-8", false},
    };
    for (const auto& c : cases) {
        MonetaryLocale locale(c.locale);
        // A failed switch would leave the earlier locale in force, and the row would judge that
        // one.
        ASSERT_TRUE(locale.ok()) << c.locale << " is not generated (scripts/install-deps makes it)";
        ScriptedDialogPort dialogs;
        EXPECT_EQ(ComprovaEuro(dialogs), c.euro) << c.locale;
        if (c.euro) {
            EXPECT_TRUE(dialogs.calls().empty()) << c.locale;
        } else {
            ASSERT_EQ(dialogs.calls().size(), 1u) << c.locale;
            EXPECT_EQ(dialogs.calls()[0].text,
                      QString::fromUtf8("L'ordinador no està correctament configurat per a treballar en euros\r\n"
                                        "Faci els canvis necessaris en el panel de control"));
            EXPECT_EQ(dialogs.calls()[0].icon(), msg::Critical);
            EXPECT_EQ(dialogs.calls()[0].buttons(), msg::OKOnly);
        }
    }
}

TEST(ComprovaEuro, EachItemOfTheEuroFormCounts) {
    MonetaryLocale locale("es_ES.UTF-8");
    ASSERT_TRUE(locale.ok());
    // The copy shares its strings with the C library, so they hold only while this locale stays
    // set.
    const lconv spanish = *std::localeconv();
    ASSERT_TRUE(EsConfiguracioEuro(spanish));

    char eur[] = "EUR", euroWithBlanks[] = " \xE2\x82\xAC ", point[] = ".", comma[] = ",", space[] = " ",
         none[] = "";
    // Each entry breaks one item of a form that passed whole, so a failure names the item that was
    // ignored. CHAR_MAX is how lconv says a number is not given.
    const std::vector<std::pair<const char*, std::function<void(lconv&)>>> changes = {
        {"symbol EUR", [&](lconv& l) { l.currency_symbol = eur; }},
        {"decimal point", [&](lconv& l) { l.mon_decimal_point = point; }},
        {"thousands blank", [&](lconv& l) { l.mon_thousands_sep = space; }},
        {"thousands comma", [&](lconv& l) { l.mon_thousands_sep = comma; }},
        {"no decimals", [](lconv& l) { l.frac_digits = 0; }},
        {"unknown decimals", [](lconv& l) { l.frac_digits = CHAR_MAX; }},
        {"symbol before negatives", [](lconv& l) { l.n_cs_precedes = 1; }},
        {"negatives in brackets", [](lconv& l) { l.n_sign_posn = 0; }},
        {"negatives without blank", [](lconv& l) { l.n_sep_by_space = 0; }},
        {"no minus sign", [&](lconv& l) { l.negative_sign = none; }},
        {"symbol before positives", [](lconv& l) { l.p_cs_precedes = 1; }},
        {"positives without blank", [](lconv& l) { l.p_sep_by_space = 0; }},
    };
    for (const auto& [what, change] : changes) {
        lconv changed = spanish;
        change(changed);
        EXPECT_FALSE(EsConfiguracioEuro(changed)) << what;
    }
    // The symbol is compared trimmed of blanks.
    lconv padded = spanish;
    padded.currency_symbol = euroWithBlanks;
    EXPECT_TRUE(EsConfiguracioEuro(padded));
}
