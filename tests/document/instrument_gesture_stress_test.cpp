// Seeded runs of the compass, ruler, protractor and set square through the
// document's input entries: clicks on points, segments and the empty page,
// compass sweeps, Ctrl at a click, and during a press the held press, the
// timers' repeats, small drags, Escape, Backspace and a tool change; Escape
// and Backspace between clicks, tool changes (one-shot or not), undo and redo.
// Half the runs use the figure of every kind; the page is seen flat or turned,
// with y up or down, as the creator or the player. What a click completes is
// what the instrument showed just before it: the ruler's segment is as long
// as the ruler laid from its start to its end, the protractor's number is the
// angle between its arms, the compass's circle has the centre and the opening
// of the compass, and its arc is the arc that was drawn. Back on the pointer
// tool nothing the instruments made is left half made; a click that made one
// step with nothing picked undoes and redoes exactly, and at the end the
// document opens again alike. A second test sweeps the compass's pencil
// round with steady turns, jumps and reversals: the arc never runs ahead of
// where the pointer swept, and becomes the whole circle only once the pointer
// swept all round. INSTRUMENT_STRESS_RUNS, _STEPS and _FIRST_SEED (a first
// seed below 42920000 counts from there), _VERBOSE prints the log of a
// failing run; COMPASS_SWEEP_RUNS and _FIRST_SEED likewise.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/pointer_records.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_records.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/document/view_math.h"
#include "core/document/view_projection.h"
#include "core/geometry/point_objects.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/object_accessors.h"
#include "core/model/picking.h"
#include "core/model/tool_state_queries.h"
#include "core/render/gl_frame.h"
#include "core/tools/virtual_instruments.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/gesture_runs.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t FIRST_SEED = 42920000;

// Points, a segment, a line, a circle and a free number.
const char FIGURE[] =
    "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
    "create_freepoint(1,-6,-4);\ncreate_freepoint(2,-2,-4);\ncreate_freepoint(3,-2,0);\ncreate_segment(4,1,2);\n"
    "create_freepoint(5,1,1);\ncreate_freepoint(6,3,2);\ncreate_line2pts(7,5,6);\ncreate_freepoint(8,4,-3);\n"
    "create_freepoint(9,-4,3);\ncreate_circle2pts(10,9,3);\ncreate_freenumber(11,2.5);\n"
    "</de_figure>\n";

const int INSTRUMENTS[] = {TOOL_VIRTUAL_COMPASS, TOOL_VIRTUAL_RULER, TOOL_VIRTUAL_PROTRACTOR,
                           TOOL_VIRTUAL_TRIANGLE_DRAFT};

const double DEGREES_PER_RADIAN = 57.29577951398155;

Point2D where(FigureObject *point) {
    Point2D at = {0, 0};
    evaluate_object(point);
    read_point_position(point, &at);
    return at;
}

double distance(Point2D a, Point2D b) { return hypot(a.x - b.x, a.y - b.y); }

// What an instrument shows just before a click.
struct Shown {
    int family = 0;
    int step = 0;
    int count = 0;
    RulerPreview ruler = {};
    CompassPreview compass = {};
    ProtractorPreview protractor = {};
    std::vector<Point2D> arc;  // the compass's arc: its three points
};

// The state the page view reads to draw the instrument.
Shown shown_by(ToolState *state) {
    Shown shown;
    if (!state) return shown;
    shown.family = state->family;
    shown.step = state->step;
    char *key = nullptr;
    SetSquarePreview square = {};
    switch (state->family) {
    case 77: get_virtual_compass_preview(&shown.compass, state, &key, &shown.count); break;
    case 78: get_virtual_ruler_preview(&shown.ruler, state, &key, &shown.count); break;
    case 79: get_virtual_protractor_preview(state, &key, &shown.count, &shown.protractor); break;
    case 80: get_virtual_triangle_draft_preview(state, &key, &shown.count, &square); break;
    default: break;
    }
    release_block(key);
    for (int i = 0; state->family == 77 && i < state->candidates.count; ++i) {
        FigureObject *c = state->candidates.objects[i];
        if (c->kind != KIND_CIRCLE_ARC_BY_THREE_POINTS) continue;
        for (int j = 0; j < c->parent_count; ++j) shown.arc.push_back(where(c->parents[j]));
    }
    return shown;
}

