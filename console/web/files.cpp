// The practice list in the browser: appended to a list kept in the
// browser's storage, or handed to the page for printing when the name is
// "prn". The page keeps the lists (Module.mulboOpenList): a list is
// appended whole or stays as it was, and lists of other runs, in this tab
// or another, are never touched.

#include <emscripten.h>
#include <strings.h>

#include "console/console.h"
#include "console/output_channel.h"
#include "console/web/page_wait.h"

namespace {

// The longest list is about 71 KB of UTF-8: it is gathered whole and
// leaves in one piece.
char list_buffer[96 * 1024];

struct list_output {
    output_channel channel{list_buffer, sizeof list_buffer};
    bool for_printer = false;
};

list_output list;

// clang-format off
EM_JS(void, hand_list_to_printer, (const char* bytes, int length),
      { Module.mulboPrintList(HEAPU8.slice(bytes, bytes + length)); });

// Opens the stored list of that name for this run; false when the name is
// no list name or the stored lists cannot be reached.
MULBO_PAGE_WAIT_JS(int, open_stored_list, (const char* name), {
    try {
        Module.mulboList = await Module.mulboOpenList(UTF8ToString(name));
    } catch (error) {
        Module.mulboList = null;
    }
    return Module.mulboList ? 1 : 0;
});

// Appends `length` bytes to the list opened, and closes it: the list's
// record gets them whole, in one read-write transaction (which the browser
// runs while no other tab or window writes to the lists), or, when that
// fails, stays exactly as it was. True when all arrived.
MULBO_PAGE_WAIT_JS(int, append_whole_and_close, (const char* bytes, int length), {
    const opened = Module.mulboList;
    Module.mulboList = null;
    try {
        return (await opened.append(HEAPU8.slice(bytes, bytes + length))) ? 1 : 0;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, close_stored_list, (), {
    if (Module.mulboList) Module.mulboList.close();
    Module.mulboList = null;
});
// clang-format on

}  // namespace

bool open_list_file(const char* name) {
    list.channel.descriptor = -1;
    list.channel.buffered = true;
    list.channel.failed = false;
    list.channel.used = 0;
    list.for_printer = strcasecmp(name, "prn") == 0;
    if (list.for_printer) return true;
    return open_stored_list(name) != 0;
}

// The list is kept whole in the buffer: a list too long for it would be
// flushed to no descriptor, which fails the channel.
void put_list_text(const char* text, size_t length) { emit(list.channel, text, length); }

bool close_list_file() {
    bool whole = !list.channel.failed;
    const int length = static_cast<int>(list.channel.used);
    list.channel.used = 0;
    if (list.for_printer) {
        if (whole) hand_list_to_printer(list.channel.buffer, length);
        return whole;
    }
    if (!whole) {
        close_stored_list();
        return false;
    }
    return append_whole_and_close(list.channel.buffer, length) != 0;
}
