// The practice list: gathered whole, then appended to its file whole or
// not at all, or sent to the default printer as one print job.

#include <windows.h>
#include <winspool.h>
#include <cstring>

#include "console/console.h"
#include "console/output_channel.h"
#include "console/windows/append_whole.h"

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
};

list_output list;

bool names_printer(const char* name) { return _stricmp(name, "prn") == 0; }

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
    if (names_printer(name)) return open_default_printer();
    // The name is UTF-8, the program's code page.
    list.file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return list.file != INVALID_HANDLE_VALUE;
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

list_outcome close_list_file(void (*waiting)()) {
    bool gathered = !list.channel.failed;
    const char* bytes = list.channel.buffer;
    size_t length = list.channel.used;
    list.channel.used = 0;
    if (list.printer != nullptr) {
        bool printed = gathered && print_whole(bytes, static_cast<DWORD>(length));
        ClosePrinter(list.printer);
        list.printer = nullptr;
        return printed ? LIST_WRITTEN : LIST_NOT_WRITTEN;
    }
    HANDLE file = list.file;
    list.file = INVALID_HANDLE_VALUE;
    if (!gathered) {
        CloseHandle(file);
        return LIST_NOT_WRITTEN;
    }
    return append_whole_and_close(file, bytes, length, waiting);
}
