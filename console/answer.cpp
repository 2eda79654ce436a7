// The line editor for an answer.

#include <cstring>

#include "console/console.h"
#include "finish/finish.h"

namespace {

constexpr int KEY_ENTER = '\r';
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_BACKSPACE = 0x08;

void refuse_key() { beep(5000, 100); }

// The answer as typed so far, for a page that listens.
void tell_typed(const char* typed, int length) {
    if (drill_listener == nullptr) return;
    drill_listener(
        drill_event{.kind = EVENT_ANSWER, .text = typed, .length = static_cast<size_t>(length)});
}

bool is_allowed(int key, const char* allowed) {
    // The cast matters for codes from 0x80 up: where char is signed, an allowed 0xFA would compare
    // as a negative number and never equal the key.
    for (; *allowed != '\0'; allowed++)
        if (static_cast<unsigned char>(*allowed) == key) return true;
    return false;
}

}  // namespace

// The buffer needs room for max_len + 1 bytes, since Enter can store the terminator at index
// max_len. Until Enter the text is not terminated, so listeners get its length too. Enter on an
// empty line returns 0.
int read_answer(char* buffer, int max_len, const char* allowed) {
    int typed = 0;
    for (;;) {
        int key = read_key();
        // The scan code is read and dropped, while key stays 0 and ends in the refusal beep. Left
        // unread, the left arrow's 0x4B would arrive next as the letter K.
        if (key == 0) read_key();  // the scan code of a key without a character
        if (key == KEY_ENTER) {
            buffer[typed] = '\0';
            return typed;
        }
        if (key == KEY_ESCAPE) finish_drill();
        if (key == KEY_BACKSPACE) {
            if (typed > 0) {
                put_text(SCREEN_OUTPUT, "\b \b");
                typed--;
                tell_typed(buffer, typed);
            } else {
                refuse_key();
            }
            continue;
        }
        if (typed < max_len && key != 0 && is_allowed(key, allowed)) {
            char echoed = static_cast<char>(key);
            put_bytes(SCREEN_OUTPUT, &echoed, 1);
            buffer[typed++] = echoed;
            tell_typed(buffer, typed);
        } else {
            refuse_key();
        }
    }
}
