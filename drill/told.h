// What the drill tells a page around it (console.h's listener), built only
// when one listens.
#pragma once

#include "console/console.h"

// questions[index] as a page learns it.
told_question told_question_of(int index);

// The answers per minute as the screen shows them ("%.0f" of the rate).
int shown_rate(double rate);

// The question asked as questions[index], its text as shown.
void tell_question(int index, const char* text);

// The verdict on an answer to questions[index], whose text is `text`.
void tell_verdict(int index, const char* text, verdict_kind verdict);

// The end of the drill, with every record made.
void tell_drill_end(bool escaped, double rate);

// After each pass: the questions still in play, and all of the drill's.
void tell_progress(int in_play, int in_bank);

// The offer of the list (`count` questions on it), the rate's line, the
// drill's last words: each as the screen shows it.
void tell_offer(const char* text, int count);
void tell_rate(const char* text, double rate);
void tell_closing(const char* text);
