// The practice list: appended to a file or to the device "prn".

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "console/console.h"
#include "console/output_channel.h"

namespace {
// The longest list is about 71 KB of UTF-8: it leaves in one write.
char list_buffer[96 * 1024];
output_channel list_channel(list_buffer, sizeof list_buffer);
}  // namespace

bool open_list_file(const char* name) {
    list_channel.buffered = true;
    list_channel.failed = false;
    list_channel.used = 0;
    // Text mode writes each "\n" as CR LF; "prn" is the printer device.
    list_channel.descriptor =
        _open(name, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
    return list_channel.descriptor >= 0;
}

void put_list_text(const char* text, size_t length) { emit(list_channel, text, length); }

bool close_list_file() {
    bool written = flush_channel(list_channel);
    if (_close(list_channel.descriptor) != 0) written = false;
    list_channel.descriptor = -1;
    return written;
}
