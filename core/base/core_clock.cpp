// The calendar clock and the shared pseudo-random generator (see core_clock.h).
#include "core/base/core_clock.h"

#include <time.h>

static CoreClockFunction g_clock = nullptr;
static CoreRandomFunction g_random = nullptr;
static unsigned long g_random_state = 1;

long long get_core_time_seconds(void) {
    if (g_clock) return g_clock();
    return (long long)time(nullptr);
}

void set_core_clock(CoreClockFunction clock) { g_clock = clock; }

// A linear congruential generator: the same sequence on every platform for a
// given seed, which keeps recorded random sequences reproducible.
static int next_builtin_random(void) {
    g_random_state = (g_random_state * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
    return (int)((g_random_state >> 16) & CORE_RANDOM_MAX);
}

int get_core_random(void) {
    if (g_random) return g_random();
    return next_builtin_random();
}

void set_core_random(CoreRandomFunction generator) { g_random = generator; }

void seed_core_random(unsigned int seed) { g_random_state = seed; }
