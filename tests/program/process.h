// Running the built program as a user would: through pipes, or on a
// pseudo-terminal read like a screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <string>
#include <vector>

struct run_result {
    int status = -1;     // exit status, or 128 + the signal that ended it
    std::string output;  // standard output, as bytes
    std::string error;   // standard error
};

struct run_options {
    std::string binary = MULBO_BINARY;
    std::string input;                     // fed to standard input, then closed
    std::vector<std::string> environment;  // NAME=value added or replaced
    std::string directory;                 // working directory, if not ours
    int directory_descriptor = -1;         // or the working directory opened
    long file_size_limit = -1;             // bytes a file may grow to, if limited
    int timeout_ms = 60000;                // then the program is killed
    bool output_reader_gone = false;       // standard output a pipe nobody reads
};

run_result run_mulbo(const std::vector<std::string>& arguments, const run_options& options = {});

// A temporary directory, removed with everything in it at the end.
struct temporary_directory {
    std::string path;
    temporary_directory();
    ~temporary_directory();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// Copies the built program (and, unless told not to, its help) into `directory`.
std::string copy_program(const std::string& directory, bool with_help = true);

// A program on a pseudo-terminal of its own.
struct terminal_session {
    pid_t pid = -1;
    pid_t leader = -1;  // the job's session leader, when it has one
    int master = -1;
    int slave = -1;             // kept open to read the terminal's settings
    struct termios initial {};  // the settings before the program started
    std::string screen;         // everything shown so far
    size_t looked_at = 0;       // where the last wait_for() match ended
    // A program that runs the program, such as a tracer, with its own arguments.
    std::vector<std::string> run_under;
    // Signals the program's caller ignores, as nohup or a script's background job do.
    std::vector<int> ignored_signals;

    // With `own_group` the program runs in a process group of its own in the
    // terminal's foreground, under a parent in its session, as a shell runs
    // a job; it can then be suspended.
    void start(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, bool own_group = false);
    void send(const std::string& keys);
    // Waits until `text` is shown after the last match; false on timeout.
    bool wait_for(const std::string& text, int timeout_ms = 10000);
    // Reads for `ms` milliseconds whatever is shown.
    void read_for(int ms);
    // Reads what is shown until the program ends; returns its status.
    int finish(int timeout_ms = 20000);
    struct termios settings() const;
    ~terminal_session();
};

// A test's own server: started with its output going nowhere, stopped by
// its process id, never by name.
pid_t start_service(const std::vector<std::string>& command,
                    const std::vector<std::string>& environment = {});
void stop_service(pid_t& service);

// Whether two terminal settings are the same; says how they differ if not.
testing::AssertionResult same_settings(const struct termios& left, const struct termios& right);

// An environment that preloads the tests' fault shim (fault_shim.cpp) into
// the program, with `settings` (NAME=value) choosing its faults.
std::vector<std::string> with_fault_shim(std::vector<std::string> settings);
