// Appending to a file that other runs may append to at the same moment.
#pragma once

#include <windows.h>
#include <cstddef>

#include "console/console.h"

// Appends `length` bytes to the file open for writing on `file`, and closes
// it. A file on a drive gets them whole, in one write at its end, brought
// to the disk while no other run appends, or, when any of that fails, is
// set back to exactly what it held. Anything else (a device, a pipe) gets
// them in one write. True when all arrived.
list_outcome append_whole_and_close(HANDLE file, const char* bytes, size_t length,
                                    void (*waiting)());
