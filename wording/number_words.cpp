// Numbers from 0 to 999 as one Swedish word, with the short spoken tens.

#include <cstdio>
#include <cstring>

#include "wording/wording.h"

namespace {

const char* const units[10] = {"noll", "ett", "tv\x86", "tre",     "fyra",
                               "fem",  "sex", "sju",    "\x86tta", "nio"};
const char* const teens[10] = {"tio",    "elva",   "tolv",    "tretton", "fjorton",
                               "femton", "sexton", "sjutton", "arton",   "nitton"};
// Entries 0 and 1 are never reached: 0 and 1 in the tens place are handled
// before the table is looked at.
const char* const tens[10] = {"noll",  "tio",   "tjugo",  "tretti",  "f\x94rti",
                              "femti", "sexti", "sjutti", "\x86tti", "nitti"};
const char hundreds[] = "hundra";

char words_buffer[WORDS_BUFFER_SIZE];

void append(const char* word) {
    strncat(words_buffer, word, sizeof words_buffer - strlen(words_buffer) - 1);
}

}  // namespace

const char* number_words(int16_t n) {
    words_buffer[0] = '\0';
    // Negative numbers have no words; a minus sign is no digit.
    if (n >= 1000 || n < 0) return words_buffer;
    char digits[4];
    snprintf(digits, sizeof digits, "%d", n);
    int count = static_cast<int>(strlen(digits));
    int p = 0;
    if (count == 3) {
        append(units[digits[p] - '0']);
        append(hundreds);
        p = 1;
        count = 2;
    }
    if (count == 2) {
        int digit = digits[p] - '0';
        if (digit == 0) {
            p++;
            count = digits[p] != '0' ? 1 : 0;
        } else if (digit == 1) {
            append(teens[digits[p + 1] - '0']);
            count = 0;
        } else {
            append(tens[digit]);
            p++;
            count = digits[p] != '0' ? 1 : 0;
        }
    }
    if (count == 1) append(units[digits[p] - '0']);
    return words_buffer;
}
