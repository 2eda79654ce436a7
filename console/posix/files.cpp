// The practice list's way out: appended to a file, or piped to the print
// queue. The list comes gathered whole (console/practice_list.cpp).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/platform.h"
#include "console/posix/append_whole.h"

namespace {

struct list_output {
    int descriptor = -1;  // the file, or the print command's standard input
    pid_t printer = -1;   // the print command, when the list goes to "prn"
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
    list.descriptor = pipe_ends[1];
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

bool open_list_way(const char* name) {
    list.descriptor = -1;
    list.printer = -1;
    if (names_printer(name)) return start_printer();
    // Opening never waits: a FIFO that nobody reads cannot take the list.
    int descriptor = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0) return false;
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return false;
    }
    list.descriptor = descriptor;
    return true;
}

list_outcome send_list_and_close(const char* bytes, size_t length, void (*waiting)()) {
    // Other runs may append to the same file at the same moment (a class
    // that shares one list file), and half a list would spoil it for every
    // later run: the list goes in whole, or the file keeps what it held.
    list_outcome outcome = append_whole_and_close(list.descriptor, bytes, length, waiting);
    list.descriptor = -1;
    if (list.printer > 0 && !printer_succeeded()) outcome = LIST_NOT_WRITTEN;
    return outcome;
}

void drop_list_way() {
    close(list.descriptor);
    list.descriptor = -1;
    if (list.printer > 0) printer_succeeded();
}
