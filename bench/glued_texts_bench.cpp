// A drag step under N glued labels: the dragged point carries segments and
// circles, each with a label glued to it, and every step moves the point and
// evaluates the construction again. The time per step must stay linear in N
// and well inside a 33 ms tick at N = 1,000.
#include "core/geometry/point_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/objects/glued_texts.h"
#include "core/objects/text_payloads.h"
#include "core/objects/text_zones.h"
#include "core/graph/object_lists.h"

#include <benchmark/benchmark.h>
#include <math.h>

namespace {

void BM_DragUnderGluedLabels(benchmark::State &state) {
    ObjectList *list = create_object_list();
    FigureObject *root = create_free_point(list, 0, 0);
    FigureObject *last = nullptr;
    const int count = (int)state.range(0);
    for (int i = 0; i < count; ++i) {
        double angle = 0.001 * i;
        FigureObject *end = create_free_point(list, 5 * cos(angle), 5 * sin(angle));
        FigureObject *carrier = i % 2 ? create_segment(list, root, end) : create_circle_by_center_and_point(list, root, end);
        last = create_glued_text(list, &carrier, 1);
        Point2D near_point = {1, 0.5};
        if (last) store_text_position(last, &near_point);
    }
    evaluate_all_objects(list, nullptr);
    double step = 0;
    for (auto _ : state) {
        step += 0.01;
        Point2D moved = {step, -step};
        place_free_point(root, &moved);
        invalidate_dependants(root);
        evaluate_all_objects(list, nullptr);
        benchmark::DoNotOptimize(last->defined);
    }
    if (!last || !last->defined || !has_glued_text_offset(last)) state.SkipWithError("labels not attached");
    state.SetComplexityN(count);
    free_object_list(&list, nullptr, nullptr);
}

BENCHMARK(BM_DragUnderGluedLabels)->Arg(100)->Arg(1000)->Arg(4000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
