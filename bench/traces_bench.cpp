// Cost of traces on the drag step. A polygon of 6 vertices is traced with a
// ring of 1,000 stamps, full, and rotated by a built trace: each drag step
// moves one vertex, the trace records one stamp and the built trace copies
// and transforms all 1,000 stamps through its template, then a frame tests
// the built trace against the view. The goal is well under the 33 ms tick.
// Beside it, the recording alone (no built trace) on the same ring.
#include <benchmark/benchmark.h>

#include "core/objects/traces.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

#include <math.h>

#include <vector>

namespace {

const double kPi = 3.141592653589793;
const int kStamps = 1000;

struct TracedPolygon {
    ObjectList *list;
    FigureObject *mover;
    FigureObject *trace;
    FigureObject *built;
};

TracedPolygon make_traced_polygon(int with_built) {
    TracedPolygon t = {create_object_list(), nullptr, nullptr, nullptr};
    std::vector<FigureObject *> corners;
    for (int i = 0; i < 6; ++i)
        corners.push_back(create_free_point(t.list, 3 * cos(2 * kPi * i / 6), 3 * sin(2 * kPi * i / 6)));
    t.mover = corners[0];
    FigureObject *polygon = create_polygon(t.list, corners.data(), (int)corners.size());
    t.trace = create_trace(t.list, polygon, nullptr);
    change_trace_length(t.trace, kStamps);
    FigureObject *centre = create_free_point(t.list, 0, 0);
    FigureObject *angle =
        create_figure_object(t.list, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData), 0, nullptr);
    NumberValue quarter = {90, NUMBER_DEFINED, UNIT_CLASS_DEGREE, 0, 0, 0, 0};
    store_free_number_value(angle, &quarter);
    if (with_built) t.built = create_trace_rotation(t.list, t.trace, centre, angle);
    return t;
}

void drag_step(TracedPolygon &t, int step) {
    Point2D at = {3 + 0.001 * (step % 5000), 0.002 * (step % 3000)};
    change_point_position(t.mover, &at);
    evaluate_object(t.trace);
}

void BM_BuiltTraceDragStep(benchmark::State &state) {
    TracedPolygon t = make_traced_polygon(1);
    int step = 0;
    while (get_trace_data(t.trace)->stamps[kStamps - 1] == nullptr) drag_step(t, step++);
    Box2D view = {-10, -10, 10, 10};
    for (auto _ : state) {
        drag_step(t, step++);
        benchmark::DoNotOptimize(evaluate_object(t.built));
        benchmark::DoNotOptimize(object_meets_rect(t.built, &view));
    }
    int transformed = 0;
    const TraceData *data = get_trace_data(t.built);
    for (int i = 0; i < data->ring_size && data->stamps[i]; ++i) ++transformed;
    state.counters["stamps"] = transformed;
    free_object_list(&t.list, nullptr, nullptr);
}
BENCHMARK(BM_BuiltTraceDragStep)->Unit(benchmark::kMillisecond);

void BM_TraceRecordingStep(benchmark::State &state) {
    TracedPolygon t = make_traced_polygon(0);
    int step = 0;
    while (get_trace_data(t.trace)->stamps[kStamps - 1] == nullptr) drag_step(t, step++);
    for (auto _ : state) drag_step(t, step++);
    free_object_list(&t.list, nullptr, nullptr);
}
BENCHMARK(BM_TraceRecordingStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
