// Appending to a file that other runs may append to at the same moment.
#pragma once

#include <cstddef>

#include "console/console.h"

// Appends `length` bytes to the file open for appending on `descriptor`,
// and closes it. A regular file gets them whole, written and synced while
// no other run appends, or, when any of that fails (the close included),
// is cut back to exactly what it held; a list that the size limit or the
// free space tells cannot fit is not begun. Anything else (a FIFO, a
// device, a pipe) gets them as they come.
//
// The file is locked while the list goes in: a lock that another program
// holds is waited for, `waiting` (when set) called after about a second,
// and the list given up after a minute. The ending signals wait until the
// append and its cut-back are done.
list_outcome append_whole_and_close(int descriptor, const char* bytes, size_t length,
                                    void (*waiting)());
