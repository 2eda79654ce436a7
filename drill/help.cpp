// The help text: a template file beside the program, filled in and shown.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bank/catalogue.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/growing_text.h"
#include "drill/help.h"
#include "run/run.h"

char* help_file_name(const char* path) {
    const char* file_name = path;
    for (const char* at = path; *at != '\0'; at++)
        if (ends_directory(*at)) file_name = at + 1;
    const char* dot = strrchr(file_name, '.');
    size_t kept = dot == nullptr ? strlen(path) : static_cast<size_t>(dot - path);
    size_t size = kept + sizeof ".PRF";
    char* name = static_cast<char*>(malloc(size));
    if (name == nullptr) return nullptr;
    snprintf(name, size, "%.*s.PRF", static_cast<int>(kept), path);
    return name;
}

#ifndef MULBO_DATA_DIRECTORY
#define MULBO_DATA_DIRECTORY ""  // the help lives beside the program only
#endif

char* find_help_file(const char* name, const char* data_directory) {
    char* found = search_path(name);
    if (found != nullptr || *data_directory == '\0') return found;
    const char* file_name = name;
    for (const char* at = name; *at != '\0'; at++)
        if (ends_directory(*at)) file_name = at + 1;
    int directory_length = static_cast<int>(file_name - name);
    size_t size = strlen(name) + strlen(data_directory) + 2;
    char* installed = static_cast<char*>(malloc(size));
    if (installed == nullptr) return nullptr;
    snprintf(installed, size, "%.*s%s/%s", directory_length, name, data_directory, file_name);
    if (path_exists(installed)) return installed;
    free(installed);
    return nullptr;
}

namespace {

// Wider fields than this are no help text; such a conversion is shown as
// it stands rather than filling the screen.
constexpr int LARGEST_FIELD = 4095;

struct conversion {
    size_t length = 0;  // of the whole conversion, from "%" on
    int position = 0;   // 1..3 for "%1$c" and its like, 0 for the next argument
    char letter = '\0';
    int length_modifier = 0;  // 0 none, 1 hh, 2 h, 3 l, 4 ll
    bool takes_argument = false;
};

// Reads the field width or precision; false when it is too large.
bool skip_number(const char* text, size_t& at) {
    long value = 0;
    while (text[at] >= '0' && text[at] <= '9') {
        if (value <= LARGEST_FIELD) value = value * 10 + (text[at] - '0');
        at++;
    }
    return value <= LARGEST_FIELD;
}

conversion parse_conversion(const char* text) {
    conversion found;
    size_t at = 1;
    // A position, as in "%1$c", lets a template show one argument often.
    if (text[1] >= '1' && text[1] <= '9' && text[2] == '$') {
        found.position = text[1] - '0';
        at = 3;
    }
    bool alternate_form = false;
    bool other_flag = false;  // "+", " " or "0"
    while (text[at] != '\0' && strchr("-+ #0", text[at]) != nullptr) {
        alternate_form = alternate_form || text[at] == '#';
        other_flag = other_flag || (text[at] != '-' && text[at] != '#');
        at++;
    }
    bool sensible = skip_number(text, at);
    bool precision = text[at] == '.';
    if (precision) {
        at++;
        sensible = skip_number(text, at) && sensible;
    }
    if (text[at] == 'h') {
        found.length_modifier = text[at + 1] == 'h' ? 1 : 2;
        at += text[at + 1] == 'h' ? 2 : 1;
    } else if (text[at] == 'l') {
        found.length_modifier = text[at + 1] == 'l' ? 4 : 3;
        at += text[at + 1] == 'l' ? 2 : 1;
    }
    found.letter = text[at];
    found.length = found.letter == '\0' ? at : at + 1;
    found.takes_argument =
        sensible && found.letter != '\0' && strchr("diouxXc", found.letter) != nullptr;
    // Combinations that the C library leaves undefined are shown as they stand.
    if (found.letter == 'c' && (found.length_modifier != 0 || precision || other_flag))
        found.takes_argument = false;
    if (alternate_form && strchr("oxX", found.letter) == nullptr) found.takes_argument = false;
    return found;
}

bool append_converted(growing_text& shown, const char* text, const conversion& found,
                      signed char argument) {
    char conversion_text[32];
    if (found.length >= sizeof conversion_text) return false;
    // The position is ours to resolve; the C library gets a plain conversion.
    size_t skipped = found.position != 0 ? 2 : 0;
    conversion_text[0] = '%';
    memcpy(conversion_text + 1, text + 1 + skipped, found.length - 1 - skipped);
    conversion_text[found.length - skipped] = '\0';
    char field[LARGEST_FIELD * 2 + 64];
    int length = 0;
    switch (found.length_modifier) {
    case 3:
        length = snprintf(field, sizeof field, conversion_text, static_cast<long>(argument));
        break;
    case 4:
        length = snprintf(field, sizeof field, conversion_text, static_cast<long long>(argument));
        break;
    default:
        length = snprintf(field, sizeof field, conversion_text, static_cast<int>(argument));
        break;
    }
    if (length < 0 || static_cast<size_t>(length) >= sizeof field) return false;
    shown.append(field, static_cast<size_t>(length));
    return true;
}

}  // namespace

