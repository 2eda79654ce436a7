// What a page around the drill learns of the records when the drill ends.

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "drill/drill.h"
#include "drill_fixture.h"
#include "finish/finish.h"

namespace {

class Records : public DrillTest {
protected:
    void TearDown() override {
        reset_run();
        DrillTest::TearDown();
    }
    static std::string described(drill_ending ending, double rate, size_t size = 40000) {
        std::string buffer(size, '\x7f');
        size_t length = describe_records(buffer.data(), size, ending, rate);
        EXPECT_EQ(buffer[length], '\0');
        return buffer.substr(0, length);
    }
};

// The counts follow the answers, and the listed mark is the practice list's
// own rule: a wrong answer and a right one leave a question off the list.
TEST_F(Records, CountRightsAndWrongsAsTheyAreAnswered) {
    questions[num_questions++] = {7, OP_MUL, 8, 56, 0};
    questions[num_questions++] = {3, OP_ADD, 4, 7, 0};
    questions[num_questions++] = {17, OP_DIV, 3, 5, 0};
    prepare_order();
    feed("55\r");  // 7·8 wrong: the pass ends
    ask_pass();
    feed("56\r7\r05\r");
    ask_pass();
    feed("54\r");
    ask_pass();
    EXPECT_EQ(described(DRILL_ESCAPED, 12.4),
              "escape 12\n"
              "7 x 8 56 1 2 1 7\xfa"
              "8= \n"
              "3 + 4 7 1 0 0 3+4= \n"
              "17 / 3 5 1 0 0 \xde_17/3_\xdd= \n");
    EXPECT_EQ(count_practice_questions(), 1);
    EXPECT_EQ(times_wrong[0], 2);
    // A new bank starts from nothing.
    prepare_order();
    EXPECT_EQ(times_right[0], 0);
    EXPECT_EQ(times_wrong[0], 0);
}

// Every record made, in the order made, in the run's wording; records no
// generator made are left out, wherever the walk meets them.
TEST_F(Records, TellEveryRecordMadeInOrderAndInWords) {
    make_subtraction('1');
    make_division('\0');
    prepare_order();
    strcpy(switch_letters, "sdl");
    questions[12].score = -1;  // 3 från 5
    times_wrong[12] = 1;
    std::string lines = described(DRILL_DONE, 7.0);
    std::vector<std::string> each;
    for (size_t at = 0, end = 0; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
        each.push_back(lines.substr(at, end - at));
    ASSERT_EQ(each.size(), 1u + 190u);
    EXPECT_EQ(each[0], "done 7");
    EXPECT_EQ(each[1], "0 f 0 0 0 0 0 Noll fr\x86n noll? ");
    EXPECT_EQ(each[1 + 12], "3 f 1 2 0 1 1 Ett fr\x86n tre? ");
    EXPECT_EQ(each[1 + 100], "0 / 1 0 0 0 0 Noll heltalsdelat med ett? ");
}

// A buffer too small for all keeps whole lines only.
TEST_F(Records, CutShortAtAWholeLine) {
    make_multiplication('\0');
    prepare_order();
    std::string lines = described(DRILL_DONE, 30.0, 40);
    EXPECT_EQ(lines,
              "done 30\n0 x 0 0 0 0 0 0\xfa"
              "0= \n");
    EXPECT_EQ(described(DRILL_DONE, 30.0, 5), "");
}

}  // namespace
