// Keys on Windows: from the console through _getch, which delivers PC keys
// itself, or as bytes from a pipe or a file.

#include <conio.h>
#include <io.h>
#include <windows.h>

#include "console/platform.h"
#include "console/terminal_state.h"
#include "console/windows/handles.h"
#include "console/windows/interrupt.h"

bool is_terminal(int descriptor) {
    DWORD mode = 0;
    return GetConsoleMode(handle_of(descriptor), &mode) != 0;
}

bool read_console_key(int* key, int* owed_scan_code) {
    if (!terminal.input_is_terminal) return false;
    int code = _getch();
    // The console reads keys with Ctrl-C as a key of its own.
    if (code == CTRL_C_KEY) end_by_interrupt();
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
