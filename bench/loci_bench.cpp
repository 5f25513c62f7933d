// Cost of one locus computation, which every drag frame of its driver's
// construction repeats: the traced-point evaluations it makes ("samples")
// and the time, against the 33 ms tick. A point at the end of a chain of 20
// midpoints driven along a circle; a point that exists over 2 of the 100 cm
// of its driver's line; a point that winds round so fast that the sampling
// meets its cap; a locus driven along another locus. Then the clip of each
// polyline to a view rectangle, as a frame draws it.
#include <benchmark/benchmark.h>

#include "core/geometry/loci.h"
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/shape_records.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

namespace {

struct LocusFigure {
    ObjectList *list;
    FigureObject *driver;
    FigureObject *locus;
};

FigureObject *point(ObjectList *list, double x, double y) { return create_free_point(list, x, y); }

FigureObject *number(ObjectList *list, double value) {
    FigureObject *n = create_figure_object(list, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData), 0,
                                           nullptr);
    NumberValue v = {value, NUMBER_DEFINED, UNIT_CLASS_LENGTH_TIME, 1, 0, 0, 0};
    store_free_number_value(n, &v);
    return n;
}

// The image of a point in another (central symmetry), as the figure text
// reader builds it.
FigureObject *reflection(ObjectList *list, FigureObject *a, FigureObject *centre) {
    FigureObject *parents[2] = {a, centre};
    FigureObject *image = create_builder_object(list, KIND_POINT_BUILT, parents, 2);
    store_point_build_code(image, BUILD_POINT_BUILT_CENTRAL_SYMETRY);
    return image;
}

// The driver on a circle of radius 2, the traced point at the end of a
// chain of 20 reflections, each of which the sampling recomputes.
LocusFigure chain_on_circle() {
    ObjectList *list = create_object_list();
    FigureObject *driver = create_point_on_object(list, create_circle_by_center_and_point(list, point(list, 0, 0),
                                                                                          point(list, 2, 0)));
    FigureObject *traced = driver;
    for (int i = 0; i < 20; ++i) traced = reflection(list, traced, point(list, 0.05 * i, 0.5));
    return {list, driver, create_locus(list, traced, driver)};
}

// The driver on a line of step 0.01 from -50 to 50; the traced point is the
// upper crossing of the unit circle with the vertical through the driver.
LocusFigure mostly_undefined() {
    ObjectList *list = create_object_list();
    FigureObject *driver = create_point_on_object(list, create_line_by_two_points(list, point(list, 0, -3),
                                                                                  point(list, 1, -3)));
    FigureObject *vertical = create_line_by_point_and_direction(list, driver);
    Point2D up = {0, 1};
    change_line_direction(vertical, &up);
    FigureObject *unit = create_circle_by_center_and_point(list, point(list, 0, 0), point(list, 1, 0));
    Point2D top = {0, 1};
    FigureObject *traced = create_intersection_point(list, unit, vertical, &top);
    return {list, driver, create_locus(list, traced, driver)};
}

// The driver on a segment from (1, 0) to (5, 0); the traced point lays off
// 10000 cm along the circle about the origin through the driver, so it
// winds round 1300 times over the range.
LocusFigure winding() {
    ObjectList *list = create_object_list();
    FigureObject *driver = create_point_on_object(list, create_segment(list, point(list, 1, 0), point(list, 5, 0)));
    FigureObject *circle = create_circle_by_center_and_point(list, point(list, 0, 0), driver);
    FigureObject *traced = create_measurement_transfer_point(list, number(list, 10000), circle);
    return {list, driver, create_locus(list, traced, driver)};
}

// A locus whose driver runs along the locus of the chain.
LocusFigure along_locus() {
    LocusFigure first = chain_on_circle();
    evaluate_object(first.locus);
    FigureObject *driver = create_point_on_object(first.list, first.locus);
    FigureObject *traced = create_midpoint(first.list, driver, point(first.list, 5, 5));
    return {first.list, driver, create_locus(first.list, traced, driver)};
}

typedef LocusFigure (*FigureMaker)();

const FigureMaker kFigures[] = {chain_on_circle, mostly_undefined, winding, along_locus};

void BM_LocusComputation(benchmark::State &state) {
    LocusFigure figure = kFigures[state.range(0)]();
    for (auto _ : state) {
        invalidate_dependants(figure.locus);
        evaluate_object(figure.locus);
    }
    const LocusPayload *payload = get_locus_data(figure.locus);
    int kept = 0;
    for (const LocusSample *s = payload->samples; s; s = s->next) ++kept;
    state.counters["samples"] = payload->evaluations;
    state.counters["kept"] = kept;
    state.counters["defined"] = figure.locus->defined;
    free_object_list(&figure.list, nullptr, nullptr);
}
BENCHMARK(BM_LocusComputation)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_LocusClip(benchmark::State &state) {
    LocusFigure figure = kFigures[state.range(0)]();
    evaluate_object(figure.locus);
    Box2D view = {-3, -3, 3, 3};
    int pieces = 0;
    for (auto _ : state) {
        DrawShape shape;
        clear_draw_shape(&shape);
        clip_locus_to_rect(&view, figure.locus, &shape);
        pieces = shape.count / 2;
        release_draw_shape(&shape);
    }
    state.counters["pieces"] = pieces;
    free_object_list(&figure.list, nullptr, nullptr);
}
BENCHMARK(BM_LocusClip)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
