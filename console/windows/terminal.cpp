// The console on Windows: put into UTF-8 and ANSI cursor mode for the run,
// and given back as it was found on every way out, Ctrl-C included.

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/console.h"
#include "console/platform.h"
#include "console/terminal_state.h"
#include "console/windows/handles.h"
#include "console/windows/interrupt.h"

namespace {

constexpr unsigned int UTF8_CODE_PAGE = 65001;
constexpr unsigned int PC_CODE_PAGE = 437;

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

// The thread that runs the drill and writes the screen.
HANDLE main_thread = nullptr;
DWORD main_thread_id = 0;
volatile LONG ending = 0;

// Ctrl-C and Ctrl-Break end the program at once with status 130, as the
// interrupt does elsewhere; a closed window ends it as a hangup does, with
// 129. The console calls its handler on a thread of its own: the main
// thread is stopped first, so that none of its writes can come after the
// console has been given back, and the program ends without running any
// of the C library's exit code, which that thread may be inside of.
//
// Held by the main thread while the list file is changed: an event waits
// for it before it stops that thread.
SRWLOCK list_file_changing = SRWLOCK_INIT;

[[noreturn]] void end_by_console_event(unsigned int status) {
    if (InterlockedExchange(&ending, 1) != 0) {
        // Another event is ending the program already.
        for (;;) Sleep(INFINITE);
    }
    if (GetCurrentThreadId() != main_thread_id) AcquireSRWLockExclusive(&list_file_changing);
    if (main_thread != nullptr && GetCurrentThreadId() != main_thread_id &&
        SuspendThread(main_thread) != static_cast<DWORD>(-1)) {
        // The thread is stopped only once its context can be read.
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(main_thread, &context);
    }
    restore_console();
    finish_screen_line();
    TerminateProcess(GetCurrentProcess(), status);
    for (;;) Sleep(INFINITE);
}

BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) end_by_console_event(130);
    if (event == CTRL_CLOSE_EVENT) end_by_console_event(129);
    return FALSE;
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

void console_start() {
    // Bytes go out as they are: "\n" stays one byte, as the screen expects.
    _setmode(terminal.output_descriptor, _O_BINARY);
    _setmode(terminal.error_descriptor, _O_BINARY);
    _setmode(terminal.input_descriptor, _O_BINARY);
    set_screen_descriptors(terminal.input_descriptor, terminal.output_descriptor,
                           terminal.error_descriptor);
    main_thread_id = GetCurrentThreadId();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    prepare_console();
    clock_ticks();
}

bool console_window_is_own(unsigned long attached_processes, bool screen_is_console) {
    // Started from a shortcut or by a double-click, the program is the only
    // one attached to its console, which closes as soon as it ends. In cmd,
    // PowerShell or Windows Terminal the shell is attached too.
    return screen_is_console && attached_processes == 1;
}

void hold_window_open() {
    static bool held = false;
    if (held) return;
    held = true;
    DWORD attached[4];
    DWORD count = GetConsoleProcessList(attached, 4);
    if (!console_window_is_own(count, terminal.input_is_terminal && terminal.output_is_terminal))
        return;
    put_text(SCREEN_OUTPUT, "\n\nTryck p\x86 en tangent f\x94r att st\x84nga f\x94nstret.");
    flush_output();
    // Only a key pressed once the pupil can read this closes the window:
    // keys typed ahead during the drill are dropped.
    FlushConsoleInputBuffer(handle_of(terminal.input_descriptor));
    int key = _getch();
    if (key == CTRL_C_KEY) end_by_interrupt();
    if (key == 0 || key == 0xE0) _getch();  // the scan code of a key without a character
}

void end_by_interrupt() { end_by_console_event(130); }

void hold_console_events() { AcquireSRWLockExclusive(&list_file_changing); }

void let_console_events_come() {
    ReleaseSRWLockExclusive(&list_file_changing);
    // An event that came meanwhile stops this thread now and ends the program.
    if (InterlockedCompareExchange(&ending, 0, 0) != 0)
        for (;;) Sleep(INFINITE);
}

void give_terminal_back() {
    restore_console();
    finish_screen_line();
}

// A closed pipe on Windows is a write error like any other.
void end_as_reader_gone() {}
