// Drill control: start-up, the command line, the help text and the passes.
#pragma once

#include "drill/help.h"
#include "run/run.h"

// ---- Start-up ------------------------------------------------------------

// The whole run: start-up, then the drill. It never returns.
[[noreturn]] void run_mulbo(int argc, char** argv);

// Start-up up to the moment the drill begins.
void start_up(int argc, char** argv);

// ---- The drill passes ----------------------------------------------------

[[noreturn]] void run_drill();
void shuffle_order();
void ask_pass();
int drop_learned();
