// What a page around the drill is told, as data, through the listener.

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/drill.h"
#include "drill/told.h"
#include "drill_fixture.h"
#include "finish/finish.h"

namespace {

// An event as the listener saw it, copied out of the program's buffers.
struct heard {
    drill_event_kind kind;
    std::string text;
    told_question question;
    verdict_kind verdict;
    int answer, in_play, in_bank, count, rate;
    bool escaped;
    struct record {
        told_question question;
        int answer, rights, wrongs;
        bool listed;
        std::string text;
    };
    std::vector<record> records;
    int record_count;
};

std::vector<heard> events;

void listen(const drill_event& event) {
    heard copy{event.kind,
               std::string(event.text != nullptr ? event.text : "", event.length),
               event.question,
               event.verdict,
               event.answer,
               event.in_play,
               event.in_bank,
               event.count,
               event.rate,
               event.escaped,
               {},
               event.record_count};
    for (int index = 0; index < event.record_count; index++) {
        const told_record& record = event.records[index];
        copy.records.push_back({record.question, record.answer, record.rights, record.wrongs,
                                record.listed, record.text});
    }
    events.push_back(copy);
}

bool same(const told_question& one, const told_question& other) {
    return one.a == other.a && one.op == other.op && one.b == other.b &&
           one.in_words == other.in_words;
}

class Told : public DrillTest {
protected:
    void SetUp() override {
        DrillTest::SetUp();
        events.clear();
        drill_listener = listen;
    }
    void TearDown() override {
        drill_listener = nullptr;
        reset_run();
        DrillTest::TearDown();
    }
    // On the empty bank that SetUp left; the words mode as the test set it.
    void bank_of(std::initializer_list<question> records) {
        for (const question& record : records) questions[num_questions++] = record;
        prepare_order();
    }
    // The passes over `records` with `keys`, as the screen shows them.
    std::string drill(std::initializer_list<question> records, const std::string& keys) {
        bank_of(records);
        feed(keys);
        while (num_questions > 0) {
            ask_pass();
            drop_learned();
        }
        return shown();
    }
};

// Questions, the answer as typed, verdicts and progress: the operands and
// the operator as data beside the words, and the screen the same byte for
// byte whether a page listens or not.
TEST_F(Told, AQuestionItsAnswerAndItsVerdictAsData) {
    auto records = {question{7, OP_MUL, 8, 56, 0}, question{17, OP_DIV, 3, 5, 0},
                    question{9, OP_FROM, 4, 5, 0}};
    std::string keys =
        "55\r"
        "\r56\r"
        "5\r"
        "5\b4\b5\r"
        "56\r";
    drill_listener = nullptr;
    std::string unheard = drill(records, keys);
    drill_listener = listen;
    EXPECT_EQ(drill(records, keys), unheard);

    std::vector<drill_event_kind> kinds;
    for (const heard& event : events) kinds.push_back(event.kind);
    // 7·8 wrong (the pass ends); 7·8 empty, then right, 17/3 and 4 från 9
    // right; 7·8 right again.
    EXPECT_EQ(kinds,
              (std::vector<drill_event_kind>{
                  EVENT_QUESTION, EVENT_ANSWER,   EVENT_ANSWER,  EVENT_VERDICT,  EVENT_QUESTION,
                  EVENT_VERDICT,  EVENT_QUESTION, EVENT_ANSWER,  EVENT_ANSWER,   EVENT_VERDICT,
                  EVENT_QUESTION, EVENT_ANSWER,   EVENT_VERDICT, EVENT_QUESTION, EVENT_ANSWER,
                  EVENT_ANSWER,   EVENT_ANSWER,   EVENT_ANSWER,  EVENT_ANSWER,   EVENT_VERDICT,
                  EVENT_QUESTION, EVENT_ANSWER,   EVENT_ANSWER,  EVENT_VERDICT}));
    const heard& asked = events[0];
    EXPECT_EQ(asked.text,
              "7\xfa"
              "8= ");
    EXPECT_TRUE(same(asked.question, {7, 'x', 8, false}));
    EXPECT_EQ(events[2].text, "55");
    const heard& wrong = events[3];
    EXPECT_EQ(wrong.verdict, VERDICT_WRONG);
    EXPECT_EQ(wrong.answer, 56);
    EXPECT_EQ(wrong.text,
              "Fel. 7\xfa"
              "8 \x84r 56.");
    EXPECT_TRUE(same(wrong.question, {7, 'x', 8, false}));
    EXPECT_EQ(events[5].verdict, VERDICT_EMPTY);
    EXPECT_EQ(events[5].text, "F\x94rs\x94k igen.");
    EXPECT_EQ(events[9].verdict, VERDICT_RIGHT);
    EXPECT_EQ(events[9].text, "R\x84tt!");
    EXPECT_EQ(events[10].text, "\xde_17/3_\xdd= ");
    EXPECT_TRUE(same(events[10].question, {17, '/', 3, false}));
    EXPECT_EQ(events[13].text, "4 fr\x86n 9= ");
    EXPECT_TRUE(same(events[13].question, {9, 'f', 4, false}));
    // Backspace tells what is left.
    EXPECT_EQ(events[15].text, "");
    EXPECT_EQ(events[16].text, "4");
}

TEST_F(Told, InWordsTheQuestionSaysSo) {
    strcpy(switch_letters, "al");
    drill({question{3, OP_ADD, 4, 7, 0}}, "7\r");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].text, "Tre plus fyra? ");
    EXPECT_TRUE(same(events[0].question, {3, '+', 4, true}));
}

