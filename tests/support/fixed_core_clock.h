// A fixed calendar clock for the core while it lives: runtime ids and a
// document's elapsed time come from the time of day, and two texts written
// either side of a second would differ.
#pragma once

#include "core/base/core_clock.h"

struct FixedCoreClock {
    static long long fixed_seconds() { return 36000; }
    FixedCoreClock() { set_core_clock(fixed_seconds); }
    ~FixedCoreClock() { set_core_clock(nullptr); }
    FixedCoreClock(const FixedCoreClock &) = delete;
    FixedCoreClock &operator=(const FixedCoreClock &) = delete;
};
