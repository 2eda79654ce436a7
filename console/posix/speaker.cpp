// The speaker and the clock.

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <cerrno>
#include <ctime>

#include "console/console.h"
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
    if (connect_sound_server()) return WAY_SOUND_SERVER;
    return console_or_bell();
}

struct timespec later_by(struct timespec start, int milliseconds) {
    start.tv_sec += milliseconds / 1000;
    start.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (start.tv_nsec >= 1000000000L) {
        start.tv_sec++;
        start.tv_nsec -= 1000000000L;
    }
    return start;
}

void sleep_until(const struct timespec& end) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

void sound(int frequency, int milliseconds) {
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

struct timespec clock_start {};
bool clock_started = false;

}  // namespace

void (*beep_hook)(int frequency, int milliseconds) = nullptr;

void beep(int frequency, int milliseconds) {
    if (beep_hook != nullptr) {
        beep_hook(frequency, milliseconds);
        return;
    }
    flush_output();
    if (milliseconds < 0) milliseconds = 0;
    struct timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // A frequency this low gives no tone, but the time still passes.
    if (frequency > 18) sound(frequency, milliseconds);
    sleep_until(later_by(start, milliseconds));
}

uint32_t clock_ticks() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!clock_started) {
        clock_start = now;
        clock_started = true;
    }
    long long elapsed_ms = (now.tv_sec - clock_start.tv_sec) * 1000LL +
                           (now.tv_nsec - clock_start.tv_nsec) / 1000000LL;
    return static_cast<uint32_t>(elapsed_ms * 182 / 10000);
}
