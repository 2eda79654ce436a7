// The console on Windows: _getch for keys, Beep for tones, the DOS rules for
// PATH, and the console put into UTF-8 and ANSI cursor mode for the run.

#include <conio.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/dos_path.h"
#include "console/output_channel.h"
#include "console/platform.h"
#include "console/terminal_state.h"

namespace {

constexpr unsigned int UTF8_CODE_PAGE = 65001;
constexpr unsigned int PC_CODE_PAGE = 437;

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

// Gives the console back as it was found: its output mode and code pages.
void restore_console() {
    if (!terminal.console_changed) return;
    SetConsoleMode(handle_of(terminal.output_descriptor), terminal.saved_output_mode);
    SetConsoleOutputCP(terminal.saved_output_code_page);
    SetConsoleCP(terminal.saved_input_code_page);
    terminal.console_changed = false;
}

void finish_screen_line() {
    if (terminal.at_line_start != 0 || !terminal.output_is_terminal) return;
    DWORD written = 0;
    WriteFile(handle_of(terminal.output_descriptor), "\n", 1, &written, nullptr);
    terminal.at_line_start = 1;
}

// Ctrl-C and Ctrl-Break end the program at once, the console given back.
BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        restore_console();
        finish_screen_line();
    }
    return FALSE;  // the default handler ends the process
}

// UTF-8 out, so that the screen shows the same characters as elsewhere; the
// ANSI cursor sequences obeyed; keys in code page 437, the program's own.
void prepare_console() {
    HANDLE output = handle_of(terminal.output_descriptor);
    DWORD mode = 0;
    if (!terminal.output_is_terminal || !GetConsoleMode(output, &mode)) return;
    terminal.saved_output_mode = mode;
    terminal.saved_output_code_page = GetConsoleOutputCP();
    terminal.saved_input_code_page = GetConsoleCP();
    terminal.console_changed = true;
    SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    SetConsoleOutputCP(UTF8_CODE_PAGE);
    SetConsoleCP(PC_CODE_PAGE);
}

}  // namespace

bool is_terminal(int descriptor) {
    DWORD mode = 0;
    return GetConsoleMode(handle_of(descriptor), &mode) != 0;
}

void console_start() {
    // Bytes go out as they are: "\n" stays one byte, as the screen expects.
    _setmode(terminal.output_descriptor, _O_BINARY);
    _setmode(terminal.error_descriptor, _O_BINARY);
    _setmode(terminal.input_descriptor, _O_BINARY);
    set_screen_descriptors(terminal.input_descriptor, terminal.output_descriptor,
                           terminal.error_descriptor);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    prepare_console();
    clock_ticks();
}

void give_terminal_back() {
    restore_console();
    finish_screen_line();
}

// ---- Keys ----------------------------------------------------------------

bool read_console_key(int* key, int* owed_scan_code) {
    if (!terminal.input_is_terminal) return false;
    int code = _getch();
    // A key without a character code comes as 0 or 0xE0 and then its scan code.
    if (code == 0 || code == 0xE0) {
        *owed_scan_code = _getch();
        *key = 0;
        return true;
    }
    *key = code == '\n' ? '\r' : code;
    return true;
}

bool input_ready_within(int wait_ms) {
    HANDLE input = handle_of(terminal.input_descriptor);
    if (GetFileType(input) != FILE_TYPE_PIPE) return true;  // a file has its bytes at hand
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(wait_ms < 0 ? 0 : wait_ms);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;
        if (available > 0) return true;
        if (wait_ms >= 0 && GetTickCount64() >= until) return false;
        Sleep(1);
    }
}

long read_input(unsigned char* buffer, size_t size) {
    int got = _read(terminal.input_descriptor, buffer, static_cast<unsigned>(size));
    return got > 0 ? got : 0;
}

// ---- Speaker and clock ---------------------------------------------------

void sound_tone(int frequency, int milliseconds) {
    // Beep takes 37 Hz and up; a script, with no console at all, hears nothing.
    if (frequency < 37 || frequency > 32767) return;
    if (!terminal.input_is_terminal && !terminal.output_is_terminal) return;
    Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(milliseconds));
}

uint64_t monotonic_microseconds() { return GetTickCount64() * 1000u; }

void sleep_until_microseconds(uint64_t until) {
    uint64_t now = monotonic_microseconds();
    // Sleep counts whole milliseconds; the last part is rounded up.
    if (now < until) Sleep(static_cast<DWORD>((until - now + 999u) / 1000u));
}

// ---- Switch character and paths -------------------------------------------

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

namespace {

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool current_directory(char drive, char* directory, size_t size) {
    return _getdcwd(drive - 'A' + 1, directory, static_cast<int>(size)) != nullptr;
}

}  // namespace

char* search_path(const char* name) {
    char here[MAX_PATH];
    char drive = 'C';
    if (GetCurrentDirectoryA(sizeof here, here) > 1 && here[1] == ':')
        drive = static_cast<char>(here[0] & ~0x20);
    dos_file_system files{exists, current_directory, drive};
    return dos_search_path(name, getenv("PATH"), files);
}

// ---- Files ---------------------------------------------------------------

namespace {
// The longest list is about 71 KB of UTF-8: it leaves in one write.
char list_buffer[96 * 1024];
output_channel list_channel(list_buffer, sizeof list_buffer);
}  // namespace

bool open_list_file(const char* name) {
    list_channel.buffered = true;
    list_channel.failed = false;
    list_channel.used = 0;
    // Text mode writes each "\n" as CR LF; "prn" is the printer device.
    list_channel.descriptor =
        _open(name, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
    return list_channel.descriptor >= 0;
}

void put_list_text(const char* text, size_t length) { emit(list_channel, text, length); }

bool close_list_file() {
    bool written = flush_channel(list_channel);
    if (_close(list_channel.descriptor) != 0) written = false;
    list_channel.descriptor = -1;
    return written;
}

// A closed pipe on Windows is a write error like any other.
void end_as_reader_gone() {}
