// What the drill tells a page: each event built only when a listener is set.

#include "drill/told.h"

#include <cstdio>
#include <cstring>

#include "bank/bank.h"
#include "bank/catalogue.h"
#include "wording/wording.h"

namespace {

// The operator as the catalogue names it to a page; none for a record that
// no generator made.
char operator_letter(uint8_t op) {
    const table_entry* table = table_of_operator(op);
    return table != nullptr ? table->record_op : '\0';
}

void tell(const drill_event& event) {
    if (drill_listener != nullptr) drill_listener(event);
}

}  // namespace

told_question told_question_of(int index) {
    const question& record = questions[index];
    return {record.a, operator_letter(record.op), record.b, words_mode()};
}

int shown_rate(double rate) {
    // As "%.0f" rounds it: to the nearest, a half to the even one. The
    // fraction is exact, so this needs nothing of the maths library.
    if (!(rate > 0)) return 0;
    long whole = static_cast<long>(rate);
    double fraction = rate - static_cast<double>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 == 1)) whole++;
    return static_cast<int>(whole);
}

void tell_question(int index, const char* text) {
    if (drill_listener == nullptr) return;
    tell({.kind = EVENT_QUESTION,
          .text = text,
          .length = strlen(text),
          .question = told_question_of(index)});
}

void tell_verdict(int index, const char* text, verdict_kind verdict) {
    if (drill_listener == nullptr) return;
    drill_event event{.kind = EVENT_VERDICT,
                      .question = told_question_of(index),
                      .verdict = verdict,
                      .answer = questions[index].answer};
    // The words as the screen shows them, in one piece: "Fel. 7+3 \x84r 10."
    // with the question's text without its closing "= ".
    char wrong[TEXT_BUFFER_SIZE + 24];
    switch (verdict) {
    case VERDICT_RIGHT: event.text = "R\x84tt!"; break;
    case VERDICT_EMPTY: event.text = "F\x94rs\x94k igen."; break;
    case VERDICT_WRONG:
        snprintf(wrong, sizeof wrong, "Fel. %.*s \x84r %d.", static_cast<int>(strlen(text)) - 2,
                 text, event.answer);
        event.text = wrong;
        break;
    }
    event.length = strlen(event.text);
    tell(event);
}

void tell_drill_end(bool escaped, double rate) {
    if (drill_listener == nullptr) return;
    // Room for every record there can be, so that all are told.
    static told_record records[MAX_QUESTIONS];
    static char texts[MAX_QUESTIONS][TEXT_BUFFER_SIZE];
    int count = 0;
    for (int index = 0; index < MAX_QUESTIONS; index++) {
        const question& record = questions[index];
        if (operator_letter(record.op) == '\0') continue;  // a record no generator made
        question_text(texts[count], index);
        records[count] = {told_question_of(index),  record.answer,
                          times_right[index],       times_wrong[index],
                          on_practice_list(record), texts[count]};
        count++;
    }
    tell({.kind = EVENT_END,
          .rate = shown_rate(rate),
          .escaped = escaped,
          .records = records,
          .record_count = count});
}

void tell_progress(int in_play, int in_bank) {
    tell({.kind = EVENT_PROGRESS, .in_play = in_play, .in_bank = in_bank});
}

void tell_offer(const char* text, int count) {
    if (drill_listener == nullptr) return;
    tell({.kind = EVENT_OFFER, .text = text, .length = strlen(text), .count = count});
}

void tell_rate(const char* text, double rate) {
    if (drill_listener == nullptr) return;
    tell({.kind = EVENT_RATE, .text = text, .length = strlen(text), .rate = shown_rate(rate)});
}

void tell_closing(const char* text) {
    if (drill_listener == nullptr) return;
    tell({.kind = EVENT_CLOSING, .text = text, .length = strlen(text)});
}
