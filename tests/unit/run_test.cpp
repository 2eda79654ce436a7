// The run's state: each start of a run in one process (as the tests and
// the fuzz harnesses start them) begins from nothing the last one left.

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "drill/drill.h"
#include "finish/finish.h"
#include "screen_fixture.h"
#include "wording/wording.h"

namespace {

class RunStart : public ScreenTest {
protected:
    void start(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        arguments.push_back(std::move(words));  // list_file_name points into them
        start_up(static_cast<int>(argv.size()) - 1, argv.data());
    }
    void TearDown() override {
        reset_run();
        ScreenTest::TearDown();
    }
    std::vector<std::vector<std::string>> arguments;
};

TEST_F(RunStart, ASecondRunBeginsFromNothingTheFirstLeft) {
    start({"mulbo", "-a", "-a", "-l", "-flista.txt"});
    ASSERT_EQ(num_questions, 200);
    EXPECT_STREQ(list_file_name, "lista.txt");
    // As the first run's drill would leave things.
    answered = 7;
    keep_below = 3;
    drill_start = 99;
    questions[150].score = -2;
    times_wrong[150] = 2;
    num_questions = 12;

    start({"mulbo", "-m"});
    EXPECT_EQ(num_questions, 100);
    EXPECT_STREQ(switch_letters, "m");
    EXPECT_STREQ(list_file_name, "prn");
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(keep_below, 1);
    EXPECT_EQ(drill_start, 0u);
    // The first run's second hundred is gone, and with it its practice list.
    EXPECT_EQ(questions[150].op, 0);
    EXPECT_EQ(times_wrong[150], 0);
    EXPECT_EQ(count_practice_questions(), 0);
    char text[TEXT_BUFFER_SIZE];
    question_text(text, 0);
    EXPECT_STREQ(text,
                 "0\xFA"
                 "0= ");  // in digits: the words mode went with the first run
}

}  // namespace
