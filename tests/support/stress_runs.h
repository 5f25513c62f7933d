// What the seeded stress runs share: a count asked for through the
// environment, and a small deterministic generator (the same sequence on
// every platform), so that a failing run is named by its seed.
#pragma once

#include "core/base/object_record.h"
#include "core/geometry/point_objects.h"

#include <stdint.h>
#include <stdlib.h>

#include <vector>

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

// Where the object stands, if it is a point, and where its points among its
// parents stand: the places a run aims its clicks at near the object.
inline std::vector<Point2D> places_of_object_and_parents(FigureObject *object) {
    std::vector<Point2D> points;
    Point2D at = {0, 0};
    if (read_point_position(object, &at)) points.push_back(at);
    for (int i = 0; i < object->parent_count; ++i)
        if (read_point_position(object->parents[i], &at)) points.push_back(at);
    return points;
}
