// The console in the browser: the page's terminal emulator is the screen,
// and the page learns how the program ended.
//
// The page is the terminal: standard output and error reach its emulator,
// and keys come from its key events.

#include <emscripten.h>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/output_channel.h"
#include "console/platform.h"
#include "console/terminal_state.h"

namespace {

// clang-format off
EM_JS(void, hand_to_page, (const char* kind, const char* bytes, int length), {
    Module.mulboTell(UTF8ToString(kind), HEAPU8.slice(bytes, bytes + length));
});
// clang-format on

// The words as UTF-8, converted where every byte leaving the program is.
void tell_page(const char* kind, const char* text) {
    char converted[512];
    output_channel words(converted, sizeof converted);
    words.buffered = true;
    emit(words, text, strnlen(text, sizeof converted / 3));
    hand_to_page(kind, words.buffer, static_cast<int>(words.used));
}

}  // namespace

void tell_question(const char* text) { tell_page("question", text); }
void tell_verdict(const char* text) { tell_page("verdict", text); }
void tell_offer(const char* text) { tell_page("offer", text); }
void tell_rate(const char* text) { tell_page("rate", text); }
void tell_closing(const char* text) { tell_page("closing", text); }

void tell_progress(int in_play, int in_bank) {
    char counts[32];
    snprintf(counts, sizeof counts, "%d %d", in_play, in_bank);
    tell_page("progress", counts);
}

void tell_records(const char* text, size_t length) {
    // No byte takes more than three bytes of UTF-8.
    static char converted[3 * 480 * 80];
    output_channel words(converted, sizeof converted);
    words.buffered = true;
    emit(words, text, length < sizeof converted / 3 ? length : sizeof converted / 3);
    hand_to_page("records", words.buffer, static_cast<int>(words.used));
}

bool is_terminal(int descriptor) { return descriptor >= 0 && descriptor <= 2; }

void console_start() {
    set_screen_descriptors(terminal.input_descriptor, terminal.output_descriptor,
                           terminal.error_descriptor);
    clock_ticks();
}

// Nothing of the page's terminal was changed.
void give_terminal_back() {}

// A page has no pipe whose reader could go.
void end_as_reader_gone() {}

// The page stays as it is after the program.
void hold_window_open() {}
