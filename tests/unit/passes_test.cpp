// The drill passes: asking, scoring and dropping questions.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

#include "bank/bank.h"
#include "drill/drill.h"
#include "screen_fixture.h"

namespace {

class Passes : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clear_bank();
        switch_letters[0] = '\0';
        answered = 0;
        keep_below = 1;
    }
    void bank_of(std::initializer_list<question> records) {
        clear_bank();
        for (const question& record : records) questions[num_questions++] = record;
        prepare_order();
    }
};

TEST_F(Passes, RightAnswersAreMarkedBehindTheAnswer) {
    bank_of({{7, OP_ADD, 3, 10, 0}, {17, OP_DIV, 3, 5, 0}});
    feed("10\r05\r");
    ask_pass();
    EXPECT_EQ(shown(),
              "\n\n7+3= 10\r\x1b[7C R\xc3\xa4tt!"
              "\n\n\xe2\x96\x90_17/3_\xe2\x96\x8c= 05\r\x1b[12C R\xc3\xa4tt!");
    EXPECT_EQ(questions[0].score, 1);
    EXPECT_EQ(questions[1].score, 1);
    EXPECT_EQ(answered, 2);
}

TEST_F(Passes, AWrongAnswerIsCorrectedAtColumnFortyAndEndsThePass) {
    bank_of({{7, OP_ADD, 3, 10, 0}, {2, OP_ADD, 2, 4, 0}});
    feed("11\r4\r");
    ask_pass();
    EXPECT_EQ(shown(), "\n\n7+3= 11\r\x1b[7C Fel." + std::string(20, ' ') +
                           "\r\x1b[40C7+3= \b\b \xc3\xa4r 10.");
    EXPECT_EQ(questions[0].score, -1);
    EXPECT_EQ(questions[1].score, 0);  // not asked in this pass
    EXPECT_EQ(answered, 1);
}

TEST_F(Passes, AnEmptyAnswerAsksTheSameQuestionAgain) {
    bank_of({{8, OP_MUL, 2, 16, 0}});
    strcpy(switch_letters, "l");
    feed("\r16\r");
    ask_pass();
    std::string text = "\xc3\x85tta g\xc3\xa5nger tv\xc3\xa5? ";
    EXPECT_EQ(shown(), "\n\n" + text + "\r\x1b[40CF\xc3\xb6rs\xc3\xb6k igen." + "\n\n" + text +
                           "16\r\x1b[19C R\xc3\xa4tt!");
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(questions[0].score, 1);
}

TEST_F(Passes, DropLearnedKeepsWhatIsBelowTheThreshold) {
    bank_of(
        {{0, OP_ADD, 0, 0, 0}, {0, OP_ADD, 1, 1, 0}, {0, OP_ADD, 2, 2, 0}, {0, OP_ADD, 3, 3, 0}});
    questions[0].score = 1;
    questions[1].score = -1;
    questions[2].score = 0;
    questions[3].score = 2;
    order[0] = 3, order[1] = 2, order[2] = 1, order[3] = 0;
    EXPECT_EQ(drop_learned(), 2);
    EXPECT_EQ(num_questions, 2);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 1);
}

TEST_F(Passes, AMissedQuestionNeedsTwoMoreRightAnswers) {
    bank_of({{7, OP_ADD, 3, 10, 0}});
    feed("9\r");
    ask_pass();
    EXPECT_EQ(drop_learned(), 1);
    feed("10\r");
    ask_pass();
    EXPECT_EQ(drop_learned(), 1);  // score 0: still in play
    feed("10\r");
    ask_pass();
    EXPECT_EQ(drop_learned(), 0);
}

TEST_F(Passes, ScoresStayWithinTheirByte) {
    bank_of({{7, OP_ADD, 3, 10, 0}});
    questions[0].score = -128;
    feed("9\r");
    ask_pass();
    EXPECT_EQ(questions[0].score, -128);
}

TEST_F(Passes, ShuffleSwapsEveryPositionWithAnyPosition) {
    clear_bank();
    make_multiplication('\0');
    prepare_order();
    seed_random_from(7);
    shuffle_order();
    std::vector<int> expected(100);
    for (int i = 0; i < 100; i++) expected[i] = i;
    seed_random_from(7);
    for (int i = 0; i < 100; i++) std::swap(expected[i], expected[scaled_random(100)]);
    for (int i = 0; i < 100; i++) EXPECT_EQ(order[i], expected[i]) << i;
    std::vector<int> sorted(order, order + 100);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 100; i++) EXPECT_EQ(sorted[i], i);
}

struct pace_case {
    int answers;
    uint32_t ticks;
    const char* shown;
};

void PrintTo(const pace_case& tested, std::ostream* os) {
    *os << tested.answers << " answers in " << tested.ticks << " ticks";
}

class Pace : public Passes, public testing::WithParamInterface<pace_case> {
protected:
    static inline uint32_t readings[2];
    static inline int reading = 0;
    static uint32_t clock_reading() { return readings[reading++ % 2]; }
    void TearDown() override {
        clock_ticks_hook = nullptr;
        Passes::TearDown();
    }
};

TEST_P(Pace, TheRateLineShowsAnswersPerMinute) {
    // Every question has the answer 2, whatever order the pass asks them in.
    std::string keys;
    for (int i = 0; i < GetParam().answers; i++) {
        questions[i] = {1, OP_ADD, 1, 2, 0};
        keys += "2\r";
    }
    num_questions = static_cast<int16_t>(GetParam().answers);
    prepare_order();
    feed(keys);
    // The clock is read when the drill starts and when it ends.
    readings[0] = 5000;
    readings[1] = 5000 + GetParam().ticks;
    reading = 0;
    clock_ticks_hook = clock_reading;
    try {
        run_drill();
        FAIL() << "the drill returned";
    } catch (const program_ended& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    std::string rate_line = "\n\nBra!!!   Du klarade " + std::string(GetParam().shown) +
                            " fr\xc3\xa5gor/minut.   \xe2\x98\xbb \xe2\x98\xba \xe2\x98\xbb "
                            "\xe2\x98\xba \xe2\x98\xbb";
    std::string screen = shown();
    ASSERT_GE(screen.size(), rate_line.size());
    EXPECT_EQ(screen.substr(screen.size() - rate_line.size()), rate_line);
    EXPECT_EQ(reading, 2);
}

// 18.2 ticks a second: 182 ticks are ten seconds.
INSTANTIATE_TEST_SUITE_P(Ticks, Pace,
                         testing::Values(pace_case{10, 182, "60"}, pace_case{7, 91, "84"},
                                         pace_case{3, 1000, "3"},  // 3.276 rounds down
                                         pace_case{1, 400, "3"},   // 2.73 rounds up
                                         pace_case{1, 4368, "0"},  // 0.25
                                         pace_case{5, 0, "0"},     // no tick: no pace
                                         pace_case{0, 0, "0"}));

}  // namespace
