// What the seeded stress runs share: a count asked for through the
// environment, and a small deterministic generator (the same sequence on
// every platform), so that a failing run is named by its seed.
#pragma once

#include "core/base/object_record.h"
#include "core/geometry/point_objects.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

// The environment's positive number under name, else the fallback.
inline int env_number(const char *name, int fallback) {
    const char *asked = getenv(name);
    return asked && atoi(asked) > 0 ? atoi(asked) : fallback;
}

// The seeds a stress is asked for through the environment: <prefix>_RUNS
// runs of <prefix>_STEPS steps from <prefix>_FIRST_SEED, each seed named on
// standard error under <prefix>_PROGRESS. run_seed(seed, steps, verbose)
// gives "" or what failed; the runs stop after five failures. Under
// <prefix>_STATS the counts of what the steps did are printed at the end.
template <typename RunSeed>
void run_stress_seeds(const std::string &prefix, int runs_by_default, int steps_by_default, RunSeed run_seed,
                      const std::map<std::string, int> *step_counts = nullptr) {
    const int runs = env_number((prefix + "_RUNS").c_str(), runs_by_default);
    const int first = env_number((prefix + "_FIRST_SEED").c_str(), 1);
    const int steps = env_number((prefix + "_STEPS").c_str(), steps_by_default);
    const bool verbose = getenv((prefix + "_VERBOSE").c_str()) != nullptr;
    const bool progress = getenv((prefix + "_PROGRESS").c_str()) != nullptr;
    int failures = 0;
    for (int seed = first; seed < first + runs && failures < 5; ++seed) {
        if (progress) fprintf(stderr, "seed %d\n", seed);
        const std::string failed = run_seed((uint64_t)seed, steps, verbose);
        if (!failed.empty()) {
            ++failures;
            ADD_FAILURE() << failed;
        }
    }
    if (step_counts && getenv((prefix + "_STATS").c_str()))
        for (const auto &count : *step_counts) fprintf(stderr, "%s: %d\n", count.first.c_str(), count.second);
}

// A run_seed for runs made from their seed whose Step(what) names what it did
// in what and gives "" or what failed: the steps in turn, the first failure
// named by its seed and step.
template <typename Run> std::string run_seed_steps(uint64_t seed, int steps, bool verbose) {
    Run run(seed);
    for (int step = 0; step < steps; ++step) {
        std::ostringstream what;
        const std::string failed = run.Step(what);
        if (verbose) fprintf(stderr, "%d: %s\n", step, what.str().c_str());
        if (!failed.empty()) return "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + failed;
    }
    return "";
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
