// The switch character, the program's own path, and PATH by the DOS rules.

#include <direct.h>
#include <windows.h>
#include <cstdlib>

#include "console/console.h"
#include "console/dos_path.h"

char get_switch_char() { return '/'; }

bool ends_directory(char byte) { return byte == '\\' || byte == '/' || byte == ':'; }

const char* own_program_path(const char* argv0) {
    static char path[MAX_PATH * 4];
    wchar_t wide[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
    if (length == 0 || length >= sizeof wide / sizeof wide[0]) return argv0 != nullptr ? argv0 : "";
    // In the ANSI code page, which is what the C library opens files with.
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), path,
                                    sizeof path - 1, nullptr, nullptr);
    if (bytes <= 0) return argv0 != nullptr ? argv0 : "";
    path[bytes] = '\0';
    return path;
}

bool path_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

namespace {

bool current_directory(char drive, char* directory, size_t size) {
    return _getdcwd(drive - 'A' + 1, directory, static_cast<int>(size)) != nullptr;
}

}  // namespace

char* search_path(const char* name) {
    char here[MAX_PATH];
    char drive = 'C';
    if (GetCurrentDirectoryA(sizeof here, here) > 1 && here[1] == ':')
        drive = static_cast<char>(here[0] & ~0x20);
    dos_file_system files{path_exists, current_directory, drive};
    return dos_search_path(name, getenv("PATH"), files);
}