// What the click made does not match what was shown: "" or the fault.
std::string drawn_fault(const Shown &shown, FigureObject *object) {
    if (shown.family == 78 && object->kind == KIND_LINE_SEGMENT_BY_TWO_POINTS && shown.count == 2) {
        const double ruler = distance(shown.ruler.start, shown.ruler.end);
        if (fabs(distance(where(object->parents[0]), where(object->parents[1])) - ruler) > 1e-9)
            return "the segment is not as long as the ruler";
    }
    if (shown.family == 79 && is_number_object(object) && shown.count == 3) {
        const ProtractorPreview &p = shown.protractor;
        const Point2D u = {p.a.x - p.vertex.x, p.a.y - p.vertex.y}, w = {p.b.x - p.vertex.x, p.b.y - p.vertex.y};
        const double c = (u.x * w.x + u.y * w.y) / (hypot(u.x, u.y) * hypot(w.x, w.y));
        const double arms = acos(fmax(-1.0, fmin(1.0, c))) * DEGREES_PER_RADIAN;
        double value = 0;
        query_number_value(object, &value);
        if (fabs(value - arms) > 1e-6) return "the protractor's number is not the angle between its arms";
    }
    if (shown.family == 77 && is_circle_object(object) && !is_arc_object(object) && shown.count == 2) {
        Point2D centre = {0, 0};
        double radius = 0;
        query_circle_center_radius(object, &centre, &radius);
        if (distance(centre, shown.compass.centre) > 1e-9 ||
            fabs(radius - distance(shown.compass.pencil, shown.compass.centre)) > 1e-9)
            return "the circle is not the compass's";
        // A circle shown as an arc stays a hidden support of the arc.
        if (shown.arc.size() == 3 && !(object->flags & STATE_GHOST)) return "a whole circle where an arc was drawn";
    }
    if (shown.family == 77 && object->kind == KIND_CIRCLE_ARC_BY_THREE_POINTS) {
        if (shown.arc.size() != 3) return "an arc where none was drawn";
        for (int j = 0; j < 3; ++j)
            if (distance(where(object->parents[j]), shown.arc[j]) > 1e-9) return "the arc is not the one drawn";
    }
    return "";
}

struct Run {
    CoreDocument *document = nullptr;
    StressRandom random;
    std::ostringstream log;
    int tool = TOOL_POINTER;

    Run(uint64_t seed, bool every_kind) : random(seed, 59) {
        document = create_document();
        if (!document) return;
        const std::string every = read_source_file("tests/data/fuzz/figure_text/every_kind_with_view.txt");
        const std::string figure_text = every_kind ? every : FIGURE;
        paste_figure_text(document->figure, nullptr, (int)figure_text.size(), figure_text.data());
        reload_as_saved(document);
        vary_view_by_seed(document, seed);
        if (seed % 7 == 4) document->figure->y_flip = 0;
        evaluate_all_objects(document->figure->objects, nullptr);
        reset_document_undo(document);
    }
    ~Run() { free_document(document); }

    void pixel_of(Point2D at, int *x, int *y) {
        double px = 0, py = 0;
        figure_coord_to_pixel(document->figure, &px, 'x', at.x);
        figure_coord_to_pixel(document->figure, &py, 'y', at.y);
        *x = (int)lround(px);
        *y = (int)lround(py);
    }

