// The answer editor.

#include <gtest/gtest.h>
#include <chrono>
#include <cstring>

#include "bank/bank.h"
#include "drill/drill.h"
#include "screen_fixture.h"

namespace {

// Gives the answer editor a fixed run of keys and compares all it leaves behind: the return value,
// the buffer, the echo and the time spent on refused keys. Each table row is one named case,
// handed to a single parameterized test. Escape has a fixture of its own, because there
// read_answer throws instead of returning.
struct edited {
    const char* name;
    std::string keys;
    int typed;
    const char* buffer;
    std::string echoed;
    int refused;  // keys refused with the high beep
};

// googletest finds this by argument-dependent lookup and shows the case's name instead of dumping
// the struct's bytes.
void PrintTo(const edited& tested, std::ostream* os) { *os << tested.name; }

class AnswerEditor : public ScreenTest, public testing::WithParamInterface<edited> {};

TEST_P(AnswerEditor, EchoesAcceptsAndRefuses) {
    feed(GetParam().keys);
    char buffer[6];
    // Filled with a non-zero byte, so the string comparison passes only if read_answer writes the
    // terminator; the limit of 5 leaves the sixth byte for it.
    memset(buffer, 'x', sizeof buffer);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_answer(buffer, 5, "0123456789"), GetParam().typed);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_STREQ(buffer, GetParam().buffer);
    EXPECT_EQ(shown(), GetParam().echoed);
    // Every refused key sounds a tone of 100 ms; away from a terminal it is silent.
    EXPECT_GE(took, std::chrono::milliseconds(100 * GetParam().refused));
    EXPECT_LT(took, std::chrono::milliseconds(100 * GetParam().refused + 400));
}

// Some literals are split because a hex or octal escape would swallow the digit after it. The
// Ctrl-Space row states its length, 4, since it holds NUL bytes. In SixthDigitRefused the 6 beeps,
// then backspace wipes the 5 and leaves 1234.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerEditor,
    testing::Values(edited{"BackspaceCorrects",
                           "12\x7f"
                           "3\r",
                           2, "13", "12\b \b3", 0},
                    edited{"BackspaceAsCtrlH", "45\x08\r", 1, "4", "45\b \b", 0},
                    edited{"BackspaceOnNothingBeeps",
                           "\x7f"
                           "5\r",
                           1, "5", "5", 1},
                    edited{"SixthDigitRefused", "123456\x7f\r", 4, "1234", "12345\b \b", 1},
                    edited{"ArrowKeyRefusedOnce", "\x1b[A7\r", 1, "7", "7", 1},
                    edited{"FunctionKeyRefusedOnce", "\x1b[15~7\r", 1, "7", "7", 1},
                    edited{"LettersAndMinusRefused",
                           "a-\xc3\xa4"
                           "8\n",
                           1, "8", "8", 3},
                    edited{"EnterAlone", "\r", 0, "", "", 0},
                    edited{"CtrlSpaceRefusedEachTime",
                           std::string("\0"
                                       "5\0\r",
                                       4),
                           1, "5", "5", 2},
                    edited{"LeadingZero", "07\r", 2, "07", "07", 0}));

class AnswerEscape : public ScreenTest {};

TEST_F(AnswerEscape, EndsTheDrillWhateverWasTyped) {
    reset_run();
    for (const std::string& keys : {std::string("12\x1b"), std::string("")}) {
        feed(keys);
        char buffer[6];
        try {
            read_answer(buffer, 5, "0123456789");
            FAIL() << "read_answer returned";
        } catch (const program_ended& ended) {
            EXPECT_EQ(ended.status, 0);
        }
        // The key that ends the drill is not echoed: of 12 and Escape, only 12 precedes the
        // farewell.
        EXPECT_EQ(shown(), keys.substr(0, keys.size() - (keys.empty() ? 0 : 1)) +
                               "\n\nG\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.");
    }
}

}  // namespace
