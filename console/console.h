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
// A terminal has it all on the screen already and does nothing with these;
// the browser's page shows the progress and may read the words aloud.

// A question as it is asked, its text as the screen shows it.
void tell_question(const char* text);
// The answer as typed so far (`length` characters, not terminated), after
// every key that changes it.
void tell_answer(const char* typed, int length);
// The verdict on an answer: "R\x84tt!", "F\x94rs\x94k igen." or "Fel. 7+3 \x84r 10."
void tell_verdict(const char* text);
// After each pass: the questions still in play, and all the drill's questions.
void tell_progress(int in_play, int in_bank);
// When the drill ends (the last pass, or Escape): every record of the bank,
// `length` bytes of text, one line per record (finish.h describes them).
void tell_records(const char* text, size_t length);
// The offer of the list, as the screen shows it: "Vill du skriva ut ... [nj] ".
void tell_offer(const char* text);
// The rate after the last pass: "Bra!!!   Du klarade 12 fr\x86gor/minut. ..."
void tell_rate(const char* text);
// The drill's last words: "G\x94r om detta n\x86gon annan g\x86ng."
void tell_closing(const char* text);

// ---- Answer entry --------------------------------------------------------

// The line editor for one answer: at most `max_len` characters of `allowed`,
// echoed; returns how many were typed. Escape ends the drill.
int read_answer(char* buffer, int max_len, const char* allowed);
