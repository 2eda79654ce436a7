// Number words and question texts.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

#include "bank/bank.h"
#include "console/console.h"
#include "console/cp437.h"
#include "drill/drill.h"
#include "wording/wording.h"

namespace {

// Covers each path through number_words: single digits, teens, round tens, and hundreds with a
// zero in the tens place. For 108 the digits are 1, 0 and 8: the hundreds give etthundra, the zero
// is skipped without a word, and the 8 adds its unit. Outside 0 to 999 the result is an empty
// string, not a null pointer, up to both ends of int16_t.
TEST(NumberWords, GivesOneSwedishWord) {
    struct spoken {
        int n;
        const char* words;
    };
    for (spoken number : {spoken{0, "noll"},
                          {1, "ett"},
                          {7, "sju"},
                          {10, "tio"},
                          {11, "elva"},
                          {13, "tretton"},
                          {19, "nitton"},
                          {20, "tjugo"},
                          {21, "tjugoett"},
                          {30, "tretti"},
                          {40, "f\x94rti"},
                          {48, "f\x94rti\x86tta"},
                          {70, "sjutti"},
                          {80, "\x86tti"},
                          {99, "nittinio"},
                          {100, "etthundra"},
                          {105, "etthundrafem"},
                          {108, "etthundra\x86tta"},
                          {110, "etthundratio"},
                          {115, "etthundrafemton"},
                          {250, "tv\x86hundrafemti"},
                          {307, "trehundrasju"},
                          {400, "fyrahundra"},
                          {878, "\x86ttahundrasjutti\x86tta"},
                          {434, "fyrahundratrettifyra"},
                          {999, "niohundranittinio"},
                          {1000, ""},
                          {32767, ""},
                          {-1, ""},
                          {-32768, ""}})
        EXPECT_STREQ(number_words(static_cast<int16_t>(number.n)), number.words) << number.n;
}

// Lengths are in CP437 bytes, one for each letter. The longest form is a four-letter unit, hundra,
// a six-letter ten and a four-letter unit: 4 + 6 + 6 + 4 = 20, as in fyrahundratrettifyra. Two
// units and two tens have those lengths, so 2 * 2 * 2 = 8 numbers reach it. A longer number word
// would change these counts, and WORDS_BUFFER_SIZE must leave room for the closing zero, since
// append cuts off what does not fit.
TEST(NumberWords, LongestWordsFitTheBuffer) {
    size_t longest = 0;
    int at_longest = 0;
    for (int n = 0; n < 1000; n++) {
        size_t length = strlen(number_words(static_cast<int16_t>(n)));
        if (length == 20) at_longest++;
        longest = std::max(longest, length);
    }
    EXPECT_EQ(longest, 20u);
    EXPECT_EQ(at_longest, 8);
}

// Both calls return the same static buffer, so the pointer kept from 21 now reads as the word for
// 7. A caller that needs two numbers at once must copy the first before asking for the second.
TEST(NumberWords, NextCallOverwritesTheSharedBuffer) {
    const char* first = number_words(21);
    const char* second = number_words(7);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "sju");
}

// Besides a to z only byte 0x86 is raised, to 0x8F, which is enough for the number words, as none
// of them starts with another Swedish letter. Byte 0x84 stays as it is, and so do digits, capitals
// and the empty string.
TEST(CapitalizeWord, RaisesOnlyLettersAndA_Ring) {
    struct raised {
        const char* word;
        const char* capital;
    };
    for (raised word : {raised{"sju", "Sju"},
                        {"\x86tta", "\x8Ftta"},
                        {"\x84ta", "\x84ta"},
                        {"Tre", "Tre"},
                        {"9a", "9a"},
                        {"", ""}}) {
        char buffer[WORDS_BUFFER_SIZE];
        // The word is changed in place, so it needs a writable copy; a string literal must not be
        // written to.
        strcpy(buffer, word.word);
        capitalize_word(buffer);
        EXPECT_STREQ(buffer, word.capital);
    }
}

class QuestionText : public testing::Test {
protected:
    void SetUp() override { reset_run(); }
    // Puts one record in slot 0 and gives its text with the given switch letters. num_questions is
    // left alone, as question_text is given the index directly. The operands are narrowed to
    // int8_t, so they must stay within 127; the largest used here is 108.
    std::string text_of(int a, uint8_t op, int b, const char* letters) {
        questions[0] = question{static_cast<int8_t>(a), op, static_cast<int8_t>(b), 0, 0};
        strcpy(switch_letters, letters);
        char text_buffer[TEXT_BUFFER_SIZE];
        question_text(text_buffer, 0);
        return text_buffer;
    }
};

