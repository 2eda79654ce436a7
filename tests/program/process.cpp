/*
 * Runs programs as child processes for the tests and collects what they write and how they end.
 * run_mulbo does a whole run over three pipes in one call, while a terminal_session is driven step
 * by step: start opens a pseudo-terminal and forks, send types, wait_for and read_for gather the
 * output, and finish collects the status. These steps share `screen`, which only grows, and
 * `looked_at`, the point from which wait_for searches. Services are started and stopped separately
 * and their output is dropped. The rest prepares files, environments and comparisons of terminal
 * settings.
 */
#include "process.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using clock_type = std::chrono::steady_clock;

// Names are compared with their "=" included, so an added "TERM=xterm" replaces an inherited
// "TERM=screen" but leaves "TERMINFO=..." alone.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; entry++) {
        std::string line = *entry;
        bool replaced = false;
        for (const std::string& added : extra)
            if (line.substr(0, line.find('=') + 1) == added.substr(0, added.find('=') + 1))
                replaced = true;
        if (!replaced) merged.push_back(line);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// A program's command line and environment, made before the fork: a child
// of a process with other threads must not allocate.
struct prepared_program {
    // argv and envp point into these strings, so the strings must not be changed, and the object
    // must not be copied or moved, between the constructor and exec().
    std::string binary;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    prepared_program(const std::string& program, const std::vector<std::string>& program_arguments,
                     const std::vector<std::string>& added)
        : binary(program), arguments(program_arguments), environment(merged_environment(added)) {
        // By convention the first argument is the program's own name; execve needs a null pointer
        // at the end of both arrays.
        argv.push_back(binary.data());
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string& line : environment) envp.push_back(line.data());
        envp.push_back(nullptr);
    }
    [[noreturn]] void exec() {
        execve(binary.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. 127 is the shell's status for a command not found, and
        // _exit keeps the child from flushing buffers or running exit handlers copied from the
        // test process.
        _exit(127);
    }
};

[[noreturn]] void exec_program(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
    prepared_program(binary, arguments, environment).exec();
}

// An ignored signal stays ignored across execve, unlike one with a handler, so this can be done
// before the program is loaded.
void ignore_signals(const std::vector<int>& ignored) {
    for (int signal_number : ignored) signal(signal_number, SIG_IGN);
}

