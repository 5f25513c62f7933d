// Seeded runs of pointer sequences through the figure's pixel entries with the
// pointer tool, the lock, mask and delete tools and the point, line, circle,
// arc and sector tools: hovers of a few pixels, presses with or without Shift
// or Ctrl, moves (pixel steps or jumps onto objects, Shift pressed and let go
// on the keyboard, the zoom changed in the middle), releases, Backspace and
// Escape; between sequences the view turns its y axis, zooms and moves, and
// the grid's magnetism, kind and step, the move locks and the rectangle and
// view-drag modes change. The figure holds free points, and on odd seeds a
// circle by its radius, a line by a direction, a regular polygon and points
// on and in objects; some objects are hidden, some lie on a layer that cannot
// be picked.
// After each sequence:
// - the press is over; a pointer click without motion moved no point; a
//   locked free point did not move while move locks are active;
// - a free point dragged by itself ends under the pointer (on the grid when
//   its snap applies); free points translated together moved by the
//   pointer's way from the press; a radius snapped to the square grid is a
//   multiple of its step; a direction turned with Shift is a multiple of 15
//   degrees; a point on a segment lies between its ends;
// - a pointer click selected nothing hidden nor on a layer that cannot be
//   picked; a construction click made the object it showed, on the parents
//   it showed; a new free point that a click made lies on the grid when the
//   snap applies and never on top of a point that stood there;
// - the new point a construction tool shows lies at the pointer (a free point
//   or a point in a region), at the pointer's foot on its carrier (a point
//   on an object) or within the pick reach (a crossing);
// - the figure's counters agree with the flags; objects the tool made are
//   held by its lists; committed objects are no ghosts and lie on a layer;
//   Escape leaves no pick.
// POINTER_SEQUENCE_STRESS_RUNS, _STEPS and _FIRST_SEED ask for other runs (a
// first seed below 41800000 counts from there); _VERBOSE prints the whole log
// of a failing run.
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/figure_layers.h"
#include "core/model/kind_dispatch.h"
#include "core/model/object_state.h"
#include "core/model/picking.h"
#include "core/tools/snapping.h"
#include "support/stress_runs.h"
#include "support/tool_fixtures.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const uint64_t FIRST_SEED = 41800000;

const int TOOLS[] = {TOOL_POINTER,           TOOL_POINTER,        TOOL_POINTER,         TOOL_POINTER,
                     TOOL_POINT,             TOOL_POINT_ON,       TOOL_POINT_IN,        TOOL_POINT_INTER,
                     TOOL_POINT_S_INTER,     TOOL_POINT_MIDDLE,   TOOL_SEGMENT,         TOOL_LINE,
                     TOOL_RAY,               TOOL_VECTOR,         TOOL_VECTOR_SUM,      TOOL_PARALLEL_LINE,
                     TOOL_PERPENDICULAR_LINE, TOOL_PERPENDICULAR_BISECTOR, TOOL_ANGLE_BISECTOR, TOOL_CIRCLE,
                     TOOL_CIRCLE_BY_3_POINTS, TOOL_ARC_OF_CIRCLE, TOOL_CIRCLE_AND_COMPASS, TOOL_CIRCLE_COMPASS,
                     TOOL_MEASUREMENT_TRANSFER, TOOL_CIRCLE_SECTOR, TOOL_RP_SQUARE,     TOOL_TRIANGLE,
                     TOOL_POLYGON,           TOOL_LOCK_MOVE,      TOOL_MASK,            TOOL_DELETE};

