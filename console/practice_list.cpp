// The practice list, gathered once for every platform: converted to UTF-8
// with the platform's line ends into one buffer, then sent whole through
// the platform's way out (a file's append_whole_and_close, or the
// printer), or, when it does not fit, not at all.

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/output_channel.h"
#include "console/platform.h"

namespace {

// The text goes to emit() in pieces of at most this many bytes, and the
// buffer has room for one more piece past the limit in the longest UTF-8
// form: emit() never has to flush the list anywhere while it is gathered.
constexpr size_t PIECE = 128;
char list_buffer[LIST_LIMIT + 3 * PIECE];

struct gathered_list {
    output_channel channel{list_buffer, sizeof list_buffer};
    // A list longer than LIST_LIMIT fails whole: nothing of it is sent.
    bool too_long = false;
};

gathered_list list;

size_t utf8_length(const char* text, size_t length) {
    size_t total = 0;
    for (size_t i = 0; i < length; i++)
        total += cp437_to_utf8[static_cast<unsigned char>(text[i])].length;
    return total;
}

void gather(const char* text, size_t length) {
    while (length > 0 && !list.too_long) {
        size_t piece = length < PIECE ? length : PIECE;
        if (list.channel.used + utf8_length(text, piece) > LIST_LIMIT) {
            list.too_long = true;
            return;
        }
        emit(list.channel, text, piece);
        text += piece;
        length -= piece;
    }
}

}  // namespace

bool open_list_file(const char* name) {
    list.channel.descriptor = -1;  // gathered only, never flushed
    list.channel.buffered = true;
    list.channel.failed = false;
    list.channel.used = 0;
    list.too_long = false;
    return open_list_way(name);
}

void put_list_text(const char* text, size_t length) {
    // Each "\n" as the platform's files end a line.
    size_t start = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '\n') continue;
        gather(text + start, i - start);
        gather(LIST_LINE_END, sizeof LIST_LINE_END - 1);
        start = i + 1;
    }
    gather(text + start, length - start);
}

list_outcome close_list_file(void (*waiting)()) {
    size_t length = list.channel.used;
    list.channel.used = 0;
    if (list.too_long || list.channel.failed) {
        drop_list_way();
        return LIST_NOT_WRITTEN;
    }
    return send_list_and_close(list.channel.buffer, length, waiting);
}
