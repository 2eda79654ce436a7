// The text of a question, in digits or as a Swedish sentence.

#include <charconv>
#include <cstdio>
#include <cstring>

#include "bank/bank.h"
#include "run/run.h"
#include "wording/wording.h"

void capitalize_word(char* word) {
    unsigned char first = static_cast<unsigned char>(word[0]);
    if (first >= 'a' && first <= 'z') word[0] = static_cast<char>(first - 'a' + 'A');
    if (first == 0x86) word[0] = static_cast<char>(0x8F);  // å becomes Å
}

bool words_mode() { return strchr(switch_letters, 'l') != nullptr; }

namespace {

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

// Puts a text together piece by piece in the caller's buffer; the longest
// question needs 35 of its bytes. A question is written for every answer,
// so this is cheaper than a formatted print.
class text_builder {
public:
    text_builder(char* buffer, size_t size) : at(buffer), end(buffer + size - 1) { *at = '\0'; }

    void add(const char* piece) {
        while (*piece != '\0' && at < end) *at++ = *piece++;
        *at = '\0';
    }
    void add(char byte) {
        if (at < end) *at++ = byte;
        *at = '\0';
    }
    void add(int number) {
        std::to_chars_result written = std::to_chars(at, end, number);
        if (written.ec == std::errc()) at = written.ptr;
        *at = '\0';
    }

private:
    char* at;
    char* end;  // the place of the terminator at the latest
};

void digits_text(text_builder& text, const question& record) {
    switch (record.op) {
    case OP_FROM:  // "%d fr\x86n %d= " with b, a
        text.add(record.b);
        text.add(" fr\x86n ");
        text.add(record.a);
        text.add("= ");
        break;
    case OP_DIV:  // "\xDE_%d%c%d_\xDD= " with a, the operator byte, b
        text.add("\xDE_");
        text.add(record.a);
        text.add(static_cast<char>(record.op));
        text.add(record.b);
        text.add("_\xDD= ");
        break;
    default:  // "%d%c%d= " with a, the operator byte, b
        text.add(record.a);
        text.add(static_cast<char>(record.op));
        text.add(record.b);
        text.add("= ");
        break;
    }
}

void words_text(text_builder& text, const question& record) {
    char first[WORDS_BUFFER_SIZE];
    switch (record.op) {
    case OP_FROM:  // "%s fr\x86n %s? " with Cap(B), A
        first_words(first, record.b);
        text.add(first);
        text.add(" fr\x86n ");
        text.add(number_words(record.a));
        text.add("? ");
        break;
    case OP_DIV:  // "%s heltalsdelat med %s? " with Cap(A), B
        first_words(first, record.a);
        text.add(first);
        text.add(" heltalsdelat med ");
        text.add(number_words(record.b));
        text.add("? ");
        break;
    default:  // "%s %s %s? " with Cap(A), the operator word, B
        first_words(first, record.a);
        text.add(first);
        text.add(' ');
        text.add(operator_word(record.op));
        text.add(' ');
        text.add(number_words(record.b));
        text.add("? ");
        break;
    }
}

}  // namespace

void question_text(char* text_buffer, int index) {
    const question& record = questions[index];
    text_builder text(text_buffer, TEXT_BUFFER_SIZE);
    if (words_mode())
        words_text(text, record);
    else
        digits_text(text, record);
}
