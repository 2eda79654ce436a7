// Code page 437 and its UTF-8 forms.

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace {

// Checks the code page table in one direction against known characters, then both directions for
// the high bytes, and last the test that tells UTF-8 text from code page text. The table's entries
// carry their own length, which this helper uses to build a string for the others to compare.
std::string as_utf8(unsigned char byte) {
    return std::string(cp437_to_utf8[byte].bytes, cp437_to_utf8[byte].length);
}

TEST(Cp437, TheProgramsOwnCharactersReachTheScreen) {
    struct pair {
        unsigned char byte;
        const char* utf8;
    };
    // Newline, backspace, Escape and bell must stay control bytes, while 0x01 and 0x02 become
    // visible faces.
    for (pair known : {pair{0x86, "\xc3\xa5"},
                       {0x84, "\xc3\xa4"},
                       {0x94, "\xc3\xb6"},
                       {0x8F, "\xc3\x85"},
                       {0xFA, "\xc2\xb7"},
                       {0xDE, "\xe2\x96\x90"},
                       {0xDD, "\xe2\x96\x8c"},
                       {0x01, "\xe2\x98\xba"},
                       {0x02, "\xe2\x98\xbb"},
                       {'\n', "\n"},
                       {'\b', "\b"},
                       {0x1B, "\x1b"},
                       {0x07, "\a"},
                       {'A', "A"}})
        EXPECT_EQ(as_utf8(known.byte), known.utf8) << int(known.byte);
}

TEST(Cp437, EveryHighByteRoundTrips) {
    for (int byte = 0x80; byte < 0x100; byte++) {
        std::string utf8 = as_utf8(static_cast<unsigned char>(byte));
        ASSERT_TRUE(is_utf8_text(utf8.data(), utf8.size())) << byte;
        EXPECT_EQ(utf8_to_cp437_in_place(utf8.data(), utf8.size()), 1u);
        // The conversion overwrites the text from its front, so the single byte is at index 0; the
        // cast keeps a signed char from comparing as negative.
        EXPECT_EQ(static_cast<unsigned char>(utf8[0]), byte);
    }
}

TEST(Cp437, OnlyValidMultiByteTextCountsAsUtf8) {
    struct sample {
        std::string bytes;
        bool utf8;
    };
    // Plain ASCII answers false, as it has no multi-byte sequence. Also refused are a stray
    // continuation byte, a cut-off sequence, an overlong form, a surrogate and a value above
    // U+10FFFF.
    for (const sample& text : {sample{"plain", false},
                               sample{"", false},
                               {"h\xc3\xa4r", true},
                               {"\x84r", false},
                               {"\xc3", false},
                               {"\xc0\xaf", false},
                               {"\xed\xa0\x80", false},
                               {"\xf4\x90\x80\x80", false},
                               {"\xe2\x82\xac", true}})
        EXPECT_EQ(is_utf8_text(text.bytes.data(), text.bytes.size()), text.utf8) << text.bytes;
}

}  // namespace
