/*
 * Converts UTF-8 to code page 437 through one strict decoder, decode_sequence, which accepts or
 * rejects a single sequence. To find the byte for a character, the table cp437_to_utf8 is searched
 * backwards by decoding its entries, so no reverse table has to be kept in step. Characters for
 * which the search finds no byte become '?'. The functions keep no state between calls.
 */
#include "console/cp437.h"

namespace {

// Length of the UTF-8 sequence that starts with `lead`, 0 if it starts none.
size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could begin only overlong forms, and leads above
    // 0xF4 because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one sequence at `text`, or returns false when it is not valid
// (cut off, bad continuation, overlong, a surrogate or beyond U+10FFFF).
bool decode_sequence(const unsigned char* text, size_t available, size_t* length,
                     unsigned long* code_point) {
    size_t needed = sequence_length(text[0]);
    if (needed == 0 || needed > available) return false;
    // The shift leaves just the lead's payload bits, 0x1F for two bytes. For C3 A4 that gives 3,
    // and then 3 * 64 + 0x24 = 0xE4.
    unsigned long value = needed == 1 ? text[0] : text[0] & (0x7F >> needed);
    for (size_t i = 1; i < needed; i++) {
        if ((text[i] & 0xC0) != 0x80) return false;
        value = (value << 6) | (text[i] & 0x3F);
    }
    // Indexed by sequence length: a smaller value had a shorter form, so E0 80 80, which decodes
    // to 0, is refused.
    static const unsigned long smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[needed] || value > 0x10FFFF) return false;
    if (value >= 0xD800 && value <= 0xDFFF) return false;
    *length = needed;
    *code_point = value;
    return true;
}

// An entry that does not decode yields 0, which matches nothing in the search, since code point 0
// is answered before it.
unsigned long code_point_of(unsigned char byte) {
    const utf8_form& form = cp437_to_utf8[byte];
    unsigned long value = 0;
    size_t length = 0;
    decode_sequence(reinterpret_cast<const unsigned char*>(form.bytes), form.length, &length,
                    &value);
    return value;
}

}  // namespace

unsigned char cp437_from_code_point(unsigned long code_point) {
    if (code_point < 0x80 && code_point != 0x01 && code_point != 0x02)
        return static_cast<unsigned char>(code_point);
    for (int byte = 1; byte < 256; byte++) {
        // Bytes 0x03 to 0x7F stand for themselves and are not searched, so a graphic character
        // found only there gives '?'.
        if (byte >= 0x03 && byte < 0x80) continue;
        if (code_point_of(static_cast<unsigned char>(byte)) == code_point)
            return static_cast<unsigned char>(byte);
    }
    return '?';
}

bool is_utf8_text(const char* text, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    bool multi_byte_seen = false;
    size_t at = 0;
    while (at < length) {
        size_t step = 0;
        unsigned long code_point = 0;
        if (!decode_sequence(bytes + at, length - at, &step, &code_point)) return false;
        if (step > 1) multi_byte_seen = true;
        at += step;
    }
    return multi_byte_seen;
}

size_t utf8_to_cp437_in_place(char* text, size_t length) {
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    size_t from = 0;
    size_t to = 0;
    // Each round reads at least one byte and writes exactly one, so the write position never
    // overtakes the read position. 66 C3 A5 becomes 66 86, and the new length is 2.
    while (from < length) {
        size_t step = 1;
        unsigned long code_point = bytes[from];
        if (!decode_sequence(bytes + from, length - from, &step, &code_point)) step = 1;
        bytes[to++] = step == 1 ? bytes[from] : cp437_from_code_point(code_point);
        from += step;
    }
    return to;
}

size_t decode_one(const char* text, size_t available, unsigned char* cp437) {
    size_t length = 0;
    unsigned long code_point = 0;
    // The empty case must be tested first, because decode_sequence reads text[0] before it looks
    // at the available length. A 0 can mean cut off as well as invalid, so read_utf8_character
    // adds a byte and tries again.
    if (available == 0 || !decode_sequence(reinterpret_cast<const unsigned char*>(text), available,
                                           &length, &code_point))
        return 0;
    *cp437 =
        length == 1 ? static_cast<unsigned char>(code_point) : cp437_from_code_point(code_point);
    return length;
}
