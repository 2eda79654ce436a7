// Runs program code in a fuzzer: the screen goes nowhere, tones take no
// time, and the end of the program ends only the case at hand.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bank/bank.h"
#include "console/console.h"
#include "drill/drill.h"

struct program_ended {
    int status;
};

inline void throw_program_ended(int status) { throw program_ended{status}; }
inline void silent_beep(int, int) {}

// Keys come from a file holding `data`; the end of the file ends the input.
inline int key_file(const uint8_t* data, size_t size) {
    int keys = memfd_create("keys", MFD_CLOEXEC);
    if (keys < 0) abort();
    size_t written = 0;
    while (written < size) {
        ssize_t now = write(keys, data + written, size - written);
        if (now <= 0) abort();
        written += static_cast<size_t>(now);
    }
    lseek(keys, 0, SEEK_SET);
    return keys;
}

inline void prepare_case(int keys) {
    static int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    end_program_hook = throw_program_ended;
    beep_hook = silent_beep;
    set_screen_descriptors(keys, nowhere, nowhere);
    reset_key_input();
    reset_run();
}