char* format_template(const char* help_template, const signed char arguments[3], size_t* length) {
    growing_text shown;
    shown.append("", 0);  // an empty template gives an empty text
    int next_argument = 0;
    const char* text = help_template;
    while (*text != '\0') {
        const char* percent = strchr(text, '%');
        if (percent == nullptr) {
            shown.append(text, strlen(text));
            break;
        }
        shown.append(text, static_cast<size_t>(percent - text));
        if (percent[1] == '%') {
            shown.append("%", 1);
            text = percent + 2;
            continue;
        }
        conversion found = parse_conversion(percent);
        int argument = -1;
        if (found.takes_argument && found.position == 0 && next_argument < 3)
            argument = next_argument++;
        else if (found.takes_argument && found.position >= 1 && found.position <= 3)
            argument = found.position - 1;
        if (argument < 0 || !append_converted(shown, percent, found, arguments[argument]))
            shown.append(percent, found.length);
        text = percent + found.length;
    }
    if (shown.failed) {
        free(shown.bytes);
        return nullptr;
    }
    *length = shown.length;
    return shown.bytes;
}

namespace {

[[noreturn]] void out_of_memory() {
    print_error("\n\nmulbo: Slut p\x86 minnet.");
    end_program(2);
}

// The help file, found and read: its text decoded to code page 437.
char* read_help_template() {
    char* name = help_file_name(program_path);
    if (name == nullptr) out_of_memory();
    char* found = find_help_file(name, MULBO_DATA_DIRECTORY);
    if (found == nullptr) {
        print_file_error("\n\nmulbo: Filen '%s' hittas inte.", name);
        free(name);
        end_program(2);
    }
    free(name);
    char* help_template = nullptr;
    size_t length = 0;
    read_result result = read_text_file(found, &help_template, &length);
    if (result == READ_CANNOT_OPEN) {
        print_file_error("\n\nmulbo: Filen '%s' kan inte \x94ppnas.", found);
        free(found);
        end_program(2);
    }
    free(found);
    if (result == READ_NO_MEMORY) out_of_memory();
    // A NUL ends the text; what is before it may be UTF-8.
    length = strlen(help_template);
    if (is_utf8_text(help_template, length))
        help_template[utf8_to_cp437_in_place(help_template, length)] = '\0';
    return help_template;
}

}  // namespace

void show_help(int status) {
    char* help_template = read_help_template();
    // The switch character, then the operators of division and
    // multiplication as the questions show them.
    const signed char arguments[3] = {static_cast<signed char>(switch_char),
                                      static_cast<signed char>(table_of_switch('d', '\0')->op),
                                      static_cast<signed char>(table_of_switch('m', '\0')->op)};
    size_t length = 0;
    char* shown = format_template(help_template, arguments, &length);
    free(help_template);
    if (shown == nullptr) out_of_memory();
    put_bytes(SCREEN_OUTPUT, shown, length);
    free(shown);
    end_program(status);
}
