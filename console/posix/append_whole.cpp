// Append whole, or leave the file as it was.

#include "console/posix/append_whole.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "console/output_channel.h"
#include "console/posix/ending_signals.h"

namespace {

// The wait for a lock that another program holds is counted in ticks of a
// quarter second: after the first second the run says that it waits, and
// after a minute it gives the list up. The test build gives up sooner.
constexpr long TICK_MICROSECONDS = 250000;
constexpr int TICKS_BEFORE_TOLD = 4;
#ifdef MULBO_TEST_SEAMS
constexpr int TICKS_BEFORE_GIVING_UP = 4 * 3;
#else
constexpr int TICKS_BEFORE_GIVING_UP = 4 * 60;
#endif

volatile sig_atomic_t ticks_waited = 0;

extern "C" void on_wait_tick(int /*signal_number*/) { ticks_waited = ticks_waited + 1; }

void set_ticking(bool on) {
    struct itimerval ticking {};
    if (on) {
        ticking.it_interval.tv_usec = TICK_MICROSECONDS;
        ticking.it_value.tv_usec = TICK_MICROSECONDS;
    }
    setitimer(ITIMER_REAL, &ticking, nullptr);
}

// A blocked flock() wakes at each tick (the handler has no SA_RESTART), so
// that the run can tell and give up; a tick that comes just before the
// call is counted, and the next one wakes it. Ctrl-C and the other ending
// signals end the run here as anywhere else.
bool wait_for_lock(int descriptor, void (*waiting)()) {
    struct sigaction tick {
    }, before{};
    tick.sa_handler = on_wait_tick;
    if (sigaction(SIGALRM, &tick, &before) != 0) return false;
    ticks_waited = 0;
    set_ticking(true);
    bool locked = false;
    bool told = false;
    while (ticks_waited < TICKS_BEFORE_GIVING_UP) {
        if (flock(descriptor, LOCK_EX) == 0) {
            locked = true;
            break;
        }
        if (errno != EINTR) break;
        if (!told && ticks_waited >= TICKS_BEFORE_TOLD) {
            told = true;
            if (waiting != nullptr) waiting();
        }
    }
    set_ticking(false);
    sigaction(SIGALRM, &before, nullptr);
    return locked;
}

bool lock_exclusively(int descriptor, void (*waiting)()) {
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return wait_for_lock(descriptor, waiting);
        if (errno != EINTR) return false;
    }
    return true;
}

uint64_t blocks_for(uint64_t bytes, uint64_t block_size) {
    return (bytes + block_size - 1) / block_size;
}

// Whether the system tells that `length` more bytes cannot go in: beyond
// the size limit, or more blocks than the file system has free (the
// blocks kept for root count for root). Where it tells nothing, there is
// room as far as is known.
bool has_room(int descriptor, off_t old_length, size_t length) {
    uint64_t old_size = static_cast<uint64_t>(old_length);
    uint64_t new_size = old_size + length;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        new_size > static_cast<uint64_t>(limit.rlim_cur))
        return false;
    struct statvfs space {};
    if (fstatvfs(descriptor, &space) != 0 || space.f_frsize == 0 || space.f_blocks == 0)
        return true;
    uint64_t needed = blocks_for(new_size, space.f_frsize) - blocks_for(old_size, space.f_frsize);
    uint64_t free_blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return needed <= free_blocks;
}

// A file system that writes back later (NFS does) tells of a failed write
// here, or only at the close. One that cannot sync at all has nothing
// more to tell: what was written stays.
bool synced(int descriptor) {
    while (fsync(descriptor) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL;
    }
    return true;
}

// True when the file holds `length` bytes again. An append-only file
// (chattr +a) refuses to be cut back.
bool cut_back(int descriptor, off_t length) {
    while (ftruncate(descriptor, length) != 0) {
        if (errno == EINTR) continue;
        struct stat status {};
        return fstat(descriptor, &status) == 0 && status.st_size == length;
    }
    return true;
}

list_outcome write_and_close(int descriptor, const char* bytes, size_t length) {
    bool written = write_all(descriptor, bytes, length);
    if (close(descriptor) != 0) written = false;
    return written ? LIST_WRITTEN : LIST_NOT_WRITTEN;
}

// The ending signals, and Ctrl-Z's, are held back while the file is
// changed and cut back, and come once it is whole again.
void hold_ending_signals(sigset_t* before) {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : ENDING_SIGNALS) sigaddset(&held, signal_number);
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, before);
}

}  // namespace

list_outcome append_whole_and_close(int descriptor, const char* bytes, size_t length,
                                    void (*waiting)()) {
    struct stat status {};
    // A file whose kind cannot be learnt cannot be known to need the lock.
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return LIST_NOT_WRITTEN;
    }
    if (!S_ISREG(status.st_mode)) return write_and_close(descriptor, bytes, length);
    // The lock belongs to the open file, not to one descriptor of it: the
    // second descriptor keeps it, and the way to cut back, past the close
    // of the first, whose error may be the first word of a failed write.
    int keeper = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (keeper < 0 || !lock_exclusively(keeper, waiting) || fstat(keeper, &status) != 0 ||
        !has_room(keeper, status.st_size, length)) {
        if (keeper >= 0) close(keeper);
        close(descriptor);
        return LIST_NOT_WRITTEN;
    }
    off_t old_length = status.st_size;
    sigset_t signals_before;
    hold_ending_signals(&signals_before);
    bool kept = write_all(descriptor, bytes, length) && synced(descriptor);
    if (close(descriptor) != 0) kept = false;
    list_outcome outcome = LIST_WRITTEN;
    if (!kept) outcome = cut_back(keeper, old_length) ? LIST_NOT_WRITTEN : LIST_PART_LEFT;
    // The next run may append now.
    close(keeper);
    sigprocmask(SIG_SETMASK, &signals_before, nullptr);
    return outcome;
}
