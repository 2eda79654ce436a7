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

// The words as UTF-8, converted where every byte leaving the program is,
// into `converted`: as much of them as fits there whatever they hold, since
// no byte takes more than three bytes of UTF-8.
void tell_page_through(char* converted, size_t size, const char* kind, const char* text,
                       size_t length) {
    output_channel words(converted, size);
    words.buffered = true;
    emit(words, text, length < size / 3 ? length : size / 3);
    hand_to_page(kind, words.buffer, static_cast<int>(words.used));
}

void tell_page(const char* kind, const char* text, size_t length) {
    char converted[512];
    tell_page_through(converted, sizeof converted, kind, text, length);
}

void tell_page(const char* kind, const char* text) { tell_page(kind, text, strnlen(text, 256)); }

}  // namespace

void tell_question(const char* text) { tell_page("question", text); }
void tell_answer(const char* typed, int length) {
    tell_page("answer", typed, length > 0 ? static_cast<size_t>(length) : 0);
}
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
    // Room for every record, each line under 80 bytes.
    static char converted[3 * 480 * 80];
    tell_page_through(converted, sizeof converted, "records", text, length);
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