// The end: how it ended, the rate as shown, and every record made, in the
// order made, in the run's wording, with its counts and the practice
// list's own rule (a wrong answer and a right one leave a question off).
TEST_F(Told, TheEndTellsEveryRecordWithItsCounts) {
    bank_of({question{7, OP_MUL, 8, 56, 0}, question{3, OP_ADD, 4, 7, 0}});
    feed("55\r");  // 7·8 wrong: the pass ends
    ask_pass();
    feed("56\r7\r");
    ask_pass();
    feed("54\r");
    ask_pass();
    events.clear();
    tell_drill_end(true, 12.5);
    ASSERT_EQ(events.size(), 1u);
    const heard& end = events[0];
    EXPECT_EQ(end.kind, EVENT_END);
    EXPECT_TRUE(end.escaped);
    EXPECT_EQ(end.rate, 12);
    ASSERT_EQ(end.record_count, 2);
    ASSERT_EQ(end.records.size(), 2u);
    const heard::record& first = end.records[0];
    EXPECT_TRUE(same(first.question, {7, 'x', 8, false}));
    EXPECT_EQ(first.answer, 56);
    EXPECT_EQ(first.rights, 1);
    EXPECT_EQ(first.wrongs, 2);
    EXPECT_TRUE(first.listed);
    EXPECT_EQ(first.text,
              "7\xfa"
              "8= ");
    EXPECT_EQ(end.records[1].rights, 1);
    EXPECT_EQ(end.records[1].wrongs, 0);
    EXPECT_FALSE(end.records[1].listed);
}

TEST_F(Told, EveryRecordOfFourTablesIsTold) {
    make_subtraction('1');
    make_division('\0');
    make_addition('\0');
    make_multiplication('\0');
    prepare_order();
    strcpy(switch_letters, "l");
    questions[12].score = -1;  // 1 från 3
    times_wrong[12] = 1;
    tell_drill_end(false, 7.0);
    ASSERT_EQ(events.size(), 1u);
    const heard& end = events[0];
    EXPECT_FALSE(end.escaped);
    EXPECT_EQ(end.rate, 7);
    ASSERT_EQ(end.record_count, 390);
    ASSERT_EQ(end.records.size(), 390u);
    EXPECT_EQ(end.records[0].text, "Noll fr\x86n noll? ");
    EXPECT_EQ(end.records[12].text, "Ett fr\x86n tre? ");
    EXPECT_TRUE(same(end.records[12].question, {3, 'f', 1, true}));
    EXPECT_TRUE(end.records[12].listed);
    EXPECT_EQ(end.records[12].wrongs, 1);
    EXPECT_EQ(end.records[100].text, "Noll heltalsdelat med ett? ");
    EXPECT_EQ(end.records[389].text, "Nio g\x86nger nio? ");
}

// Records that no generator made are left out, wherever the walk meets them.
TEST_F(Told, RecordsNotMadeAreLeftOut) {
    questions[5] = {2, OP_ADD, 2, 4, 0};
    questions[300] = {3, OP_MUL, 3, 9, 0};
    tell_drill_end(false, 0.0);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].record_count, 2);
    EXPECT_EQ(events[0].records[0].text, "2+2= ");
    EXPECT_EQ(events[0].records[1].text,
              "3\xfa"
              "3= ");
}

// The rate told is the one the screen shows: "%.0f", a half to the even.
TEST_F(Told, TheRateIsTheOneShown) {
    for (double rate : {0.0, 0.4, 0.5, 1.5, 2.5, 12.4999, 12.5, 13.5, 29.51, 1092.0, 35782.5}) {
        char shown[32];
        snprintf(shown, sizeof shown, "%.0f", rate);
        EXPECT_EQ(std::to_string(shown_rate(rate)), shown) << rate;
    }
}

// Escape: the end, the offer with its count, and the last words; then a
// message about a list file, as the screen shows it.
TEST_F(Told, TheOfferAndTheClosing) {
    bank_of({question{7, OP_MUL, 8, 56, 0}});
    questions[0].score = -1;
    feed("n");
    EXPECT_THROW(finish_drill(), program_ended);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EVENT_END);
    EXPECT_TRUE(events[0].escaped);
    EXPECT_EQ(events[1].kind, EVENT_OFFER);
    EXPECT_EQ(events[1].count, 1);
    EXPECT_EQ(events[1].text,
              "Vill du skriva ut de ett fr\x86gor som du har svarat fel p\x86\n"
              "fler g\x86nger \x84n du svarat r\x84tt? [nj] ");
    EXPECT_EQ(events[2].kind, EVENT_CLOSING);
    EXPECT_EQ(events[2].text, "G\x94r om detta n\x86gon annan g\x86ng.");
}

TEST_F(Told, MessagesThatEndTheProgramAreToldAsShown) {
    print_message("\n\nOgiltig omkopplare: '%c'", 'x');
    print_file_error("\n\nmulbo: Filen '%s' g\x86r inte att \x94ppna.", "\xc3\xb6ver.txt");
    print_error("\n\nmulbo: Slut p\x86 minnet.");
    ASSERT_EQ(events.size(), 3u);
    for (const heard& event : events) EXPECT_EQ(event.kind, EVENT_MESSAGE);
    EXPECT_EQ(events[0].text, "\n\nOgiltig omkopplare: 'x'");
    EXPECT_EQ(events[1].text, "\n\nmulbo: Filen '\x94ver.txt' g\x86r inte att \x94ppna.");
    EXPECT_EQ(events[2].text, "\n\nmulbo: Slut p\x86 minnet.");
    EXPECT_EQ(shown(), "\n\nOgiltig omkopplare: 'x'");
}

}  // namespace
