// Append whole, or leave the file as it was.

#include "console/windows/append_whole.h"

#include <cstdio>
#include <cstdlib>

#include "console/windows/interrupt.h"

namespace {

#ifdef MULBO_TEST_SEAMS
// The test build tells its test where it is, through files in the folder
// that MULBO_SEAM_DIR names, and may wait there (a minute at most) for a
// file of the test's: "waiting" when the lock is held by another run;
// "checked" once it holds the lock and has found room for the list, and
// then it waits for "write"; "held" when a list has failed half way, and
// then it waits for "go" before it cuts the file back.
void tell_test(const char* marker, const char* wait_for) {
    const char* folder = getenv("MULBO_SEAM_DIR");
    if (folder == nullptr) return;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s", folder, marker);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (wait_for == nullptr) return;
    snprintf(path, sizeof path, "%s\\%s", folder, wait_for);
    for (int waited = 0; waited < 60000 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
         waited += 10)
        Sleep(10);
}
// The test build gives a locked file up sooner.
constexpr ULONGLONG LOCK_WAIT_LIMIT_MS = 3000;
#else
void tell_test(const char* /*marker*/, const char* /*wait_for*/) {}
// How long a run waits for a list file that another program holds locked.
constexpr ULONGLONG LOCK_WAIT_LIMIT_MS = 60000;
#endif
// After this long the run says that it waits.
constexpr ULONGLONG LOCK_WAIT_TOLD_MS = 1000;
// How often a held lock is tried again.
constexpr DWORD LOCK_RETRY_MS = 50;

// The lock covers every byte the file may ever hold.
constexpr DWORD WHOLE_RANGE = MAXDWORD;

bool try_lock(HANDLE file, OVERLAPPED* whole) {
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_RANGE,
                      WHOLE_RANGE, whole) != 0;
}

// A lock that another program holds is tried again until the limit; the
// console's Ctrl-C ends the run meanwhile as anywhere else.
bool lock_whole_file(HANDLE file, OVERLAPPED* whole, void (*waiting)()) {
    if (try_lock(file, whole)) return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    tell_test("waiting", nullptr);
    ULONGLONG started = GetTickCount64();
    bool told = false;
    for (;;) {
        Sleep(LOCK_RETRY_MS);
        if (try_lock(file, whole)) return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
        ULONGLONG waited = GetTickCount64() - started;
        if (!told && waited >= LOCK_WAIT_TOLD_MS) {
            told = true;
            if (waiting != nullptr) waiting();
        }
        if (waited >= LOCK_WAIT_LIMIT_MS) return false;
    }
}

// Whether the drive tells that `length` more bytes cannot go in: more than
// it has free for this user, beyond what the file's last cluster still
// holds. Where it tells nothing, there is room as far as is known.
bool has_room(HANDLE file, size_t length) {
    FILE_STANDARD_INFO sizes{};
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &sizes, sizeof sizes)) return true;
    ULONGLONG spare = 0;
    if (sizes.AllocationSize.QuadPart > sizes.EndOfFile.QuadPart)
        spare = static_cast<ULONGLONG>(sizes.AllocationSize.QuadPart - sizes.EndOfFile.QuadPart);
    if (length <= spare) return true;
    wchar_t path[MAX_PATH + 8];
    DWORD path_length = GetFinalPathNameByHandleW(file, path, MAX_PATH, FILE_NAME_NORMALIZED);
    if (path_length == 0 || path_length >= MAX_PATH) return true;
    // The folder the file is in, with its closing backslash.
    DWORD end = path_length;
    while (end > 0 && path[end - 1] != L'\\') end--;
    if (end == 0) return true;
    path[end] = L'\0';
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(path, &available, nullptr, nullptr)) return true;
    return length - spare <= available.QuadPart;
}

// True when the file holds `old_length` bytes again.
bool cut_back(HANDLE file, LARGE_INTEGER old_length) {
    if (SetFilePointerEx(file, old_length, nullptr, FILE_BEGIN) && SetEndOfFile(file)) return true;
    LARGE_INTEGER now{};
    return GetFileSizeEx(file, &now) && now.QuadPart == old_length.QuadPart;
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
                                    void (*waiting)()) {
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
    if (!lock_whole_file(file, &whole, waiting)) {
        CloseHandle(file);
        return LIST_NOT_WRITTEN;
    }
    if (!GetFileSizeEx(file, &old_length) || !has_room(file, length)) {
        UnlockFileEx(file, 0, WHOLE_RANGE, WHOLE_RANGE, &whole);
        CloseHandle(file);
        return LIST_NOT_WRITTEN;
    }
    tell_test("checked", "write");
    // Ctrl-C and a closed window wait until the file is whole again.
    hold_console_events();
    list_outcome outcome = LIST_WRITTEN;
    if (!write_at_end(file, old_length, bytes, size)) {
        tell_test("held", "go");
        outcome = cut_back(file, old_length) ? LIST_NOT_WRITTEN : LIST_PART_LEFT;
    }
    // The next run may append now.
    UnlockFileEx(file, 0, WHOLE_RANGE, WHOLE_RANGE, &whole);
    CloseHandle(file);
    let_console_events_come();
    return outcome;
}
