// The question bank and its four generators.

#include <cstring>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/help.h"

namespace {

// Appends at index num_questions without a bounds check, so all tables made in one run must fit in
// MAX_QUESTIONS. The values are narrowed to int8_t, so none may exceed 127.
void add_question(int a, operator_code op, int b, int answer) {
    question& record = questions[num_questions];
    record.a = static_cast<int8_t>(a);
    record.op = op;
    record.b = static_cast<int8_t>(b);
    record.answer = static_cast<int8_t>(answer);
    record.score = 0;
    num_questions++;
}

}  // namespace

void make_addition(char modifier) {
    if (modifier != '\0' && modifier != '0' && modifier != '1') {
        print_message("\n\nAddition, ogiltig omkopplarmodifierare: '%c'", modifier);
        show_help(1);
    }
    for (int i = 0; i <= 9; i++) {
        for (int j = 0; j <= 9; j++) {
            int tens = modifier == '1' ? (scaled_random(8) + 1) * 10 : 0;
            add_question(tens + i, OP_ADD, j, tens + i + j);
        }
    }
}

void make_subtraction(char modifier) {
    if (modifier != '\0' && strchr("0123", modifier) == nullptr) {
        print_message("\n\nSubtraktion, ogiltig omkopplarmodifierare: '%c'", modifier);
        show_help(1);
    }
    bool worded_from = modifier == '1' || modifier == '3';
    bool with_tens = modifier == '2' || modifier == '3';
    for (int i = 0; i <= 9; i++) {
        // Starting j at i gives the answer's ones, j - i, every value from 0 to 9. With i = 7 and
        // j = 15 the question is 15-7 = 8; with tens = 40 it is 55-7 = 48.
        for (int j = i; j <= i + 9; j++) {
            int tens = with_tens ? (scaled_random(9) + 1) * 10 : 0;
            int a = tens + j;
            add_question(a, worded_from ? OP_FROM : OP_SUB, i, a - i);
        }
    }
}

void make_multiplication(char /*modifier: not examined*/) {
    for (int i = 0; i <= 9; i++)
        for (int j = 0; j <= 9; j++) add_question(i, OP_MUL, j, i * j);
}

void make_division(char /*modifier: not examined*/) {
    for (int i = 0; i <= 9; i++) {
        // The divisor starts at 1, which makes 90 records. The stored quotient i is right only
        // while the remainder stays below j: 5 * 3 + 2 gives 17/3 = 5.
        for (int j = 1; j <= 9; j++) {
            int remainder = scaled_random(j);
            add_question(i * j + remainder, OP_DIV, j, i);
        }
    }
}

// Call this after the last generator, because only the first num_questions entries are reset and
// numbered.
void prepare_order() {
    for (int j = 0; j < num_questions; j++) {
        questions[j].score = 0;
        times_right[j] = 0;
        times_wrong[j] = 0;
        order[j] = static_cast<uint16_t>(j);
    }
}
