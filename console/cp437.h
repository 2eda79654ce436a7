// Code page 437, the program's own text encoding, and its UTF-8 forms.
//
// Inside the program every text is code page 437: one byte, one screen
// column. Bytes become UTF-8 only where they leave the program.
#pragma once

#include <cstddef>

struct utf8_form {
    unsigned char length;
    char bytes[4];
};

extern const utf8_form cp437_to_utf8[256];

// The code page 437 byte that shows `code_point`, or '?' when it has none.
unsigned char cp437_from_code_point(unsigned long code_point);

// True when `text` is valid UTF-8 holding at least one multi-byte character:
// such a text is written in UTF-8, any other is taken as code page 437.
bool is_utf8_text(const char* text, size_t length);

// Decodes valid UTF-8 into code page 437 in place (it never grows) and
// returns the new length. The text must have passed is_utf8_text.
size_t utf8_to_cp437_in_place(char* text, size_t length);

// Decodes the UTF-8 sequence at `text` into its code page 437 byte; returns
// how many bytes it took, or 0 when no valid sequence starts there.
size_t decode_one(const char* text, size_t available, unsigned char* cp437);
