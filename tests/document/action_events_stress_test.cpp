// Seeded random runs over the action objects of a figure: a point whose x
// coordinate a number reads, an action on that number (onPositive hides one
// point, onNegative and onNul show it) and an action on a boolean read from
// it whose every firing flips the visibility of another point. The point is
// moved by steps and by drags, steps are undone and redone, the document is
// saved and opened again, the clock runs. After every operation each action
// has fired exactly once per change of what it watches: the first point is
// hidden exactly while the coordinate is positive, the second exactly while
// the boolean is true.
// ACTION_EVENTS_STRESS_RUNS, _STEPS, _FIRST_SEED and _VERBOSE ask for others.
#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/geometry/family_payloads.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_state.h"
#include "core/objects/number_objects.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/text_payloads.h"
#include "core/objects/action_arguments.h"
#include "core/objects/action_tables.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"
#include "tests/support/written_figure.h"

#include <gtest/gtest.h>
#include <math.h>
#include <sstream>
#include <string.h>
#include <string>

namespace {

// The figure the runs act on. The scripts name objects by their identifier attributes, and so does
// object() below: 82 is the moved point, 84 the boolean, 90 the point the sign hides, 91 the point
// the boolean flips, 92 and 93 the points the two buttons flip, 94 the toggle button and 95 the
// auto-up one. Undo is enabled in the settings, so steps can be undone.
const char WATCHED_XML[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<vuv_data>
<cps_document version="1.0.0 (1)" platform="Windows">
<cps_properties>
</cps_properties>
<![CDATA[
<de_figure version="1.0.1.228" format="1.0">
create_freepoint(1,-1,0);
set_attributes(1,identifier="82",layer="2");
create_nb_xcoord(2,1);
set_attributes(2,identifier="83",layer="2");
create_freepoint(3,-5,5);
set_attributes(3,identifier="90",layer="2");
create_freepoint(4,5,5);
set_attributes(4,identifier="91",layer="2");
create_nb_not(5,2);
set_attributes(5,identifier="84",layer="2");
create_action(6,2,"onPositive(hide_objects($90));onNegative(show_objects($90));onNul(show_objects($90));");
set_attributes(6,layer="2");
create_action(7,5,"onTrue(toggle_objects_visibility($91));onFalse(toggle_objects_visibility($91));");
set_attributes(7,layer="2");
create_freepoint(8,-5,-2);
set_attributes(8,identifier="92",layer="2");
create_freepoint(9,5,-2);
set_attributes(9,identifier="93",layer="2");
create_button_icon(10,-6,-6,2,1,"icons/a.png");
set_attributes(10,identifier="94",layer="2",command="onDown(toggle_objects_visibility($92));onUp(toggle_objects_visibility($92));",buttonstylestate="toggle_button|released");
create_button_icon(11,3,-6,2,1,"icons/b.png");
set_attributes(11,identifier="95",layer="2",command="onDown(toggle_objects_visibility($93));onUp(toggle_objects_visibility($93));",buttonstylestate="auto_up_toggle_button|released");
</de_figure>
<cg_view version="1.0.1" format="1.0">
</cg_view>
]]>
<cps_document_structure format="0.1">
	<layout><size width="20cm" height="15cm"/></layout>
	<layerlist><layer id="1"/><layer id="2"/></layerlist>
	<pagelist>
		<page><name>Page 1</name><layers><layer id="2" main="true"/><layer id="1"/></layers></page>
	</pagelist>
</cps_document_structure>
<cps_settings format="0.2"><undoredo enabled="true"/></cps_settings>
</cps_document>
</vuv_data>
)xml";

// Opens the saved text on a fixed flat view: 20 pixels per cm with the origin at pixel (500, 500).
// A figure point (x, y) is then at pixel (500 + 20x, 500 - 20y); for example x = -2 lands on pixel
// 460.
CoreDocument *OpenOnPlainView(const std::string &xml) {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    // A text that does not load frees the new document and yields null, so callers only ever hold
    // a whole document.
    if (load_document_xml(document, (int)xml.size(), xml.data()) != 1) {
        free_document(document);
        return nullptr;
    }
    // Loading must not count as a step the first undo could take back.
    reset_document_undo(document);
    Figure *figure = document->figure;
    figure->view_3d = 0;
    figure->width = figure->height = 1000;
    figure->pixels_per_cm_x = figure->pixels_per_cm_y = 20;
    set_figure_scale(figure, 1.0);
    set_figure_origin(figure, 500, 500);
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    return document;
}

// One seeded run. It owns the document and frees it on destruction, and it keeps a log of every
// operation for the failure message.
struct Run {
    StressRandom random;
    bool verbose;
    std::ostringstream log;
    CoreDocument *document = nullptr;
    double clock = 0;

    // Stream 53 of the seed keeps each seed's operations reproducible.
    Run(uint64_t seed, bool say) : random(seed, 53), verbose(say) {}
    ~Run() { free_document(document); }

