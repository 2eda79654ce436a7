// What the console's shared code asks of the platform it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"

// Whether the descriptor is a terminal (a console) that a person looks at.
bool is_terminal(int descriptor);

// Waits at most `wait_ms` for a byte on standard input; true when one is
// there, or when waiting no longer helps (the input ended or failed).
bool input_ready_within(int wait_ms);

// Reads what standard input has, up to `size` bytes: how many, or 0 at its
// end or on an error that reading again would not mend.
long read_input(unsigned char* buffer, size_t size);

// Gives the terminal back as it was found and leaves the cursor on a fresh
// line: the last thing before the program ends.
void give_terminal_back();

// The first thing on every way out of the program: where its window closes
// the moment it ends, the pupil is given time to read the last words.
void hold_window_open();

// Ends the program the way a program ends whose reader has gone, once the
// terminal is given back; returns where a platform has no such way.
void end_as_reader_gone();

// Sounds a tone the way the platform can; it may return before the tone
// has ended, but not long after.
void sound_tone(int frequency, int milliseconds);

// A monotonic clock in microseconds, and a sleep until it shows `until`.
uint64_t monotonic_microseconds();
void sleep_until_microseconds(uint64_t until);

// Where the console itself delivers PC keys (a key without a character
// code as 0, its scan code owed to the next call): true with the key.
bool read_console_key(int* key, int* owed_scan_code);

// ---- The practice list's way out ---------------------------------------------
// The shared code gathers the list (open_list_file, put_list_text); each
// platform opens its way out and sends the gathered bytes whole.

// How the platform's text files end a line.
#ifdef _WIN32
constexpr char LIST_LINE_END[] = "\r\n";
#else
constexpr char LIST_LINE_END[] = "\n";
#endif

// Opens the way out for the list `name`: the file, opened for appending, or
// the printer for "prn"; false when it cannot be opened.
bool open_list_way(const char* name);

// Sends the gathered list, `length` bytes, whole through the way opened
// and closes it: a file through the platform's append_whole_and_close, the
// printer as one job.
list_outcome send_list_and_close(const char* bytes, size_t length, void (*waiting)());

// Closes the way opened with nothing sent: the list did not fit.
void drop_list_way();

#ifdef _WIN32
// Whether the console window is the program's own, so that it would close
// the moment the program ends: `attached_processes` as GetConsoleProcessList
// counts them, and whether keys and screen are that console.
bool console_window_is_own(unsigned long attached_processes, bool screen_is_console);
#endif
