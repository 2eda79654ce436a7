#include "console/dos_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t LONGEST_PATH = 1024;

bool is_separator(char byte) { return byte == '\\' || byte == '/'; }

// The drive that `text` names ("c:..." is drive C), or the current one;
// `rest` is what follows the drive.
char drive_of(const char* text, size_t length, char current_drive, size_t* rest) {
    bool letter = (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
    if (length >= 2 && letter && text[1] == ':') {
        *rest = 2;
        return static_cast<char>(text[0] & ~0x20);
    }
    *rest = 0;
    return current_drive;
}

// The directory `text` names, as a full path with its drive. An empty one
// is the root of its drive for a PATH entry, its current directory for a
// file's own name.
bool full_directory(const char* text, size_t length, bool empty_is_root,
                    const dos_file_system& files, char* directory, size_t size) {
    size_t rest = 0;
    char drive = drive_of(text, length, files.current_drive, &rest);
    const char* path = text + rest;
    size_t path_length = length - rest;
    int written = 0;
    if (path_length == 0 && empty_is_root) {
        written = snprintf(directory, size, "%c:\\", drive);
        return written > 0 && static_cast<size_t>(written) < size;
    }
    if (is_separator(path[0])) {
        written = snprintf(directory, size, "%c:%.*s", drive, static_cast<int>(path_length), path);
        return written > 0 && static_cast<size_t>(written) < size;
    }
    char current[LONGEST_PATH];
    if (!files.current_directory(drive, current, sizeof current)) return false;
    size_t current_length = strlen(current);
    const char* separator =
        current_length > 0 && is_separator(current[current_length - 1]) ? "" : "\\";
    if (path_length == 0) separator = "";
    written = snprintf(directory, size, "%s%s%.*s", current, separator,
                       static_cast<int>(path_length), path);
    // A path too long to hold is no path of this file system.
    return written > 0 && static_cast<size_t>(written) < size;
}

char* found_in(const char* directory_text, size_t length, bool empty_is_root, const char* file_name,
               const dos_file_system& files) {
    char directory[LONGEST_PATH];
    if (!full_directory(directory_text, length, empty_is_root, files, directory, sizeof directory))
        return nullptr;
    size_t directory_length = strlen(directory);
    const char* separator = is_separator(directory[directory_length - 1]) ? "" : "\\";
    size_t size = directory_length + 1 + strlen(file_name) + 1;
    char* candidate = static_cast<char*>(malloc(size));
    if (candidate == nullptr) return nullptr;
    snprintf(candidate, size, "%s%s%s", directory, separator, file_name);
    if (files.exists(candidate)) return candidate;
    free(candidate);
    return nullptr;
}

}  // namespace

char* dos_search_path(const char* name, const char* path_variable, const dos_file_system& files) {
    const char* file_name = name;
    for (const char* at = name; *at != '\0'; at++)
        if (is_separator(*at) || *at == ':') file_name = at + 1;
    if (*file_name == '\0' || strpbrk(name, "*?") != nullptr) return nullptr;
    // The name as it was passed, with its own drive and directory.
    char* found = found_in(name, static_cast<size_t>(file_name - name), false, file_name, files);
    if (found != nullptr || path_variable == nullptr) return found;
    for (const char* entry = path_variable;;) {
        const char* semicolon = strchr(entry, ';');
        size_t length =
            semicolon == nullptr ? strlen(entry) : static_cast<size_t>(semicolon - entry);
        found = found_in(entry, length, true, file_name, files);
        if (found != nullptr || semicolon == nullptr) return found;
        entry = semicolon + 1;
    }
}
