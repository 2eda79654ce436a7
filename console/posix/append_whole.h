// Appending to a file that other runs may append to at the same moment.
#pragma once

#include <cstddef>

// Appends `length` bytes to the file open for appending on `descriptor`,
// and closes it. A regular file gets them whole, written and synced while
// no other run appends, or, when any of that fails (the close included),
// is left exactly as it was. Anything else (a FIFO, a device, a pipe) gets
// them as they come. True when all arrived.
bool append_whole_and_close(int descriptor, const char* bytes, size_t length);
