// The console in the browser: the page's terminal emulator is the screen,
// and the page hears what the drill tells as data.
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

// Each event reaches the page once, as one object (Module.mulboTell):
//   {kind: "question", text, a, op, b, words}
//   {kind: "answer", text}
//   {kind: "verdict", text, verdict: "right" | "wrong" | "empty", answer,
//    a, op, b, words}, answer being the right one
//   {kind: "progress", inPlay, inBank}
//   {kind: "offer", text, count}, {kind: "rate", text, rate},
//   {kind: "closing", text}, {kind: "message", text}
//   {kind: "end", ended: "done" | "escape", rate, count, records: [{a, op,
//    b, answer, rights, wrongs, listed, text}, ...]}, count the records made
// op is "+", "-", "f" (worded "b fr\x86n a"), "x" or "/"; texts are UTF-8,
// as the screen shows them.
// clang-format off
EM_JS(void, hand_words, (int kind, const char* text, int length, int number), {
    const kinds = ["question", "answer", "verdict", "progress", "offer", "rate", "end", "closing", "message"];
    const event = { kind: kinds[kind], text: UTF8ToString(text, length) };
    if (event.kind === "offer") event.count = number;
    if (event.kind === "rate") event.rate = number;
    Module.mulboTell(event);
});
EM_JS(void, hand_question, (const char* text, int length, int a, int op, int b, int words,
                            int verdict, int answer), {
    const event = { kind: verdict < 0 ? "question" : "verdict", text: UTF8ToString(text, length),
                    a: a, op: String.fromCharCode(op), b: b, words: words !== 0 };
    if (verdict >= 0) {
        event.verdict = ["right", "wrong", "empty"][verdict];
        event.answer = answer;
    }
    Module.mulboTell(event);
});
EM_JS(void, hand_progress, (int in_play, int in_bank), {
    Module.mulboTell({ kind: "progress", inPlay: in_play, inBank: in_bank });
});
EM_JS(void, gather_record, (int a, int op, int b, int answer, int rights, int wrongs, int listed,
                            const char* text, int length), {
    if (!Module.mulboRecords) Module.mulboRecords = [];
    Module.mulboRecords.push({
        a: a, op: String.fromCharCode(op), b: b, answer: answer, rights: rights, wrongs: wrongs,
        listed: listed !== 0, text: UTF8ToString(text, length),
    });
});
EM_JS(void, hand_end, (int escaped, int rate, int count), {
    const records = Module.mulboRecords || [];
    Module.mulboRecords = [];
    Module.mulboTell({ kind: "end", ended: escaped ? "escape" : "done", rate: rate, count: count,
                       records: records });
});
// clang-format on

// Room for the longest words told (a message of 512 bytes) as UTF-8.
constexpr size_t CONVERTED_SIZE = 3 * 512;

// Words as UTF-8, converted where every byte leaving the program is, into
// `converted`: as much of them as fits there whatever they hold, since no
// byte takes more than three bytes of UTF-8. Returns the length.
int convert(char (&converted)[CONVERTED_SIZE], const char* text, size_t length) {
    output_channel words(converted, sizeof converted);
    words.buffered = true;
    emit(words, text, length < sizeof converted / 3 ? length : sizeof converted / 3);
    return static_cast<int>(words.used);
}

void hand_records(const drill_event& event) {
    char converted[CONVERTED_SIZE];
    for (int index = 0; index < event.record_count; index++) {
        const told_record& record = event.records[index];
        const told_question& question = record.question;
        int length = convert(converted, record.text, strlen(record.text));
        gather_record(question.a, question.op, question.b, record.answer, record.rights,
                      record.wrongs, record.listed ? 1 : 0, converted, length);
    }
    hand_end(event.escaped ? 1 : 0, event.rate, event.record_count);
}

// The listener: what was shown before an event is on the page's screen
// when the event comes.
void tell_page(const drill_event& event) {
    flush_output();
    char converted[CONVERTED_SIZE];
    int length = convert(converted, event.text, event.text != nullptr ? event.length : 0);
    const told_question& question = event.question;
    switch (event.kind) {
    case EVENT_QUESTION:
    case EVENT_VERDICT:
        hand_question(
            converted, length, question.a, question.op, question.b, question.in_words ? 1 : 0,
            event.kind == EVENT_VERDICT ? static_cast<int>(event.verdict) : -1, event.answer);
        break;
    case EVENT_PROGRESS: hand_progress(event.in_play, event.in_bank); break;
    case EVENT_END: hand_records(event); break;
    default:
        hand_words(event.kind, converted, length,
                   event.kind == EVENT_OFFER ? event.count : event.rate);
        break;
    }
}

}  // namespace

bool is_terminal(int descriptor) { return descriptor >= 0 && descriptor <= 2; }

void console_start() {
    set_screen_descriptors(terminal.input_descriptor, terminal.output_descriptor,
                           terminal.error_descriptor);
    drill_listener = tell_page;
    clock_ticks();
}

// Nothing of the page's terminal was changed.
void give_terminal_back() {}

// A page has no pipe whose reader could go.
void end_as_reader_gone() {}

// The page stays as it is after the program.
void hold_window_open() {}
