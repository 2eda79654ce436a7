// Tones through Web Audio, played by the page, and the browser's clock.

#include <emscripten.h>

#include "console/platform.h"
#include "console/web/page_wait.h"

namespace {

// Resolves once the tone has been heard (or its time has passed, where the
// page may not play sound yet).
// clang-format off
MULBO_PAGE_WAIT_JS(void, play_tone, (int frequency, int milliseconds),
            { await Module.mulboTone(frequency, milliseconds); });
// clang-format on

}  // namespace

void sound_tone(int frequency, int milliseconds) { play_tone(frequency, milliseconds); }

uint64_t monotonic_microseconds() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

void sleep_until_microseconds(uint64_t until) {
    uint64_t now = monotonic_microseconds();
    if (now < until) emscripten_sleep(static_cast<unsigned>((until - now + 999u) / 1000u));
}
