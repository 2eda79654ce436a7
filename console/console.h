// Console services: the screen and its one writer, keys, the speaker, the
// clock, the random generator, files and the program's own path.
//
// Everything that differs from one platform to another lives behind these
// operations.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Start and end of the run -------------------------------------------

// Learns what standard input and output are, installs the signal handlers
// and, when standard input is a terminal, puts it into key mode.
void console_start();

// Flushes the output, gives the terminal back as it was found, leaves the
// cursor on a fresh line and ends the program with `status`.
[[noreturn]] void end_program(int status);

// Test and fuzz harnesses set this to end only one case instead of the
// process. It must not return; when unset, end_program ends the process.
extern void (*end_program_hook)(int status);

// ---- Output --------------------------------------------------------------
// Every text is code page 437 and reaches its stream converted to UTF-8.

enum output_stream { SCREEN_OUTPUT, SCREEN_ERROR };

void put_bytes(output_stream stream, const char* text, size_t length);
void put_text(output_stream stream, const char* text);
void print_out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A message about a file on standard error: `format` holds one "%s", which
// shows `name` as the screen shows names from outside (decoded when it is
// UTF-8, otherwise its bytes as they are).
void print_file_error(const char* format, const char* name);
void flush_output();

// Moves the cursor to `column` (from 0) of its line, with the ANSI cursor
// sequence "\r\x1b[%dC".
void move_to_column(int column);

// Test harnesses point the screen at other descriptors, and forget what
// was read ahead from the old input.
void set_screen_descriptors(int input, int output, int error);
void reset_key_input();

// ---- Keys ----------------------------------------------------------------

// Waits for one key and returns its code page 437 code. Enter is "\r",
// Backspace 0x08, Escape 0x1B (also at the end of input). A key without a
// character code returns 0, and the next call returns its PC scan code.
int read_key();

// ---- Speaker and clock ---------------------------------------------------

// A tone of `frequency` Hz for `milliseconds`, returning after it.
void beep(int frequency, int milliseconds);

// Fuzz harnesses set this to skip the tone and its time.
extern void (*beep_hook)(int frequency, int milliseconds);

// Ticks of 1/18.2 second since the console started.
uint32_t clock_ticks();

// Tests set this to stand in for the clock; when unset, the clock runs.
extern uint32_t (*clock_ticks_hook)();

// ---- Switch character, random numbers, paths ----------------------------

char get_switch_char();

void seed_random();
void seed_random_from(uint32_t seed);
// Fuzz harnesses set this to seed from their input instead of the time.
extern uint32_t (*random_seed_hook)();
int random15();
int scaled_random(int k);

// The absolute path of the running program; `argv0` only as a fallback.
const char* own_program_path(const char* argv0);

// Whether `byte` ends a directory (or drive) part of a path here.
bool ends_directory(char byte);

// Whether a file (or a directory) of that name exists.
bool path_exists(const char* path);

// The full path of the first existing file among `name` itself and its file
// name in each directory of PATH, in a new heap buffer that the caller frees;
// null when there is none (or no memory for it).
char* search_path(const char* name);

// ---- Files ---------------------------------------------------------------

enum read_result { READ_DONE, READ_CANNOT_OPEN, READ_NO_MEMORY };

// Reads a whole file as text into a new heap buffer, NUL-terminated: every
// CR is dropped and the first Ctrl-Z ends the text. The caller frees it.
read_result read_text_file(const char* path, char** text, size_t* length);

// The practice list: appended to a file, or piped to the print queue when
// the name is "prn". Writes are checked; close reports whether all arrived.
// The list is gathered whole first, as UTF-8 with the platform's line ends:
// one longer than LIST_LIMIT bytes fails whole, and nothing of it is sent.
// The longest the drill makes (480 questions, every text in three-byte
// characters, each line ending in CR LF) is about 72 KB.
constexpr size_t LIST_LIMIT = size_t{96} * 1024;
bool open_list_file(const char* name);
void put_list_text(const char* text, size_t length);

// What became of the list: all of it arrived; none of it (the file holds
// what it held before); or it failed and a part of it stayed in the file,
// which could not be cut back.
enum list_outcome { LIST_WRITTEN, LIST_NOT_WRITTEN, LIST_PART_LEFT };

// Sends the list and closes its file. Where another program holds the
// file locked, the run waits for it, a minute at most (then the list is
// not written), and calls `waiting` once it has waited about a second.
list_outcome close_list_file(void (*waiting)());

// ---- What the drill tells a page around it --------------------------------
// A terminal has it all on the screen already: there no listener is set, and
// nothing is gathered or formatted for one. The browser's backend sets one
// when the console starts and hands each event to its page as one value.

enum drill_event_kind : uint8_t {
    EVENT_QUESTION,  // a question asked (again after an empty answer)
    EVENT_ANSWER,    // the answer as typed so far, after every key that changes it
    EVENT_VERDICT,   // the verdict on an answer, or on an empty one
    EVENT_PROGRESS,  // after each pass
    EVENT_OFFER,     // the offer of the practice list
    EVENT_RATE,      // the rate, after the last pass
    EVENT_END,       // the drill ends (the last pass, or Escape): every record
    EVENT_CLOSING,   // the drill's last words after the offer
    EVENT_MESSAGE,   // a message that ends the program: a bad command line, a file
};

enum verdict_kind : uint8_t { VERDICT_RIGHT, VERDICT_WRONG, VERDICT_EMPTY };

// A question as a page learns it. `op` is '+', '-', 'f' (worded "b fr\x86n
// a"), 'x' or '/'; `in_words` when every number of it is a word.
struct told_question {
    int a;
    char op;
    int b;
    bool in_words;
};

// A record of the drill as its end tells it.
struct told_record {
    told_question question;
    int answer;
    int rights;
    int wrongs;
    bool listed;       // on the practice list: answered wrong more often than right
    const char* text;  // the question as the screen shows it, NUL-terminated
};

// One event; each kind fills the fields named beside them.
struct drill_event {
    drill_event_kind kind;
    // The words as the screen shows them (code page 437, `length` bytes):
    // the question, the answer typed, the verdict ("R\x84tt!", "F\x94rs\x94k
    // igen.", "Fel. 7+3 \x84r 10."), the offer, the rate's line, the closing,
    // the message. END has none.
    const char* text = nullptr;
    size_t length = 0;
    told_question question = {};           // QUESTION, VERDICT
    verdict_kind verdict = VERDICT_RIGHT;  // VERDICT
    int answer = 0;                        // VERDICT: the right answer
    int in_play = 0;                       // PROGRESS: the questions still in play,
    int in_bank = 0;                       //   and all the drill's questions
    int count = 0;                         // OFFER: the questions offered
    int rate = 0;                          // RATE, END: answers per minute, as shown
    bool escaped = false;                  // END: ended by Escape, not by the last pass
    const told_record* records = nullptr;  // END: every record made, in the order made
    int record_count = 0;
};

// Null unless a page listens; set only by the backend (and by tests).
extern void (*drill_listener)(const drill_event& event);

// Shows a message that ends the program on standard output, formatted as
// print_out does, and tells it to a listener. (print_error and
// print_file_error tell theirs too.)
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Answer entry --------------------------------------------------------

// The line editor for one answer: at most `max_len` characters of `allowed`,
// echoed; returns how many were typed. Escape ends the drill.
int read_answer(char* buffer, int max_len, const char* allowed);
