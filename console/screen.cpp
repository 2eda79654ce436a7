// The one writer: every byte the program shows, and every byte of the
// practice list, goes out through emit(), which converts code page 437 to
// UTF-8 with the table.

#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/output_channel.h"
#include "console/platform.h"
#include "console/terminal_state.h"

terminal_state terminal;

void (*drill_listener)(const drill_event& event) = nullptr;

namespace {
char screen_output_buffer[4096];
char screen_error_buffer[4096];
}  // namespace

output_channel screen_output(screen_output_buffer, sizeof screen_output_buffer);
output_channel screen_error(screen_error_buffer, sizeof screen_error_buffer);

bool write_all(int descriptor, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(descriptor, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool flush_channel(output_channel& channel) {
    if (channel.used > 0 && !channel.failed) {
        if (!write_all(channel.descriptor, channel.buffer, channel.used)) {
            channel.failed = true;
            channel.error = errno;
        }
    }
    channel.used = 0;
    return !channel.failed;
}

void emit(output_channel& channel, const char* text, size_t length) {
    // No byte takes more than three bytes of UTF-8.
    constexpr size_t LONGEST_FORM = 3;
    const size_t PIECE = channel.capacity / LONGEST_FORM;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (length > 0) {
        size_t piece = length < PIECE ? length : PIECE;
        if (channel.used + piece * LONGEST_FORM > channel.capacity) flush_channel(channel);
        char* out = channel.buffer + channel.used;
        for (size_t i = 0; i < piece; i++) {
            if (bytes[i] > 0x02 && bytes[i] < 0x80) {  // the same in both
                *out++ = static_cast<char>(bytes[i]);
                continue;
            }
            const utf8_form& form = cp437_to_utf8[bytes[i]];
            out[0] = form.bytes[0];
            if (form.length > 1) {
                out[1] = form.bytes[1];
                if (form.length > 2) out[2] = form.bytes[2];
            }
            out += form.length;
        }
        channel.used = static_cast<size_t>(out - channel.buffer);
        bytes += piece;
        length -= piece;
    }
    if (!channel.buffered) flush_channel(channel);
}

namespace {

// A terminal shows standard output and error on the same screen, so the
// last byte written to either tells whether the cursor starts a line.
void note_line_end(output_stream stream, const char* text, size_t length) {
    bool shown = stream == SCREEN_OUTPUT ? terminal.output_is_terminal : terminal.error_is_terminal;
    if (!shown) return;
    for (size_t i = length; i > 0; i--) {
        char byte = text[i - 1];
        if (byte == '\a') continue;
        terminal.at_line_start = byte == '\n' ? 1 : 0;
        return;
    }
}

// A message is told once it is on its way to the screen.
void tell_message(const char* text, size_t length) {
    if (drill_listener == nullptr) return;
    drill_listener(drill_event{.kind = EVENT_MESSAGE, .text = text, .length = length});
}

// Every text formatted here is short: a verdict with a question's text, the
// offer with a count in words, a count of questions. Names from outside go
// through print_file_error, and the help through its own formatter.
void put_formatted(output_stream stream, const char* format, va_list arguments,
                   bool message = false) {
    char text[512];
    int length = vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) return;
    size_t shown =
        static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
    put_bytes(stream, text, shown);
    if (message) tell_message(text, shown);
}

}  // namespace

void set_screen_descriptors(int input, int output, int error) {
    terminal.input_descriptor = input;
    terminal.output_descriptor = output;
    terminal.error_descriptor = error;
    terminal.input_is_terminal = is_terminal(input);
    terminal.output_is_terminal = is_terminal(output);
    terminal.error_is_terminal = is_terminal(error);
    // What a channel gathered is dropped; its buffer needs no clearing.
    screen_output.descriptor = output;
    // Gathered on a terminal too, and flushed whenever the screen must be up
    // to date: before a key is read, before a tone, at the end.
    screen_output.buffered = true;
    screen_output.failed = false;
    screen_output.error = 0;
    screen_output.used = 0;
    screen_error.descriptor = error;
    screen_error.buffered = false;
    screen_error.failed = false;
    screen_error.used = 0;
}

void put_bytes(output_stream stream, const char* text, size_t length) {
    note_line_end(stream, text, length);
    if (stream == SCREEN_ERROR) {
        // What stands before a message must be on the screen before it.
        if (!screen_output.failed && !flush_channel(screen_output)) end_for_failed_output();
        emit(screen_error, text, length);
        return;
    }
    if (screen_output.failed) return;
    emit(screen_output, text, length);
    if (screen_output.failed) end_for_failed_output();
}

void put_text(output_stream stream, const char* text) { put_bytes(stream, text, strlen(text)); }

void print_out(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_formatted(SCREEN_OUTPUT, format, arguments);
    va_end(arguments);
}

void print_message(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_formatted(SCREEN_OUTPUT, format, arguments, true);
    va_end(arguments);
}

void print_error(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    put_formatted(SCREEN_ERROR, format, arguments, true);
    va_end(arguments);
}

void move_to_column(int column) {
    // "\r\x1b[%dC": back to column 0, then `column` to the right.
    char sequence[16] = "\r\x1b[";
    auto [end, error] =
        std::to_chars(sequence + 3, sequence + sizeof sequence - 1, column > 0 ? column : 0);
    (void)error;  // an int always fits
    *end++ = 'C';
    put_bytes(SCREEN_OUTPUT, sequence, static_cast<size_t>(end - sequence));
}

namespace {

// The message as a listener is told it, gathered beside the screen's pieces;
// a name too long for it is cut short there, never on the screen.
struct told_message {
    char text[512];
    size_t length = 0;
    void add(const char* piece, size_t size) {
        if (drill_listener == nullptr) return;
        size_t room = sizeof text - length;
        size_t taken = size < room ? size : room;
        memcpy(text + length, piece, taken);
        length += taken;
    }
};

}  // namespace

void print_file_error(const char* format, const char* name) {
    told_message told;
    const char* conversion = strstr(format, "%s");
    if (conversion == nullptr) conversion = format + strlen(format);
    put_bytes(SCREEN_ERROR, format, static_cast<size_t>(conversion - format));
    told.add(format, static_cast<size_t>(conversion - format));
    size_t length = strlen(name);
    bool decoded = is_utf8_text(name, length);
    char shown[256];
    size_t gathered = 0;
    for (size_t at = 0; at < length;) {
        unsigned char byte = static_cast<unsigned char>(name[at]);
        at += decoded ? decode_one(name + at, length - at, &byte) : 1;
        shown[gathered++] = static_cast<char>(byte);
        if (gathered == sizeof shown || at == length) {
            put_bytes(SCREEN_ERROR, shown, gathered);
            told.add(shown, gathered);
            gathered = 0;
        }
    }
    if (*conversion != '\0') {
        put_text(SCREEN_ERROR, conversion + 2);
        told.add(conversion + 2, strlen(conversion + 2));
    }
    tell_message(told.text, told.length);
}

void flush_output() {
    if (!screen_output.failed && !flush_channel(screen_output)) end_for_failed_output();
}

void end_for_failed_output() {
    if (screen_output.error == EPIPE) {
        give_terminal_back();
        end_as_reader_gone();
    }
    // A screen that cannot be written to leaves the pupil with nothing to see.
    static const char message[] = "\n\nmulbo: Standard ut kunde inte skrivas.";
    emit(screen_error, message, sizeof message - 1);
    tell_message(message, sizeof message - 1);
    end_program(2);
}
