// Keys as read_key delivers them, from bytes on standard input.

#include <gtest/gtest.h>
#include <chrono>
#include <vector>

#include "screen_fixture.h"

namespace {

// Feeds raw bytes to standard input and checks the key codes `read_key` makes of them, then times
// a lone Escape and the beep. Each case pairs the bytes with the keys expected, one `read_key`
// call per key. Special keys take two calls, a 0 and then a scan code, and characters outside
// ASCII arrive as one code page 437 byte.
struct key_bytes {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

void PrintTo(const key_bytes& tested, std::ostream* os) { *os << tested.name; }

class Keys : public ScreenTest, public testing::WithParamInterface<key_bytes> {};

TEST_P(Keys, AreDeliveredAsThePcWould) {
    feed(GetParam().bytes);
    std::vector<int> got;
    // Reads exactly as many keys as are expected. A last 0x1B in a case therefore often stands for
    // the end of the input, and shows that no byte was left over.
    for (size_t i = 0; i < GetParam().keys.size(); i++) got.push_back(read_key());
    EXPECT_EQ(got, GetParam().keys);
}

// "ä" is two bytes in UTF-8 but one key, 0x84. The euro sign has no place in code page 437 and
// becomes "?", as does each broken sequence, without swallowing the "a" that follows.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Keys,
    testing::Values(
        key_bytes{"Digits", "09", {'0', '9', 0x1B}},
        key_bytes{"EnterAsCrOrLf", "\r\n", {'\r', '\r'}},
        key_bytes{"Backspaces", "\x7f\x08", {0x08, 0x08}},
        key_bytes{"EndOfInputIsEscapeForEver", "", {0x1B, 0x1B, 0x1B}},
        key_bytes{"LoneEscape", "\x1b", {0x1B, 0x1B}},
        key_bytes{"ArrowKeys", "\x1b[A\x1b[D\x1bOB", {0, 0x48, 0, 0x4B, 0, 0x50}},
        key_bytes{"ModifiedArrow", "\x1b[1;5C", {0, 0x4D, 0x1B}},
        key_bytes{
            "EditingKeys", "\x1b[3~\x1b[2~\x1b[5~\x1b[6~", {0, 0x53, 0, 0x52, 0, 0x49, 0, 0x51}},
        key_bytes{"FunctionKeys", "\x1bOP\x1b[15~\x1b[24~", {0, 0x3B, 0, 0x3F, 0, 0x86}},
        key_bytes{"EscapeThenAnotherByte", "\x1bx", {0x1B, 'x'}},
        key_bytes{"TwoEscapes", "\x1b\x1b", {0x1B, 0x1B}},
        key_bytes{"CutOffSequence", "\x1b[", {0, 0, 0x1B}},
        // Ctrl-Space: as the PC's Ctrl-@, whose scan code does not hide the next key.
        key_bytes{"NulIsAKeyWithoutACharacterCode", std::string("\0\r", 2), {0, 0x03, '\r'}},
        key_bytes{"Utf8IsOneKey",
                  "\xc3\xa4"
                  "5",
                  {0x84, '5'}},
        key_bytes{"Utf8WithoutCp437Form",
                  "\xe2\x82\xac"
                  "5",
                  {'?', '5'}},
        key_bytes{"BrokenUtf8",
                  "\xc3"
                  "a\xff",
                  {'?', 'a', '?'}}));

class LoneEscape : public ScreenTest {};

// An Escape byte may also begin an arrow key, so `read_key` has to wait briefly for more. The
// lower bound checks that it does wait, the upper one that it gives up soon.
TEST_F(LoneEscape, IsRecognisedWithoutWaitingForMore) {
    feed("\x1b", false);  // the input stays open, as a terminal's does
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_key(), 0x1B);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    EXPECT_GE(waited, std::chrono::milliseconds(40));
}

}  // namespace

namespace {

class Beep : public ScreenTest {};

// `beep` must block for the whole time even when silent, with at most 50 ms to spare, and must
// write nothing to the screen.
TEST_F(Beep, TakesTheAskedTimeEvenWithoutATone) {
    // Away from a terminal the tone is silent, and 18 Hz or less gives none.
    for (int frequency : {2000, 5000, 18, 0}) {
        auto start = std::chrono::steady_clock::now();
        beep(frequency, 100);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(100)) << frequency;
        EXPECT_LT(took, std::chrono::milliseconds(150)) << frequency;
    }
    EXPECT_EQ(shown(), "");
}

}  // namespace
