// The speaker's beep and the clock's ticks, on top of the platform's tone,
// clock and sleep.

#include "console/console.h"
#include "console/platform.h"

void (*beep_hook)(int frequency, int milliseconds) = nullptr;

void beep(int frequency, int milliseconds) {
    if (beep_hook != nullptr) {
        beep_hook(frequency, milliseconds);
        return;
    }
    flush_output();
    if (milliseconds < 0) milliseconds = 0;
    uint64_t start = monotonic_microseconds();
    // A frequency this low gives no tone, but the time still passes.
    if (frequency > 18) sound_tone(frequency, milliseconds);
    sleep_until_microseconds(start + static_cast<uint64_t>(milliseconds) * 1000u);
}

// A plain flag: a function-local static would bring in the C++ runtime's
// guard, and with it its start-up cost.
namespace {
uint64_t clock_start = 0;
bool clock_started = false;
}  // namespace

uint32_t (*clock_ticks_hook)() = nullptr;

uint32_t clock_ticks() {
    if (clock_ticks_hook != nullptr) return clock_ticks_hook();
    if (!clock_started) {
        clock_start = monotonic_microseconds();
        clock_started = true;
    }
    // 18.2 ticks a second, as the PC's timer counts them.
    uint64_t elapsed_ms = (monotonic_microseconds() - clock_start) / 1000u;
    return static_cast<uint32_t>(elapsed_ms * 182 / 10000);
}
