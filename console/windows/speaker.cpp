// Tones from Beep, and the clock.

#include <windows.h>

#include "console/platform.h"
#include "console/terminal_state.h"

void sound_tone(int frequency, int milliseconds) {
    // Beep takes 37 Hz and up; a script, with no console at all, hears nothing.
    if (frequency < 37 || frequency > 32767) return;
    if (!terminal.input_is_terminal && !terminal.output_is_terminal) return;
    Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(milliseconds));
}

uint64_t monotonic_microseconds() { return GetTickCount64() * 1000u; }

void sleep_until_microseconds(uint64_t until) {
    uint64_t now = monotonic_microseconds();
    // Sleep counts whole milliseconds; the last part is rounded up.
    if (now < until) Sleep(static_cast<DWORD>((until - now + 999u) / 1000u));
}
