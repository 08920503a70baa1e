#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/error.h"
#include "platform/slot_guard.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using orvalda::test::ScriptedDialogPort;

TEST(SlotGuard, WorkThatRunsThroughShowsNothingAndRestoresNothing) {
    ScriptedDialogPort dialogs;
    bool restored = false;
    EXPECT_TRUE(runGuarded(dialogs, [] {}, [&] { restored = true; }));
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_FALSE(restored);
}

// Whatever the work throws, it is shown as number and description; what must
// not stay open is ended before the message, the window restored after it.
TEST(SlotGuard, AnyFailureIsShownBetweenSettlingAndRestoring) {
    const struct {
        const char* nom;
        std::function<void()> work;
        const char* text;
    } cases[] = {
        {"the system's error", [] { throw Error(5, "database is locked"); }, "5 database is locked"},
        {"a library's exception", [] { throw std::out_of_range("vector::at"); }, "-2147467259 vector::at"},
        {"anything else", [] { throw 42; }, "-2147467259 Error no especificado."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nom);
        ScriptedDialogPort dialogs;
        std::vector<size_t> shownBefore;  // messages shown when settle, then restore, ran
        const bool ranThrough = runGuarded(
            dialogs, c.work, [&] { shownBefore.push_back(dialogs.calls().size()); },
            [&] { shownBefore.push_back(dialogs.calls().size()); });
        EXPECT_FALSE(ranThrough);
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{c.text});
        EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(dialogs.calls()[0].title, QString()) << "the program's title";
        EXPECT_EQ(shownBefore, (std::vector<size_t>{0, 1}));
    }
}

TEST(SlotGuard, ARestoreThatFailsTooIsShownOnlyWhenItSaysSomethingNew) {
    ScriptedDialogPort dialogs;
    const auto locked = [] { throw Error(5, "database is locked"); };
    runGuarded(dialogs, locked, locked);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"5 database is locked"});

    dialogs.clear();
    runGuarded(dialogs, locked, [] { throw Error(1, "no such table: Perfils"); });
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>{"5 database is locked", "1 no such table: Perfils"}));
}
