// Time per call of the per-vertex view operations (point projection through
// the combined matrix, normal transform) and of the once-per-frame matrix
// set-up (products, inverses and the normal matrix of one view).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/document/view_math.h"

// A tilted, turned page under a perspective, as a frame builds it.
static void build_view() {
    // Resetting first makes each call build the same view from the same start, so the repeated
    // calls in BM_FrameViewSetUp time identical work.
    reset_view_matrices();
    ViewMatrices *view = get_view_matrices();
    translate_model_view(0, 0, -40);
    rotate_model_view(-60, 1, 0, 0);
    rotate_model_view(35, 0, 0, 1);
    translate_model_view(-10.5, -14.85, 0);
    double perspective[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.02, -2.02, 0, 0, -1, 0};
    for (int i = 0; i < 16; ++i) view->projection[i] = perspective[i];
    scale_projection(0.05, 0.05, 1);
    // The combined matrix must exist before its inverse is taken, so these two steps keep this
    // order.
    mat4_multiply(view->model_view, view->projection, view->combined);
    mat4_invert(view->combined_inverse, view->combined);
    double m3[9], p3[9];
    // The upper 3x3 blocks of model view and projection are inverted in place and handed over
    // together to set the normal matrix that transform_normal uses.
    mat4_upper3x3(view->model_view, m3);
    mat4_upper3x3(view->projection, p3);
    mat3_invert(m3);
    mat3_invert(p3);
    set_normal_matrix(m3, p3);
}

static std::vector<Point3D> page_points(int count) {
    // A fixed seed gives every run the same 1024 points, spread over 0..21 by 0..29.7 with depth
    // -2..2.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, 21), y(0, 29.7), z(-2, 2);
    std::vector<Point3D> points(count);
    for (Point3D &p : points) p = Point3D{x(random), y(random), z(random)};
    return points;
}

static void BM_TransformPoint(benchmark::State &state) {
    build_view();
    const double *combined = get_view_matrices()->combined;
    std::vector<Point3D> source = page_points(1024), points = source;
    for (auto _ : state) {
        // Restoring the source each pass keeps every pass transforming the same coordinates
        // instead of results that were already transformed; the copy itself falls inside the timed
        // loop.
        points = source;
        for (Point3D &p : points) mat4_transform_point(combined, &p);
        benchmark::DoNotOptimize(points.data());
    }
    // Reporting items as iterations times 1024 turns the timing into a rate per point.
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
}
BENCHMARK(BM_TransformPoint);

static void BM_TransformNormal(benchmark::State &state) {
    build_view();
    std::vector<Point3D> source = page_points(1024), normals = source;
    for (auto _ : state) {
        normals = source;
        // transform_normal reads the normal matrix that build_view set, so build_view has to run
        // before this loop.
        for (Point3D &n : normals) transform_normal(&n);
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)normals.size());
}
BENCHMARK(BM_TransformNormal);

static void BM_FrameViewSetUp(benchmark::State &state) {
    for (auto _ : state) {
        build_view();
        // Reading one element of the normal matrix keeps the whole set-up from being optimised
        // away.
        benchmark::DoNotOptimize(get_view_matrices()->normal[0]);
    }
}
BENCHMARK(BM_FrameViewSetUp);

static void BM_Invert4(benchmark::State &state) {
    build_view();
    const double *combined = get_view_matrices()->combined;
    double inverse[16];
    for (auto _ : state) {
        // The same combined matrix is inverted every pass, into a local array, so the view itself
        // never changes.
        mat4_invert(inverse, combined);
        benchmark::DoNotOptimize(inverse[0]);
    }
}
BENCHMARK(BM_Invert4);

BENCHMARK_MAIN();
