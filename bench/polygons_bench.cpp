// Cost of filled polygons on the hot paths. A drag step over 100 filled
// polygons of 4 to 50 vertices: one vertex of each moves, and each polygon is
// evaluated, filled through the planar map and outlined in the view, as a
// frame does after the move; the goal is well under the 33 ms tick. The
// outline clip of a 1,000-vertex polygon against a view that cuts it into many
// pieces. Regular polygons and stars of 8 and of 1,000 vertices (the most a
// regular polygon may have) evaluated, filled and outlined: a star's fill
// grows with its crossings, about count x (step - 1), until the planar map's
// caps make it fail (then it is outlined only, and not tried again).
#include <benchmark/benchmark.h>

#include "core/geometry/polygons.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/graph/object_lists.h"

#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Star-shaped about the centre: sorted random angles, random radii.
std::vector<Point2D> random_outline(std::mt19937 &rng, int n, Point2D centre, double size) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> angles((size_t)n);
    for (double &a : angles) a = 2 * kPi * unit(rng);
    std::sort(angles.begin(), angles.end());
    std::vector<Point2D> v;
    for (double a : angles) {
        double r = size * (0.3 + 0.7 * unit(rng));
        v.push_back({centre.x + r * cos(a), centre.y + r * sin(a)});
    }
    return v;
}

FigureObject *add_polygon(ObjectList *list, const std::vector<Point2D> &v) {
    std::vector<FigureObject *> points;
    for (const Point2D &p : v) points.push_back(create_free_point(list, p.x, p.y));
    return create_polygon(list, points.data(), (int)points.size());
}

// Evaluates the polygon, fills it and outlines it in the view, as a frame does.
int draw_polygon(FigureObject *polygon, const Box2D *view) {
    if (!is_object_defined(polygon)) return 0;
    PolygonData *data = get_polygon_data(polygon);
    int filled = ensure_polygon_triangulation(data) == 1 ? data->triangle_count : -1;
    DrawShape shape;
    clear_draw_shape(&shape);
    clip_polygon_to_rect(&shape, polygon, view);
    int drawn = shape.count;
    release_draw_shape(&shape);
    return filled + drawn;
}

void BM_DragStepOverFilledPolygons(benchmark::State &state) {
    ObjectList *list = create_object_list();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sizes(4, 50);
    std::vector<FigureObject *> polygons;
    for (int i = 0; i < 100; ++i) {
        Point2D centre = {(i % 10) * 3.0, (i / 10) * 3.0};
        polygons.push_back(add_polygon(list, random_outline(rng, sizes(rng), centre, 1.4)));
    }
    Box2D view = {-2, -2, 20, 16};  // most of the figure, some of it outside
    double shift = 0;
    for (auto _ : state) {
        shift = shift > 0 ? -0.01 : 0.01;
        for (FigureObject *polygon : polygons) {
            FigureObject *vertex = get_parent(polygon, 0);
            Point2D at;
            query_point_position(vertex, &at);
            at.x += shift;
            change_point_position(vertex, &at);
        }
        int work = 0;
        for (FigureObject *polygon : polygons) work += draw_polygon(polygon, &view);
        benchmark::DoNotOptimize(work);
    }
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_DragStepOverFilledPolygons)->Unit(benchmark::kMillisecond);

void BM_ClipOutlineOf1000Vertices(benchmark::State &state) {
    std::mt19937 rng(11);
    std::vector<Point2D> v = random_outline(rng, 1000, {0, 0}, 10);
    PolygonData data = {};
    allocate_polygon_vertices(1000, &data);
    std::copy(v.begin(), v.end(), data.vertices);
    Box2D view = {-6, -6, 6, 6};  // the ragged outline goes in and out of it
    int pieces = 0;
    for (auto _ : state) {
        DrawShape shape;
        clear_draw_shape(&shape);
        clip_outline_to_box(&view, &data, &shape);
        pieces = shape.count / 2;
        release_draw_shape(&shape);
    }
    state.counters["pieces"] = pieces;
    free_polygon_data(&data);
}
BENCHMARK(BM_ClipOutlineOf1000Vertices)->Unit(benchmark::kMicrosecond);

// Arguments: vertex count, step.
void BM_RegularPolygon(benchmark::State &state) {
    ObjectList *list = create_object_list();
    FigureObject *centre = create_free_point(list, 0, 0), *first = create_free_point(list, 5, 0);
    FigureObject *polygon = create_regular_polygon(list, centre, first, (int)state.range(0), (int)state.range(1));
    Box2D view = {-3, -3, 8, 8};
    int work = 0;
    for (auto _ : state) {
        invalidate_dependants(first);
        work = draw_polygon(polygon, &view);
        benchmark::DoNotOptimize(work);
    }
    state.counters["triangles"] = get_polygon_data(polygon)->triangle_count;
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_RegularPolygon)
    ->Args({8, 1})
    ->Args({8, 3})
    ->Args({REGULAR_POLYGON_MAX_VERTICES, 1})
    ->Args({REGULAR_POLYGON_MAX_VERTICES, 7})
    ->Args({REGULAR_POLYGON_MAX_VERTICES, 61})
    ->Args({REGULAR_POLYGON_MAX_VERTICES, 499})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