    Figure *figure() const { return document->figure; }
    FigureObject *object(int id) const { return find_object_by_id(figure()->objects, id); }
    // What a frame shows: the whole figure brought up to date.
    void settle() { write_buffer(figure()); }

    // Gives "" when every watched object agrees with what its trigger holds, or a description of
    // each mismatch.
    std::string check() {
        // Hidden states are read only after the whole figure is brought up to date, as a frame
        // would be.
        settle();
        FigureObject *moved = object(82), *sign = object(90), *flip = object(91), *boolean = object(84);
        if (!moved || !sign || !flip || !boolean) return "an object went";
        Point2D at = {0, 0};
        if (read_point_position(moved, &at) != 1) return "the point has no place";
        evaluate_object(boolean);
        const NumberValue *value = get_number_data(boolean);
        if (!value || value->state != NUMBER_DEFINED) return "the boolean is undefined";
        // The 1e-8 threshold makes x = 0 count as not positive, matching onNul, which shows the
        // point.
        const bool positive = at.x > 1e-8, truth = fabs(value->value) > 1e-8;
        if (verbose) {
            log << "   x " << at.x << " b " << value->value << " hidden " << is_object_hidden(figure(), sign)
                << is_object_hidden(figure(), flip);
            for (FigureObject *o = figure()->objects->first; o; o = o->next)
                if (const ActionTable *t = get_action_data(o)) log << " reason " << (t->reason ? t->reason : "-");
            if (FigureObject *b = object(94)) log << " toggle " << get_button_data(b)->state << " point " << (object(92) ? is_object_hidden(figure(), object(92)) : -1);
            log << "\n";
        }
        std::ostringstream fault;
        // The sign's point must be hidden exactly while x is positive.
        if ((is_object_hidden(figure(), sign) == 1) != positive)
            fault << "x " << at.x << " but the sign's point is " << (positive ? "shown" : "hidden") << "; ";
        FigureObject *toggle = object(94), *toggled = object(92), *held = object(93);
        const ButtonData *button = toggle ? get_button_data(toggle) : nullptr;
        if (!button || !toggled || !held) return "a button or its point went";
        // The toggle's point must be hidden exactly while the button is down.
        if ((is_object_hidden(figure(), toggled) == 1) != (button->state == BUTTON_PUSHED))
            fault << "the toggle is " << (button->state == BUTTON_PUSHED ? "down" : "up") << " but its point is "
                  << (is_object_hidden(figure(), toggled) ? "hidden" : "shown") << "; ";
        // An auto-up button's onDown and onUp each flip its point, so after a full click the point
        // must be shown again.
        if (is_object_hidden(figure(), held) == 1) fault << "the auto-up button's point stays hidden; ";
        // The flipped point must be hidden exactly while the boolean is nonzero.
        if ((is_object_hidden(figure(), flip) == 1) != truth)
            fault << "boolean " << value->value << " but the flipped point is "
                  << (truth ? "shown" : "hidden") << "; ";
        return fault.str();
    }

    // The $id references of every script the objects after `last` carry must
    // name objects after it too: a copy acts on the copied objects.
    std::string checkCopiedScripts(FigureObject *last, const char *what) {
        // Objects after `last` are the ones the copy added. With `last` null, every object counts
        // as added.
        std::ostringstream fault;
        auto copied = [&](int id) {
            for (FigureObject *o = last ? last->next : figure()->objects->first; o; o = o->next)
                if (o->id == id) return true;
            return false;
        };
        int scripts = 0;
        for (FigureObject *o = last ? last->next : figure()->objects->first; o; o = o->next) {
            char *text = nullptr;
            if (read_object_action_text(o, &text) != 1 || !text) continue;
            ++scripts;
            ActionTable table;
            // The table is zeroed before reading so that clear_action_table afterwards finds only
            // what the read put there.
            zero_block(sizeof table, &table);
            read_action_table_text(&table, text, nullptr);
            for (int r = 0; r < table.row_count; ++r) {
                const char *start = nullptr, *end = nullptr;
                int id = 0;
                // References are found one index at a time until find_action_reference answers 0.
                for (int n = 0; find_action_reference(table.rows[r].arguments, n, &start, &end, &id); ++n)
                    if (!copied(id)) fault << what << ": the copied script " << text << " names $" << id << "; ";
            }
            clear_action_table(&table);
            release_block(text);
        }
        // Fewer than four copied scripts means the copy missed some of the figure's two actions
        // and two buttons.
        if (scripts < 4) fault << what << ": " << scripts << " scripts copied; ";
        return fault.str();
    }

    // below(5) gives 0..4, so x is one of -2..2: negative, zero and positive all come up. For
    // example, 2 gives 0.
    static double someX(StressRandom &random) { return random.below(5) - 2.0; }

    // Copy faults pile up across steps; run_seed adds them to each check, so the first one ends
    // the run.
    std::string copyFault;

