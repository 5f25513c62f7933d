// Time per call of the root solvers, the plane kernel and the point-array
// transformations, and proof that none of them allocates: this program counts
// every call into the C allocator (the core's helpers and operator new both end
// there) while a timed loop runs, and a loop that allocated fails its benchmark.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>

#include <random>
#include <vector>

#include "core/geometry/plane_circles.h"
#include "core/geometry/plane_clipping.h"
#include "core/geometry/plane_kernel.h"
#include "core/geometry/plane_outline.h"
#include "core/geometry/point_transforms.h"
#include "core/geometry/polynomial_solvers.h"
#include "core/base/core_memory.h"

// Allocation counting: this program's own malloc family, forwarding to glibc.
extern "C" {
// The glibc entry points behind the C allocator; each override below forwards to one of these, so
// an override never calls itself.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

// Both are volatile so each flag change and each increment is a real memory access that the
// optimizer cannot drop or move out of the timed loop. g_counting is set only around a timed loop
// or the self-check, and g_allocations only grows, so callers always work with differences.
static volatile int g_counting = 0;
static volatile long g_allocations = 0;

extern "C" void *malloc(size_t size) {
    // Every call counts once whatever its size, so an allocation of 0 bytes counts as well.
    if (g_counting) g_allocations = g_allocations + 1;
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    if (g_counting) g_allocations = g_allocations + 1;
    return __libc_calloc(count, size);
}
// A realloc counts even when it shrinks the block or keeps it where it is.
extern "C" void *realloc(void *block, size_t size) {
    if (g_counting) g_allocations = g_allocations + 1;
    return __libc_realloc(block, size);
}
// free is not counted: the question is whether a loop obtains memory, and releasing a block
// obtained earlier is not an allocation.
extern "C" void free(void *block) { __libc_free(block); }

namespace {

const double PI = 3.141592653589793;

// Runs body once per iteration while counting allocations; reports them.
template <typename Body>
void run_counting(benchmark::State &state, Body body) {
    // Taking a difference leaves out allocations made before the loop, such as the input vectors
    // and the self-check in main.
    long before = g_allocations;
    // Counting starts only after the caller has built its inputs. Anything the benchmark library
    // itself allocates while the loop runs is counted too.
    g_counting = 1;
    size_t i = 0;
    // i counts iterations from 0, and each body picks case i % kCases, so the precomputed inputs
    // are reused in turn; for example, iteration 1030 uses case 6.
    for (auto _ : state) body(i++);
    g_counting = 0;
    long allocations = g_allocations - before;
    state.counters["allocations"] = (double)allocations;
    // Any allocation at all fails the benchmark, even one in a million iterations.
    if (allocations) state.SkipWithError("the kernel allocated inside the timed loop");
}

// Enough distinct inputs to vary the branches the kernels take, all built before timing starts.
const int kCases = 1024;

std::vector<double> random_values(int count, double low, double high, unsigned seed) {
    // A fixed seed gives each benchmark the same inputs on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(low, high);
    std::vector<double> values(count);
    for (double &v : values) v = spread(rng);
    return values;
}

std::vector<Point2D> random_points(int count, unsigned seed) {
    // Each point takes the next two values of one stream, x then y, both in [-10, 10).
    std::vector<double> values = random_values(2 * count, -10, 10, seed);
    std::vector<Point2D> points(count);
    for (int i = 0; i < count; ++i) points[i] = {values[2 * i], values[2 * i + 1]};
    return points;
}

std::vector<Point2D> regular_polygon(int n, int step) {
    std::vector<Point2D> v(n);
    for (int i = 0; i < n; ++i) {
        // A step above 1 visits the vertices out of order and traces a star; with n = 5 and step =
        // 2 the angle indices are 0, 2, 4, 1, 3, the pentagram. All vertices lie on a circle of
        // radius 3 about the origin.
        double angle = 2 * PI * ((i * step) % n) / n;
        v[i] = {3 * cos(angle), 3 * sin(angle)};
    }
    return v;
}

void BM_solve_quadratic(benchmark::State &state) {
    std::vector<double> c = random_values(3 * kCases, -5, 5, 1);
    // The outputs live outside the lambda, so every call writes into the same arrays, and
    // DoNotOptimize keeps those writes.
    double roots[2];
    run_counting(state, [&](size_t i) {
        // Three coefficients per case, so case k starts at index 3k.
        const double *k = &c[3 * (i % kCases)];
        benchmark::DoNotOptimize(solve_quadratic(k[0], k[1], k[2], roots));
        benchmark::DoNotOptimize(roots);
    });
}
BENCHMARK(BM_solve_quadratic);

void BM_solve_cubic(benchmark::State &state) {
    std::vector<double> c = random_values(4 * kCases, -5, 5, 2);
    double roots[3];
    run_counting(state, [&](size_t i) {
        const double *k = &c[4 * (i % kCases)];
        // solve_cubic takes the roots array first, unlike the quadratic and quartic solvers.
        benchmark::DoNotOptimize(solve_cubic(roots, k[0], k[1], k[2], k[3]));
        benchmark::DoNotOptimize(roots);
    });
}
BENCHMARK(BM_solve_cubic);

void BM_solve_quartic(benchmark::State &state) {
    // Quartics with four real roots, and the even quartics t⁴ + p·t² + q.
    bool even = state.range(0) == 1;
    std::vector<double> r = random_values(4 * kCases, -5, 5, 3);
    std::vector<double> c(5 * kCases);
    for (int i = 0; i < kCases; ++i) {
        const double *x = &r[4 * i];
        double *k = &c[5 * i];
        if (even) {
            // The even case has coefficients 1, 0, p, 0, q, with p and q random in [-5, 5), so
            // these quartics may have zero, two or four real roots.
            k[0] = 1, k[1] = 0, k[2] = x[0], k[3] = 0, k[4] = x[1];
            continue;
        }
        // s1, s2 and s3 and the product are the elementary symmetric sums of the chosen roots, so
        // the monic polynomial (t - x0)(t - x1)(t - x2)(t - x3) has all four as real roots; for
        // example, roots 1, 2, 3 and 4 give 1, -10, 35, -50, 24.
        double s1 = x[0] + x[1] + x[2] + x[3];
        double s2 = x[0] * x[1] + x[0] * x[2] + x[0] * x[3] + x[1] * x[2] + x[1] * x[3] + x[2] * x[3];
        double s3 = x[0] * x[1] * x[2] + x[0] * x[1] * x[3] + x[0] * x[2] * x[3] + x[1] * x[2] * x[3];
        k[0] = 1, k[1] = -s1, k[2] = s2, k[3] = -s3, k[4] = x[0] * x[1] * x[2] * x[3];
    }
    double roots[4];
    run_counting(state, [&](size_t i) {
        const double *k = &c[5 * (i % kCases)];
        benchmark::DoNotOptimize(solve_quartic(k[0], k[1], k[2], k[3], k[4], roots));
        benchmark::DoNotOptimize(roots);
    });
}
BENCHMARK(BM_solve_quartic)->Arg(0)->Arg(1)->ArgName("even");

void BM_intersect_lines(benchmark::State &state) {
    // Four points per case: the first pair bounds a segment and the second pair defines an
    // unbounded line.
    std::vector<Point2D> p = random_points(4 * kCases, 4);
    Point2D point;
    double t, s;
    run_counting(state, [&](size_t i) {
        const Point2D *k = &p[4 * (i % kCases)];
        benchmark::DoNotOptimize(intersect_lines(&k[0], &k[1], LINE_TYPE_SEGMENT, &k[2], &k[3],
                                                 LINE_TYPE_LINE, &point, &t, &s));
    });
}
BENCHMARK(BM_intersect_lines);

void BM_intersect_circles(benchmark::State &state) {
    std::vector<Point2D> p = random_points(2 * kCases, 5);
    // Radii in [3, 12) with centres in [-10, 10) give pairs that are apart, nested or crossing.
    std::vector<double> r = random_values(2 * kCases, 3, 12, 6);
    Point2D p1, p2;
    double a, b, c, d;
    run_counting(state, [&](size_t i) {
        size_t k = i % kCases;
        benchmark::DoNotOptimize(intersect_circles(&p[2 * k], r[2 * k], &p[2 * k + 1], r[2 * k + 1],
                                                   &p1, &a, &b, &p2, &c, &d));
    });
}
BENCHMARK(BM_intersect_circles);

void BM_intersect_line_circle(benchmark::State &state) {
    std::vector<Point2D> p = random_points(3 * kCases, 7);
    std::vector<double> r = random_values(kCases, 1, 10, 8);
    Point2D p1, p2;
    double a, b, c, d;
    run_counting(state, [&](size_t i) {
        size_t k = i % kCases;
        benchmark::DoNotOptimize(intersect_line_circle(&p[3 * k], &p[3 * k + 1], LINE_TYPE_LINE,
                                                       &p[3 * k + 2], r[k], &p1, &a, &b, &p2, &c, &d));
    });
}
BENCHMARK(BM_intersect_line_circle);

void BM_circle_through_three_points(benchmark::State &state) {
    std::vector<Point2D> p = random_points(3 * kCases, 9);
    Point2D centre;
    double radius, start, sweep;
    run_counting(state, [&](size_t i) {
        const Point2D *k = &p[3 * (i % kCases)];
        benchmark::DoNotOptimize(
            circle_through_three_points(&k[0], &k[1], &k[2], &centre, &radius, &start, &sweep));
    });
}
BENCHMARK(BM_circle_through_three_points);

void BM_clip_line_to_box(benchmark::State &state) {
    std::vector<Point2D> p = random_points(2 * kCases, 10);
    // The box is smaller than the spread of the points, so segments lie inside it, cross it or
    // miss it.
    Point2D lo = {-4, -3}, hi = {4, 3};
    PlaneClip clip;
    run_counting(state, [&](size_t i) {
        const Point2D *k = &p[2 * (i % kCases)];
        benchmark::DoNotOptimize(clip_line_to_box(&k[0], &k[1], LINE_TYPE_SEGMENT, &lo, &hi, &clip));
    });
}
BENCHMARK(BM_clip_line_to_box);

void BM_clip_circle_and_arc_to_box(benchmark::State &state) {
    std::vector<Point2D> p = random_points(kCases, 11);
    std::vector<double> r = random_values(kCases, 1, 8, 12);
    Point2D lo = {-4, -3}, hi = {4, 3};
    PlaneClip clip;
    run_counting(state, [&](size_t i) {
        size_t k = i % kCases;
        // e0 and e1 are the circle's points at angles 0 and π/2, the ends of the quarter arc. The
        // arc clip runs only when the circle clip returns 1.
        Point2D e0 = {p[k].x + r[k], p[k].y}, e1 = {p[k].x, p[k].y + r[k]};
        if (clip_circle_to_box(&p[k], r[k], &lo, &hi, &clip) == 1)
            benchmark::DoNotOptimize(clip_arc_to_box(&clip, 0, PI / 2, &e0, &e1));
        benchmark::DoNotOptimize(clip);
    });
}
BENCHMARK(BM_clip_circle_and_arc_to_box);

void BM_test_point_in_polygon(benchmark::State &state) {
    // The argument is the vertex count, 4 or 100, to show how the cost grows with the number of
    // edges.
    int n = (int)state.range(0);
    std::vector<Point2D> polygon = random_points(n, 13);
    std::vector<Point2D> x = random_points(kCases, 14);
    int inside;
    run_counting(state, [&](size_t i) {
        benchmark::DoNotOptimize(
            test_point_in_polygon(&x[i % kCases], polygon.data(), n, 0, &inside));
    });
}
BENCHMARK(BM_test_point_in_polygon)->Arg(4)->Arg(100);

void BM_project_point_on_polygon_outline(benchmark::State &state) {
    int n = (int)state.range(0);
    std::vector<Point2D> polygon = random_points(n, 15);
    std::vector<Point2D> x = random_points(kCases, 16);
    Point2D foot;
    double u, distance;
    run_counting(state, [&](size_t i) {
        benchmark::DoNotOptimize(project_point_on_polygon_outline(polygon.data(), n, &x[i % kCases],
                                                                  &foot, &u, &distance));
    });
}
BENCHMARK(BM_project_point_on_polygon_outline)->Arg(4)->Arg(100);

void BM_polygon_shape_tests(benchmark::State &state) {
    // Convexity and regularity of a regular pentagon, dodecagon and pentagram.
    std::vector<Point2D> shapes[3] = {regular_polygon(5, 1), regular_polygon(12, 1),
                                      regular_polygon(5, 2)};
    Point2D centre;
    int count, step;
    run_counting(state, [&](size_t i) {
        // Successive iterations take the pentagon, the dodecagon and the pentagram in turn.
        const std::vector<Point2D> &v = shapes[i % 3];
        benchmark::DoNotOptimize(is_convex_outline((int)v.size(), v.data()));
        benchmark::DoNotOptimize(
            detect_regular_polygon((int)v.size(), v.data(), &centre, &count, &step));
    });
}
BENCHMARK(BM_polygon_shape_tests);

void BM_locate_point_in_polygon(benchmark::State &state) {
    std::vector<Point2D> polygon = regular_polygon(12, 1);
    std::vector<Point2D> x = random_points(kCases, 17);
    double first, second;
    Point2D back;
    run_counting(state, [&](size_t i) {
        // The first call turns the point into two numbers relative to the 12-gon and the second
        // maps them back to a point, so each iteration times a round trip.
        locate_point_in_polygon(12, polygon.data(), &x[i % kCases], &first, &second);
        benchmark::DoNotOptimize(point_in_polygon_at(12, first, second, polygon.data(), &back));
    });
}
BENCHMARK(BM_locate_point_in_polygon);

void BM_rotate_points(benchmark::State &state) {
    // Arg 0: the same angle every call (cached sine and cosine); 1: two angles
    // taking turns, so every call computes them afresh.
    bool alternate = state.range(0) == 1;
    std::vector<Point2D> points = random_points(64, 18);
    Point2D centre = {0.5, -0.25};
    run_counting(state, [&](size_t i) {
        // With alternate set, odd iterations use -0.3, so no two calls in a row share an angle;
        // otherwise every call uses 0.3.
        double angle = alternate && (i & 1) ? -0.3 : 0.3;
        benchmark::DoNotOptimize(rotate_points(64, points.data(), &centre, angle));
    });
    // Items are points, 64 per call.
    state.SetItemsProcessed((int64_t)state.iterations() * 64);
}
BENCHMARK(BM_rotate_points)->Arg(0)->Arg(1)->ArgName("alternate");

void BM_other_transforms(benchmark::State &state) {
    std::vector<Point2D> points = random_points(64, 19);
    Point2D a = {0.5, -0.25}, b = {1, 2}, v = {1e-3, -1e-3};
    run_counting(state, [&](size_t i) {
        // The transforms change the points in place, so their effects build up over the
        // iterations. Dilation alternates factors 2 and 0.5 about the same centre, so the scale
        // comes back after every two iterations.
        offset_points(64, &v, points.data());
        dilate_points(i & 1 ? 2.0 : 0.5, 64, &a, points.data());
        reflect_points_in_point(&a, 64, points.data());
        benchmark::DoNotOptimize(reflect_points_in_line(points.data(), &a, &b, 64));
    });
    // Four transforms per iteration, each over 64 points.
    state.SetItemsProcessed((int64_t)state.iterations() * 64 * 4);
}
BENCHMARK(BM_other_transforms);

// The counter must see the core's allocator and operator new, or a zero count
// would prove nothing.
bool allocation_counter_works() {
    long before = g_allocations;
    g_counting = 1;
    // One allocation goes through the core's helper and one through operator new, and exactly
    // these two must be counted. Both are released after counting stops, so the releases do not
    // matter.
    void *block = alloc_zeroed_block(16);
    int *value = new int(3);
    benchmark::DoNotOptimize(value);
    g_counting = 0;
    release_block(block);
    delete value;
    // Any count other than 2, too few or too many, means the counter does not see the allocator as
    // the benchmarks assume.
    return g_allocations - before == 2;
}

}  // namespace

int main(int argc, char **argv) {
    // Without working counters, an allocations figure of 0 would prove nothing, so the program
    // stops before any benchmark runs.
    if (!allocation_counter_works()) {
        fprintf(stderr, "allocation counting does not reach the allocator\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with an error instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