// Follows the shell: exit status 2 stays 2, and an end by SIGTERM (15) becomes 143.
int decoded_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// The session leader starts the program as a foreground job and waits for it.
[[noreturn]] void run_as_job(int pid_pipe[2], const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::vector<int>& ignored) {
    close(pid_pipe[0]);
    pid_t job = fork();
    if (job == 0) {
        // Into the foreground before the program touches the terminal, as
        // a shell does it: from both sides, whichever runs first.
        setpgid(0, 0);
        // A process in the background that calls tcsetpgrp is sent SIGTTOU, which would stop it.
        // The default is restored afterwards because the ignored state would pass on to the
        // program.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
        ignore_signals(ignored);
        exec_program(MULBO_BINARY, arguments, environment);
    }
    setpgid(job, job);
    // Once the job is in the foreground the leader is in the background, so it needs the same
    // protection for its own call.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, job);
    // Tells start() the job's process id, which only this process knows. It is sent after
    // tcsetpgrp, so the job already has the foreground when start() returns.
    if (write(pid_pipe[1], &job, sizeof job) != sizeof job) _exit(125);
    int status = 0;
    // Without WUNTRACED a suspended job does not end this wait; the leader stays until the job has
    // really ended.
    waitpid(job, &status, 0);
    // Passes the job's end on as an exit status: a job killed by SIGTERM makes the leader exit
    // with 143, which finish() decodes to 143 again.
    _exit(decoded_status(status));
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

run_result run_mulbo(const std::vector<std::string>& arguments, const run_options& options) {
    int input_pipe[2], output_pipe[2], error_pipe[2];
    // Close-on-exec, so that no other program started meanwhile holds them open.
    if (pipe2(input_pipe, O_CLOEXEC) || pipe2(output_pipe, O_CLOEXEC) ||
        pipe2(error_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe");
    prepared_program program(options.binary, arguments, options.environment);
    // Gone before the program starts, so that its first write finds no reader.
    if (options.output_reader_gone) {
        close(output_pipe[0]);
        output_pipe[0] = -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so exactly these three stay open
        // in the program.
        dup2(input_pipe[0], 0);
        dup2(output_pipe[1], 1);
        dup2(error_pipe[1], 2);
        for (int descriptor : {input_pipe[0], input_pipe[1], output_pipe[0], output_pipe[1],
                               error_pipe[0], error_pipe[1]})
            close(descriptor);
        // A failed preparation ends with 126, apart from the 127 of a program that could not be
        // run.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        if (options.directory_descriptor >= 0 && fchdir(options.directory_descriptor) != 0)
            _exit(126);
        // 0 is a real limit, under which no file can grow at all; only a negative value means
        // none.
        if (options.file_size_limit >= 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        program.exec();
    }
    // The parent must give up the child's ends: while it held a write end itself, reading would
    // never reach the end of the output.
    close(input_pipe[0]);
    close(output_pipe[1]);
    close(error_pipe[1]);
    // A program may end without reading all its input. The write then fails with an error, handled
    // below, instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    run_result result;
    size_t fed = 0;
    int input = input_pipe[1];
    // With nothing to feed, the program finds the end of input at its first read.
    if (options.input.empty()) {
        close(input);
        input = -1;
    }
    int open_streams = options.output_reader_gone ? 1 : 2;
    auto deadline = clock_type::now() + std::chrono::milliseconds(options.timeout_ms);
    // The loop ends when the output streams are closed, not when the process ends, so nothing
    // still in a pipe is lost.
    while (open_streams > 0 && clock_type::now() < deadline) {
        // poll skips negative descriptors, so a closed stream keeps its place as -1. Input comes
        // last so that a count of 2 leaves it out.
        struct pollfd watched[3] = {
            {output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}, {input, POLLOUT, 0}};
        // Wakes at least once a second to look at the deadline, even if the program is silent.
        poll(watched, input >= 0 ? 3 : 2, 1000);
        for (int i = 0; i < 2; i++) {
            // POLLHUP counts too: the read then returns what is left, or 0 at the end, which
            // closes the stream.
            if (watched[i].fd < 0 || !(watched[i].revents & (POLLIN | POLLHUP))) continue;
            char chunk[4096];
            ssize_t got = read(watched[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                (i == 0 ? result.output : result.error).append(chunk, static_cast<size_t>(got));
            } else {
                close(watched[i].fd);
                (i == 0 ? output_pipe[0] : error_pipe[0]) = -1;
                open_streams--;
            }
        }
        if (input >= 0 && (watched[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t written = write(input, options.input.data() + fed, options.input.size() - fed);
            // A write may take only part of the input; `fed` marks where the next one goes on.
            if (written > 0) fed += static_cast<size_t>(written);
            if (written < 0 || fed == options.input.size()) {
                close(input);
                input = -1;
            }
        }
    }
    if (input >= 0) close(input);
    // Streams still open here mean the time ran out. Without the kill the waitpid below could wait
    // forever; the status then becomes 128 + 9 = 137.
    if (open_streams > 0) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = decoded_status(status);
    for (int descriptor : {output_pipe[0], error_pipe[0]})
        if (descriptor >= 0) close(descriptor);
    return result;
}

temporary_directory::temporary_directory() {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char pattern[] = "/tmp/mulbo-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
}

temporary_directory::~temporary_directory() {
    // FTW_DEPTH visits a directory after its contents, since only an empty one can be removed.
    // FTW_PHYS does not follow symbolic links, so what they point to is left alone.
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string copy_program(const std::string& directory, bool with_help) {
    std::string binary = directory + "/mulbo";
    write_file(binary, read_file(MULBO_BINARY));
    // A newly written file is not executable.
    chmod(binary.c_str(), 0755);
    if (with_help) write_file(directory + "/mulbo.PRF", read_file(MULBO_HELP_SOURCE));
    return binary;
}

void terminal_session::start(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, bool own_group) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    // Read before the program runs: once it does, it may change them at any moment.
    initial = settings();
    int pid_pipe[2] = {-1, -1};
    if (own_group && pipe(pid_pipe) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
        close(master);
        // Only a session leader without a terminal can take one as its controlling terminal, so
        // setsid has to come before TIOCSCTTY. Without both, a typed Ctrl-C would not become a
        // signal for the program.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        // If the slave is itself 0, 1 or 2, closing it would take away a standard stream just set
        // up.
        if (slave > 2) close(slave);
        // Undoes an ignored interrupt inherited from whoever started the tests; ignored_signals is
        // applied later, so a test can still ask for it.
        signal(SIGINT, SIG_DFL);
        std::vector<std::string> with_terminal = environment;
        with_terminal.push_back("TERM=xterm");
        if (own_group) run_as_job(pid_pipe, arguments, with_terminal, ignored_signals);
        ignore_signals(ignored_signals);
        if (!run_under.empty()) {
            // The first entry is the program to run and the others are its own arguments, followed
            // by the tested binary and that one's arguments: {"strace", "-o", "f"} with "-a" gives
            // strace -o f MULBO_BINARY -a.
            std::vector<std::string> whole(run_under.begin() + 1, run_under.end());
            whole.push_back(MULBO_BINARY);
            whole.insert(whole.end(), arguments.begin(), arguments.end());
            exec_program(run_under[0], whole, with_terminal);
        }
        exec_program(MULBO_BINARY, arguments, with_terminal);
    }
    if (own_group) {
        // With the parent's write end closed, the read below ends instead of hanging if the child
        // dies before it reports the job.
        close(pid_pipe[1]);
        pid_t job = -1;
        if (read(pid_pipe[0], &job, sizeof job) != sizeof job) throw std::runtime_error("job");
        close(pid_pipe[0]);
        // From here `pid` is the job, which signals go to, and `leader` is the direct child, the
        // only one of the two that waitpid accepts.
        leader = pid;
        pid = job;
    }
}

void terminal_session::send(const std::string& keys) {
    size_t sent = 0;
    while (sent < keys.size()) {
        ssize_t written = write(master, keys.data() + sent, keys.size() - sent);
        if (written < 0 && errno == EINTR) continue;
        // Other errors are not reported; a test notices them when the expected text does not come.
        if (written < 0) return;
        sent += static_cast<size_t>(written);
    }
}

bool terminal_session::wait_for(const std::string& text, int timeout_ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Searches before reading, as an earlier read may already have brought the text. Starting
        // at looked_at keeps an old match from counting twice, and searching the whole rest finds
        // a text split between two reads.
        size_t found = screen.find(text, looked_at);
        if (found != std::string::npos) {
            looked_at = found + text.size();
            return true;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) return false;
        struct pollfd ready = {master, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check decides.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t got = read(master, chunk, sizeof chunk);
        if (got <= 0) return false;
        screen.append(chunk, static_cast<size_t>(got));
    }
}

// looked_at is not moved, so a later wait_for can still match what is gathered here.
void terminal_session::read_for(int ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) return;
        struct pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t got = read(master, chunk, sizeof chunk);
        if (got <= 0) return;
        screen.append(chunk, static_cast<size_t>(got));
    }
}

int terminal_session::finish(int timeout_ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
        struct pollfd ready = {master, POLLIN, 0};
        // Output is read before the process is checked: a program blocked on a full terminal
        // buffer would never end.
        if (poll(&ready, 1, 20) > 0) {
            char chunk[4096];
            ssize_t got = read(master, chunk, sizeof chunk);
            if (got > 0) {
                screen.append(chunk, static_cast<size_t>(got));
                continue;
            }
        }
        pid_t waited = leader > 0 ? leader : pid;
        pid_t ended = waitpid(waited, &status, WNOHANG);
        if (ended == waited) break;
        if (clock_type::now() > deadline) {
            // Kills the job, not the leader; the leader's own wait then ends and it can be
            // collected.
            kill(pid, SIGKILL);
            waitpid(waited, &status, 0);
            // Cleared so that the destructor does not signal or wait for a process id that is no
            // longer ours.
            pid = leader = -1;
            return -1;
        }
    }
    // What the program wrote just before it ended.
    for (;;) {
        struct pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) break;
        char chunk[4096];
        ssize_t got = read(master, chunk, sizeof chunk);
        if (got <= 0) break;
        screen.append(chunk, static_cast<size_t>(got));
    }
    pid = leader = -1;
    return decoded_status(status);
}

// Asks through the slave, which this process keeps open, so the settings can still be read after
// the program has ended.
struct termios terminal_session::settings() const {
    struct termios now {};
    tcgetattr(slave, &now);
    return now;
}

// Matters when a test stops early at a failed ASSERT: the program is killed and collected here.
// After finish() both ids are -1 and only the descriptors are left to close.
terminal_session::~terminal_session() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        if (leader < 0) waitpid(pid, nullptr, 0);
    }
    if (leader > 0) waitpid(leader, nullptr, 0);
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

// Returns right after the fork, so the caller must find out for itself when the service is ready.
// `command` needs at least the program's path.
pid_t start_service(const std::vector<std::string>& command,
                    const std::vector<std::string>& environment) {
    prepared_program program(command[0], {command.begin() + 1, command.end()}, environment);
    pid_t service = fork();
    if (service == 0) {
        int nowhere = open("/dev/null", O_RDWR);
        dup2(nowhere, 0), dup2(nowhere, 1), dup2(nowhere, 2);
        program.exec();
    }
    return service;
}

void stop_service(pid_t& service) {
    if (service <= 0) return;
    kill(service, SIGTERM);
    // Waits until the service has really ended, so that its files can be removed afterwards.
    // Setting the id to -1 makes a second call do nothing.
    waitpid(service, nullptr, 0);
    service = -1;
}

testing::AssertionResult same_settings(const struct termios& left, const struct termios& right) {
    // Only the four flag words and the control characters count; line speeds are not compared.
    if (left.c_iflag == right.c_iflag && left.c_oflag == right.c_oflag &&
        left.c_cflag == right.c_cflag && left.c_lflag == right.c_lflag &&
        memcmp(left.c_cc, right.c_cc, sizeof left.c_cc) == 0)
        return testing::AssertionSuccess();
    char described[200];
    snprintf(described, sizeof described,
             "iflag %#lx/%#lx, oflag %#lx/%#lx, cflag %#lx/%#lx, lflag %#lx/%#lx, cc %s",
             static_cast<unsigned long>(left.c_iflag), static_cast<unsigned long>(right.c_iflag),
             static_cast<unsigned long>(left.c_oflag), static_cast<unsigned long>(right.c_oflag),
             static_cast<unsigned long>(left.c_cflag), static_cast<unsigned long>(right.c_cflag),
             static_cast<unsigned long>(left.c_lflag), static_cast<unsigned long>(right.c_lflag),
             memcmp(left.c_cc, right.c_cc, sizeof left.c_cc) == 0 ? "same" : "differ");
    return testing::AssertionFailure() << "terminal settings differ: " << described;
}

std::vector<std::string> with_fault_shim(std::vector<std::string> settings) {
    settings.push_back("LD_PRELOAD=" MULBO_FAULT_SHIM);
    // The sanitizers' runtime wants to be loaded first; the shim comes
    // before it, which is harmless here.
    const char* sanitizer_options = getenv("ASAN_OPTIONS");
    std::string options = sanitizer_options == nullptr ? "" : sanitizer_options;
    // Keeps options already set: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0", and with none set there is no leading colon.
    settings.push_back("ASAN_OPTIONS=" + options + (options.empty() ? "" : ":") +
                       "verify_asan_link_order=0");
    return settings;
}
