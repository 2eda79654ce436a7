// Runs console code in the test process: keys from a pipe, the screen into
// a file, and the end of the program turned into an exception.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#ifdef _WIN32
#include <io.h>
#endif

#include "console/console.h"

// What the fixture needs of the system, on either platform.
namespace screen_files {
#ifdef _WIN32
// The file is deleted when its last descriptor closes, through _O_TEMPORARY, and _O_EXCL makes the
// open fail if the name is already taken. A failed open gives -1, which SetUp turns into an abort.
inline int scratch_file() {
    char name[L_tmpnam];
    if (tmpnam(name) == nullptr) abort();
    return _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, 0600);
}
inline int make_pipe(int ends[2]) { return _pipe(ends, 65536, _O_BINARY); }
inline int empty(int descriptor) { return _chsize(descriptor, 0); }
#else
inline int scratch_file() {
    char name[] = "/tmp/mulbo-screen-XXXXXX";
    int descriptor = mkstemp(name);
    // The name goes at once, but the open descriptor keeps the file alive until TearDown closes
    // it, so a crashed test leaves nothing in /tmp.
    unlink(name);
    return descriptor;
}
inline int make_pipe(int ends[2]) { return pipe(ends); }
inline int empty(int descriptor) { return ftruncate(descriptor, 0); }
#endif
}  // namespace screen_files

struct program_ended {
    int status;
};

// Installed as end_program_hook, so code that would end the process unwinds to the test instead,
// where EXPECT_THROW can catch program_ended.
inline void throw_program_ended(int status) { throw program_ended{status}; }

class ScreenTest : public testing::Test {
protected:
    int key_pipe[2] = {-1, -1};
    int output_file = -1;
    int error_file = -1;

    void SetUp() override {
        output_file = screen_files::scratch_file();
        error_file = screen_files::scratch_file();
        if (output_file < 0 || error_file < 0) abort();
        end_program_hook = throw_program_ended;
        // An empty pipe with its writing end closed: a test that feeds no keys reads end of input
        // instead of blocking.
        feed("");
    }
    void TearDown() override {
        end_program_hook = nullptr;
        for (int descriptor : {key_pipe[0], key_pipe[1], output_file, error_file})
            if (descriptor >= 0) close(descriptor);
        // Back to the standard descriptors, since the ones just closed may be reused for other
        // files.
        set_screen_descriptors(0, 1, 2);
        reset_key_input();
    }
    // The keys typed from now on; with `end` the input closes after them.
    void feed(const std::string& keys, bool end = true) {
        for (int& descriptor : key_pipe)
            if (descriptor >= 0) close(descriptor), descriptor = -1;
        if (screen_files::make_pipe(key_pipe) != 0) abort();
        // All keys are written before any code reads them, in the same thread, so they must fit in
        // the pipe's buffer.
        if (write(key_pipe[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            abort();
        if (end) close(key_pipe[1]), key_pipe[1] = -1;
        set_screen_descriptors(key_pipe[0], output_file, error_file);
        reset_key_input();
        // Truncating does not move the file offset. Without the seek the next write would land at
        // the old offset and leave zero bytes before it. After this, shown() holds only what came
        // after the latest feed.
        for (int descriptor : {output_file, error_file})
            if (screen_files::empty(descriptor) != 0 || lseek(descriptor, 0, SEEK_SET) != 0)
                abort();
    }
    static std::string contents(int descriptor) {
        std::string bytes;
        char chunk[4096];
        // The offset is shared with the code that writes the screen, so it is put back after
        // reading and later output still goes at the end.
        long at = lseek(descriptor, 0, SEEK_CUR);
        lseek(descriptor, 0, SEEK_SET);
        int got;
        while ((got = static_cast<int>(read(descriptor, chunk, sizeof chunk))) > 0)
            bytes.append(chunk, static_cast<size_t>(got));
        lseek(descriptor, at, SEEK_SET);
        return bytes;
    }
    std::string shown() {
        flush_output();
        return contents(output_file);
    }
    std::string errors() { return contents(error_file); }
};
