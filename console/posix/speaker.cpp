// Tones and the clock on Linux.

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <cerrno>
#include <ctime>

#include "console/console.h"
#include "console/platform.h"
#include "console/posix/sound_server.h"
#include "console/terminal_state.h"

namespace {

constexpr long PC_TIMER_HZ = 1193180;

enum tone_way { WAY_UNKNOWN, WAY_SOUND_SERVER, WAY_VIRTUAL_CONSOLE, WAY_BELL, WAY_SILENCE };

tone_way chosen_way = WAY_UNKNOWN;
int tone_descriptor = -1;

// A Linux virtual console can sound a real tone; any other terminal only
// rings its bell.
tone_way console_or_bell() {
    const int descriptors[] = {terminal.output_descriptor, terminal.input_descriptor};
    for (int descriptor : descriptors) {
        char keyboard_type = 0;
        if (ioctl(descriptor, KDGKBTYPE, &keyboard_type) == 0) {
            tone_descriptor = descriptor;
            return WAY_VIRTUAL_CONSOLE;
        }
    }
    return terminal.output_is_terminal ? WAY_BELL : WAY_SILENCE;
}

// Chosen once, at the first beep, and kept for the run. A script, with
// neither input nor output on a terminal, hears nothing.
tone_way choose_way() {
    if (!terminal.input_is_terminal && !terminal.output_is_terminal) return WAY_SILENCE;
    if (find_sound_server()) return WAY_SOUND_SERVER;
    return console_or_bell();
}

}  // namespace

void sound_tone(int frequency, int milliseconds) {
    if (chosen_way == WAY_UNKNOWN) chosen_way = choose_way();
    if (chosen_way == WAY_SOUND_SERVER) {
        if (play_on_sound_server(frequency, milliseconds)) return;
        chosen_way = console_or_bell();
    }
    if (chosen_way == WAY_VIRTUAL_CONSOLE) {
        unsigned long tone = (static_cast<unsigned long>(milliseconds) << 16) |
                             static_cast<unsigned long>(PC_TIMER_HZ / frequency);
        if (ioctl(tone_descriptor, KDMKTONE, tone) == 0) return;
        chosen_way = terminal.output_is_terminal ? WAY_BELL : WAY_SILENCE;
    }
    if (chosen_way == WAY_BELL) {
        put_bytes(SCREEN_OUTPUT, "\a", 1);
        flush_output();
    }
}

uint64_t monotonic_microseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void sleep_until_microseconds(uint64_t until) {
    struct timespec end {};
    end.tv_sec = static_cast<time_t>(until / 1000000u);
    end.tv_nsec = static_cast<long>(until % 1000000u) * 1000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}