    void step() {
        // Eleven cases: 9–10 copy, 7–8 click a button, 0 step, 1 drag, 2 undo, 3 redo, 4 save and
        // reopen, 5 tick; 6 falls to the default frame.
        switch (random.below(11)) {
        case 9:
        case 10: {
            const bool page = random.below(2) == 0;
            // The last object before the copy marks where the copied objects start.
            FigureObject *last = figure()->objects->last;
            int made = 0;
            if (page) {
                made = duplicate_page(document);
            } else {
                select_all(document);
                made = copy_selection(document) == 1 && paste_clipboard(document) == 1;
            }
            log << (page ? "duplicate the page " : "copy and paste everything ") << made << "\n";
            // The scripts are checked before the undo removes the copy again.
            if (made) {
                copyFault += checkCopiedScripts(last, page ? "duplicate" : "paste");
                // The copy goes again: the checks follow the originals.
                log << "  undo " << undo_document(document) << "\n";
            }
            clear_selection(document);
            break;
        }
        case 7:
        case 8: {
            const bool toggle = random.below(2) == 0;
            // Button centres in figure units. For the toggle, px = 500 - 5·20 = 400 and py = 500 +
            // 5.5·20 = 610; the auto-up button is at px 580.
            const double cx = toggle ? -5 : 4, cy = -5.5;
            const int px = (int)lround(500 + cx * 20), py = (int)lround(500 - cy * 20);
            log << "click the " << (toggle ? "toggle" : "auto-up") << " button\n";
            document_pointer_move(document, 1, 0, px, py);
            document_pointer_press(document, 1, 0, px, py);
            // One click in three is released 60 pixels (3 cm) below the press.
            if (random.below(3) == 0) {
                // Off the button before the release: a toggle does nothing,
                // the auto-up one still comes up.
                document_pointer_move(document, 1, 0, px, py + 60);
                log << "  released off it\n";
                document_pointer_release(document, 1, 0, px, py + 60);
            } else {
                document_pointer_release(document, 1, 0, px, py);
            }
            break;
        }
        case 0: {
            const double x = someX(random);
            log << "step to " << x << "\n";
            // The change is wrapped in an undo point so that it is exactly one step for undo and
            // redo.
            begin_undo_point(document, 0);
            const Point2D to = {x, 0};
            change_point_position(object(82), &to);
            commit_undo_point(document);
            break;
        }
        case 1: {
            Point2D at = {0, 0};
            read_point_position(object(82), &at);
            const double x = someX(random);
            log << "drag from " << at.x << " to " << x << "\n";
            // The press lands on the point itself. y stays 0 because every step and drag keeps the
            // point on the x axis.
            const int px = (int)lround(500 + at.x * 20), py = 500;
            document_pointer_move(document, 1, 0, px, py);
            document_pointer_press(document, 1, 0, px, py);
            // Between 1 and 3 moves, evenly spaced; the last one reaches x, so the release lands
            // where the moves end.
            const int steps = 1 + random.below(3);
            for (int i = 1; i <= steps; ++i)
                document_pointer_move(document, 1, 0, (int)lround(500 + (at.x + (x - at.x) * i / steps) * 20), py);
            document_pointer_release(document, 1, 0, (int)lround(500 + x * 20), py);
            break;
        }
        case 2:
            // The undo's answer is only logged, since an empty history is an ordinary outcome.
            log << "undo " << undo_document(document) << "\n";
            break;
        case 3:
            log << "redo " << redo_document(document) << "\n";
            break;
        case 4: {
            log << "save and open\n";
            const std::string xml = saved_document_xml(document);
            // The old document is freed only once the reopened one loaded; a failed open keeps the
            // run on the old one.
            CoreDocument *reopened = OpenOnPlainView(xml);
            if (reopened) {
                free_document(document);
                document = reopened;
            } else {
                log << "  (did not open)\n";
            }
            break;
        }
        case 5:
            // The clock only advances, 40 per tick.
            clock += 40;
            log << "tick\n";
            advance_document_clock(document, clock);
            break;
        default:
            log << "frame\n";
            settle();
            break;
        }
    }
};

// Checks the freshly opened state first, then stops at the first fault. The result carries the
// seed and the log, and it is "" when the run passes.
std::string run_seed(uint64_t seed, int steps, bool verbose) {
    Run run(seed, verbose);
    run.document = OpenOnPlainView(WATCHED_XML);
    if (!run.document) return "the document does not open";
    std::string fault = run.check();
    for (int i = 0; i < steps && fault.empty(); ++i) {
        run.step();
        // Added copy faults fail the step even when the visibilities agree.
        fault = run.copyFault + run.check();
    }
    // Verbose runs print their log even when they pass.
    if (verbose) fprintf(stderr, "seed %llu\n%s", (unsigned long long)seed, run.log.str().c_str());
    return fault.empty() ? "" : "seed " + std::to_string(seed) + ": " + fault + "\n" + run.log.str();
}

}  // namespace

TEST(ActionEventsStress, EachChangeFiresItsEventOnce) {
    EnglishApplication application;
    // Runs the seeds under the ACTION_EVENTS_STRESS prefix, 10 runs of 40 steps unless its
    // variables ask for others.
    run_stress_seeds("ACTION_EVENTS_STRESS", 10, 40, run_seed);
}

