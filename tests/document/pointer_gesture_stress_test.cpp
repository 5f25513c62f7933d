// Seeded runs of pointer gestures through the document's input entries: a
// press, some moves and a release, with the pointer, state, style, choose
// and delete tools, a few construction and free-object tools; modifiers at
// the press and Shift or Ctrl changed during the drag; Escape, a refused
// second press, the held-press repeats and the pointer leaving the view in
// the middle; releases far off the page. Between gestures the view changes
// (origin, y flip, the grid's magnetism, kind and step, the view-drag and
// rectangle modes); runs see the page flat or turned, as the creator or
// under the player restrictions; some gestures are made while a key is held
// (Delete, Backspace, Escape, a digit, a key the figure has no use for).
// After each gesture the press is over and holds nothing, no undo point is
// left open and the graph is whole; a gesture that made no step left the
// document as it was, one step undoes to the text before it and redoes to
// the text after, and the document opens again alike; with a key held, undo
// comes back to the text before the key and redo to the text after.
// POINTER_STRESS_RUNS, POINTER_STRESS_STEPS and POINTER_STRESS_FIRST_SEED
// ask for other runs (a first seed below 36800000 counts from there), and
// POINTER_STRESS_VERBOSE prints the whole log of a failing run.
// The same runs check the hints: what a click of the pointer tool selects,
// and what a click of a free-object tool edits, is what the hover designated
// just before; a click that makes a new object was announced as new.
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/pointer_records.h"
#include "core/base/tool_ids.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/model/behaviour_predicates.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/picking.h"
#include "core/model/text_editing.h"
#include "core/render/gl_frame.h"
#include "core/tools/pointer_engine.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/gesture_runs.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

const uint64_t FIRST_SEED = 36800000;

// The shared small figure with the objects that drags treat apart: a
// container, a free text, a circle by its radius, a line by a direction, a
// regular polygon, a button, a point on and a point in.
const char FIGURE[] = RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    RICH_FIGURE_CONTAINER_AND_TEXT_STATEMENTS
    "create_circle1pt(26,19,1.25);\n"
    "create_line1pt(27,4,1,2);\n"
    "create_regular_polygon(28,17,19,5,2);\n"
    "create_button_text(29,-8,-2,2,1,\"<p>Go</p>\");\n"
    "create_pointon(30,6,1,2,0.5);\n"
    "create_pointin(31,10,1,1,0.25,0.25);\n"
    RICH_FIGURE_END;

// The pointer tool most often.
const int TOOLS[] = {TOOL_POINTER,       TOOL_POINTER,        TOOL_POINTER,        TOOL_POINTER,
                     TOOL_POINTER,       TOOL_POINTER,        TOOL_POINTER,        TOOL_POINTER,
                     TOOL_MASK,          TOOL_MASK_UNLOCKED,  TOOL_LOCK_MOVE,      TOOL_LOCK_EDIT,
                     TOOL_ANIMATE,       TOOL_BLOCK_PATTERN,  TOOL_TANGRAM_BLOCK,  TOOL_TEMPLATE,
                     TOOL_FREEZETIMER,   TOOL_SELECT_SCORE,   TOOL_SET_POINT_SHAPE, TOOL_SET_PEN_SIZE,
                     TOOL_SET_PEN_COLOR, TOOL_SET_FILL_COLOR, TOOL_CHOOSE,         TOOL_MOVABLE_CHOOSE,
                     TOOL_VALUABLE_CHOOSE, TOOL_CONTAINER_CHOOSE, TOOL_DELETE,     TOOL_SEGMENT,
                     TOOL_CIRCLE,        TOOL_POINT,          TOOL_RP_SQUARE,      TOOL_CONTAINER,
                     TOOL_TEXT_ZONE,     TOOL_TEXT,           TOOL_FREE_NUMBER};

const int FREE_OBJECT_TOOLS[] = {TOOL_TEXT, TOOL_FREE_NUMBER, TOOL_FREE_TIMER, TOOL_EXPRESSION, TOOL_BUTTON};

// Keys held across a gesture; 0 is one the figure has no use for.
const int HELD_KEYS[] = {0, FIGURE_KEY_DELETE, FIGURE_KEY_BACKSPACE, FIGURE_KEY_ESCAPE, FIGURE_KEY_DIGIT_0 + 4};

