// Runs console code in the test process: keys from a pipe, the screen into
// a file, and the end of the program turned into an exception.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

struct program_ended {
    int status;
};

inline void throw_program_ended(int status) { throw program_ended{status}; }

class ScreenTest : public testing::Test {
protected:
    int key_pipe[2] = {-1, -1};
    int output_file = -1;
    int error_file = -1;

    void SetUp() override {
        char output_name[] = "/tmp/mulbo-screen-XXXXXX";
        char error_name[] = "/tmp/mulbo-errors-XXXXXX";
        output_file = mkstemp(output_name);
        error_file = mkstemp(error_name);
        unlink(output_name);
        unlink(error_name);
        end_program_hook = throw_program_ended;
        feed("");
    }
    void TearDown() override {
        end_program_hook = nullptr;
        for (int descriptor : {key_pipe[0], key_pipe[1], output_file, error_file})
            if (descriptor >= 0) close(descriptor);
        set_screen_descriptors(0, 1, 2);
        reset_key_input();
    }
    // The keys typed from now on; with `end` the input closes after them.
    void feed(const std::string& keys, bool end = true) {
        for (int& descriptor : key_pipe)
            if (descriptor >= 0) close(descriptor), descriptor = -1;
        if (pipe(key_pipe) != 0) abort();
        if (write(key_pipe[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            abort();
        if (end) close(key_pipe[1]), key_pipe[1] = -1;
        set_screen_descriptors(key_pipe[0], output_file, error_file);
        reset_key_input();
        for (int descriptor : {output_file, error_file})
            if (ftruncate(descriptor, 0) != 0 || lseek(descriptor, 0, SEEK_SET) != 0) abort();
    }
    static std::string contents(int descriptor) {
        std::string bytes;
        char chunk[4096];
        ssize_t got;
        off_t at = 0;
        while ((got = pread(descriptor, chunk, sizeof chunk, at)) > 0) {
            bytes.append(chunk, static_cast<size_t>(got));
            at += got;
        }
        return bytes;
    }
    std::string shown() {
        flush_output();
        return contents(output_file);
    }
    std::string errors() { return contents(error_file); }
};
