// The help text: its file found, its template filled in, and shown. The
// generators reach up to show_help when a modifier is bad.
#pragma once

#include <cstddef>

// Shows the help text and ends the program with `status` (2 when the help
// file cannot be used). It never returns.
[[noreturn]] void show_help(int status);

// The help file's name: the program's path with the extension of its file
// name replaced by ".PRF", or ".PRF" appended when it has none. A new heap
// buffer that the caller frees; null when there is no memory for it.
char* help_file_name(const char* path);

// Where the help file `name` (as help_file_name built it) is: the name
// itself, then its file name along PATH, and last, when `data_directory`
// is not empty, in that directory taken from the program's own directory
// (an installed tree keeps its help in "../share/mulbo"). A new heap
// buffer that the caller frees; null when it is nowhere.
char* find_help_file(const char* name, const char* data_directory);

// Fills a help template with its three character arguments. Only the
// integer and character conversions take an argument; anything else is
// written as it stands, so no template can read past the three. The text
// comes in a new heap buffer that the caller frees, its length in `length`;
// null when there is no memory for it.
char* format_template(const char* help_template, const signed char arguments[3], size_t* length);
