// Construction time of prisms and pyramids on a 200-vertex base: a convex
// regular polygon (base area from the outline) and a non-convex star (base
// area from the triangulation).
#include "core/geometry/solid_model.h"

#include <benchmark/benchmark.h>
#include <math.h>
#include <vector>

namespace {

const int kBaseCount = 200;

// Places kBaseCount points at z = 0 with evenly spaced angles 2π·i/200; the convex base keeps
// radius 5 throughout, while the star alternates radius 5 at even i and 3 at odd i (i = 1 sits at
// 1.8° with r = 3), giving 100 inward notches.
std::vector<Point3D> MakeBase(bool convex) {
    std::vector<Point3D> base;
    for (int i = 0; i < kBaseCount; ++i) {
        double a = 2.0 * M_PI * i / kBaseCount;
        double r = convex || i % 2 == 0 ? 5.0 : 3.0;
        base.push_back({r * cos(a), r * sin(a), 0.0});
    }
    return base;
}

void BM_CreatePrism(benchmark::State &state) {
    bool convex = state.range(0) != 0;
    std::vector<Point3D> base = MakeBase(convex);
    Point3D vector = {0.0, 0.0, 4.0};
    for (auto _ : state) {
        // The leading flag is 1 only for the regular base; the vector lifts the base 4 along z.
        SolidModel *solid = create_prism_solid(convex ? 1 : 0, &vector, kBaseCount, base.data());
        if (!solid) state.SkipWithError("prism construction failed");
        benchmark::DoNotOptimize(solid);
        free_solid_model(solid);
    }
}
BENCHMARK(BM_CreatePrism)->ArgName("convex")->Arg(1)->Arg(0);

void BM_CreatePyramid(benchmark::State &state) {
    bool convex = state.range(0) != 0;
    std::vector<Point3D> base = MakeBase(convex);
    Point3D apex = {0.0, 0.0, 4.0};
    for (auto _ : state) {
        // Unlike the prism, the flag comes last here, after the base and apex.
        SolidModel *solid = create_pyramid_solid(kBaseCount, base.data(), &apex, convex ? 1 : 0);
        if (!solid) state.SkipWithError("pyramid construction failed");
        benchmark::DoNotOptimize(solid);
        free_solid_model(solid);
    }
}
// Arg(1) runs the convex base before the star, each labelled by ArgName.
BENCHMARK(BM_CreatePyramid)->ArgName("convex")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
