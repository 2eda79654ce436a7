// A stream of UTF-8 bytes on its way to a descriptor.
#pragma once

#include <cstddef>

struct output_channel {
    constexpr output_channel(char* storage, size_t size) noexcept
        : buffer(storage), capacity(size) {}

    int descriptor = -1;
    bool buffered = false;
    bool failed = false;
    int error = 0;  // errno of the write that failed
    size_t used = 0;
    // Storage of the channel's owner: what is gathered until it is sent.
    char* buffer = nullptr;
    size_t capacity = 0;
};

extern output_channel screen_output;
extern output_channel screen_error;

// Converts `text` from code page 437 and sends it on.
void emit(output_channel& channel, const char* text, size_t length);
// Writes what is gathered; false once any write has failed.
bool flush_channel(output_channel& channel);
bool write_all(int descriptor, const char* bytes, size_t length);

// Standard output could not be written: says so on standard error and
// ends with status 2, or, when its reader has gone, ends quietly as a
// filter does.
[[noreturn]] void end_for_failed_output();
