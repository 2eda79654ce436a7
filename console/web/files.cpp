// The practice list in the browser: appended to a file in the browser's
// storage, or handed to the page for printing when the name is "prn".

#include <emscripten.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "console/console.h"
#include "console/output_channel.h"

namespace {

// The longest list is about 71 KB of UTF-8: it leaves in one piece.
char list_buffer[96 * 1024];

struct list_output {
    output_channel channel{list_buffer, sizeof list_buffer};
    bool for_printer = false;
};

list_output list;

// The browser's persistent storage, loaded before the first list is opened
// (and not before: the drill should not wait for it); relative list file
// names land there.
// clang-format off
EM_ASYNC_JS(void, mount_list_storage, (), {
    try {
        FS.mkdir('/lists');
        FS.mount(IDBFS, {}, '/lists');
        await new Promise((resolve) => FS.syncfs(true, resolve));
        FS.chdir('/lists');
    } catch (error) {
        // Without storage the lists stay in memory for the run.
    }
});
// clang-format on

bool storage_mounted = false;

// clang-format off
EM_JS(void, hand_list_to_printer, (const char* bytes, int length),
      { Module.mulboPrintList(HEAPU8.slice(bytes, bytes + length)); });
// clang-format on

// Keeps what the file system holds in the browser's storage; false when
// the storage refused it.
// clang-format off
EM_ASYNC_JS(int, save_list_storage, (), {
    const error = await new Promise((resolve) => FS.syncfs(false, resolve));
    return error ? 0 : 1;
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
    if (!storage_mounted) {
        mount_list_storage();
        storage_mounted = true;
    }
    list.channel.descriptor = open(name, O_WRONLY | O_APPEND | O_CREAT, 0666);
    return list.channel.descriptor >= 0;
}

// The printer's list is kept whole for the page: a list too long for the
// buffer would be flushed to no descriptor, which fails the channel.
void put_list_text(const char* text, size_t length) { emit(list.channel, text, length); }

bool close_list_file() {
    if (list.for_printer) {
        if (list.channel.failed) return false;
        hand_list_to_printer(list.channel.buffer, static_cast<int>(list.channel.used));
        list.channel.used = 0;
        return true;
    }
    bool written = flush_channel(list.channel);
    if (close(list.channel.descriptor) != 0) written = false;
    list.channel.descriptor = -1;
    return save_list_storage() != 0 && written;
}
