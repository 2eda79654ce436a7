// Reading a whole file as text, as DOS did: every CR dropped, and the first
// Ctrl-Z the end of the text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "console/console.h"

#ifndef O_BINARY
#define O_BINARY 0  // only Windows tells text files from others
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // Windows starts no programs that could inherit it
#endif

namespace {

constexpr char CTRL_Z = 0x1A;

// Gathers text-mode bytes into a heap buffer that doubles when full.
struct text_gatherer {
    char* text = nullptr;
    size_t length = 0;
    size_t size = 0;
    bool ended = false;  // a Ctrl-Z was read

    bool add(const char* bytes, size_t count) {
        for (size_t i = 0; i < count && !ended; i++) {
            if (bytes[i] == '\r') continue;
            if (bytes[i] == CTRL_Z) {
                ended = true;
                break;
            }
            if (length + 1 >= size && !grow()) return false;
            text[length++] = bytes[i];
        }
        return true;
    }

    bool grow() {
        size_t new_size = size == 0 ? 2 : size * 2;
        char* larger = static_cast<char*>(realloc(text, new_size));
        if (larger == nullptr) return false;
        text = larger;
        size = new_size;
        return true;
    }
};

}  // namespace

read_result read_text_file(const char* path, char** text, size_t* length) {
    int descriptor = open(path, O_RDONLY | O_BINARY | O_CLOEXEC);
    if (descriptor < 0) return READ_CANNOT_OPEN;
    // Opening a directory for reading succeeds here, reading it does not.
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return READ_CANNOT_OPEN;
    }
    text_gatherer gathered;
    if (!gathered.grow()) {
        close(descriptor);
        return READ_NO_MEMORY;
    }
    char chunk[4096];
    read_result result = READ_DONE;
    while (!gathered.ended) {
        long got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = READ_CANNOT_OPEN;
            break;
        }
        if (got == 0) break;
        if (!gathered.add(chunk, static_cast<size_t>(got))) {
            result = READ_NO_MEMORY;
            break;
        }
    }
    close(descriptor);
    if (result != READ_DONE) {
        free(gathered.text);
        return result;
    }
    gathered.text[gathered.length] = '\0';
    *text = gathered.text;
    *length = gathered.length;
    return READ_DONE;
}
