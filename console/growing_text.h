// A NUL-terminated text on the heap that doubles its room as it grows.
#pragma once

#include <cstdlib>
#include <cstring>

// A text that grows as it is written; `failed` once memory ran out.
struct growing_text {
    char* bytes = nullptr;
    size_t length = 0;
    size_t size = 0;
    bool failed = false;

    void append(const char* more, size_t count) {
        if (failed) return;
        if (length + count + 1 > size) {
            size_t new_size = size == 0 ? 256 : size;
            while (new_size < length + count + 1) new_size *= 2;
            char* larger = static_cast<char*>(realloc(bytes, new_size));
            if (larger == nullptr) {
                failed = true;
                return;
            }
            bytes = larger;
            size = new_size;
        }
        memcpy(bytes + length, more, count);
        length += count;
        bytes[length] = '\0';
    }
};
