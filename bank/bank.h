// The question bank: the records, the order list and the generators.
#pragma once

#include <cstdint>

enum operator_code : uint8_t {
    OP_ADD = '+',
    OP_SUB = '-',
    OP_FROM = 'f',  // subtraction worded "b från a"
    OP_MUL = 0xFA,  // the middle dot in code page 437
    OP_DIV = '/',
};

struct question {
    int8_t a;
    uint8_t op;
    int8_t b;
    int8_t answer;
    int8_t score;
};

// Whether a record belongs on the practice list: answered wrong more often
// than right.
inline bool on_practice_list(const question& record) { return record.score < 0; }

constexpr int MAX_QUESTIONS = 480;

// The bank's tables, defined with the rest of the run's state (run/run.h).
extern question questions[MAX_QUESTIONS];
extern uint16_t order[MAX_QUESTIONS];
// Records made while generating; afterwards the questions still in play.
extern int16_t num_questions;
// How often each record was answered right and wrong in this run, for what
// the drill tells a page at its end; 0 after prepare_order.
extern int16_t times_right[MAX_QUESTIONS];
extern int16_t times_wrong[MAX_QUESTIONS];

void make_addition(char modifier);
void make_subtraction(char modifier);
void make_multiplication(char modifier);
void make_division(char modifier);

void prepare_order();
