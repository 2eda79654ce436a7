// Looking a file up along PATH by the DOS rules: ";" between entries, drive
// letters, "\" and "/" both separators. Plain logic over "does this exist",
// so that it can be tested anywhere.
#pragma once

#include <cstddef>

struct dos_file_system {
    // Whether a file or directory of this full path exists.
    bool (*exists)(const char* path);
    // The current directory of `drive` ('A'..'Z') with its drive, such as
    // "C:\UTIL"; false when the drive has none.
    bool (*current_directory)(char drive, char* directory, size_t size);
    char current_drive;  // 'A'..'Z'
};

// The full path of the first existing file among `name` itself and its file
// name in each directory of `path_variable`, in a new heap buffer that the
// caller frees; null when there is none. An entry that is empty or holds
// only a drive stands for the root of its drive; a directory that does not
// begin with "\" or "/" counts from the current directory of its drive; the
// current directory is not searched by itself.
char* dos_search_path(const char* name, const char* path_variable, const dos_file_system& files);