TEST_F(QuestionText, EveryOperatorInBothModes) {
    struct worded {
        int a;
        uint8_t op;
        int b;
        const char* digits;
        const char* words;
    };
    // With OP_FROM the second operand is said first: 15 and 7 become 7 från 15, the same
    // subtraction as 15-7. The literal after \xFA is split because a hex escape takes in every hex
    // digit that follows, so the 2 would otherwise become part of it.
    for (worded q : {worded{7, OP_ADD, 3, "7+3= ", "Sju plus tre? "},
                     {15, OP_SUB, 7, "15-7= ", "Femton minus sju? "},
                     {15, OP_FROM, 7, "7 fr\x86n 15= ", "Sju fr\x86n femton? "},
                     {8, OP_MUL, 2,
                      "8\xFA"
                      "2= ",
                      "\x8Ftta g\x86nger tv\x86? "},
                     {17, OP_DIV, 3, "\xDE_17/3_\xDD= ", "Sjutton heltalsdelat med tre? "},
                     {0, OP_ADD, 0, "0+0= ", "Noll plus noll? "},
                     {108, OP_SUB, 9, "108-9= ", "Etthundra\x86tta minus nio? "},
                     {84, OP_FROM, 8, "8 fr\x86n 84= ", "\x8Ftta fr\x86n \x86ttifyra? "}}) {
        EXPECT_EQ(text_of(q.a, q.op, q.b, "a"), q.digits);
        EXPECT_EQ(text_of(q.a, q.op, q.b, "al"), q.words);
    }
}

TEST_F(QuestionText, OnlyTheSwitchLetterLSelectsWords) {
    EXPECT_EQ(text_of(7, OP_ADD, 3, "la"), "Sju plus tre? ");
    EXPECT_EQ(text_of(7, OP_ADD, 3, "al"), "Sju plus tre? ");
    // -flista.txt is the letter f: its file name plays no part.
    list_file_name = "lista.txt";
    EXPECT_EQ(text_of(7, OP_ADD, 3, "af"), "7+3= ");
    list_file_name = "prn";
}

TEST_F(QuestionText, EveryRecordOfEverySwitchEndsRightAndFits) {
    // Seeded once, outside the rounds: the test repeats exactly from run to run, while each round
    // goes on in the random sequence instead of starting it over.
    seed_random_from(99);
    size_t longest = 0;
    for (int round = 0; round < 20; round++) {
        for (void (*make)(char) :
             {make_addition, make_subtraction, make_multiplication, make_division}) {
            for (char modifier : {'\0', '1', '2', '3'}) {
                // Addition is tried only without a modifier and with 1; the other three generators
                // take all four.
                if (make == make_addition && modifier > '1') continue;
                // The generators add to the records already in the bank, so it is emptied before
                // each one. The switch letters are set after this, and the same records are then
                // read in both modes.
                reset_run();
                make(modifier);
                for (const char* letters : {"a", "l"}) {
                    strcpy(switch_letters, letters);
                    for (int index = 0; index < num_questions; index++) {
                        char text_buffer[TEXT_BUFFER_SIZE];
                        question_text(text_buffer, index);
                        std::string text = text_buffer;
                        longest = std::max(longest, text.size());
                        ASSERT_LE(text.size(), 34u) << text;
                        std::string ending = text.substr(text.size() - 2);
                        ASSERT_TRUE(ending == "= " || ending == "? ") << text;
                        std::string utf8;
                        // The byte is unsigned so that values from 0x80 up index the upper half of
                        // the table instead of going negative.
                        for (unsigned char byte : text)
                            utf8.append(cp437_to_utf8[byte].bytes, cp437_to_utf8[byte].length);
                        bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                                 [](char byte) { return byte >= 0; });
                        // Plain ASCII texts such as 7+3= are accepted on their own, so the check
                        // does not depend on how is_utf8_text judges a text without any multibyte
                        // letter.
                        ASSERT_TRUE(ascii || is_utf8_text(utf8.data(), utf8.size())) << text;
                    }
                }
            }
        }
    }
    // Shows that the limit of 34 is reached and not just kept. A division in words such as 78 by 8
    // comes to it: 10 letters, 12 for heltalsdelat, 3 for med and 4 for the divisor, with three
    // spaces, the question mark and the closing space.
    EXPECT_EQ(longest, 34u);
}

}  // namespace
