// Reading a whole file as text, as DOS did: every CR dropped, and the first
// Ctrl-Z the end of the text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "console/console.h"
#include "console/growing_text.h"

#ifndef O_BINARY
#define O_BINARY 0  // only Windows tells text files from others
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // Windows starts no programs that could inherit it
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0  // Windows has no FIFO that could hold the open up
#endif

namespace {

constexpr char CTRL_Z = 0x1A;

// Appends the bytes of a chunk read in binary as text mode reads them; true
// once a Ctrl-Z has ended the text.
bool add_as_text(growing_text& text, const char* bytes, size_t count) {
    size_t start = 0;
    for (size_t i = 0; i < count; i++) {
        if (bytes[i] != '\r' && bytes[i] != CTRL_Z) continue;
        text.append(bytes + start, i - start);
        if (bytes[i] == CTRL_Z) return true;
        start = i + 1;
    }
    text.append(bytes + start, count - start);
    return false;
}

}  // namespace

read_result read_text_file(const char* path, char** text, size_t* length) {
    // Opening never waits (a FIFO without a writer would hold it up for
    // ever); only a regular file is read, not a directory or a device.
    int descriptor = open(path, O_RDONLY | O_BINARY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return READ_CANNOT_OPEN;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return READ_CANNOT_OPEN;
    }
    growing_text gathered;
    gathered.append("", 0);  // an empty file is an empty text
    char chunk[4096];
    read_result result = READ_DONE;
    for (bool ended = false; !ended && !gathered.failed;) {
        long got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = READ_CANNOT_OPEN;
            break;
        }
        if (got == 0) break;
        ended = add_as_text(gathered, chunk, static_cast<size_t>(got));
    }
    close(descriptor);
    if (gathered.failed) result = READ_NO_MEMORY;
    if (result != READ_DONE) {
        free(gathered.bytes);
        return result;
    }
    *text = gathered.bytes;
    *length = gathered.length;
    return READ_DONE;
}
