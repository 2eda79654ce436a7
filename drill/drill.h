// Drill control: start-up, the command line, the help text and the passes.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Run settings, written only by start-up ------------------------------

extern const char* program_path;
extern char switch_char;
// "prn", or the text of the last -f argument, kept whole.
extern const char* list_file_name;
// The letter of every switch, in command-line order; at most four.
extern char switch_letters[5];

// ---- The drill's counters --------------------------------------------------

// A question stays in play while its score is below this.
extern int16_t keep_below;
// Every non-empty answer of the run, right or wrong.
extern int16_t answered;

// ---- Start-up and help ---------------------------------------------------

// The whole run: start-up, then the drill. It never returns.
[[noreturn]] void run_mulbo(int argc, char** argv);

// Start-up up to the moment the drill begins.
void start_up(int argc, char** argv);

// Shows the help text and ends the program with `status` (2 when the help
// file cannot be used). It never returns.
[[noreturn]] void show_help(int status);

// The help file's name: the program's path with the extension of its file
// name replaced by ".PRF", or ".PRF" appended when it has none. A new heap
// buffer that the caller frees; null when there is no memory for it.
char* help_file_name(const char* path);

// Where the help file `name` (as help_file_name built it) is: the name
// itself, then its file name along PATH, and last, when `data_directory`
// is not empty, in that directory taken from the program's own directory
// (an installed tree keeps its help in "../share/mulbo"). A new heap
// buffer that the caller frees; null when it is nowhere.
char* find_help_file(const char* name, const char* data_directory);

// Fills a help template with its three character arguments. Only the
// integer and character conversions take an argument; anything else is
// written as it stands, so no template can read past the three. The text
// comes in a new heap buffer that the caller frees, its length in `length`;
// null when there is no memory for it.
char* format_template(const char* help_template, const signed char arguments[3], size_t* length);

// ---- The drill passes ----------------------------------------------------

[[noreturn]] void run_drill();
// The clock's ticks when the drill began, and the answers per minute since.
extern uint32_t drill_start;
double drill_rate();
void shuffle_order();
void ask_pass();
int drop_learned();
