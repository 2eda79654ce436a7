// The text of a question, in digits or as a Swedish sentence.

#include <cstdio>
#include <cstring>

#include "bank/bank.h"
#include "drill/drill.h"
#include "wording/wording.h"

void capitalize_word(char* word) {
    unsigned char first = static_cast<unsigned char>(word[0]);
    if (first >= 'a' && first <= 'z') word[0] = static_cast<char>(first - 'a' + 'A');
    if (first == 0x86) word[0] = static_cast<char>(0x8F);  // å becomes Å
}

namespace {

bool words_mode() { return strchr(switch_letters, 'l') != nullptr; }

const char* operator_word(uint8_t op) {
    switch (op) {
    case OP_ADD: return "plus";
    case OP_SUB: return "minus";
    default: return "g\x86nger";
    }
}

// The words of the first number are kept here, since the second call of
// number_words overwrites its buffer.
void first_words(char (&first)[WORDS_BUFFER_SIZE], int n) {
    snprintf(first, sizeof first, "%s", number_words(static_cast<int16_t>(n)));
    capitalize_word(first);
}

void digits_text(char* text_buffer, const question& record) {
    switch (record.op) {
    case OP_FROM:
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "%d fr\x86n %d= ", record.b, record.a);
        break;
    case OP_DIV:
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "\xDE_%d%c%d_\xDD= ", record.a, record.op,
                 record.b);
        break;
    default:
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "%d%c%d= ", record.a, record.op, record.b);
        break;
    }
}

void words_text(char* text_buffer, const question& record) {
    char first[WORDS_BUFFER_SIZE];
    switch (record.op) {
    case OP_FROM:
        first_words(first, record.b);
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "%s fr\x86n %s? ", first, number_words(record.a));
        break;
    case OP_DIV:
        first_words(first, record.a);
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "%s heltalsdelat med %s? ", first,
                 number_words(record.b));
        break;
    default:
        first_words(first, record.a);
        snprintf(text_buffer, TEXT_BUFFER_SIZE, "%s %s %s? ", first, operator_word(record.op),
                 number_words(record.b));
        break;
    }
}

}  // namespace

void question_text(char* text_buffer, int index) {
    const question& record = questions[index];
    if (words_mode())
        words_text(text_buffer, record);
    else
        digits_text(text_buffer, record);
}
