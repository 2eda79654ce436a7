// Keys from standard input, terminal or not, read byte by byte.
//
// A lone Escape is told apart from an escape sequence by waiting a short
// while for the byte after it; nothing here blocks waiting for the rest of
// a sequence that may never come.

#include "console/console.h"
#include "console/cp437.h"
#include "console/platform.h"
#include "console/terminal_state.h"

namespace {

constexpr int ESCAPE_WAIT_MS = 50;
constexpr int END_OF_INPUT = -1;
constexpr int NO_BYTE_YET = -2;
constexpr int KEY_ESCAPE = 0x1B;

struct key_input {
    unsigned char buffer[256];
    size_t used = 0;
    size_t next = 0;
    bool ended = false;
    int pending_key = -1;  // a scan code owed to the next call
};

key_input input;

// The next byte; with `wait_ms` >= 0 gives up after that long.
int next_byte(int wait_ms) {
    if (input.next < input.used) return input.buffer[input.next++];
    if (input.ended) return END_OF_INPUT;
    if (wait_ms >= 0 && !input_ready_within(wait_ms)) return NO_BYTE_YET;
    long got = read_input(input.buffer, sizeof input.buffer);
    if (got > 0) {
        input.used = static_cast<size_t>(got);
        input.next = 1;
        return input.buffer[0];
    }
    // End of input, or input that cannot be read: nothing more comes.
    input.ended = true;
    input.used = input.next = 0;
    return END_OF_INPUT;
}

// The byte just taken by next_byte() is left for the next key.
void keep_last_byte() {
    if (input.next > 0) input.next--;
}

// PC scan codes of the keys that a terminal sends as escape sequences.
int scan_code_of_final(int final_byte) {
    switch (final_byte) {
    case 'A': return 0x48;  // up
    case 'B': return 0x50;  // down
    case 'C': return 0x4D;  // right
    case 'D': return 0x4B;  // left
    case 'H': return 0x47;  // Home
    case 'F': return 0x4F;  // End
    case 'P': return 0x3B;  // F1..F4
    case 'Q': return 0x3C;
    case 'R': return 0x3D;
    case 'S': return 0x3E;
    default: return 0;
    }
}

int scan_code_of_tilde(int number) {
    switch (number) {
    case 1:
    case 7: return 0x47;  // Home
    case 2: return 0x52;  // Insert
    case 3: return 0x53;  // Delete
    case 4:
    case 8: return 0x4F;  // End
    case 5: return 0x49;  // Page Up
    case 6: return 0x51;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return 0x3B + number - 11;  // F1..F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return 0x40 + number - 17;  // F6..F10
    case 23: return 0x85;                // F11
    case 24: return 0x86;                // F12
    default: return 0;
    }
}

// After ESC "[": parameters, intermediates, then one final byte.
int read_control_sequence() {
    int first_number = 0;
    bool in_first_number = true;
    for (;;) {
        int byte = next_byte(ESCAPE_WAIT_MS);
        if (byte < 0) return 0;  // cut off: still one key without a code
        if (byte >= 0x40 && byte <= 0x7E)
            return byte == '~' ? scan_code_of_tilde(first_number) : scan_code_of_final(byte);
        if (byte >= '0' && byte <= '9' && in_first_number) {
            if (first_number < 1000) first_number = first_number * 10 + (byte - '0');
        } else if (byte >= 0x20 && byte <= 0x3F) {
            in_first_number = false;
        } else {
            keep_last_byte();  // not part of a sequence after all
            return 0;
        }
    }
}

int read_escape() {
    int byte = next_byte(ESCAPE_WAIT_MS);
    if (byte < 0) return KEY_ESCAPE;
    if (byte == '[') {
        input.pending_key = read_control_sequence();
        return 0;
    }
    if (byte == 'O') {
        int final_byte = next_byte(ESCAPE_WAIT_MS);
        input.pending_key = final_byte < 0 ? 0 : scan_code_of_final(final_byte);
        return 0;
    }
    keep_last_byte();
    return KEY_ESCAPE;
}

// A UTF-8 character is one key: its code page 437 code, or '?'.
int read_utf8_character(int lead) {
    if ((lead & 0xC0) != 0xC0) return '?';  // a continuation byte leads nothing
    char sequence[4] = {static_cast<char>(lead), 0, 0, 0};
    size_t got = 1;
    unsigned char key = '?';
    while (decode_one(sequence, got, &key) == 0) {
        if (got == sizeof sequence) return '?';
        int byte = next_byte(ESCAPE_WAIT_MS);
        if (byte < 0) return '?';
        if ((byte & 0xC0) != 0x80) {
            keep_last_byte();
            return '?';
        }
        sequence[got++] = static_cast<char>(byte);
    }
    return key;
}

}  // namespace

int read_key() {
    flush_output();
    if (input.pending_key >= 0) {
        int key = input.pending_key;
        input.pending_key = -1;
        return key;
    }
    // A console that delivers PC keys itself (0 and then the scan code).
    int console_key = 0;
    if (read_console_key(&console_key, &input.pending_key)) return console_key;
    int byte = next_byte(-1);
    if (byte == END_OF_INPUT) return KEY_ESCAPE;
    if (byte == '\r' || byte == '\n') return '\r';
    if (byte == 0x7F || byte == 0x08) return 0x08;
    if (byte == KEY_ESCAPE) return read_escape();
    // Ctrl-Space (Ctrl-@) sends byte 0 on a terminal: a key without a
    // character code, owed a scan code as the PC's Ctrl-@ (0, then 3).
    if (byte == 0) {
        input.pending_key = 0x03;
        return 0;
    }
    if (byte >= 0x80) return read_utf8_character(byte);
    return byte;
}

void reset_key_input() { input = key_input{}; }
