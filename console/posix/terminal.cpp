// The terminal: key mode, the way back out of it, and reading keys.
//
// All terminal state is in `terminal`; leave_key_mode() is the one restore,
// reached from end_program() and from every signal handler.

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/output_channel.h"
#include "console/platform.h"
#include "console/posix/ending_signals.h"
#include "console/terminal_state.h"

namespace {

// Async-signal-safe: puts the saved settings back (when key mode is on).
void leave_key_mode() {
    if (terminal.key_mode_on == 0) return;
    tcsetattr(terminal.input_descriptor, TCSANOW, &terminal.saved_settings);
    terminal.key_mode_on = 0;
}

// Async-signal-safe: puts the key settings in force (when key mode is wanted).
void enter_key_mode() {
    if (terminal.key_mode_wanted == 0 || terminal.key_mode_on != 0) return;
    // The flag first: a signal that comes the moment the settings change
    // finds it set, and gives the saved settings back.
    terminal.key_mode_on = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (tcsetattr(terminal.input_descriptor, TCSANOW, &terminal.key_settings) != 0)
        terminal.key_mode_on = 0;
}

// The value-initialised mask is empty: no other signal is held back.
void install_handler(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigaction(signal_number, &action, nullptr);
}

// Async-signal-safe: the shell's prompt must not stick to the last line.
void finish_screen_line() {
    if (terminal.at_line_start != 0) return;
    int descriptor = terminal.output_is_terminal  ? terminal.output_descriptor
                     : terminal.error_is_terminal ? terminal.error_descriptor
                                                  : -1;
    if (descriptor < 0) return;
    ssize_t ignored = write(descriptor, "\n", 1);
    (void)ignored;
    terminal.at_line_start = 1;
}

// Async-signal-safe: the signal's own action (stop, or end the program),
// at once, also from inside a handler of it.
void raise_with_default_action(int signal_number) {
    signal(signal_number, SIG_DFL);
    sigset_t this_one;
    sigemptyset(&this_one);
    sigaddset(&this_one, signal_number);
    sigprocmask(SIG_UNBLOCK, &this_one, nullptr);
    raise(signal_number);
}

// Ends the program as the signal would have, with the terminal given back.
extern "C" void on_ending_signal(int signal_number) {
    leave_key_mode();
    finish_screen_line();
    raise_with_default_action(signal_number);
}

extern "C" void on_suspend(int /*signal_number*/) {
    int saved_errno = errno;
    leave_key_mode();
    raise_with_default_action(SIGTSTP);
    // Here the shell has continued the program.
    install_handler(SIGTSTP, on_suspend);
    enter_key_mode();
    errno = saved_errno;
}

extern "C" void on_continue(int /*signal_number*/) {
    int saved_errno = errno;
    enter_key_mode();
    errno = saved_errno;
}

// A signal that the caller ignores stays ignored: the hangup under nohup,
// Ctrl-C in a background job of a script.
void install_handler_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) return;
    install_handler(signal_number, handler);
}

void install_signal_handlers() {
    for (int signal_number : ENDING_SIGNALS)
        install_handler_unless_ignored(signal_number, on_ending_signal);
    install_handler_unless_ignored(SIGTSTP, on_suspend);
    install_handler(SIGCONT, on_continue);
    // A closed reader, or a file grown to the size limit, shows up as a
    // failed write, which is checked.
    install_handler(SIGPIPE, SIG_IGN);
    install_handler(SIGXFSZ, SIG_IGN);
}

void prepare_key_mode() {
    if (!terminal.input_is_terminal) return;
    if (tcgetattr(terminal.input_descriptor, &terminal.saved_settings) != 0) return;
    terminal.key_settings = terminal.saved_settings;
    // Keys arrive one by one without echo; Ctrl-C and Ctrl-Z keep their
    // meaning, and "\n" still reaches the screen as CR LF. Without flow
    // control Ctrl-S cannot freeze the screen: it is a key like any other.
    terminal.key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    terminal.key_settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    terminal.key_settings.c_cc[VMIN] = 1;
    terminal.key_settings.c_cc[VTIME] = 0;
    terminal.key_mode_wanted = 1;
    enter_key_mode();
}

}  // namespace

void console_start() {
    // Standard input, output and error, unless a harness has chosen others.
    set_screen_descriptors(terminal.input_descriptor, terminal.output_descriptor,
                           terminal.error_descriptor);
    install_signal_handlers();
    prepare_key_mode();
    clock_ticks();
}

void give_terminal_back() {
    terminal.key_mode_wanted = 0;
    leave_key_mode();
    finish_screen_line();
}

void end_as_reader_gone() {
    // As SIGPIPE's default action would have ended the program, had it not
    // been ignored so that write errors are seen.
    raise_with_default_action(SIGPIPE);
}

// A terminal window stays open after the program: nothing to hold.
void hold_window_open() {}
