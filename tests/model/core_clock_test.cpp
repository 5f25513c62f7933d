// The replaceable clock and pseudo-random generator.
#include "core/base/core_clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

// A replacement clock and random source return fixed values so the results can be checked exactly.
long long fixed_time() { return 1234; }
int fixed_random() { return 77; }

TEST(CoreClock, ClockCanBeReplacedAndRestored) {
    set_core_clock(fixed_time);
    EXPECT_EQ(1234, get_core_time_seconds());
    set_core_clock(nullptr);
    // After nullptr restores the system clock, the time is compared within one second to allow for
    // a tick between the calls.
    long long now = (long long)time(nullptr);
    EXPECT_LE(now - 1, get_core_time_seconds());
    EXPECT_GE(now + 1, get_core_time_seconds());
}

TEST(CoreRandom, BuiltInSequenceIsSeededAndInRange) {
    seed_core_random(42);
    int first[8];
    for (int &value : first) {
        value = get_core_random();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, CORE_RANDOM_MAX);
    }
    seed_core_random(42);
    for (int value : first) EXPECT_EQ(value, get_core_random());
    set_core_random(fixed_random);
    EXPECT_EQ(77, get_core_random());
    // The built-in generator is restored and reseeded so later tests do not get the fixed value.
    set_core_random(nullptr);
    seed_core_random(1);
}

}  // namespace
