// The one way out of the program.

#include <cstdlib>

#include "console/console.h"
#include "console/output_channel.h"
#include "console/platform.h"

void (*end_program_hook)(int status) = nullptr;

void end_program(int status) {
    if (!screen_output.failed && !flush_channel(screen_output)) {
        report_output_failure();
        status = 2;
    }
    give_terminal_back();
    if (end_program_hook != nullptr) end_program_hook(status);
    exit(status);
}
