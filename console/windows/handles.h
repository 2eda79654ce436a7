// The Windows handle behind a C library descriptor.
#pragma once

#include <io.h>
#include <windows.h>

inline HANDLE handle_of(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}
