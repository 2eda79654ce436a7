// The drill: passes over the questions in play until none is left.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/drill.h"
#include "drill/told.h"
#include "wording/wording.h"

namespace {

constexpr int ANSWER_LENGTH = 5;
constexpr int VERDICT_COLUMN = 40;

// Stops at INT16_MAX, so a count cannot wrap round to a negative number.
void count_answer(int16_t& times) {
    if (times < INT16_MAX) times++;
}

// A step past either limit is dropped: at 127 a right answer leaves 127. Without the check the
// cast would turn 128 into -128, and a well-known question would look like the worst one.
void change_score(question& record, int by) {
    // A score stays within its byte, however often one question is missed.
    int score = record.score + by;
    if (score >= -128 && score <= 127) record.score = static_cast<int8_t>(score);
}

// Asks one question until it gets an answer; false when it was wrong.
bool ask_question(int index) {
    char text_buffer[TEXT_BUFFER_SIZE];
    char answer_buffer[ANSWER_LENGTH + 1];
    question_text(text_buffer, index);
    int typed = 0;
    // An empty answer touches no score and no count; the same question is simply put again.
    for (;;) {
        put_text(SCREEN_OUTPUT, "\n\n");
        put_text(SCREEN_OUTPUT, text_buffer);
        tell_question(index, text_buffer);
        typed = read_answer(answer_buffer, ANSWER_LENGTH, "0123456789");
        if (typed > 0) break;
        beep(2000, 100);
        move_to_column(VERDICT_COLUMN);
        put_text(SCREEN_OUTPUT, "F\x94rs\x94k igen.");
        tell_verdict(index, text_buffer, VERDICT_EMPTY);
    }
    // Up to five digits: more than 16 bits can hold.
    long value = 0;
    for (int i = 0; i < typed; i++) value = value * 10 + (answer_buffer[i] - '0');
    answered = static_cast<int16_t>(answered + 1);
    // The verdict goes right after the typed digits: a text of 5 characters and a 2-digit answer
    // give column 7.
    move_to_column(static_cast<int>(strlen(text_buffer)) + typed);
    question& record = questions[index];
    if (value == record.answer) {
        change_score(record, +1);
        count_answer(times_right[index]);
        put_text(SCREEN_OUTPUT, " R\x84tt!");
        tell_verdict(index, text_buffer, VERDICT_RIGHT);
        return true;
    }
    change_score(record, -1);
    count_answer(times_wrong[index]);
    beep(2000, 100);
    // " Fel.", 20 columns cleared, then the right answer from column 40.
    print_out(" Fel.%20c", ' ');
    move_to_column(VERDICT_COLUMN);
    // The two backspaces step over the closing "= " of the question, so the words that follow
    // overwrite it.
    print_out("%s\b\b \x84r %d.", text_buffer, record.answer);
    tell_verdict(index, text_buffer, VERDICT_WRONG);
    return false;
}

}  // namespace

// Entries are only swapped, so each index in play stays in the order exactly once.
void shuffle_order() {
    for (int i = 0; i < num_questions; i++) {
        int k = scaled_random(num_questions);
        uint16_t swapped = order[i];
        order[i] = order[k];
        order[k] = swapped;
    }
}

// The first wrong answer ends the pass; the questions after it wait until run_drill has shuffled
// again.
void ask_pass() {
    for (int p = 0; p < num_questions; p++)
        if (!ask_question(order[p])) return;
}

// Packs the order in place: kept never runs ahead of i, so no entry is overwritten before it is
// read. With keep_below at 1, scores 1, 0, 1 leave just the middle question. The records
// themselves stay in questions, where the practice list can still find them.
int drop_learned() {
    int16_t kept = 0;
    for (int i = 0; i < num_questions; i++) {
        uint16_t index = order[i];
        if (questions[index].score < keep_below) order[kept++] = index;
    }
    num_questions = kept;
    return kept;
}

void run_drill() {
    // Saved now, since drop_learned lowers num_questions after each pass.
    int in_bank = num_questions;
    drill_start = clock_ticks();
    int in_play = 0;
    do {
        shuffle_order();
        ask_pass();
        in_play = drop_learned();
        tell_progress(in_play, in_bank);
    } while (in_play != 0);
    // Worked out once, so that the page and the screen are given the same rate.
    double rate = drill_rate();
    tell_drill_end(false, rate);
    char rate_line[80];
    snprintf(rate_line, sizeof rate_line,
             "Bra!!!   Du klarade %.0f fr\x86gor/minut.   \x02 \x01 \x02 \x01 \x02", rate);
    put_text(SCREEN_OUTPUT, "\n\n");
    put_text(SCREEN_OUTPUT, rate_line);
    tell_rate(rate_line, rate);
    end_program(0);
}
