// What the seeded stress runs share: a count asked for through the
// environment, and a small deterministic generator (the same sequence on
// every platform), so that a failing run is named by its seed.
#pragma once

#include <stdint.h>
#include <stdlib.h>

// The environment's positive number under name, else the fallback.
inline int env_number(const char *name, int fallback) {
    const char *asked = getenv(name);
    return asked && atoi(asked) > 0 ? atoi(asked) : fallback;
}

// salt keeps each stress's sequences (and so its recorded seeds) its own.
struct StressRandom {
    uint64_t state;
    StressRandom(uint64_t seed, uint64_t salt) : state(seed * 0x9E3779B97F4A7C15ull + salt) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (uint32_t)(state >> 16);
    }
    int below(int n) { return n > 0 ? (int)(next() % (uint32_t)n) : 0; }
};
