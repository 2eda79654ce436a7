// The run's state: every global of the run is defined in run.cpp, beside
// the one reset that gives them all the values a run starts with. The
// bank's tables are declared in bank/bank.h, the settings and the drill's
// counters here.
#pragma once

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
// The clock's ticks when the drill began.
extern uint32_t drill_start;

// The answers per minute since the drill began.
double drill_rate();

// ---- The reset ---------------------------------------------------------------

// Empties the bank and gives the settings and the counters their start
// values: the run as it is when the program starts. Start-up, the unit
// tests and the fuzz harnesses call it; the console's own state (its
// descriptors, what was read ahead) is the console's.
void reset_run();
