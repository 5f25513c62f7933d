// Cost of a drag step under 1,000 measurements: one dragged point feeds
// distances, triangle and crossed-quadrilateral areas, three-point angles,
// segment lengths and conditions on some of them; each step moves the point
// and recomputes every number, as a frame does. The goal is well under the
// 33 ms tick, linear in the measurements.
#include <benchmark/benchmark.h>

#include "core/model/builders.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"
#include "core/graph/object_lists.h"

#include <vector>

namespace {

void BM_DragStepUnderMeasurements(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    ObjectList *list = create_object_list();
    FigureObject *dragged = create_free_point(list, 0, 0);
    std::vector<FigureObject *> numbers;
    for (int i = 0; numbers.size() < static_cast<size_t>(count); ++i) {
        double x = 1 + (i % 37), y = 1 + (i % 23);
        FigureObject *p = create_free_point(list, x, y);
        FigureObject *q = create_free_point(list, x + 2, y - 1);
        FigureObject *corners[4] = {dragged, p, q, create_free_point(list, x, y - 3)};
        FigureObject *made[5] = {
            create_distance_number(list, dragged, p),
            create_area_number(list, create_polygon(list, corners, 3)),
            create_area_number(list, create_polygon(list, corners, 4)),
            create_three_point_angle_number(list, p, dragged, q),
            create_length_number(list, create_segment(list, dragged, q)),
        };
        for (FigureObject *n : made)
            if (n && numbers.size() < static_cast<size_t>(count)) numbers.push_back(n);
        if (made[0] && made[3] && numbers.size() < static_cast<size_t>(count))
            numbers.push_back(create_condition_number(list, made[0], made[3], "lt"));
    }
    long steps = 0, defined = 0;
    for (auto _ : state) {
        Point2D at = {0.01 * (steps % 50), 0.02 * (steps % 30)};
        change_point_position(dragged, &at);
        for (FigureObject *n : numbers) defined += is_object_defined(n);
        ++steps;
    }
    state.counters["defined_per_step"] = steps ? static_cast<double>(defined) / steps : 0;
    state.SetComplexityN(count);
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_DragStepUnderMeasurements)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
BENCHMARK_MAIN();
