// Append whole, or leave the file as it was.

#include "console/posix/append_whole.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "console/output_channel.h"

namespace {

bool lock_exclusively(int descriptor) {
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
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

void cut_back(int descriptor, off_t length) {
    while (ftruncate(descriptor, length) != 0 && errno == EINTR) {
    }
}

bool write_and_close(int descriptor, const char* bytes, size_t length) {
    bool written = write_all(descriptor, bytes, length);
    if (close(descriptor) != 0) written = false;
    return written;
}

}  // namespace

bool append_whole_and_close(int descriptor, const char* bytes, size_t length) {
    struct stat status {};
    // A file whose kind cannot be learnt cannot be known to need the lock.
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return false;
    }
    if (!S_ISREG(status.st_mode)) return write_and_close(descriptor, bytes, length);
    // The lock belongs to the open file, not to one descriptor of it: the
    // second descriptor keeps it, and the way to cut back, past the close
    // of the first, whose error may be the first word of a failed write.
    int keeper = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (keeper < 0 || !lock_exclusively(keeper) || fstat(keeper, &status) != 0) {
        if (keeper >= 0) close(keeper);
        close(descriptor);
        return false;
    }
    off_t old_length = status.st_size;
    bool kept = write_all(descriptor, bytes, length) && synced(descriptor);
    if (close(descriptor) != 0) kept = false;
    if (!kept) cut_back(keeper, old_length);
    // The next run may append now.
    close(keeper);
    return kept;
}
