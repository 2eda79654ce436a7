// The early end: Escape at an answer, with the offer of a practice list.
#pragma once

// Offers the questions answered wrong more often than right as a practice
// list, says goodbye and ends the program. It never returns.
[[noreturn]] void finish_drill();

// Whether a record belongs on the practice list: answered wrong more often
// than right.
struct question;
bool on_practice_list(const question& record);

// The number of questions whose score is below 0, over the whole table.
int count_practice_questions();

// ---- What a page learns when the drill ends --------------------------------

enum drill_ending { DRILL_DONE, DRILL_ESCAPED };

// Every record made, in the order they were made, as lines of text:
//   first "done 12" or "escape 12" with the answers per minute (as "%.0f"),
//   then per record "a op b answer rights wrongs listed text", where op is
//   one of "+", "-", "f", "x" and "/", listed is 1 for a question of the
//   practice list, and text is the question as the screen shows it.
// Returns the length written (NUL-terminated, cut short to fit `size`).
size_t describe_records(char* buffer, size_t size, drill_ending ending, double rate);

// Tells the page every record (describe_records) through the console.
void tell_drill_records(drill_ending ending, double rate);
