// The practice list: appended to a file, or piped to the print queue.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/output_channel.h"

namespace {

struct list_output {
    output_channel channel;
    pid_t printer = -1;  // the print command, when the list goes to "prn"
};

list_output list;

bool names_printer(const char* name) { return strcasecmp(name, "prn") == 0; }

// The print queue takes the list on its standard input; the command is
// looked up on PATH and started without a shell.
bool start_printer() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char command[] = "lp";
    char silent[] = "-s";
    char* arguments[] = {command, silent, nullptr};
    int failed = posix_spawnp(&list.printer, "lp", &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipe_ends[0]);
    if (failed != 0) {
        close(pipe_ends[1]);
        list.printer = -1;
        return false;
    }
    list.channel.descriptor = pipe_ends[1];
    return true;
}

bool printer_succeeded() {
    int status = 0;
    while (waitpid(list.printer, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    list.printer = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool open_list_file(const char* name) {
    list.channel = output_channel{};
    list.channel.buffered = true;
    if (names_printer(name)) return start_printer();
    list.channel.descriptor = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return list.channel.descriptor >= 0;
}

void put_list_text(const char* text, size_t length) { emit(list.channel, text, length); }

bool close_list_file() {
    bool written = flush_channel(list.channel);
    if (close(list.channel.descriptor) != 0) written = false;
    list.channel.descriptor = -1;
    if (list.printer > 0 && !printer_succeeded()) written = false;
    return written;
}
