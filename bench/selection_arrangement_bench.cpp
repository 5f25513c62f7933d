// The states of the arrangement entries (align, centre, distribute, send to
// front or back): each is a dry run of its command over the whole selection,
// run when the menu opens or its shortcut's key comes. Every object of a
// figure is selected: free points (argument 0), or triangles of free points
// (1), which align as units without their vertices. One iteration times
// 10,000 and 100,000 objects and prints the ratio (10 when the cost is linear).
// Aligning a page of boxes: every object selected, one container per 100
// objects holding ten points; each container moves the tokens it holds,
// found once for the whole alignment instead of by a walk of the list per box;
// sending the same page to the back or bringing it to the front.
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/selection_arrangement.h"
#include "core/objects/containers.h"

#include "bench/growth.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct Selected {
    CoreDocument *document;
    Selected(int n, bool triangles) : document(create_document()) {
        ObjectList *list = document->figure->objects;
        for (int i = 0; list->count < n; ++i) {
            const double x = (i % 300) * 0.1, y = (i / 300) * 0.1;
            if (!triangles) {
                create_free_point(list, x, y);
                continue;
            }
            FigureObject *corners[3] = {create_free_point(list, x, y), create_free_point(list, x + 0.05, y),
                                        create_free_point(list, x, y + 0.05)};
            create_polygon(list, corners, 3);
        }
        set_all_objects_selected(document->figure, 1, 0);
    }
    ~Selected() { free_document(document); }
};

// All ten entries once, in seconds.
double time_states(CoreDocument *document) {
    const auto start = std::chrono::steady_clock::now();
    int enabled = 0;
    for (int code = 1; code <= 8; ++code) enabled += can_align_selection(document, code);
    enabled += can_reorder_selection(document, 1) + can_reorder_selection(document, 2);
    benchmark::DoNotOptimize(enabled);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ArrangementStates(benchmark::State &state) {
    Selected small(10000, state.range(0) == 1), large(100000, state.range(0) == 1);
    double small_s = 0, large_s = 0;
    for (auto _ : state) {
        small_s += time_states(small.document);
        large_s += time_states(large.document);
    }
    report_growth(state, small_s, large_s);
}
BENCHMARK(BM_ArrangementStates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page of n objects: one container per 100 objects holding ten points.
Figure *page_of_boxes(int n) {
    Figure *figure = create_figure();
    ObjectList *list = figure->objects;
    for (int box = 0; list->count + 100 <= n; ++box) {
        const double x = (box % 30) * 4.0, y = (box / 30) * 4.0;
        FigureObject *container = create_container(list);
        const Point2D corner = {x, y + 3};
        change_container_size(container, 3, 3);
        change_container_position(container, &corner);
        for (int i = 0; i < 10; ++i) add_container_member(container, create_free_point(list, x + 0.2 * i, y + 1));
        for (int i = 0; i < 89; ++i) create_free_point(list, x + 0.03 * i, y + 3.5);
    }
    for (FigureObject *object = list->first; object; object = object->next) init_object_runtime(object, figure);
    set_all_objects_selected(figure, 1, 0);
    return figure;
}

// A fresh page of n objects aligned left once, in seconds.
double time_align_boxes(int n) {
    Figure *figure = page_of_boxes(n);
    const auto start = std::chrono::steady_clock::now();
    ArrangeOperation run = {1, 0};
    benchmark::DoNotOptimize(align_selected_objects(figure, ALIGN_LEFT, &run));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    free_figure(&figure);
    return took;
}

void BM_AlignPageOfBoxes(benchmark::State &state) { run_growth(state, time_align_boxes); }
BENCHMARK(BM_AlignPageOfBoxes)->Unit(benchmark::kMillisecond)->Iterations(2);

// A fresh page of n objects, every one selected, sent to the back (argument
// 2) or brought to the front (1) once, in seconds: the blocks move without a
// walk of the list each, and the tokens go back before their containers in
// one walk.
double time_reorder_boxes(int n, int mode) {
    Figure *figure = page_of_boxes(n);
    const auto start = std::chrono::steady_clock::now();
    ArrangeOperation run = {1, 0};
    benchmark::DoNotOptimize(reorder_selected_objects(figure, mode, &run));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    free_figure(&figure);
    return took;
}

void BM_ReorderPageOfBoxes(benchmark::State &state) {
    run_growth(state, [&](int n) { return time_reorder_boxes(n, (int)state.range(0)); });
}
BENCHMARK(BM_ReorderPageOfBoxes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