    // Near a point of the figure, or anywhere on the page.
    void target(int *x, int *y) {
        std::vector<Point2D> points;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
            Point2D at = {0, 0};
            if (!is_tool_made(o) && read_point_position(o, &at) && isfinite(at.x) && isfinite(at.y))
                points.push_back(at);
        }
        if (!points.empty() && random.below(3)) {
            pixel_of(points[random.below((int)points.size())], x, y);
            *x += random.below(5) - 2;
            *y += random.below(5) - 2;
            if (abs(*x) < 3000 && abs(*y) < 3000) return;
        }
        *x = 150 + random.below(700);
        *y = 150 + random.below(700);
    }

    void key(int code) {
        document_key_press(document, code);
        document_key_release(document, code);
    }

    void choose_tool() {
        tool = random.below(3) ? INSTRUMENTS[random.below(4)] : TOOL_POINTER;
        log << " tool " << tool;
        set_current_tool(document, tool, random.below(3) - 1, nullptr);
    }

    // Nothing the instruments made is left once the pointer tool is back.
    std::string leftover_fault() {
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (is_tool_made(o) || ((o->flags & STATE_GHOST) && o->dependant_count == 0))
                return "an object the instrument made is left half made";
        return "";
    }

    std::string click() {
        int x = 0, y = 0;
        target(&x, &y);
        const int modifiers = random.below(6) == 0 ? POINTER_MODIFIER_CTRL : 0;
        log << "click " << x << "," << y << " modifiers " << modifiers;
        document_pointer_move(document, 0, modifiers, x, y);
        if (tool == TOOL_VIRTUAL_COMPASS && random.below(2)) {
            // The pencil turned round the pointer's place.
            const int cx = x, cy = y, radius = 20 + random.below(120);
            const double start = random.below(360) / DEGREES_PER_RADIAN, turn = random.below(2) ? 1 : -1;
            for (int i = 0, n = random.below(40); i < n; ++i) {
                const double a = start + turn * i * (5 + random.below(30)) / DEGREES_PER_RADIAN;
                x = cx + (int)(radius * cos(a));
                y = cy + (int)(radius * sin(a));
                document_pointer_move(document, 0, modifiers, x, y);
            }
            log << " swept to " << x << "," << y;
        }
        const Shown shown = shown_by(document->figure->tool_state);
        // The objects there before the click; what is after them in the list,
        // when the click completed, is what it made.
        FigureObject *last_kept = nullptr;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (!is_tool_made(o)) last_kept = o;
        document_pointer_press(document, 1, modifiers, x, y);
        bool plain = true;
        if (random.below(3) == 0) {
            for (int i = 0, n = 1 + random.below(5); i < n; ++i) {
                switch (random.below(9)) {
                case 0: log << " held"; set_document_hover_elapsed(document, 1); break;
                case 1: log << " drag repeat"; repeat_document_drag_step(document); break;
                case 2: log << " move repeat"; repeat_document_pointer_move(document); break;
                case 3: log << " escape"; key(FIGURE_KEY_ESCAPE); plain = false; break;
                case 4: log << " backspace"; key(FIGURE_KEY_BACKSPACE); plain = false; break;
                case 5: choose_tool(); plain = false; break;
                default:
                    x += random.below(41) - 20;
                    y += random.below(41) - 20;
                    log << " drag " << x << "," << y;
                    document_pointer_move(document, 1, modifiers, x, y);
                    plain = false;
                    break;
                }
            }
        }
        document_pointer_release(document, 1, modifiers, x, y);
        log << "\n";
        if (!plain || shown.step != TOOL_STEP_COMPLETE) return "";
        bool after = last_kept == nullptr;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
            if (after) {
                const std::string fault = drawn_fault(shown, o);
                if (!fault.empty()) return fault;
            }
            if (o == last_kept) after = true;
        }
        return "";
    }

    std::string step() {
        const std::string before = saved(document);
        const UndoStep *top = document->undo_history->undo_stack;
        switch (random.below(20)) {
        case 0: log << "undo\n"; undo_document(document); return "";
        case 1: log << "redo\n"; redo_document(document); return "";
        case 2: log << "escape\n"; key(FIGURE_KEY_ESCAPE); return "";
        case 3: log << "backspace\n"; key(FIGURE_KEY_BACKSPACE); return "";
        case 4:
        case 5:
        case 6:
            choose_tool();
            log << "\n";
            return tool == TOOL_POINTER ? leftover_fault() : "";
        default: break;
        }
        std::string fault = click();
        if (!fault.empty()) return fault;
        const std::string graph = graph_fault(document->figure->objects);
        if (!graph.empty()) return "the graph is broken: " + graph;
        const UndoStep *made = document->undo_history->undo_stack;
        ToolState *state = document->figure->tool_state;
        if (made == top || made->next != top || (state && state->picked.count > 0)) return "";
        fault = undo_redo_fault(document, before, saved(document));
        return fault;
    }
};

uint64_t seed_of(uint64_t seed) { return seed < FIRST_SEED ? FIRST_SEED + seed - 1 : seed; }

std::string run_instruments(uint64_t asked, int steps, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed, seed % 2);
    if (!run.document) return "seed " + std::to_string(seed) + ": no document";
    std::string fault;
    for (int i = 0; i < steps && fault.empty(); ++i) fault = run.step();
    if (fault.empty()) {
        set_current_tool(run.document, TOOL_POINTER, -1, nullptr);
        fault = run.leftover_fault();
    }
    if (fault.empty() && !reopens_alike(run.document)) fault = "the saved document does not open alike";
    if (fault.empty()) return "";
    return "seed " + std::to_string(seed) + ": " + fault + "\n" + (verbose ? run.log.str() : "");
}

