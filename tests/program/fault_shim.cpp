// Faults of the system, preloaded into the program under test (LD_PRELOAD),
// so that the program itself holds no hooks for them. Each is chosen by an
// environment variable; without any, every call goes straight through.
//
//   MULBO_SHIM_FAILING_FSYNC=PATH  fsync and fdatasync of that file fail (EIO)
//   MULBO_SHIM_FAILING_CLOSE=PATH  close of that file closes it, and fails (EIO),
//                                  as on a file system that writes back late
//   MULBO_SHIM_SHORT_WRITE=PATH    the first write to that file writes half of
//                                  its bytes, and every later one fails
//                                  (ENOSPC), as when another program fills
//                                  the disk in the meantime
//   MULBO_SHIM_FAILING_TRUNCATE=PATH ftruncate of that file fails (EPERM), as
//                                  for an append-only file (chattr +a)
//   MULBO_SHIM_HELD_TRUNCATE=DIR   the first ftruncate writes a byte into the
//                                  FIFO DIR/held, then waits until the FIFO
//                                  DIR/go has been opened and closed again
//   MULBO_SHIM_SIGNAL_IN_TRUNCATE=N the signal N is sent to the program at its
//                                  first ftruncate, before the file is cut
//   MULBO_SHIM_SIGNAL_IN_KEY_MODE=N the signal N comes just after the terminal
//                                  has been put into key mode (ICANON off)
//   MULBO_SHIM_EXIT_MARK=PATH      that file is made when the program's
//                                  library destructors run

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename function>
function next_definition(const char* name) {
    return reinterpret_cast<function>(dlsym(RTLD_NEXT, name));
}

// Whether `descriptor` is open on the file named by the variable `setting`.
bool is_named_file(int descriptor, const char* setting) {
    const char* path = getenv(setting);
    if (path == nullptr || *path == '\0') return false;
    struct stat named {
    }, open_file{};
    if (stat(path, &named) != 0 || fstat(descriptor, &open_file) != 0) return false;
    return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

using close_function = int (*)(int);
using sync_function = int (*)(int);
using truncate_function = int (*)(int, off_t);
using write_function = ssize_t (*)(int, const void*, size_t);
using set_attributes_function = int (*)(int, int, const struct termios*);

int really_close(int descriptor) {
    static close_function next = next_definition<close_function>("close");
    return next(descriptor);
}

int failed_with(int error) {
    errno = error;
    return -1;
}

void hold_until_told(const char* directory) {
    char path[4096];
    snprintf(path, sizeof path, "%s/held", directory);
    int held = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (held >= 0) {
        ssize_t ignored = write(held, "h", 1);
        (void)ignored;
        really_close(held);
    }
    snprintf(path, sizeof path, "%s/go", directory);
    int go = open(path, O_RDONLY | O_CLOEXEC);
    if (go < 0) return;
    char byte;
    while (read(go, &byte, 1) > 0) {
    }
    really_close(go);
}

}  // namespace

extern "C" {

int close(int descriptor) {
    bool failing = is_named_file(descriptor, "MULBO_SHIM_FAILING_CLOSE");
    int result = really_close(descriptor);
    return failing && result == 0 ? failed_with(EIO) : result;
}

int fsync(int descriptor) {
    static sync_function next = next_definition<sync_function>("fsync");
    return is_named_file(descriptor, "MULBO_SHIM_FAILING_FSYNC") ? failed_with(EIO)
                                                                 : next(descriptor);
}

int fdatasync(int descriptor) {
    static sync_function next = next_definition<sync_function>("fdatasync");
    return is_named_file(descriptor, "MULBO_SHIM_FAILING_FSYNC") ? failed_with(EIO)
                                                                 : next(descriptor);
}

ssize_t write(int descriptor, const void* bytes, size_t length) {
    static write_function next = next_definition<write_function>("write");
    static bool shortened = false;
    if (!is_named_file(descriptor, "MULBO_SHIM_SHORT_WRITE"))
        return next(descriptor, bytes, length);
    if (shortened || length < 2) return failed_with(ENOSPC);
    shortened = true;
    return next(descriptor, bytes, length / 2);
}

int ftruncate(int descriptor, off_t length) noexcept {
    static truncate_function next = next_definition<truncate_function>("ftruncate");
    static bool held = false;
    static bool signalled = false;
    const char* signal_number = getenv("MULBO_SHIM_SIGNAL_IN_TRUNCATE");
    if (signal_number != nullptr && *signal_number != '\0' && !signalled) {
        signalled = true;
        kill(getpid(), atoi(signal_number));
    }
    const char* directory = getenv("MULBO_SHIM_HELD_TRUNCATE");
    if (directory != nullptr && *directory != '\0' && !held) {
        held = true;
        hold_until_told(directory);
    }
    if (is_named_file(descriptor, "MULBO_SHIM_FAILING_TRUNCATE")) return failed_with(EPERM);
    return next(descriptor, length);
}

int tcsetattr(int descriptor, int when, const struct termios* settings) noexcept {
    static set_attributes_function next = next_definition<set_attributes_function>("tcsetattr");
    static bool signalled = false;
    int result = next(descriptor, when, settings);
    const char* signal_number = getenv("MULBO_SHIM_SIGNAL_IN_KEY_MODE");
    if (result == 0 && signal_number != nullptr && !signalled &&
        (settings->c_lflag & ICANON) == 0) {
        signalled = true;
        raise(atoi(signal_number));
    }
    return result;
}

}  // extern "C"

namespace {

__attribute__((destructor)) void mark_exit() {
    const char* path = getenv("MULBO_SHIM_EXIT_MARK");
    if (path == nullptr || *path == '\0') return;
    int mark = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (mark >= 0) really_close(mark);
}

}  // namespace
