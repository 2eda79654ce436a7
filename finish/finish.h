// The early end: Escape at an answer, with the offer of a practice list.
#pragma once

// Offers the questions answered wrong more often than right as a practice
// list, says goodbye and ends the program. It never returns.
[[noreturn]] void finish_drill();

// The number of questions whose score is below 0, over the whole table.
int count_practice_questions();
