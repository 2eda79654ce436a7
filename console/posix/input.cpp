// Standard input, read as bytes whatever it is; a terminal in key mode
// hands them over one keystroke at a time.

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "console/platform.h"
#include "console/terminal_state.h"

bool is_terminal(int descriptor) { return isatty(descriptor) != 0; }

bool input_ready_within(int wait_ms) {
    struct pollfd ready {};
    ready.fd = terminal.input_descriptor;
    ready.events = POLLIN;
    for (;;) {
        int result = poll(&ready, 1, wait_ms);
        if (result >= 0) return result > 0;
        if (errno != EINTR) return true;  // let the read tell what is wrong
    }
}

long read_input(unsigned char* buffer, size_t size) {
    for (;;) {
        ssize_t got = read(terminal.input_descriptor, buffer, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            input_ready_within(-1);
            continue;
        }
        return 0;
    }
}

// A terminal here sends bytes; keys.cpp makes keys of them.
bool read_console_key(int* /*key*/, int* /*owed_scan_code*/) { return false; }
