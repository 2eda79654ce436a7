// The switch character and the program's paths.

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

char get_switch_char() { return '-'; }

bool ends_directory(char byte) { return byte == '/'; }

const char* own_program_path(const char* argv0) {
    // The kernel gives no longer path for a program than PATH_MAX.
    static char path[PATH_MAX + 1];
    // A path that fills the buffer may have been cut short.
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0 || length >= PATH_MAX) return argv0 != nullptr ? argv0 : "";
    path[length] = '\0';
    return path;
}

bool path_exists(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0;
}

namespace {

// `directory` + "/" + `file_name` in a new heap buffer, made absolute. An
// empty directory is the root; a relative one counts from the current one.
char* full_path(const char* directory, size_t directory_length, const char* file_name) {
    char here[PATH_MAX + 1] = "";
    bool relative = directory_length > 0 && directory[0] != '/';
    // A current directory too deep to name leaves the path relative.
    bool here_known = relative && getcwd(here, sizeof here) != nullptr;
    if (!here_known) here[0] = '\0';
    size_t here_length = strlen(here);
    const char* here_slash = here_length > 0 && here[here_length - 1] != '/' ? "/" : "";
    // "." is the current directory itself.
    if (here_known && directory_length == 1 && directory[0] == '.') directory_length = 0;
    char last = directory_length > 0  ? directory[directory_length - 1]
                : *here_slash != '\0' ? '/'
                : here_length > 0     ? here[here_length - 1]
                                      : '\0';
    const char* directory_slash = last == '/' ? "" : "/";
    size_t size = here_length + 1 + directory_length + 1 + strlen(file_name) + 1;
    char* path = static_cast<char*>(malloc(size));
    if (path == nullptr) return nullptr;
    snprintf(path, size, "%s%s%.*s%s%s", here, here_slash, static_cast<int>(directory_length),
             directory, directory_slash, file_name);
    return path;
}

// Tries `directory`/`file_name`; the full path when that exists.
char* found_in(const char* directory, size_t directory_length, const char* file_name) {
    char* candidate = full_path(directory, directory_length, file_name);
    if (candidate != nullptr && path_exists(candidate)) return candidate;
    free(candidate);
    return nullptr;
}

}  // namespace

char* search_path(const char* name) {
    const char* slash = strrchr(name, '/');
    const char* file_name = slash == nullptr ? name : slash + 1;
    if (*file_name == '\0' || strpbrk(name, "*?") != nullptr) return nullptr;
    if (path_exists(name)) {
        if (slash == nullptr) return found_in(".", 1, name);
        if (name[0] != '/') return found_in(name, static_cast<size_t>(slash - name), file_name);
        return strdup(name);
    }
    const char* entries = getenv("PATH");
    if (entries == nullptr) return nullptr;
    for (;;) {
        const char* colon = strchr(entries, ':');
        size_t length = colon == nullptr ? strlen(entries) : static_cast<size_t>(colon - entries);
        char* found = found_in(entries, length, file_name);
        if (found != nullptr) return found;
        if (colon == nullptr) return nullptr;
        entries = colon + 1;
    }
}
