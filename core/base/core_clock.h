// The core's calendar clock and its shared pseudo-random generator. Runtime ids
// are taken from the clock and animated points draw from the generator; both go
// through this module so that tests can put fixed ones in their place.
#pragma once

// Seconds since 1970-01-01 UTC, as the system clock gives them.
typedef long long (*CoreClockFunction)(void);
// A pseudo-random integer, uniform in 0..CORE_RANDOM_MAX.
typedef int (*CoreRandomFunction)(void);

enum { CORE_RANDOM_MAX = 32767 };

long long get_core_time_seconds(void);
// Installs another clock; none puts the system clock back.
void set_core_clock(CoreClockFunction clock);

// The next value of the process-wide generator, 0..CORE_RANDOM_MAX.
int get_core_random(void);
// Installs another generator; none puts the built-in one back.
void set_core_random(CoreRandomFunction generator);
// Restarts the built-in generator at a seed (1 at start-up).
void seed_core_random(unsigned int seed);
