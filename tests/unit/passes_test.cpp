// The drill passes: asking, scoring and dropping questions.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

#include "bank/bank.h"
#include "drill/drill.h"
#include "drill_fixture.h"

namespace {

// Drives the drill on small banks made by hand and checks the screen, the scores and the order of
// the questions. `bank_of` fills the bank, `feed` queues the typed answers, `ask_pass` asks and
// scores, and `drop_learned` then takes learned questions out of play. These share the global
// `questions`, `order`, `num_questions` and `answered`, so each bank starts from a reset run. The
// later tests check how `shuffle_order` spreads the questions, and run the whole drill against a
// made-up clock to check the rate line.
class Passes : public DrillTest {
protected:
    // `num_questions` counts up from the reset as records are copied in. The order is prepared
    // last, when their number is known.
    void bank_of(std::initializer_list<question> records) {
        reset_run();
        for (const question& record : records) questions[num_questions++] = record;
        prepare_order();
    }
};

TEST_F(Passes, RightAnswersAreMarkedBehindTheAnswer) {
    bank_of({{7, OP_ADD, 3, 10, 0}, {17, OP_DIV, 3, 5, 0}});
    // The mark goes right behind the typed answer: "7+3= 10" is 7 columns and the division with
    // its "05" is 12. A leading zero does not make an answer wrong.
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
    // Twenty spaces follow "Fel.", then the question is repeated at column 40. The two backspaces
    // go back over "= ", so the line reads "7+3 är 10.".
    EXPECT_EQ(shown(), "\n\n7+3= 11\r\x1b[7C Fel." + std::string(20, ' ') +
                           "\r\x1b[40C7+3= \b\b \xc3\xa4r 10.");
    EXPECT_EQ(questions[0].score, -1);
    EXPECT_EQ(questions[1].score, 0);  // not asked in this pass
    EXPECT_EQ(answered, 1);
}

TEST_F(Passes, AnEmptyAnswerAsksTheSameQuestionAgain) {
    bank_of({{8, OP_MUL, 2, 16, 0}});
    strcpy(switch_letters, "l");
    // The first Enter comes without digits: it is neither counted nor scored, and the question
    // returns on a new line. The mark then goes to column 19, 17 for the words and 2 for "16".
    feed("\r16\r");
    ask_pass();
    std::string text = "\xc3\x85tta g\xc3\xa5nger tv\xc3\xa5? ";
    EXPECT_EQ(shown(), "\n\n" + text + "\r\x1b[40CF\xc3\xb6rs\xc3\xb6k igen." + "\n\n" + text +
                           "16\r\x1b[19C R\xc3\xa4tt!");
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(questions[0].score, 1);
}

// A score of 1 or more takes a question out of play. The order 3, 2, 1, 0 has the scores 2, 0, -1,
// 1, so 2 and 1 remain, in the same sequence as before, and the new count is returned.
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

// The score goes from 0 to -1 on the miss, then to 0 and to 1 with the right answers, and only at
// 1 is the question dropped.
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
    // This is the lowest value of a signed byte. One step further down would wrap to 127 and make
    // a missed question look learned.
    questions[0].score = -128;
    feed("9\r");
    ask_pass();
    EXPECT_EQ(questions[0].score, -128);
}

TEST_F(Passes, ShuffleMovesEveryQuestionInPlayToEveryPlaceAndNothingElse) {
    // After a pass the order holds any indices; the entries behind the
    // ones in play must stay as they are.
    const uint16_t in_play[5] = {40, 7, 300, 12, 99};
    int landed[5][5] = {};  // [place][question]
    // A fixed seed makes the same shuffles come in every run, so the test cannot fail by chance
    // now and then.
    seed_random_from(7);
    for (int round = 0; round < 500; round++) {
        // The count and the order are set up afresh each round, so every shuffle starts from the
        // same arrangement. With 500 rounds, each question should land on each place about 100
        // times.
        num_questions = 5;
        std::copy(in_play, in_play + 5, order);
        for (int i = 5; i < 10; i++) order[i] = static_cast<uint16_t>(1000 + i);
        shuffle_order();
        ASSERT_TRUE(std::is_permutation(order, order + 5, in_play)) << "round " << round;
        for (int i = 5; i < 10; i++) ASSERT_EQ(order[i], 1000 + i) << "round " << round;
        for (int place = 0; place < 5; place++)
            landed[place][std::find(in_play, in_play + 5, order[place]) - in_play]++;
    }
    for (int place = 0; place < 5; place++)
        for (int question = 0; question < 5; question++)
            EXPECT_GT(landed[place][question], 0) << in_play[question] << " never at " << place;
}

TEST_F(Passes, ShuffleSwapsWithAnyPlaceNotOnlyTheOnesNotYetVisited) {
    // Swapping each place with any of the three makes 27 equally likely
    // draws: abc, cab and cba come out of 4 of them, acb, bac and bca out
    // of 5. Swapping only with places not yet visited would make all six 1/6.
    const char* const orders[6] = {"abc", "acb", "bac", "bca", "cab", "cba"};
    const int ways[6] = {4, 5, 5, 5, 4, 4};
    int seen[6] = {};
    const int rounds = 27000;
    seed_random_from(11);
    for (int round = 0; round < rounds; round++) {
        num_questions = 3;
        order[0] = 'a', order[1] = 'b', order[2] = 'c';
        shuffle_order();
        const char shuffled[4] = {static_cast<char>(order[0]), static_cast<char>(order[1]),
                                  static_cast<char>(order[2]), '\0'};
        auto found = std::find_if(orders, orders + 6,
                                  [&](const char* one) { return strcmp(one, shuffled) == 0; });
        ASSERT_NE(found, orders + 6) << shuffled;
        seen[found - orders]++;
    }
    // 27000 rounds give 1000 for each of the 27 draws, so 4000 or 5000 are expected for an order,
    // with 270 allowed either way. An even shuffle would give about 4500 for all six and fail.
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(seen[i], rounds / 27 * ways[i], rounds / 100) << orders[i];
}

// The rate is answers × 18.2 × 60 / ticks, that is answers × 1092 / ticks, rounded to the nearest
// whole number: 7 answers in 91 ticks make 84. Zero ticks must show 0 and not lead to a division.
struct pace_case {
    int answers;
    uint32_t ticks;
    const char* shown;
};

void PrintTo(const pace_case& tested, std::ostream* os) {
    *os << tested.answers << " answers in " << tested.ticks << " ticks";
}

// Replaces the clock with two set readings. The members are static because the hook is a plain
// function without an object.
class Pace : public Passes, public testing::WithParamInterface<pace_case> {
protected:
    static inline uint32_t readings[2];
    static inline int reading = 0;
    static uint32_t clock_reading() { return readings[reading++ % 2]; }
    void TearDown() override {
        // The hook is cleared so that no later test reads the made-up clock.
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
    // `run_drill` ends by throwing `program_ended`, so reaching the line after the call is a
    // failure.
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
    // Without this check a shorter screen would make the unsigned subtraction below wrap. Only the
    // end of the screen is compared, as the questions come before it.
    ASSERT_GE(screen.size(), rate_line.size());
    EXPECT_EQ(screen.substr(screen.size() - rate_line.size()), rate_line);
    // The readings repeat after two, so an extra look at the clock would go unnoticed without this
    // count.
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