const UndoStep *top_step(CoreDocument *document) {
    return document->undo_history ? document->undo_history->undo_stack : nullptr;
}

std::vector<FigureObject *> hovered_objects(Figure *figure) {
    std::vector<FigureObject *> found;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->flags & STATE_HOVERED) found.push_back(o);
    return found;
}

bool holds(const std::vector<FigureObject *> &objects, const FigureObject *object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

struct Run {
    CoreDocument *document = nullptr;
    StressRandom random;
    std::ostringstream log;
    std::string fault;

    explicit Run(uint64_t seed) : random(seed, 41) {
        document = create_document();
        if (!document) return;
        const std::string figure_text =
            seed % 2 ? read_source_file("tests/data/fuzz/figure_text/every_kind_with_view.txt") : FIGURE;
        paste_figure_text(document->figure, nullptr, (int)figure_text.size(), figure_text.data());
        reload_as_saved(document);
        vary_view_by_seed(document, seed);
        evaluate_all_objects(document->figure->objects, nullptr);
        reset_document_undo(document);
    }
    ~Run() { free_document(document); }

    int depth() {
        int n = 0;
        for (const UndoStep *s = top_step(document); s; s = s->next) ++n;
        return n;
    }

    // A pixel on or near something in the figure, or anywhere on the page.
    void target(int *x, int *y) {
        Figure *figure = document->figure;
        std::vector<FigureObject *> objects;
        for (FigureObject *o = figure->objects->first; o; o = o->next) objects.push_back(o);
        *x = 150 + random.below(700);
        *y = 150 + random.below(700);
        if (objects.empty() || random.below(5) == 0) return;
        FigureObject *object = objects[(size_t)random.below((int)objects.size())];
        const std::vector<Point2D> points = places_of_object_and_parents(object);
        if (points.empty()) return;
        const Point2D chosen = points[(size_t)random.below((int)points.size())];
        double px = 0, py = 0;
        if (!isfinite(chosen.x) || !isfinite(chosen.y) || !figure_coord_to_pixel(figure, &px, 'x', chosen.x) ||
            !figure_coord_to_pixel(figure, &py, 'y', chosen.y) || fabs(px) > 3000 || fabs(py) > 3000)
            return;
        *x = (int)lround(px) + random.below(5) - 2;
        *y = (int)lround(py) + random.below(5) - 2;
    }

    void change_view() {
        Figure *figure = document->figure;
        switch (random.below(8)) {
        case 0: {
            const int x = 200 + random.below(600), y = 200 + random.below(600);
            set_figure_origin(figure, x, y);
            log << "origin " << x << "," << y << "\n";
            break;
        }
        case 1:
            figure->y_flip = !figure->y_flip;
            log << "y flip " << figure->y_flip << "\n";
            break;
        case 2:
            figure->grid_magnetism = random.below(2);
            figure->grid_shape = random.below(3);
            figure->grid_step = random.below(2) ? 0.5 : 1.0;
            log << "grid " << figure->grid_magnetism << " kind " << figure->grid_shape << " step "
                << figure->grid_step << "\n";
            break;
        case 3:
            figure->modes.drag_figure = random.below(2);
            figure->modes.selection_rect = random.below(2);
            log << "view drag " << figure->modes.drag_figure << " rectangle " << figure->modes.selection_rect << "\n";
            break;
        default: break;
        }
    }

    void gesture() {
        static const int MODIFIERS[] = {0, 0, 0, POINTER_MODIFIER_SHIFT, POINTER_MODIFIER_CTRL,
                                        POINTER_MODIFIER_CTRL | POINTER_MODIFIER_SHIFT};
        const int tool = TOOLS[random.below((int)(sizeof TOOLS / sizeof TOOLS[0]))];
        set_current_tool(document, tool, -1, nullptr);
        int x = 0, y = 0;
        target(&x, &y);
        int modifiers = MODIFIERS[random.below(6)];
        log << "tool " << tool << " press " << x << "," << y << " modifiers " << modifiers;
        document_pointer_move(document, 0, modifiers, x, y);
        document_pointer_press(document, 1, modifiers, x, y);
        for (int i = 0, moves = random.below(7); i < moves; ++i) {
            switch (random.below(12)) {
            case 0:
                log << " escape";
                strike_key(document, FIGURE_KEY_ESCAPE);
                continue;
            case 1:
                log << " second press";
                document_pointer_press(document, 1, modifiers, x, y);
                continue;
            case 2:
                log << " repeats";
                repeat_document_drag_step(document);
                repeat_document_pointer_move(document);
                continue;
            case 3:
                log << " leave";
                clear_hover(document);
                continue;
            case 4:
                log << " ctrl key";
                document_key_press(document, FIGURE_KEY_CTRL);
                document_pointer_move(document, 1, modifiers | POINTER_MODIFIER_CTRL, x, y + 1);
                document_key_release(document, FIGURE_KEY_CTRL);
                continue;
            case 5:
                modifiers ^= POINTER_MODIFIER_SHIFT;
                log << " shift " << modifiers;
                break;
            default: break;
            }
            if (random.below(2)) {
                x += random.below(11) - 5;
                y += random.below(11) - 5;
            } else {
                target(&x, &y);
            }
            log << " move " << x << "," << y;
            document_pointer_move(document, 1, modifiers, x, y);
        }
        if (random.below(8) == 0) x = random.below(2) ? -4000 : 5000;
        log << " release " << x << "," << y << "\n";
        document_pointer_release(document, 1, modifiers, x, y);
        // A text left in edit closes as the host's editor closes it.
        if (is_document_text_edited(document)) {
            commit_document_text_edit(document);
            if (has_open_undo_point(document)) commit_undo_point(document);
        }
    }

    void check_released() {
        Figure *figure = document->figure;
        if (figure->pointer.pressed || figure->drag.grabbed || figure->drag.moved.count > 0)
            fault = "the press is not over after its release";
        else if (has_open_undo_point(document))
            fault = "an undo point is left open";
        else if (!graph_fault(figure->objects).empty())
            fault = "the graph is broken: " + graph_fault(figure->objects);
    }

    // Undo back to `before` and redo to `after`, with a key held over the
    // gesture: the key and the gesture may each make a step.
    void check_held_key(const std::string &before, int depth_before) {
        const std::string after = saved(document);
        const int made = depth() - depth_before;
        int undone = 0;
        while (undone < made && saved(document) != before && undo_document(document) == 1) ++undone;
        if (!same_but_rounding(before, saved(document))) {
            show_difference("undone", before, saved(document));
            fault = "undo does not come back to the document before the held key";
            return;
        }
        for (int i = 0; i < undone; ++i) redo_document(document);
        if (!same_but_rounding(after, saved(document))) fault = "redo does not come back after the held key";
    }

    void step() {
        change_view();
        const std::string before = saved(document);
        const UndoStep *top = top_step(document);
        const int depth_before = depth();
        int held = -1;
        if (random.below(6) == 0) {
            held = HELD_KEYS[random.below((int)(sizeof HELD_KEYS / sizeof HELD_KEYS[0]))];
            log << "key " << held << " down\n";
            document_key_press(document, held);
        }
        gesture();
        if (held >= 0) {
            log << "key up\n";
            document_key_release(document, held);
        }
        check_released();
        if (!fault.empty()) return;
        if (held >= 0) {
            check_held_key(before, depth_before);
            return;
        }
        const std::string after = saved(document);
        const UndoStep *made = top_step(document);
        if (made == top) {
            if (!same_but_rounding(before, after)) {
                show_difference("without a step", before, after);
                fault = "the gesture changed the document without an undo step";
            }
            return;
        }
        if (!reopens_alike(document)) {
            fault = "the saved document does not open alike";
            return;
        }
        // A refused second press after Escape may make two steps.
        if (made->next == top) fault = undo_redo_fault(document, before, after);
    }

    // What a click will act on is what the hover designated: the pointer
    // tool's selection, a free-object tool's edited text (or what it shows);
    // a click that makes a new object was announced as new.
    void hint_step() {
        Figure *figure = document->figure;
        const bool free_tool = random.below(2);
        const int tool = free_tool ? FREE_OBJECT_TOOLS[random.below(5)] : TOOL_POINTER;
        set_current_tool(document, tool, 0, nullptr);
        int x = 0, y = 0;
        target(&x, &y);
        log << "hint of tool " << tool << " at " << x << "," << y << "\n";
        const std::string before = saved(document);
        document_pointer_move(document, 0, 0, x, y);
        const std::vector<FigureObject *> hovered = hovered_objects(figure);
        const int announced_new = figure->hover.new_flag;
        // Over a handle the hint names what a drag would change there (a
        // container's corner before the arc under it), not the click.
        const PointerDisplay &display = figure->display;
        const bool handle = display.segment_count > 0 || display.point_count > 0 || display.quad_present;
        std::vector<FigureObject *> unselected;
        for (FigureObject *o = figure->objects->first; o; o = o->next)
            if (!(o->flags & STATE_SELECTED)) unselected.push_back(o);
        const int count = figure->objects->count;
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
        if (!free_tool && !handle) {
            // Polygon edges and the facets of solids share their owner's
            // selection.
            for (FigureObject *o = figure->objects->first; o && fault.empty(); o = o->next)
                if ((o->flags & STATE_SELECTED) && holds(unselected, o) && !holds(hovered, o) &&
                    o->kind != KIND_LINE_EDGE_OF_POLYGON && o->kind != KIND_FACET_OF_POLYHEDRON &&
                    o->kind != KIND_FACET_OF_NET)
                    fault = "the click selects an object the hover did not designate";
        } else if (free_tool) {
            FigureObject *edited = get_edited_text_object(figure);
            const bool made = figure->objects->count > count;
            FigureObject *shown = nullptr;
            if (edited && !made && !holds(hovered, edited) &&
                !((get_displayed_number(edited, &shown) || get_displayed_expression(edited, &shown)) &&
                  holds(hovered, shown)))
                fault = "the click edits a text the hover did not designate";
            else if (edited && !made && announced_new)
                fault = "the hover announced a new object where the click edits one";
            else if (made && !announced_new)
                fault = "the click makes an object the hover did not announce";
        }
        if (is_document_text_edited(document)) {
            commit_document_text_edit(document);
            if (has_open_undo_point(document)) commit_undo_point(document);
        }
        set_current_tool(document, TOOL_POINTER, 0, nullptr);
        if (saved(document) != before && can_undo(document)) undo_document(document);
        // The page is shown again after the undo, as the view's redraw does,
        // and the pointer leaves: the next step's hover is made afresh where
        // its click will be, not kept from a move to a page pixel the pointer
        // already stands on (in the turned view neighbouring screen pixels
        // may show one page pixel, and the hover stays with the first).
        evaluate_all_objects(figure->objects, nullptr);
        clear_hover(document);
        document_pointer_move(document, 0, 0, 5, 5);
    }
};

uint64_t seed_of(uint64_t seed) { return seed < FIRST_SEED ? FIRST_SEED + seed - 1 : seed; }

std::string run_gestures(uint64_t asked, int steps, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed);
    if (!run.document) return "no document";
    for (int i = 0; i < steps && run.fault.empty(); ++i) run.step();
    if (run.fault.empty()) return "";
    if (verbose) fprintf(stderr, "%s", run.log.str().c_str());
    std::string log = run.log.str();
    if (log.size() > 3000) log = "..." + log.substr(log.size() - 3000);
    return "seed " + std::to_string(seed) + ": " + run.fault + "\n" + log;
}

std::string run_hints(uint64_t asked, int steps, bool verbose) {
    const uint64_t seed = seed_of(asked);
    Run run(seed);
    if (!run.document) return "no document";
    for (int i = 0; i < steps && run.fault.empty(); ++i) run.hint_step();
    if (run.fault.empty()) return "";
    std::string log = run.log.str();
    if (log.size() > 3000) log = "..." + log.substr(log.size() - 3000);
    return "seed " + std::to_string(seed) + ": " + run.fault + "\n" + log;
}

}  // namespace

TEST(PointerGestureStress, GesturesEndTheirPressAndUndoExactly) {
    EnglishApplication application;
    run_stress_seeds("POINTER_STRESS", 30, 40, run_gestures);
}

TEST(PointerGestureStress, ClicksActOnWhatTheHoverDesignated) {
    EnglishApplication application;
    run_stress_seeds("POINTER_HINT_STRESS", 8, 100, run_hints);
}
