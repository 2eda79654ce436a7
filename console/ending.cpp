// The one way out of the program.

#include <cstdlib>
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#endif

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
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    exit(status);
#else
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs at exit, which _exit skips.
    __lsan_do_leak_check();
#endif
    // Everything is written: no library's destructors run, since the
    // thread that plays tones may be inside the sound library right now.
    _exit(status);
#endif
}
