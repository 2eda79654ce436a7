// The practice list in the browser: appended to a list kept in the
// browser's storage, or handed to the page for printing when the name is
// "prn" (a list the page could not show for printing is not written). The
// page keeps the lists (Module.mulboOpenList): a list is appended whole or
// stays as it was, and lists of other runs, in this tab or another, are
// never touched.

#include <emscripten.h>
#include <strings.h>

#include "console/console.h"
#include "console/platform.h"
#include "console/web/page_wait.h"

namespace {

// The list comes gathered whole (console/practice_list.cpp) and leaves in
// one piece.
struct list_output {
    bool for_printer = false;
};

list_output list;

// Hands the list to the page and waits for its answer: true once the page
// has shown it for printing (its worksheet made, the print dialog asked
// for); false when it could not, as when the part of the page that makes
// worksheets cannot be fetched.
// clang-format off
MULBO_PAGE_WAIT_JS(int, hand_list_to_printer, (const char* bytes, int length), {
    try {
        return (await Module.mulboPrintList(HEAPU8.slice(bytes, bytes + length))) === true ? 1 : 0;
    } catch (error) {
        return 0;
    }
});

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

bool open_list_way(const char* name) {
    list.for_printer = strcasecmp(name, "prn") == 0;
    if (list.for_printer) return true;
    return open_stored_list(name) != 0;
}

// A stored list is one record: it goes in whole or not at all.
list_outcome send_list_and_close(const char* bytes, size_t length, void (* /*waiting*/)()) {
    int sent = list.for_printer ? hand_list_to_printer(bytes, static_cast<int>(length))
                                : append_whole_and_close(bytes, static_cast<int>(length));
    return sent != 0 ? LIST_WRITTEN : LIST_NOT_WRITTEN;
}

void drop_list_way() {
    if (!list.for_printer) close_stored_list();
}
