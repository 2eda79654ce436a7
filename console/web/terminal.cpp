// The console in the browser: the page's terminal emulator is the screen,
// and the page learns how the program ended.
//
// The page is the terminal: standard output and error reach its emulator,
// and keys come from its key events.

#include <emscripten.h>

#include "console/console.h"
#include "console/platform.h"
#include "console/terminal_state.h"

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
