// When the Windows program holds its window open at the end.

#include <gtest/gtest.h>

#include "console/platform.h"

namespace {

TEST(ConsoleWindow, IsHeldOpenOnlyWhenTheProgramIsAloneInIt) {
    struct window_case {
        unsigned long attached;
        bool screen_is_console;
        bool own;
    };
    for (const window_case& tested : {
             window_case{1, true, true},    // a shortcut or a double-click
             window_case{2, true, false},   // cmd or PowerShell beside it
             window_case{3, true, false},   // a shell inside Windows Terminal
             window_case{0, true, false},   // the count could not be had
             window_case{1, false, false},  // keys or screen redirected
             window_case{0, false, false},  // no console at all
         })
        EXPECT_EQ(console_window_is_own(tested.attached, tested.screen_is_console), tested.own)
            << tested.attached << " attached, console " << tested.screen_is_console;
}

}  // namespace
