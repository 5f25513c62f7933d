// Cost of dragging: one pointer move that drags a free point with 1,000 to
// 100,000 dependants, followed by the evaluation of every object as the next
// frame does, on a chain (each point the image of the one before by the step
// between the two before it) and on a fan (mixed points, lines and circles,
// each with the dragged point as its second parent); the press on that
// point; and a move of 10,000 selected points. Figures are built once and
// kept for the process's life.
#include "bench_support.h"

#include "core/geometry/lines.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/model/figure_tools.h"
#include "core/graph/kind_rows.h"

#include <chrono>
#include <map>
#include <time.h>

// The thread's processor time in nanoseconds: other work on a shared
// machine does not count.
static double thread_ns() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
}

static Figure *empty_figure() {
    Figure *figure = make_bench_figure(4000);
    select_figure_tool(figure, TOOL_POINTER, nullptr);
    return figure;
}

// The dragged point stands at (0, 0); the rest lies away from it.
static Figure *make_chain(int count) {
    Figure *figure = empty_figure();
    ObjectList *list = figure->objects;
    FigureObject *before = keep(figure, create_free_point(list, 0, 0));
    FigureObject *last = keep(figure, create_free_point(list, 0.5, 100));
    for (int i = 0; i < count; ++i) {
        FigureObject *next = keep(figure, create_point_two_point_translation(list, last, before, last));
        before = last;
        last = next;
    }
    return figure;
}

static Figure *make_fan(int count) {
    Figure *figure = empty_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = keep(figure, create_free_point(list, 0, 0));
    for (int i = 0; i < count; ++i) {
        FigureObject *q = keep(figure, create_free_point(list, 50 + (i % 300), 50 + (i / 300)));
        switch (i % 3) {
        case 0: keep(figure, create_midpoint(list, q, a)); break;
        case 1: keep(figure, create_perpendicular_bisector(list, q, a)); break;
        default: keep(figure, create_circle_by_center_and_point(list, q, a)); break;
        }
    }
    return figure;
}

static Figure *make_selection(int count) {
    Figure *figure = empty_figure();
    ObjectList *list = figure->objects;
    for (int i = 0; i < count; ++i) {
        FigureObject *p = keep(figure, create_free_point(list, (i % 100) * 0.5, (i / 100) * 0.5));
        set_object_selected(figure, p, 1);
    }
    return figure;
}

static Figure *figure_of(char shape, int count) {
    static std::map<std::pair<char, int>, Figure *> figures;
    Figure *&figure = figures[{shape, count}];
    if (!figure) figure = shape == 'c' ? make_chain(count) : shape == 'f' ? make_fan(count) : make_selection(count);
    return figure;
}

static void evaluate_all(Figure *figure) {
    for (FigureObject *object = figure->objects->first; object; object = object->next) evaluate_object(object);
}

