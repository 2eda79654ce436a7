// The run's state, all of it, and its reset.

#include "run/run.h"

#include <cstring>

#include "bank/bank.h"
#include "console/console.h"

question questions[MAX_QUESTIONS];
uint16_t order[MAX_QUESTIONS];
int16_t num_questions = 0;
int16_t times_right[MAX_QUESTIONS];
int16_t times_wrong[MAX_QUESTIONS];

const char* program_path = "";
char switch_char = '-';
const char* list_file_name = "prn";
char switch_letters[5];

int16_t keep_below = 1;
int16_t answered = 0;
uint32_t drill_start = 0;

double drill_rate() {
    int32_t ticks = static_cast<int32_t>(clock_ticks() - drill_start);
    // With no tick between the two readings there is no pace to show.
    return ticks > 0 ? answered * 18.2 * 60 / ticks : 0.0;
}

void reset_run() {
    // Every record zero: one that no generator makes stays so.
    memset(questions, 0, sizeof questions);
    memset(order, 0, sizeof order);
    memset(times_right, 0, sizeof times_right);
    memset(times_wrong, 0, sizeof times_wrong);
    num_questions = 0;
    program_path = "";
    switch_char = '-';
    list_file_name = "prn";
    memset(switch_letters, 0, sizeof switch_letters);
    keep_below = 1;
    answered = 0;
    drill_start = 0;
}
