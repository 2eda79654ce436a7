// Keys from the page: each key event of the terminal emulator arrives whole,
// as the bytes a Linux terminal sends for it, and the program waits for them
// without blocking the page.

#include <emscripten.h>
#include <csignal>

#include "console/console.h"
#include "console/platform.h"
#include "console/web/page_wait.h"

namespace {

// Waits for at least one byte; the page queues every key's bytes at once.
// clang-format off
MULBO_PAGE_WAIT_JS(int, wait_for_key_bytes, (unsigned char* buffer, int size), {
    const bytes = await Module.mulboReadKeys(size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});
// clang-format on

// clang-format off
EM_JS(int, key_bytes_waiting, (), { return Module.mulboKeysWaiting(); });
// clang-format on

// Ctrl-C and Ctrl-\ are the terminal's interrupt and quit keys: on Linux
// they end the program by their signals, whatever it was waiting for.
int signal_of_key(unsigned char byte) {
    if (byte == 0x03) return SIGINT;
    if (byte == 0x1C) return SIGQUIT;
    return 0;
}

}  // namespace

// A key event is a whole key: the rest of an escape sequence is either
// waiting already or will never come, so there is nothing to wait for.
bool input_ready_within(int /*wait_ms*/) { return key_bytes_waiting() > 0; }

// Ends as the signal of such a key ends the program on Linux: the keys
// typed with it are dropped, the screen is left on a fresh line, and the
// status is a shell's for that signal (130 and 131).
long read_input(unsigned char* buffer, size_t size) {
    int got = wait_for_key_bytes(buffer, static_cast<int>(size));
    for (int i = 0; i < got; i++) {
        int signal_number = signal_of_key(buffer[i]);
        if (signal_number != 0) end_program(128 + signal_number);
    }
    return got;
}

bool read_console_key(int* /*key*/, int* /*owed_scan_code*/) { return false; }
