// Time and size of one conic clip (visible intervals plus polyline at the
// drawing tolerance 0.01) as the view zooms from 0.1 to 100, and on thin
// hyperbolas; the polyline's point count is reported as a counter.
#include <benchmark/benchmark.h>
#include <math.h>

#include "core/geometry/conic_clipping.h"
#include "core/geometry/conic_intersections.h"
#include "core/geometry/conic_record.h"
#include "core/base/core_memory.h"

namespace {

ConicRecord conic_of_kind(int kind) {
    Point2D points[5];
    const double at[5] = {0.3, 1.1, -0.7, 2.0, -1.9};
    for (int i = 0; i < 5; ++i) {
        double u = at[i], x, y;
        switch (kind) {
        case 0:  // rotated ellipse, semi-axes 3 and 2
            x = 3 * cos(u * 2), y = 2 * sin(u * 2);
            break;
        case 1:  // hyperbola
            x = 1.5 * cosh(u), y = sinh(u);
            break;
        case 2:  // parabola
            x = u, y = 0.5 * u * u;
            break;
        case 3:  // thin hyperbola: nearly two vertical lines
            x = 0.01 * cosh(u), y = 10 * sinh(u);
            break;
        default:  // thin hyperbola: nearly its asymptotes, a flat cross
            x = cosh(u), y = 0.01 * sinh(u);
            break;
        }
        points[i] = {x * 0.8 - y * 0.6 + 0.4, x * 0.6 + y * 0.8 - 0.2};
    }
    ConicRecord conic = {};
    conic_from_five_points(points, &conic);
    return conic;
}

const char *kKindNames[] = {"ellipse", "hyperbola", "parabola", "thin_vertical", "thin_flat"};

// One clip of the conic in a view of half-width 10/zoom about a point of the
// curve, so that the conic stays in view at every zoom.
int clip_once(const ConicRecord &conic, double zoom, int *intervals) {
    double half = 10 / zoom;
    Point2D centre;
    conic_point_at_parameter(&conic, &centre, 0.37);
    Point2D lo = {centre.x - half, centre.y - half}, hi = {centre.x + half, centre.y + half};
    DrawShape shape;
    clear_draw_shape(&shape);
    int points = 0;
    *intervals = 0;
    if (conic_rect_intervals(&lo, &conic, &hi, &shape) == 1) {
        *intervals = shape.count / 2;
        Point2D *buffer = 0;
        build_conic_polyline(&conic, &points, &buffer, 0.01, &shape);
        release_block(buffer);
    }
    return points;
}

// range(0): zoom × 10; range(1): conic kind.
void BM_conic_clip(benchmark::State &state) {
    double zoom = state.range(0) / 10.0;
    int kind = (int)state.range(1);
    ConicRecord conic = conic_of_kind(kind);
    int points = 0, intervals = 0;
    for (auto _ : state) {
        points = clip_once(conic, zoom, &intervals);
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = points;
    state.counters["intervals"] = intervals;
    state.SetLabel(kKindNames[kind]);
}
BENCHMARK(BM_conic_clip)
    ->ArgsProduct({{1, 10, 100, 1000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"zoom_x10", "kind"});

// The crossing of two conics and of a circle with a conic, for scale.
void BM_intersect_conics(benchmark::State &state) {
    ConicRecord first = conic_of_kind(0), second = conic_of_kind(1);
    Point2D points[4], centre = {0.5, 0.2};
    double params[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(intersect_conics(&first, &second, points, params));
        benchmark::DoNotOptimize(intersect_circle_conic(&centre, &second, points, params, 2.5));
    }
}
BENCHMARK(BM_intersect_conics);

}  // namespace

BENCHMARK_MAIN();
