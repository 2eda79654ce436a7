// The random generator: one source for every random choice of the program.

#include <ctime>

#include "console/console.h"

namespace {
uint32_t random_state = 1;
}

uint32_t (*random_seed_hook)() = nullptr;

void seed_random() {
    seed_random_from(random_seed_hook != nullptr ? random_seed_hook()
                                                 : static_cast<uint32_t>(time(nullptr)));
}

void seed_random_from(uint32_t seed) { random_state = seed; }

int random15() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}

int scaled_random(int k) {
    // The product of a 15-bit draw and k <= 480 stays within 32 bits.
    return static_cast<int>(static_cast<int32_t>(random15()) * k / 32768);
}
