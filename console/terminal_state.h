// The state of the screen that the console's own files share.
#pragma once

#include <csignal>
#ifndef _WIN32
#include <termios.h>
#endif

struct terminal_state {
    int input_descriptor = 0;
    int output_descriptor = 1;
    int error_descriptor = 2;
    bool input_is_terminal = false;
    bool output_is_terminal = false;
    bool error_is_terminal = false;
    // The settings found at start, given back on every way out.
#ifdef _WIN32
    unsigned long saved_output_mode = 0;
    unsigned int saved_output_code_page = 0;
    unsigned int saved_input_code_page = 0;
    bool console_changed = false;
#else
    struct termios saved_settings {};
    struct termios key_settings {};
#endif
    // Whether the run wants key mode, and whether it is in force right now;
    // the signal handlers read and write the latter.
    volatile sig_atomic_t key_mode_wanted = 0;
    volatile sig_atomic_t key_mode_on = 0;
    // Whether the last byte shown on a terminal ended a line.
    volatile sig_atomic_t at_line_start = 1;
};

extern terminal_state terminal;