bool holds(const std::vector<FigureObject *> &objects, const FigureObject *object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

bool same_place(Point2D a, Point2D b, double tolerance) {
    return fabs(a.x - b.x) <= tolerance && fabs(a.y - b.y) <= tolerance;
}

class SequenceFigure : public ToolFigureTest {
public:
    void TestBody() override {}
};

// What the sequence held just before its release.
struct BeforeRelease {
    FigureObject *dragged_point = nullptr;   // a free point dragged by itself
    std::vector<FigureObject *> translated;  // free points translated together
    FigureObject *radius_circle = nullptr;
    FigureObject *direction_line = nullptr;
    int candidate_kind = -1;                 // a new object the click makes
    std::vector<FigureObject *> candidate_parents;
    bool moved = false;
    bool pointer_click = false;
    std::vector<FigureObject *> unselected;
};

struct Run {
    SequenceFigure t;
    StressRandom random;
    std::ostringstream log;
    std::string fault;

    explicit Run(uint64_t seed) : random(seed, 977) {
        t.SetUp();
        Figure *f = t.figure;
        f->width = f->height = 1000;
        ObjectList *list = t.list;
        for (int i = 0; i < 4; ++i) t.point(random.below(20) - 10, random.below(20) - 10);
        if (seed % 2) {
            FigureObject *circle = t.keep(create_circle_by_center_and_radius(list, t.point(random.below(16) - 8, 0)));
            change_circle_radius(circle, 1 + random.below(4));
            t.keep(create_point_on_object(list, circle));
            FigureObject *line = t.keep(create_line_by_point_and_direction(list, t.point(0, random.below(16) - 8)));
            const Point2D slant = {0.6, 0.8};
            change_line_direction(line, &slant);
            const double cx = random.below(16) - 8, cy = random.below(16) - 8;
            FigureObject *polygon = t.keep(create_regular_polygon(list, t.point(cx, cy), t.point(cx + 2, cy), 5, 1));
            if (polygon) t.keep(create_point_in_region(list, polygon));
            FigureObject *segment = t.keep(create_segment(list, t.point(random.below(16) - 8, random.below(16) - 8),
                                                          t.point(random.below(16) - 8, random.below(16) - 8)));
            if (segment) t.keep(create_point_on_object(list, segment));
            evaluate_all_objects(list, nullptr);
        }
        set_layer_flags(2, f, LAYER_DRAWABLE);
        for (FigureObject *o = list->first; o; o = o->next) {
            if (random.below(8) == 0)
                set_object_hidden(f, o, 1);
            else if (random.below(10) == 0)
                set_dependants_layer(2, o, f);
        }
    }
    ~Run() { t.TearDown(); }

    Figure *figure() { return t.figure; }
    std::vector<FigureObject *> objects() {
        std::vector<FigureObject *> all;
        for (FigureObject *o = t.list->first; o; o = o->next) all.push_back(o);
        return all;
    }
    Point2D at(int x, int y) {
        Point2D p = {0, 0};
        pixel_to_figure_coord(figure(), &p.x, 'x', x);
        pixel_to_figure_coord(figure(), &p.y, 'y', y);
        return p;
    }
    void fail(const std::string &what) {
        if (fault.empty()) fault = what;
    }

    // A pixel on or near an object, or anywhere on the page.
    void target(int *x, int *y) {
        *x = 200 + random.below(600);
        *y = 200 + random.below(600);
        std::vector<FigureObject *> all = objects();
        if (all.empty() || random.below(4) == 0) return;
        const std::vector<Point2D> places = places_of_object_and_parents(all[random.below((int)all.size())]);
        if (places.empty()) return;
        const Point2D c = places[random.below((int)places.size())];
        double px = 0, py = 0;
        if (!isfinite(c.x) || !isfinite(c.y) || !figure_coord_to_pixel(figure(), &px, 'x', c.x) ||
            !figure_coord_to_pixel(figure(), &py, 'y', c.y) || fabs(px) > 2000 || fabs(py) > 2000)
            return;
        *x = (int)lround(px) + random.below(5) - 2;
        *y = (int)lround(py) + random.below(5) - 2;
    }

    void change_view() {
        Figure *f = figure();
        f->grid_magnetism = random.below(2);
        f->grid_shape = random.below(3);
        f->grid_step = random.below(2) ? 0.5 : 1.0;
        f->modes.move_lock_active = random.below(2);
        f->modes.selection_rect = random.below(2);
        f->modes.drag_figure = random.below(2);
        if (random.below(2)) {
            f->y_flip = random.below(2);
            set_figure_scale(f, 0.5 + 0.25 * random.below(7));
            set_figure_origin(f, 300 + random.below(400), 300 + random.below(400));
        }
        log << "view: flip " << f->y_flip << " zoom " << f->zoom << " origin " << f->origin_x << "," << f->origin_y
            << " grid " << f->grid_magnetism << " kind " << f->grid_shape << " step " << f->grid_step << " locks "
            << f->modes.move_lock_active << " rectangle " << f->modes.selection_rect << " view drag "
            << f->modes.drag_figure << "\n";
    }

    // The new point a construction tool shows stands where the pointer puts it.
    void check_shown_point(int x, int y) {
        Figure *f = figure();
        if (!is_tool_in_progress(f) || f->pointer.pressed) return;
        FigureObject *h = f->tool_state->hovered;
        if (!h || !is_tool_made(h) || tool_list_contains(f->tool_state, TOOL_LIST_PICKED, h) || !is_object_defined(h))
            return;
        Point2D pointer = at(x, y);
        snap_to_grid(f, &pointer, f->pointer.modifiers);
        const Point2D p = ToolFigureTest::where(h);
        const double away = hypot(p.x - pointer.x, p.y - pointer.y);
        double foot = 0;
        if ((h->kind == KIND_POINT_FREE || h->kind == KIND_POINT_IN) && !same_place(p, pointer, 1e-6))
            fail("a new point is shown away from the pointer");
        else if (h->kind == KIND_POINT_INTERS && f->current_tool != TOOL_POINT_S_INTER && away > 0.2 + 1e-9)
            fail("a new crossing is shown beyond the pick reach");
        else if (h->kind == KIND_POINT_ON && h->parent_count == 1 &&
                 compute_object_distance(&pointer, h->parents[0], &foot) == 1 && fabs(away - foot) > 1e-6)
            fail("a new point on an object is shown away from the pointer's foot");
    }

    void step() {
        Figure *f = figure();
        if (random.below(6) == 0) change_view();
        const int tool = TOOLS[random.below((int)(sizeof TOOLS / sizeof TOOLS[0]))];
        if (f->current_tool != tool && random.below(3) == 0) {
            select_figure_tool(f, tool, nullptr);
            log << "tool " << tool << "\n";
        }
        static const int MODIFIERS[] = {0, 0, 0, POINTER_MODIFIER_SHIFT, POINTER_MODIFIER_CTRL};
        int modifiers = MODIFIERS[random.below(5)];
        int x = 0, y = 0;
        target(&x, &y);

        std::map<FigureObject *, Point2D> before;
        std::vector<FigureObject *> locked;
        for (FigureObject *o : objects()) {
            if (is_point_object(o) && is_object_defined(o)) before[o] = ToolFigureTest::where(o);
            if (f->modes.move_lock_active && (o->flags & STATE_MOVE_LOCKED) && o->kind == KIND_POINT_FREE)
                locked.push_back(o);
        }
        log << "hover " << x << "," << y;
        figure_pointer_move(f, x, y, modifiers);
        check_shown_point(x, y);
        for (int k = 0, n = random.below(4); k < n; ++k) {
            x += random.below(7) - 3;
            y += random.below(7) - 3;
            log << " " << x << "," << y;
            figure_pointer_move(f, x, y, modifiers);
            check_shown_point(x, y);
        }
        std::vector<FigureObject *> standing, picked;
        for (FigureObject *o : objects())
            if (!is_tool_made(o)) standing.push_back(o);
        if (is_tool_in_progress(f))
            for (int i = 0; i < f->tool_state->picked.count; ++i) picked.push_back(f->tool_state->picked.objects[i]);

        log << " press modifiers " << modifiers << " tool " << f->current_tool;
        figure_pointer_press(f, x, y, 1, modifiers);
        const Point2D press = {f->drag.start_x, f->drag.start_y};
        const int moves = random.below(3) == 0 ? 0 : random.below(6);
        bool shift_changed = false;
        for (int i = 0; i < moves; ++i) {
            if (random.below(2)) {
                x += random.below(21) - 10;
                y += random.below(21) - 10;
            } else {
                target(&x, &y);
            }
            if (random.below(8) == 0) {
                modifiers ^= POINTER_MODIFIER_SHIFT;
                shift_changed = true;
                if (modifiers & POINTER_MODIFIER_SHIFT)
                    figure_key_press(f, FIGURE_KEY_SHIFT);
                else
                    figure_key_release(f, FIGURE_KEY_SHIFT);
                log << " shift " << modifiers;
            }
            if (random.below(15) == 0) {
                set_figure_scale(f, 0.5 + 0.25 * random.below(7));
                log << " zoom " << f->zoom;
            }
            log << " move " << x << "," << y;
            figure_pointer_move(f, x, y, modifiers);
        }
        const BeforeRelease held = note_before_release();
        log << " release\n";
        pointer_engine_release(f);
        const bool shift = (modifiers & POINTER_MODIFIER_SHIFT) != 0;

        if (f->pointer.pressed) fail("the press is not over after its release");
        check_points(before, locked, moves, press, at(x, y), shift, shift || shift_changed, held);
        check_selection(held);
        check_new_objects(standing, picked, held, moves, shift);
        check_records();
        if (!fault.empty()) return;
        if (random.below(12) == 0) {
            log << "backspace\n";
            figure_key_press(f, FIGURE_KEY_BACKSPACE);
        }
        check_tool_made();
        if (random.below(10) == 0) {
            log << "escape\n";
            figure_key_press(f, FIGURE_KEY_ESCAPE);
            if (f->tool_state->picked.count > 0) fail("Escape leaves a pick");
        }
    }

    BeforeRelease note_before_release() {
        Figure *f = figure();
        BeforeRelease held;
        const DragState *drag = &f->drag;
        const bool dragging = f->pointer.pressed && f->pointer.changed && is_pointer_tool(f);
        if (dragging && drag->grabbed_directly && drag->moved.count == 1 && drag->moved.objects[0]->kind == KIND_POINT_FREE)
            held.dragged_point = drag->moved.objects[0];
        if (dragging && drag->widget_part == WIDGET_NONE && !drag->grabbed_directly && drag->moved.count > 0 &&
            drag->rotation.count == 0 && drag->pieces.count == 0) {
            for (int i = 0; i < drag->moved.count; ++i) held.translated.push_back(drag->moved.objects[i]);
            for (FigureObject *o : held.translated)
                if (o->kind != KIND_POINT_FREE) held.translated.clear();
        }
        if (dragging && drag->widget_part == WIDGET_NONE && drag->moved.count == 1) {
            FigureObject *m = drag->moved.objects[0];
            if (m->kind == KIND_CIRCLE_BY_CENTER_AND_RADIUS) held.radius_circle = m;
            if (m->kind == KIND_LINE_BY_POINT_AND_DIRECTION || m->kind == KIND_LINE_RAY_BY_POINT_AND_DIRECTION)
                held.direction_line = m;
        }
        ToolState *state = f->tool_state;
        if (is_tool_in_progress(f) && state->step == TOOL_STEP_COMPLETE && state->candidates.count > 0 &&
            is_tool_made(state->candidates.objects[0])) {
            FigureObject *c = state->candidates.objects[0];
            held.candidate_kind = c->kind;
            for (int i = 0; i < c->parent_count; ++i)
                if (!is_tool_made(c->parents[i]) || tool_list_contains(state, TOOL_LIST_PICKED, c->parents[i]))
                    held.candidate_parents.push_back(c->parents[i]);
        }
        held.moved = f->pointer.moved || !f->pointer.pressed;
        held.pointer_click = is_pointer_tool(f) && !f->pointer.moved;
        for (FigureObject *o : objects())
            if (!(o->flags & STATE_SELECTED)) held.unselected.push_back(o);
        return held;
    }

    void check_points(std::map<FigureObject *, Point2D> &before, const std::vector<FigureObject *> &locked, int moves,
                      Point2D press, Point2D pointer, bool shift, bool shift_used, const BeforeRelease &held) {
        Figure *f = figure();
        const std::vector<FigureObject *> all = objects();
        for (auto &b : before) {
            if (!holds(all, b.first)) continue;
            const Point2D now = ToolFigureTest::where(b.first);
            const bool stayed = same_place(now, b.second, 1e-9);
            if (moves == 0 && is_pointer_tool(f) && !stayed) fail("a pointer click without motion moved a point");
            if (holds(locked, b.first) && !stayed) fail("a locked free point moved");
        }
        if (held.dragged_point && moves > 0 && !shift && holds(all, held.dragged_point)) {
            Point2D want = pointer;
            snap_to_grid(f, &want, 0);
            if (!same_place(ToolFigureTest::where(held.dragged_point), want, 1e-9))
                fail("a free point dragged by itself is not under the pointer");
        }
        if (!held.translated.empty() && moves > 0 && !shift_used)
            for (FigureObject *o : held.translated) {
                if (!holds(all, o) || !before.count(o)) continue;
                const Point2D now = ToolFigureTest::where(o);
                const Point2D way = {now.x - before[o].x, now.y - before[o].y};
                if (!same_place(way, Point2D{pointer.x - press.x, pointer.y - press.y}, 1e-7))
                    fail("a translated point did not go the pointer's way");
            }
        double radius = 0;
        Point2D centre;
        if (held.radius_circle && (f->grid_magnetism || shift) && f->grid_shape == 0 &&
            query_circle_center_radius(held.radius_circle, &centre, &radius)) {
            const double steps = radius / f->grid_step;
            if (fabs(steps - floor(steps + 0.5)) > 1e-9 && fabs(radius - 0.5) > 1e-9)
                fail("a radius snapped to the grid is off the grid");
        }
        Point2D origin, direction;
        if (held.direction_line && shift && query_line_origin_direction(held.direction_line, &origin, &direction)) {
            const double steps = atan2(direction.y, direction.x) / (M_PI / 12);
            if (fabs(steps - floor(steps + 0.5)) > 1e-6) fail("a direction turned with Shift is off 15 degrees");
        }
        for (FigureObject *o : all) {
            if (o->kind != KIND_POINT_ON || !is_object_defined(o) || o->parent_count != 1) continue;
            FigureObject *s = o->parents[0];
            if (s->kind != KIND_LINE_SEGMENT_BY_TWO_POINTS || !is_object_defined(s)) continue;
            const Point2D a = ToolFigureTest::where(s->parents[0]), b = ToolFigureTest::where(s->parents[1]);
            const Point2D p = ToolFigureTest::where(o);
            const double length = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            const double along = length > 0 ? ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length : 0;
            if (along < -1e-9 || along > 1 + 1e-9) fail("a point on a segment lies past its end");
        }
    }

    void check_selection(const BeforeRelease &held) {
        Figure *f = figure();
        if (!held.pointer_click) return;
        for (FigureObject *o : objects())
            if ((o->flags & STATE_SELECTED) && holds(held.unselected, o) && o->kind != KIND_LINE_EDGE_OF_POLYGON &&
                ((o->flags & STATE_HIDDEN) || !is_object_in_pickable_layer(f, o)))
                fail("a click selected a hidden object or one that cannot be picked");
    }

    void check_new_objects(const std::vector<FigureObject *> &standing, const std::vector<FigureObject *> &picked,
                           const BeforeRelease &held, int moves, bool shift) {
        Figure *f = figure();
        const std::vector<FigureObject *> all = objects();
        for (FigureObject *o : all) {
            if (holds(standing, o) || holds(picked, o) || o->kind != KIND_POINT_FREE || is_tool_made(o)) continue;
            const Point2D p = ToolFigureTest::where(o);
            Point2D snapped = p;
            snap_to_grid(f, &snapped, POINTER_MODIFIER_SHIFT);
            if (moves == 0 && (f->grid_magnetism || shift) && !same_place(p, snapped, 1e-9))
                fail("a new free point is off the grid");
            for (FigureObject *b : standing)
                if (holds(all, b) && is_point_object(b) && !(b->flags & (STATE_HIDDEN | STATE_GHOST)) &&
                    is_object_in_pickable_layer(f, b) && is_object_defined(b) &&
                    same_place(p, ToolFigureTest::where(b), 1e-9))
                    fail("a new free point lies on top of a point that stood there");
        }
        if (held.moved || held.candidate_kind < 0 || !is_tool_in_progress(f)) return;
        bool made = false;
        for (FigureObject *o : all) {
            if (holds(standing, o) || o->kind != held.candidate_kind || is_tool_made(o)) continue;
            std::vector<FigureObject *> parents;
            for (int i = 0; i < o->parent_count; ++i)
                if (holds(held.candidate_parents, o->parents[i])) parents.push_back(o->parents[i]);
            if (parents == held.candidate_parents) made = true;
        }
        if (!made) fail("a construction click did not make the object it showed, on its parents");
    }

    void check_records() {
        Figure *f = figure();
        int counts[FIGURE_COUNTER_COUNT] = {0};
        for (FigureObject *o : objects()) {
            if (o->flags & STATE_SELECTED) ++counts[COUNT_SELECTED];
            if ((o->flags & STATE_SELECTED) && o->kind == KIND_LINE_EDGE_OF_POLYGON) ++counts[COUNT_SELECTED_EDGES];
            if (o->flags & STATE_HOVERED) ++counts[COUNT_HOVERED];
            if (o->flags & STATE_HIDDEN) ++counts[COUNT_HIDDEN];
            if (o->flags & STATE_MOVE_LOCKED) ++counts[COUNT_MOVE_LOCKED];
            if (!is_tool_made(o) && ((o->flags & STATE_GHOST) || o->layer_count < 1))
                fail("a committed object is a ghost or lies on no layer");
        }
        for (int c : {COUNT_SELECTED, COUNT_SELECTED_EDGES, COUNT_HOVERED, COUNT_HIDDEN, COUNT_MOVE_LOCKED})
            if (counts[c] != f->counters[c]) fail("a counter disagrees with the flags: " + std::to_string(c));
    }

    // Objects the tool made are held by it: hovered, picked, auxiliary, a
    // candidate or a parent of one.
    void check_tool_made() {
        ToolState *state = figure()->tool_state;
        for (FigureObject *o : objects()) {
            if (!is_tool_made(o)) continue;
            bool held = state->hovered == o;
            for (int list = TOOL_LIST_PICKED; list <= TOOL_LIST_CANDIDATES; ++list)
                if (tool_list_contains(state, list, o)) held = true;
            for (int i = 0; i < state->candidates.count && !held; ++i) {
                const FigureObject *c = state->candidates.objects[i];
                for (int k = 0; k < c->parent_count; ++k)
                    if (c->parents[k] == o) held = true;
            }
            if (!held) fail("an object the tool made is held by none of its lists");
        }
    }
};

uint64_t seed_of(uint64_t seed) { return seed < FIRST_SEED ? FIRST_SEED + seed - 1 : seed; }

std::string run_sequences(uint64_t asked, int steps, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed);
    for (int i = 0; i < steps && run.fault.empty(); ++i) run.step();
    if (run.fault.empty()) return "";
    std::string log = run.log.str();
    if (verbose) fprintf(stderr, "%s", log.c_str());
    if (log.size() > 3000) log = "..." + log.substr(log.size() - 3000);
    return "seed " + std::to_string(seed) + ": " + run.fault + "\n" + log;
}

}  // namespace

TEST(PointerSequenceStress, DragsClicksAndToolsKeepTheirPromises) {
    run_stress_seeds("POINTER_SEQUENCE_STRESS", 40, 150, run_sequences);
}
