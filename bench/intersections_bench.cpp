// Cost of one evaluation of an intersection point, which every drag frame
// repeats for each point whose parents moved: all the crossings of the pair
// are recomputed and numbered. One benchmark per pair family, the polygon
// pairs with two 100-vertex outlines (10,000 possible crossings), the locus
// pairs with a locus of a few hundred segments.
#include <benchmark/benchmark.h>

#include "core/geometry/intersection_points.h"
#include "core/geometry/loci.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include <math.h>

#include <vector>

namespace {

const double kPi = 3.141592653589793;

FigureObject *point(ObjectList *list, double x, double y) { return create_free_point(list, x, y); }

// A star-shaped outline of n vertices about (cx, cy), radii alternating so
// that it is not convex.
FigureObject *jagged_polygon(ObjectList *list, int n, double cx, double cy, double r, double phase) {
    std::vector<FigureObject *> vertices;
    for (int i = 0; i < n; ++i) {
        double a = phase + 2 * kPi * i / n, radius = i % 2 ? r : 0.8 * r;
        vertices.push_back(point(list, cx + radius * cos(a), cy + radius * sin(a)));
    }
    return create_polygon(list, vertices.data(), n);
}

FigureObject *ellipse(ObjectList *list, double cx, double a, double b) {
    return create_conic_by_five_points(list, point(list, cx + a, 0), point(list, cx, b), point(list, cx - a, 0),
                                       point(list, cx, -b), point(list, cx + a * cos(1.0), b * sin(1.0)));
}

// The locus of the midpoint of a point on a circle of radius 3 and a fixed
// point: a circle of radius 1.5 sampled into a few hundred segments.
FigureObject *round_locus(ObjectList *list, double cx) {
    FigureObject *driver = create_point_on_object(list, create_circle_by_center_and_point(list, point(list, cx, 0),
                                                                                          point(list, cx + 3, 0)));
    return create_locus(list, create_midpoint(list, driver, point(list, cx, 0)), driver);
}

enum Pair {
    LINE_LINE, LINE_CIRCLE, CIRCLE_CIRCLE, LINE_POLYGON, CIRCLE_POLYGON, POLYGON_POLYGON, LINE_CONIC, CIRCLE_CONIC,
    CONIC_CONIC, CONIC_POLYGON, LINE_LOCUS, CIRCLE_LOCUS, POLYGON_LOCUS, CONIC_LOCUS, LOCUS_LOCUS, PAIR_COUNT
};
const char *const kPairNames[PAIR_COUNT] = {
    "line-line", "line-circle", "circle-circle", "line-polygon100", "circle-polygon100", "polygon100-polygon100",
    "line-conic", "circle-conic", "conic-conic", "conic-polygon100", "line-locus", "circle-locus",
    "polygon100-locus", "conic-locus", "locus-locus"};

void make_pair(ObjectList *list, int pair, FigureObject **a, FigureObject **b) {
    FigureObject *line = create_line_by_two_points(list, point(list, -4, 0.3), point(list, 4, 0.5));
    FigureObject *circle = create_circle_by_center_and_point(list, point(list, 0.5, 0), point(list, 2.5, 0));
    switch (pair) {
    case LINE_LINE: *a = line, *b = create_line_by_two_points(list, point(list, 0, -4), point(list, 0.2, 4)); break;
    case LINE_CIRCLE: *a = line, *b = circle; break;
    case CIRCLE_CIRCLE:
        *a = circle, *b = create_circle_by_center_and_point(list, point(list, -0.5, 0.2), point(list, 1.5, 0.2));
        break;
    case LINE_POLYGON: *a = line, *b = jagged_polygon(list, 100, 0, 0, 2, 0); break;
    case CIRCLE_POLYGON: *a = circle, *b = jagged_polygon(list, 100, 0, 0, 2, 0); break;
    case POLYGON_POLYGON: *a = jagged_polygon(list, 100, 0, 0, 2, 0), *b = jagged_polygon(list, 100, 0.3, 0, 2, 0.01); break;
    case LINE_CONIC: *a = line, *b = ellipse(list, 0, 3, 1); break;
    case CIRCLE_CONIC: *a = circle, *b = ellipse(list, 0, 3, 1); break;
    case CONIC_CONIC: *a = ellipse(list, 0, 3, 1), *b = ellipse(list, 0.2, 1, 2); break;
    case CONIC_POLYGON: *a = ellipse(list, 0, 3, 1), *b = jagged_polygon(list, 100, 0, 0, 2, 0); break;
    case LINE_LOCUS: *a = line, *b = round_locus(list, 0); break;
    case CIRCLE_LOCUS: *a = circle, *b = round_locus(list, 0); break;
    case POLYGON_LOCUS: *a = jagged_polygon(list, 100, 0, 0, 2, 0), *b = round_locus(list, 0.2); break;
    case CONIC_LOCUS: *a = ellipse(list, 0, 3, 1), *b = round_locus(list, 0); break;
    default: *a = round_locus(list, 0), *b = round_locus(list, 1); break;
    }
}

void BM_IntersectionEvaluation(benchmark::State &state) {
    ObjectList *list = create_object_list();
    FigureObject *a = nullptr, *b = nullptr;
    make_pair(list, (int)state.range(0), &a, &b);
    evaluate_object(a);
    evaluate_object(b);
    FigureObject *p = create_intersection_point(list, a, b, nullptr);
    // The first index that has a crossing now.
    int maximum = max_intersection_count(a, b);
    for (int k = 0; p && k < maximum && !p->defined; ++k) {
        store_intersection_index(p, k);
        invalidate_dependants(p);
        evaluate_object(p);
    }
    for (auto _ : state) {
        invalidate_dependants(p);
        evaluate_object(p);
    }
    state.SetLabel(kPairNames[state.range(0)]);
    state.counters["maximum"] = max_intersection_count(a, b);
    state.counters["defined"] = p ? p->defined : -1;
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_IntersectionEvaluation)->DenseRange(0, PAIR_COUNT - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