// Moves between two pixels so that every move drags.
static void drag_moves(benchmark::State &state, char shape) {
    Figure *figure = figure_of(shape, (int)state.range(0));
    evaluate_all(figure);
    figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
    figure_pointer_move(figure, ORIGIN + 10, ORIGIN, 0);
    int step = 0;
    for (auto _ : state) {
        ++step;
        figure_pointer_move(figure, ORIGIN + 10 + (step & 1) * 3, ORIGIN - (step & 2), 0);
        evaluate_all(figure);
    }
    state.counters["moved"] = figure->drag.moved.count;
    state.counters["changed"] = figure->pointer.changed;
    figure_pointer_move(figure, ORIGIN, ORIGIN, 0);  // the point goes back for the next run
    pointer_engine_release(figure);
    state.counters["ns_per_dependant"] = benchmark::Counter(
        (double)state.iterations() * (double)state.range(0),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_DragChain(benchmark::State &state) { drag_moves(state, 'c'); }
static void BM_DragFan(benchmark::State &state) { drag_moves(state, 'f'); }
BENCHMARK(BM_DragChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The press on the point: the grab, the drag sets and the press's own move.
static void BM_PressOnFan(benchmark::State &state) {
    Figure *figure = figure_of('f', (int)state.range(0));
    evaluate_all(figure);
    for (auto _ : state) {
        figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
        state.PauseTiming();
        pointer_engine_release(figure);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PressOnFan)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A fan whose shared point A is the first parent of most objects: per seven
// objects a free point P, the midpoint of A and P, the circle about A through
// P, the line AP, its perpendicular through the midpoint, a point on it and
// the segment AP. The press on A and its release, each timed in the same
// iteration and against one 33 ms frame (goal: each within it).
static Figure *make_shared_first_fan(int count) {
    Figure *figure = empty_figure();
    ObjectList *list = figure->objects;
    FigureObject *a = keep(figure, create_free_point(list, 0, 0));
    for (int i = 0; list->count + 7 <= count; ++i) {
        FigureObject *p = keep(figure, create_free_point(list, 50 + (i % 300), 50 + (i / 300)));
        FigureObject *middle = keep(figure, create_midpoint(list, a, p));
        keep(figure, create_circle_by_center_and_point(list, a, p));
        FigureObject *line = keep(figure, create_line_by_two_points(list, a, p));
        FigureObject *perpendicular = keep(figure, create_perpendicular_line(list, line, middle));
        keep(figure, create_point_on_object(list, perpendicular));
        keep(figure, create_segment(list, a, p));
    }
    return figure;
}

static void BM_PressAndReleaseOnSharedFirstParent(benchmark::State &state) {
    static Figure *figure = make_shared_first_fan((int)state.range(0));
    evaluate_all(figure);
    double press = 0, release = 0, press_wall = 0, release_wall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const double start_ns = thread_ns();
        figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
        const double pressed_ns = thread_ns();
        auto pressed = std::chrono::steady_clock::now();
        pointer_engine_release(figure);
        const double released_ns = thread_ns();
        auto released = std::chrono::steady_clock::now();
        press += (pressed_ns - start_ns) * 1e-9;
        release += (released_ns - pressed_ns) * 1e-9;
        press_wall += std::chrono::duration<double>(pressed - start).count();
        release_wall += std::chrono::duration<double>(released - pressed).count();
    }
    // Processor time of the thread: a shared machine's other work does not
    // count; the wall times are given beside them.
    state.counters["press_ms"] = benchmark::Counter(press * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["release_ms"] = benchmark::Counter(release * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["press_frames"] = benchmark::Counter(press * 1e3 / 33.0, benchmark::Counter::kAvgIterations);
    state.counters["release_frames"] = benchmark::Counter(release * 1e3 / 33.0, benchmark::Counter::kAvgIterations);
    state.counters["press_wall_ms"] = benchmark::Counter(press_wall * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["release_wall_ms"] = benchmark::Counter(release_wall * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PressAndReleaseOnSharedFirstParent)->Arg(100000)->Unit(benchmark::kMillisecond);

// The mixed chain: from the free root R at (0, 0) and a free point Q, each
// link of nine objects hangs on the two points the link before it left: the
// circle about p through q, the compass circle of radius pq about q, a point
// on each, the line through those two points, its perpendicular through p, a
// point on it (half a step from p along it, so that the press at R finds R
// alone), the midpoint of the first point and that one, and the segment
// from the midpoint to the point on the compass circle. The midpoint and the
// point on the compass circle carry on. A step moves R and reads the last
// segment's ends, which evaluates the whole chain; the same run times the
// kind evaluators alone over the same objects in their order, the cost no
// walk can go below. Both are timed in the thread's processor time.
struct MixedChain {
    Figure *figure;
    FigureObject *root;
    FigureObject *last;
    int dependants;
};

static MixedChain make_mixed_chain(int count) {
    Figure *figure = empty_figure();
    ObjectList *list = figure->objects;
    FigureObject *root = keep(figure, create_free_point(list, 0, 0));
    FigureObject *q = keep(figure, create_free_point(list, 3, 4));
    FigureObject *p = root;
    FigureObject *last = nullptr;
    while (list->count + 10 <= count) {
        FigureObject *circle = keep(figure, create_circle_by_center_and_point(list, p, q));
        FigureObject *compass = keep(figure, create_compass_circle_by_two_points(list, p, q, q));
        FigureObject *on_circle = keep(figure, create_point_on_object(list, circle));
        FigureObject *on_compass = keep(figure, create_point_on_object(list, compass));
        FigureObject *line = keep(figure, create_line_by_two_points(list, on_circle, on_compass));
        FigureObject *perpendicular = keep(figure, create_perpendicular_line(list, line, p));
        FigureObject *on_line = keep(figure, create_point_on_object(list, perpendicular));
        store_point_on_parameter(on_line, 0.5);
        FigureObject *middle = keep(figure, create_midpoint(list, on_circle, on_line));
        last = keep(figure, create_segment(list, middle, on_compass));
        p = middle;
        q = on_compass;
    }
    return MixedChain{figure, root, last, list->count - 2};
}

static void BM_DragMixedChain(benchmark::State &state) {
    static MixedChain chain = make_mixed_chain((int)state.range(0));
    Figure *figure = chain.figure;
    evaluate_object(chain.last);
    figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
    figure_pointer_move(figure, ORIGIN + 10, ORIGIN, 0);
    int step = 0;
    int defined = 0;
    double sum = 0;
    const double start = thread_ns();
    for (auto _ : state) {
        ++step;
        figure_pointer_move(figure, ORIGIN + 10 + (step & 1) * 3, ORIGIN - (step & 2), 0);
        evaluate_object(chain.last);
        const LineData *ends = get_line_data(chain.last);
        sum += ends->first.x + ends->second.y;
        defined = chain.last->defined;
        benchmark::DoNotOptimize(sum);
    }
    const double step_ns = (thread_ns() - start) / (double)state.iterations() / chain.dependants;
    const int moved = figure->drag.moved.count;
    const int moved_root = moved == 1 && figure->drag.moved.objects[0] == chain.root;
    figure_pointer_move(figure, ORIGIN, ORIGIN, 0);
    pointer_engine_release(figure);

    // The evaluators alone, each object once in list order, the same number
    // of rounds.
    int defined_objects = 0;
    const double bare_start = thread_ns();
    for (int64_t round = 0; round < (int64_t)state.iterations(); ++round) {
        defined_objects = 0;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            defined_objects += get_kind_row(object->kind)->evaluate(object) == 1;
        benchmark::ClobberMemory();
    }
    const double bare_ns = (thread_ns() - bare_start) / (double)state.iterations() / chain.dependants;
    evaluate_object(chain.last);

    state.counters["dependants"] = chain.dependants;
    state.counters["moved"] = moved;
    state.counters["moved_root"] = moved_root;
    state.counters["last_defined"] = defined;
    state.counters["defined_objects"] = defined_objects;
    state.counters["ns_per_dependant"] = step_ns;
    state.counters["evaluator_ns_per_dependant"] = bare_ns;
    state.counters["step_over_evaluator"] = step_ns / bare_ns;
}
BENCHMARK(BM_DragMixedChain)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same drag as a frame follows it: after the move every object is
// evaluated and every line's drawn extent read, as the drawing reads it.
static void BM_DragMixedChainDrawn(benchmark::State &state) {
    static MixedChain chain = make_mixed_chain((int)state.range(0));
    Figure *figure = chain.figure;
    evaluate_all(figure);
    figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
    figure_pointer_move(figure, ORIGIN + 10, ORIGIN, 0);
    int step = 0;
    const double start = thread_ns();
    for (auto _ : state) {
        ++step;
        figure_pointer_move(figure, ORIGIN + 10 + (step & 1) * 3, ORIGIN - (step & 2), 0);
        for (FigureObject *object = figure->objects->first; object; object = object->next) {
            evaluate_object(object);
            compute_smart_line_extent(object);
        }
        benchmark::ClobberMemory();
    }
    const double step_ns = (thread_ns() - start) / (double)state.iterations() / chain.dependants;
    figure_pointer_move(figure, ORIGIN, ORIGIN, 0);
    pointer_engine_release(figure);
    state.counters["ns_per_dependant"] = step_ns;
}
BENCHMARK(BM_DragMixedChainDrawn)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_DragSelection(benchmark::State &state) {
    Figure *figure = figure_of('s', (int)state.range(0));
    evaluate_all(figure);
    figure_pointer_press(figure, ORIGIN, ORIGIN, 1, 0);
    figure_pointer_move(figure, ORIGIN + 10, ORIGIN, 0);
    int step = 0;
    for (auto _ : state) {
        ++step;
        figure_pointer_move(figure, ORIGIN + 10 + (step & 1) * 3, ORIGIN, 0);
    }
    state.counters["moved"] = figure->drag.moved.count;
    figure_pointer_move(figure, ORIGIN, ORIGIN, 0);
    pointer_engine_release(figure);
}
BENCHMARK(BM_DragSelection)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