// The compass on a centre and a pencil put down at a distance, then the
// pointer turned round the centre: the arc covers only angles the pointer
// swept over in moves of less than 135 degrees (give or take the 5 degrees it
// starts with on either side of the pencil and a pixel's rounding).
std::string sweep_compass(uint64_t asked, int, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed, false);
    CoreDocument *document = run.document;
    if (!document) return "no document";
    // Seen flat, the y axis up: the pointer's angle reads off its pixels.
    see_figure_flat(document->figure);
    document->figure->y_flip = 1;
    StressRandom &random = run.random;
    set_current_tool(document, TOOL_VIRTUAL_COMPASS, -1, nullptr);
    int cx = 0, cy = 0;
    run.pixel_of({-2, 0}, &cx, &cy);
    document_pointer_move(document, 0, 0, cx, cy);
    document_pointer_press(document, 1, 0, cx, cy);
    document_pointer_release(document, 1, 0, cx, cy);
    const double radius = 120 + random.below(200), a0 = random.below(360) / DEGREES_PER_RADIAN;
    const int px = cx + (int)lround(radius * cos(a0)), py = cy - (int)lround(radius * sin(a0));
    document_pointer_move(document, 0, 0, px, py);
    document_pointer_press(document, 1, 0, px, py);
    document_pointer_release(document, 1, 0, px, py);
    ToolState *state = document->figure->tool_state;
    if (!state || state->picked.count != 2) return "";
    // The whole degrees the pointer passed over, from the pencil's direction.
    std::vector<int> covered(360, 0);
    for (int d = -6; d <= 6; ++d) covered[(d + 360) % 360] = 1;
    // The pencil may have been put on a curve near the click: the angles
    // count from where it is.
    const Point2D centre = where(state->picked.objects[0]), put = where(state->picked.objects[1]);
    const double pencil = atan2(put.y - centre.y, put.x - centre.x);
    double theta = 0, at = remainder(atan2(-(double)(py - cy), px - cx) - pencil, 2 * M_PI);
    int turn = random.below(2) ? 1 : -1;
    std::ostringstream log;
    for (int i = 0, n = 5 + random.below(80); i < n; ++i) {
        if (random.below(8) == 0) turn = -turn;
        const double step = (1 + random.below(random.below(4) == 0 ? 170 : 40)) * turn / DEGREES_PER_RADIAN;
        theta += step;
        const int x = cx + (int)lround(radius * cos(a0 + theta)), y = cy - (int)lround(radius * sin(a0 + theta));
        document_pointer_move(document, 0, 0, x, y);
        double real = atan2(-(double)(y - cy), x - cx) - pencil;
        real += 2 * M_PI * round((at + step - real) / (2 * M_PI));
        // A turn of more than 135 degrees in one move is a jump: it sweeps
        // nothing (a few degrees more for the rounding of the pixels).
        if (fabs(real - at) * DEGREES_PER_RADIAN < 140)
            for (double d = floor(fmin(at, real) * DEGREES_PER_RADIAN) - 2;
                 d <= ceil(fmax(at, real) * DEGREES_PER_RADIAN) + 2; d += 1)
                covered[((int)d % 360 + 360) % 360] = 1;
        at = real;
        const ToolInstrumentState &c = state->instrument;
        log << "turn " << step * DEGREES_PER_RADIAN << " to " << at * DEGREES_PER_RADIAN << ": arc "
            << c.arc_start * DEGREES_PER_RADIAN << " to " << c.arc_end * DEGREES_PER_RADIAN << " full " << c.full_circle
            << "\n";
        bool all = true;
        for (int v : covered) all = all && v;
        std::string fault;
        if (c.full_circle && !all) fault = "the whole circle before the pointer went all round";
        for (int d = 0; !c.full_circle && fault.empty() && d <= c.arc_start * DEGREES_PER_RADIAN; ++d)
            if (!covered[d % 360]) fault = "the arc runs ahead of the pointer counter-clockwise";
        for (int d = 359; !c.full_circle && fault.empty() && d >= c.arc_end * DEGREES_PER_RADIAN; --d)
            if (!covered[(d + 360) % 360]) fault = "the arc runs ahead of the pointer clockwise";
        if (!fault.empty()) return "seed " + std::to_string(seed) + ": " + fault + "\n" + (verbose ? log.str() : "");
        if (c.full_circle) break;
    }
    return "";
}

TEST(InstrumentGestureStress, WhatAnInstrumentShowsIsWhatItDraws) {
    EnglishApplication application;
    SavedGlView view;
    run_stress_seeds("INSTRUMENT_STRESS", 40, 60, run_instruments);
}

TEST(InstrumentGestureStress, TheCompassArcFollowsThePointer) {
    EnglishApplication application;
    SavedGlView view;
    run_stress_seeds("COMPASS_SWEEP", 200, 1, sweep_compass);
}

}  // namespace
