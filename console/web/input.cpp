// Keys from the page: each key event of the terminal emulator arrives whole,
// as the bytes a Linux terminal sends for it, and the program waits for them
// without blocking the page.

#include <emscripten.h>

#include "console/platform.h"

namespace {

// Waits for at least one byte; the page queues every key's bytes at once.
// clang-format off
EM_ASYNC_JS(int, wait_for_key_bytes, (unsigned char* buffer, int size), {
    const bytes = await Module.mulboReadKeys(size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});
// clang-format on

// clang-format off
EM_JS(int, key_bytes_waiting, (), { return Module.mulboKeysWaiting(); });
// clang-format on

}  // namespace

// A key event is a whole key: the rest of an escape sequence is either
// waiting already or will never come, so there is nothing to wait for.
bool input_ready_within(int /*wait_ms*/) { return key_bytes_waiting() > 0; }

long read_input(unsigned char* buffer, size_t size) {
    return wait_for_key_bytes(buffer, static_cast<int>(size));
}

bool read_console_key(int* /*key*/, int* /*owed_scan_code*/) { return false; }
