// The practice list's way out: appended to its file whole or not at all,
// or sent to the default printer as one print job. The list comes gathered
// whole, its lines ending in CR LF (console/practice_list.cpp).

#include <windows.h>
#include <winspool.h>
#include <cstring>

#include "console/console.h"
#include "console/platform.h"
#include "console/windows/append_whole.h"

namespace {

struct list_output {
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

bool open_list_way(const char* name) {
    list.file = INVALID_HANDLE_VALUE;
    list.printer = nullptr;
    if (names_printer(name)) return open_default_printer();
    // The name is UTF-8, the program's code page.
    list.file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return list.file != INVALID_HANDLE_VALUE;
}

list_outcome send_list_and_close(const char* bytes, size_t length, void (*waiting)()) {
    if (list.printer != nullptr) {
        bool printed = print_whole(bytes, static_cast<DWORD>(length));
        ClosePrinter(list.printer);
        list.printer = nullptr;
        return printed ? LIST_WRITTEN : LIST_NOT_WRITTEN;
    }
    HANDLE file = list.file;
    list.file = INVALID_HANDLE_VALUE;
    return append_whole_and_close(file, bytes, length, waiting);
}

void drop_list_way() {
    if (list.printer != nullptr) {
        ClosePrinter(list.printer);
        list.printer = nullptr;
        return;
    }
    CloseHandle(list.file);
    list.file = INVALID_HANDLE_VALUE;
}
