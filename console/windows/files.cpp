// The practice list: gathered whole, then appended to its file in one write
// under a lock, or sent to the default printer as one print job.

#include <windows.h>
#include <winspool.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/output_channel.h"

namespace {

// The longest list (480 questions, every text in three-byte characters,
// each line ending in CR LF) is about 72 KB of UTF-8: it fits whole.
char list_buffer[96 * 1024];

struct list_output {
    // Nothing is written while the list is gathered: the channel has no
    // descriptor, so a list that outgrew the buffer fails instead of
    // going out in pieces.
    output_channel channel{list_buffer, sizeof list_buffer};
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE printer = nullptr;  // the default printer, when the list goes to "prn"
    // A file on a drive is locked from the open to the close.
    bool locked = false;
    OVERLAPPED whole_file{};
};

list_output list;

bool names_printer(const char* name) { return _stricmp(name, "prn") == 0; }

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

constexpr DWORD WHOLE_RANGE = MAXDWORD;

// Other runs may append to the same file at the same moment (a class that
// shares one list file): the lock covers every byte the file may ever hold.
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

// Appends `bytes` whole or leaves the file as it was: one write at the end
// that the lock keeps still, brought to the disk while the lock is held,
// and the file set back to its old length when any of it fails. Devices
// and pipes have no length to go back to; they get the one write.
bool append_whole(HANDLE file, bool locked, const char* bytes, DWORD length) {
    DWORD written = 0;
    if (!locked) return WriteFile(file, bytes, length, &written, nullptr) && written == length;
    LARGE_INTEGER old_length;
    if (!GetFileSizeEx(file, &old_length)) return false;
    OVERLAPPED at_end{};
    at_end.Offset = old_length.LowPart;
    at_end.OffsetHigh = static_cast<DWORD>(old_length.HighPart);
    bool kept = WriteFile(file, bytes, length, &written, &at_end) && written == length;
    if (kept) kept = FlushFileBuffers(file) != 0;
    if (!kept) {
        tell_test("held", true);
        cut_back(file, old_length);
    }
    return kept;
}

// The default printer takes the list as one job of raw text.
bool open_default_printer() {
    wchar_t name[512];
    DWORD size = sizeof name / sizeof name[0];
    if (!GetDefaultPrinterW(name, &size)) return false;
    return OpenPrinterW(name, &list.printer, nullptr) != 0;
}

bool print_whole(const char* bytes, DWORD length) {
    wchar_t document[] = L"Mulbo \x00f6vningslista";
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W job{document, nullptr, raw};
    if (StartDocPrinterW(list.printer, 1, reinterpret_cast<BYTE*>(&job)) == 0) return false;
    DWORD written = 0;
    if (!WritePrinter(list.printer, const_cast<char*>(bytes), length, &written) ||
        written != length) {
        // Half a list is not printed.
        AbortPrinter(list.printer);
        return false;
    }
    return EndDocPrinter(list.printer) != 0;
}

}  // namespace

bool open_list_file(const char* name) {
    list.channel.descriptor = -1;
    list.channel.buffered = true;
    list.channel.failed = false;
    list.channel.used = 0;
    list.file = INVALID_HANDLE_VALUE;
    list.printer = nullptr;
    list.locked = false;
    if (names_printer(name)) return open_default_printer();
    list.file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (list.file == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(list.file) == FILE_TYPE_DISK) {
        list.whole_file = OVERLAPPED{};
        list.locked = lock_whole_file(list.file, &list.whole_file);
        if (!list.locked) {
            CloseHandle(list.file);
            list.file = INVALID_HANDLE_VALUE;
            return false;
        }
    }
    return true;
}

// Text as a DOS file holds it: each "\n" written as CR LF.
void put_list_text(const char* text, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '\n') continue;
        emit(list.channel, text + start, i - start);
        emit(list.channel, "\r\n", 2);
        start = i + 1;
    }
    emit(list.channel, text + start, length - start);
}

bool close_list_file() {
    bool gathered = !list.channel.failed;
    const char* bytes = list.channel.buffer;
    DWORD length = static_cast<DWORD>(list.channel.used);
    list.channel.used = 0;
    if (list.printer != nullptr) {
        bool printed = gathered && print_whole(bytes, length);
        ClosePrinter(list.printer);
        list.printer = nullptr;
        return printed;
    }
    bool written = gathered && append_whole(list.file, list.locked, bytes, length);
    if (list.locked) UnlockFileEx(list.file, 0, WHOLE_RANGE, WHOLE_RANGE, &list.whole_file);
    if (!CloseHandle(list.file)) written = false;
    list.file = INVALID_HANDLE_VALUE;
    list.locked = false;
    return written;
}
