// Whole drills on a pseudo-terminal, answered by reading the screen.

#include <gtest/gtest.h>
#include <map>
#include <regex>

#include "drill_driver.h"
#include "expected.h"
#include "process.h"

namespace {

// Plays whole drills against the program on a pseudo-terminal, reading each question off the
// screen and sending back an answer worked out from its text. answer_drill() carries a drill to
// its end and counts how often each text was asked; the tests then check those counts, the screen
// and the exit status. Reading a question moves the session's position on the screen forward, so
// one that a test takes by itself first is not in the later record.
const std::string rate_pattern =
    "\r\n\r\nBra!!!   Du klarade [0-9]+ fr\xc3\xa5gor/minut.   "
    "\xe2\x98\xbb \xe2\x98\xba \xe2\x98\xbb \xe2\x98\xba \xe2\x98\xbb\r\n$";

// Questions are told apart by their text as shown, so the size of the map is the number of
// different questions.
struct drill_record {
    int asked = 0;
    std::map<std::string, int> times_asked;
};

// Answers every question right, except the ones `wrong` picks.
template <typename Choice>
drill_record answer_drill(terminal_session& session, Choice wrong) {
    // `wrong` gets the number of this answer, from 1, and how often the same text was asked
    // before, from 0. The loop also stops when no question turns up within the tries of
    // next_question(), so callers check the counts and the exit status as well.
    drill_record record;
    asked_question asked;
    while (next_question(session, asked)) {
        // An answer of -1 means that the text could not be read as a question. EXPECT is used
        // because ASSERT works only in functions that return void.
        EXPECT_GE(asked.answer, 0) << asked.text;
        int times = record.times_asked[asked.text]++;
        record.asked++;
        bool miss = wrong(record.asked, times);
        session.send(std::to_string(miss ? asked.answer + 1 : asked.answer) + "\r");
    }
    return record;
}

TEST(Drill, AllRightInOnePassEndsWithTheRate) {
    terminal_session session;
    session.start({"-a"});
    struct termios before = session.initial;
    ASSERT_TRUE(session.wait_for("\r\n\r\n100 fr\xc3\xa5gor."));
    drill_record record = answer_drill(session, [](int, int) { return false; });
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(record.asked, 100);
    // 100 askings of 100 different texts: one right answer is enough to take a question out of
    // play.
    EXPECT_EQ(record.times_asked.size(), 100u);
    EXPECT_TRUE(std::regex_search(session.screen, std::regex(rate_pattern)))
        << session.screen.substr(session.screen.size() - 120);
    EXPECT_NE(session.screen.find(" R\xc3\xa4tt!"), std::string::npos);
    // The terminal must be left with the settings it had before the program changed them.
    EXPECT_TRUE(same_settings(before, session.settings())) << session.screen;
}

TEST(Drill, AWrongAnswerIsCorrectedAndNeedsTwoMoreRights) {
    terminal_session session;
    session.start({"-m"});
    ASSERT_TRUE(session.wait_for("100 fr\xc3\xa5gor."));
    asked_question first;
    ASSERT_TRUE(next_question(session, first));
    session.send(std::to_string(first.answer + 1) + "\r");
    // Columns, not bytes: the multiplication sign is two bytes in UTF-8 but takes one place on the
    // screen.
    size_t columns = columns_of(first.text);
    std::string typed = std::to_string(first.answer + 1);
    // Enter has moved the cursor to the left edge, so it is sent back to the end of the answer: a
    // text of 3 columns, "= " and "13" give 3 + 2 + 2 = 7. The right answer follows from column
    // 40, where two backspaces let the closing words overwrite "= ".
    std::string correction = typed + "\r\x1b[" + std::to_string(columns + 2 + typed.size()) +
                             "C\a Fel." + std::string(20, ' ') + "\r\x1b[40C" + first.text +
                             "= \b\b \xc3\xa4r " + std::to_string(first.answer) + ".";
    ASSERT_TRUE(session.wait_for(correction)) << session.screen;
    drill_record record = answer_drill(session, [](int, int) { return false; });
    EXPECT_EQ(session.finish(), 0);
    // The missed one: once more in the next pass, and once in a pass of its own.
    EXPECT_EQ(record.times_asked[first.text], 2);
    // The other 99 questions once each and the missed one twice; its first asking came before this
    // record began.
    EXPECT_EQ(record.asked, 101);
}

TEST(Drill, EmptyEnterAsksAgainAndLeadingZerosCount) {
    terminal_session session;
    session.start({"-s"});
    ASSERT_TRUE(session.wait_for("100 fr\xc3\xa5gor."));
    asked_question asked;
    ASSERT_TRUE(next_question(session, asked));
    session.send("\r");
    ASSERT_TRUE(
        session.wait_for("\r\x1b[40CF\xc3\xb6rs\xc3\xb6k igen.\r\n\r\n" + asked.text + "= "));
    session.send("00" + std::to_string(asked.answer) + "\r");
    ASSERT_TRUE(session.wait_for(" R\xc3\xa4tt!"));
    session.send("\x1b");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_NE(session.screen.find("G\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng.\r\n"),
              std::string::npos);
}

TEST(Drill, MixedTablesInWordsRunToTheEnd) {
    terminal_session session;
    session.start({"-a", "-s1", "-d", "-l"});
    ASSERT_TRUE(session.wait_for("290 fr\xc3\xa5gor."));
    // Misses the 97th, 194th and 291st answers; the last of these exists only because missed
    // questions are asked again after the first 290.
    drill_record record = answer_drill(session, [](int asked, int) { return asked % 97 == 0; });
    EXPECT_EQ(session.finish(), 0);
    EXPECT_TRUE(std::regex_search(session.screen, std::regex(rate_pattern)));
    EXPECT_EQ(record.times_asked.size(), 290u);
    EXPECT_NE(session.screen.find(" heltalsdelat med "), std::string::npos);
    EXPECT_NE(session.screen.find(" fr\xc3\xa5n "), std::string::npos);
    // Questions in words close with "? ", so "= " may not appear anywhere, not even in the
    // corrections.
    EXPECT_EQ(session.screen.find("= "), std::string::npos);
}

// No key is sent: the program has to end by itself.
TEST(Drill, NoQuestionsShowsRateZero) {
    for (const char* only : {"-l", "-fX"}) {
        terminal_session session;
        session.start({only});
        EXPECT_EQ(session.finish(), 0);
        EXPECT_NE(session.screen.find(
                      "\r\n\r\n0 fr\xc3\xa5gor.\r\n\r\nBra!!!   Du klarade 0 fr\xc3\xa5gor/minut."),
                  std::string::npos);
        // The shell's prompt comes on a line of its own.
        EXPECT_EQ(session.screen.substr(session.screen.size() - 2), "\r\n");
    }
}

}  // namespace
