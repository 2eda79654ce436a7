// The one way out of the program.

#include <cstdlib>

#include "console/console.h"
#include "console/output_channel.h"
#include "console/platform.h"
#include "console/terminal_state.h"

void (*end_program_hook)(int status) = nullptr;

void end_program(int status) {
    hold_window_open();
    // The shell's prompt must not stick to the last line shown.
    if (terminal.at_line_start == 0)
        put_bytes(terminal.output_is_terminal ? SCREEN_OUTPUT : SCREEN_ERROR, "\n", 1);
    if (!screen_output.failed && !flush_channel(screen_output)) end_for_failed_output();
    give_terminal_back();
    if (end_program_hook != nullptr) end_program_hook(status);
    exit(status);
}
