// Conic objects in the figure: one drag step of a five-point conic and its
// rotated image (move a point, re-evaluate both, clip both to the view), and
// one frame of 50 conics clipped at view zooms 0.1, 1 and 10, with the
// polyline points of the frame and its share of the 33 ms tick as counters.
#include <benchmark/benchmark.h>
#include <math.h>

#include <chrono>
#include <vector>

#include "core/geometry/conic_objects.h"
#include "core/model/builders.h"
#include "core/graph/evaluation.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/objects/number_objects.h"
#include "core/graph/object_lists.h"

namespace {

// Frame budget behind the tick_share counter: a frame averaging 3.3 ms reports 0.1, one of 33 ms
// reports 1.
const double kTickSeconds = 0.033;

// Creates a free number object, with room for its FreeNumberData after the object header, and
// stores the given value as defined in the given unit class; here it supplies the rotation angle.
FigureObject *free_number(ObjectList *list, double value, int unit_class) {
    FigureObject *number =
        create_figure_object(list, KIND_NUMBER_FREE, sizeof(FigureObject) + sizeof(FreeNumberData), 0, nullptr);
    NumberValue v = {value, NUMBER_DEFINED, unit_class, 0, 0, 0, 0};
    store_free_number_value(number, &v);
    return number;
}

// Five free points on an ellipse of semi-axes a, b turned by `turn` about
// (cx, cy), and the conic through them.
FigureObject *five_point_conic(ObjectList *list, double cx, double cy, double a, double b, double turn,
                               FigureObject **out_points) {
    // Parameters spread over 0.1 to 5.1 radians so that the five points lie apart on the ellipse
    // rather than bunched together.
    const double at[5] = {0.1, 1.3, 2.2, 3.9, 5.1};
    FigureObject *p[5];
    for (int i = 0; i < 5; ++i) {
        double x = a * cos(at[i]), y = b * sin(at[i]);
        // Turns the ellipse point (x, y) by `turn` and then shifts it by (cx, cy); with turn 0 the
        // point is (cx + a cos t, cy + b sin t).
        p[i] = create_free_point(list, cx + x * cos(turn) - y * sin(turn), cy + x * sin(turn) + y * cos(turn));
        // out_points may be null, as in BM_conic_frame, when no point is to be moved later.
        if (out_points) out_points[i] = p[i];
    }
    return create_conic_by_five_points(list, p[0], p[1], p[2], p[3], p[4]);
}

// Clips the (evaluated) conic into the view; the polyline's point count.
int clip_points(FigureObject *conic, const Box2D &view) {
    DrawShape shape;
    clear_draw_shape(&shape);
    int points = 0;
    // An undefined conic counts zero points and is not clipped; the shape is released on either
    // path.
    if (is_object_defined(conic) && clip_conic_to_rect(conic, &view, &shape) == 1) points = shape.count;
    release_draw_shape(&shape);
    return points;
}

void BM_conic_drag_step(benchmark::State &state) {
    ObjectList *list = create_object_list();
    FigureObject *p[5];
    // p receives the five defining points so that p[0] can be dragged below.
    FigureObject *conic = five_point_conic(list, 0, 0, 4, 2.5, 0.3, p);
    FigureObject *centre = create_free_point(list, 6, 1);
    FigureObject *parents[3] = {conic, centre, free_number(list, 40, UNIT_CLASS_DEGREE)};
    // The image is the conic rotated by 40 degrees about (6, 1), so it hangs on the dragged conic
    // and a drag step involves both.
    FigureObject *image = create_built_conic(list, BUILD_CONIC_BUILT_ROTATE, parents, 3);
    Box2D view = {-15, -10, 15, 10};
    Point2D start;
    query_point_position(p[0], &start);
    long step = 0;
    int points = 0;
    for (auto _ : state) {
        // The offsets stay within 0.5 of the start in each coordinate, and the two frequencies
        // differ, so each step moves p[0] to a position unlike the last.
        Point2D at = {start.x + 0.5 * sin(0.01 * step), start.y + 0.5 * cos(0.013 * step)};
        ++step;
        change_point_position(p[0], &at);
        points = clip_points(conic, view) + clip_points(image, view);
        benchmark::DoNotOptimize(points);
    }
    // Only the last iteration's count is reported.
    state.counters["points"] = points;
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_conic_drag_step);

// 50 conics of every shape spread over a 30 × 20 view; range(0): zoom × 10.
void BM_conic_frame(benchmark::State &state) {
    double zoom = state.range(0) / 10.0;
    ObjectList *list = create_object_list();
    std::vector<FigureObject *> conics;
    for (int i = 0; i < 50; ++i) {
        // Ten columns 2.7 apart (x from -12 to 12.3) and five rows 4 apart (y from -8 to 8),
        // inside the 30 × 20 view at zoom 1; for example i = 23 sits at (-3.9, 4) and, as 23 % 5
        // is 3, is a parabola.
        double cx = -12 + (i % 10) * 2.7, cy = -8 + (i / 10) * 4;
        switch (i % 5) {
        case 0: conics.push_back(five_point_conic(list, cx, cy, 1.5, 0.8, 0.1 * i, nullptr)); break;
        case 1: conics.push_back(five_point_conic(list, cx, cy, 1.2, 1.2, 0, nullptr)); break;
        case 2:
            conics.push_back(create_hyperbola_by_foci(list, create_free_point(list, cx - 1, cy),
                                                      create_free_point(list, cx + 1, cy),
                                                      create_free_point(list, cx + 0.3, cy + 1.4)));
            break;
        case 3:
            conics.push_back(create_parabola_by_focus_and_vertex(list, create_free_point(list, cx, cy + 0.5),
                                                                 create_free_point(list, cx, cy)));
            break;
        default:
            conics.push_back(create_ellipse_by_foci(list, create_free_point(list, cx - 1, cy - 0.5),
                                                    create_free_point(list, cx + 1, cy + 0.5),
                                                    create_free_point(list, cx, cy + 1.5)));
            break;
        }
    }
    // The view shrinks as zoom grows: argument 1 (zoom 0.1) gives a 300 × 200 view, argument 100
    // (zoom 10) a 3 × 2 view holding little of the figure.
    Box2D view = {-15 / zoom, -10 / zoom, 15 / zoom, 10 / zoom};
    int points = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Only the clipping loop is timed here, so tick_share reflects the frame alone.
        auto begin = std::chrono::steady_clock::now();
        points = 0;
        for (FigureObject *conic : conics) points += clip_points(conic, view);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = points;
    // Mean seconds per frame over the tick; with zero iterations it reports 0 instead of dividing
    // by zero.
    state.counters["tick_share"] = state.iterations() ? seconds / state.iterations() / kTickSeconds : 0;
    free_object_list(&list, nullptr, nullptr);
}
BENCHMARK(BM_conic_frame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
