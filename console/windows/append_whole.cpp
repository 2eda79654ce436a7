// Append whole, or leave the file as it was.

#include "console/windows/append_whole.h"

#include <cstdio>
#include <cstdlib>

namespace {

#ifdef MULBO_TEST_SEAMS
// The test build tells its test where it is, through files in the folder
// that MULBO_SEAM_DIR names: "waiting" when the lock is held by another
// run, and "held" when a list has failed half way; then it waits for "go"
// (a minute at most) before it cuts the file back.
void tell_test(const char* marker, bool wait_for_go) {
    const char* folder = getenv("MULBO_SEAM_DIR");
    if (folder == nullptr) return;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", folder, marker);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!wait_for_go) return;
    snprintf(path, sizeof path, "%s\\go", folder);
    for (int waited = 0; waited < 60000 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
         waited += 10)
        Sleep(10);
}
#else
void tell_test(const char* /*marker*/, bool /*wait_for_go*/) {}
#endif

// The lock covers every byte the file may ever hold.
constexpr DWORD WHOLE_RANGE = MAXDWORD;

bool lock_whole_file(HANDLE file, OVERLAPPED* whole) {
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_RANGE,
                   WHOLE_RANGE, whole))
        return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    tell_test("waiting", false);
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, WHOLE_RANGE, WHOLE_RANGE, whole) != 0;
}

void cut_back(HANDLE file, LARGE_INTEGER old_length) {
    if (SetFilePointerEx(file, old_length, nullptr, FILE_BEGIN)) SetEndOfFile(file);
}

// The one write, at the end that the lock keeps still, and the flush to
// the disk while the lock is held.
bool write_at_end(HANDLE file, LARGE_INTEGER end, const char* bytes, DWORD length) {
    OVERLAPPED at_end{};
    at_end.Offset = end.LowPart;
    at_end.OffsetHigh = static_cast<DWORD>(end.HighPart);
    DWORD written = 0;
    return WriteFile(file, bytes, length, &written, &at_end) && written == length &&
           FlushFileBuffers(file);
}

}  // namespace

list_outcome append_whole_and_close(HANDLE file, const char* bytes, size_t length,
                                    void (* /*waiting*/)()) {
    // No list comes near 4 GB; a length that would is refused whole.
    if (length > MAXDWORD) {
        CloseHandle(file);
        return LIST_NOT_WRITTEN;
    }
    DWORD size = static_cast<DWORD>(length);
    DWORD written = 0;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        bool sent = WriteFile(file, bytes, size, &written, nullptr) && written == size;
        return CloseHandle(file) && sent ? LIST_WRITTEN : LIST_NOT_WRITTEN;
    }
    OVERLAPPED whole{};
    LARGE_INTEGER old_length{};
    if (!lock_whole_file(file, &whole) || !GetFileSizeEx(file, &old_length)) {
        CloseHandle(file);
        return LIST_NOT_WRITTEN;
    }
    bool kept = write_at_end(file, old_length, bytes, size);
    if (!kept) {
        tell_test("held", true);
        cut_back(file, old_length);
    }
    // The next run may append now.
    UnlockFileEx(file, 0, WHOLE_RANGE, WHOLE_RANGE, &whole);
    CloseHandle(file);
    return kept ? LIST_WRITTEN : LIST_NOT_WRITTEN;
}
