// Seeded random runs of the document's own operations, through the entries
// the menus and panels call: pages added, duplicated, removed and moved,
// attributes and style colours of the selection, page appearances, layers
// and background editing, view locks, object states (hidden, locks),
// comments and scripts, reordering and alignment, deletion with dependants,
// keys, copy and paste, redefinition, text edits (in place too), sliders and
// tokens dragged, scores, the document's dialogs and construction tools
// (some left half-way), interleaved with runs of undo and redo. Each undo
// must give back the saved text before the step it takes back (after a redo,
// the text the redo started from), each redo the text after it but for the
// page shown, which a redo leaves alone; the user-change counters, which
// undo never rewinds, are left out, and the saved settings that take no step
// (properties, page size, score maximum, switches) must stay as they are.
// After each operation the graph must be whole and the document must open
// again alike.
// 100 runs of 40 operations by default; UNDO_STRESS_RUNS, UNDO_STRESS_STEPS
// and UNDO_STRESS_FIRST_SEED ask for others, UNDO_STRESS_VERBOSE prints each
// operation, UNDO_STRESS_STATS how often each kind made a step, and
// UNDO_STRESS_DUMP=file writes the texts around a step that does not redo
// (or the text before an operation whose document does not open alike).
// The runs whose undos may come during a drag take UNDO_STRESS_DRAG_RUNS,
// UNDO_STRESS_DRAG_STEPS and UNDO_STRESS_DRAG_FIRST_SEED.
#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/base/tool_ids.h"
#include "core/base/tool_settings.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/geometry/point_objects.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/object_properties.h"
#include "core/model/object_styles.h"
#include "core/model/picking.h"
#include "core/model/timers.h"
#include "core/model/selection_arrangement.h"
#include "core/model/selection_attributes.h"
#include "core/model/text_editing.h"
#include "core/objects/text_payloads.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/graph_soundness.h"
#include "tests/support/rich_figure.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

// The shared small figure of most kinds (rich_figure.h), with a container
// and a free text.
const char FIGURE[] =
    RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    RICH_FIGURE_CONTAINER_AND_TEXT_STATEMENTS
    RICH_FIGURE_END;

// The tools the runs build with: constructions, the state tools (hide,
// locks, score, container choice), tokens, containers, sliders, texts and
// redefinition.
const int TOOLS[] = {TOOL_POINT,          TOOL_POINT_ON,       TOOL_SEGMENT,          TOOL_LINE,
                     TOOL_CIRCLE,         TOOL_POINT_MIDDLE,   TOOL_POINT_INTER,      TOOL_TRIANGLE,
                     TOOL_RP_SQUARE,      TOOL_AXIAL_SYMETRY,  TOOL_TRANSLATION,      TOOL_LENGTH,
                     TOOL_DISTANCE,       TOOL_AREA,           TOOL_FREE_NUMBER,      TOOL_SLIDER,
                     TOOL_CONTAINER,      TOOL_BLOCK_PATTERN,  TOOL_TANGRAM_BLOCK,    TOOL_TEMPLATE,
                     TOOL_MASK,           TOOL_LOCK_MOVE,      TOOL_LOCK_EDIT,        TOOL_SELECT_SCORE,
                     TOOL_CONTAINER_CHOOSE, TOOL_REDEFINITION, TOOL_TEXT,             TOOL_SET_PEN_COLOR,
                     TOOL_SET_FILL_COLOR, TOOL_SET_PEN_SIZE,   TOOL_USER_CHANGE_COUNTER, TOOL_ANIMATE,
                     TOOL_CONTAINER_PROPERTY, TOOL_CARDINAL,   TOOL_INSIDE_COUNTER,   TOOL_MACRO_INSTANCIATION,
                     TOOL_DELETE,         TOOL_EXPRESSION,     TOOL_BUTTON,           TOOL_QCM,
                     TOOL_TEXT_ZONE,      TOOL_PUSH_BUTTON,    TOOL_ACTION_BUTTON};

// The lines where two texts part, on stderr.
void show_lines(const std::string &what, const std::string &first, const std::string &second) {
    std::vector<std::string> a, b;
    std::istringstream in_a(first), in_b(second);
    for (std::string line; std::getline(in_a, line);) a.push_back(line);
    for (std::string line; std::getline(in_b, line);) b.push_back(line);
    size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    while (tail + head < a.size() && tail + head < b.size() && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    fprintf(stderr, "%s, line %zu on:\n", what.c_str(), head + 1);
    for (size_t i = head; i + tail < a.size() && i < head + 12; ++i) fprintf(stderr, "- %s\n", a[i].c_str());
    for (size_t i = head; i + tail < b.size() && i < head + 12; ++i) fprintf(stderr, "+ %s\n", b[i].c_str());
}

// The saved settings, which take no undo step and which undo and redo
// leave as they are: the document's properties, the page size, the score's
// maximum, the blocks, tooltips, pages browser and animated switches. Split
// from the text (the text without them, or them alone).
bool is_setting_line(const std::string &line) {
    for (const char *tag : {"<size width=", "<tooltips ", "<pagesbrowser ", "<blocks ", "<animated>"})
        if (line.find(tag) != std::string::npos) return true;
    return false;
}
std::string split_settings(const std::string &text, bool settings) {
    std::istringstream in(text);
    std::string kept;
    bool properties = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("</cps_properties>") != std::string::npos) properties = false;
        // The score's maximum is a setting; its value is the score object's.
        if (line.find("<score ") != std::string::npos) {
            const size_t maximum = line.find(" max=\""), end = maximum == std::string::npos ? maximum : line.find('"', maximum + 6);
            const size_t value = line.find('>'), value_end = line.find("</score>");
            if (settings && end != std::string::npos) kept += line.substr(maximum, end + 1 - maximum) + "\n";
            if (!settings && value_end != std::string::npos && value < value_end)
                kept += "score " + line.substr(value + 1, value_end - value - 1) + "\n";
            continue;
        }
        const bool setting = properties || is_setting_line(line);
        if (line.find("<cps_properties>") != std::string::npos) properties = true;
        if (setting == settings) kept += line + "\n";
    }
    return kept;
}
std::string without_settings(const std::string &text) { return split_settings(text, false); }
std::string settings_in(const std::string &text) { return split_settings(text, true); }

// The saved text the steps are compared on.
std::string saved(CoreDocument *document) {
    std::string text;
    if (!saved_document(document, &text)) return "(not saved)";
    return text;
}

int undo_depth(CoreDocument *document) {
    int depth = 0;
    for (const UndoStep *s = document->undo_history ? document->undo_history->undo_stack : nullptr; s; s = s->next)
        ++depth;
    return depth;
}

// How often each kind of operation made a step, and how many undos and
// redos were compared, for UNDO_STRESS_STATS.
std::map<std::string, int> &made_steps() {
    static std::map<std::string, int> counts;
    return counts;
}

int redo_depth(CoreDocument *document) {
    int depth = 0;
    for (const UndoStep *s = document->undo_history ? document->undo_history->redo_stack : nullptr; s; s = s->next)
        ++depth;
    return depth;
}

struct Run {
    CoreDocument *document = nullptr;
    StressRandom random;
    // When the run saves: a stream of its own, so that the operations of a
    // seed stay what they were.
    StressRandom saves;
    // Whether undos may come during a drag, and where those drags go: a
    // stream of its own, so that the other runs stay what they were.
    bool drags_halfway = false;
    StressRandom halfway;
    std::string at_save;   // the text of the last save, "" before one
    bool verbose;
    std::ostringstream log;
    // The steps made, with the texts around them, as the history should hold
    // them: taken back by undo, made again by redo. Steps the run could not
    // follow (none or two from one operation) lie under `known_from`.
    struct Step {
        std::string before, after, name;
    };
    std::vector<Step> done, undone;
    int known_from = 0;  // depth of the undo stack where `done` starts

    Run(uint64_t seed, bool say, bool drags = false)
        : random(seed, 7), saves(seed, 13), drags_halfway(drags), halfway(seed, 17), verbose(say) {
        document = create_document();
        if (!document) return;
        paste_figure_text(document->figure, nullptr, (int)sizeof FIGURE - 1, FIGURE);
        const std::string text = saved(document);
        int reason = 0;
        load_document_xml_reason(document, (int)text.size(), text.data(), &reason);
        set_view();
        evaluate_all_objects(document->figure->objects, nullptr);
        // A third of the runs start with the figure copied onto a second
        // page, a third with points and a segment on the shared background.
        if (seed % 3 == 1) {
            duplicate_page(document);
            set_view();
        } else if (seed % 3 == 2) {
            set_background_editing(document, 1);
            set_current_tool(document, TOOL_SEGMENT, -1, nullptr);
            click(300, 700);
            click(420, 760);
            set_current_tool(document, TOOL_POINT, -1, nullptr);
            click(700, 300);
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            set_background_editing(document, 0);
            set_view();
        }
        evaluate_all_objects(document->figure->objects, nullptr);
        reset_document_undo(document);
        if (verbose)
            fprintf(stderr, "start: %d objects, %d pages, page %d\n", document->figure->objects->count,
                    get_page_count(document), get_current_page_number(document));
    }
    ~Run() { free_document(document); }

    void set_view() { see_figure_flat(document->figure); }

    void say(const std::string &what) {
        log << what << "\n";
        if (verbose) fprintf(stderr, "do %s\n", what.c_str());
    }

    // A pixel on or near something in the figure, or anywhere in the middle.
    void target(int *x, int *y) {
        Figure *figure = document->figure;
        std::vector<FigureObject *> objects;
        for (FigureObject *o = figure->objects->first; o; o = o->next) objects.push_back(o);
        *x = 250 + random.below(500);
        *y = 250 + random.below(500);
        if (objects.empty() || random.below(5) == 0) return;
        FigureObject *object = objects[(size_t)random.below((int)objects.size())];
        std::vector<Point2D> points = places_of_object_and_parents(object);
        if (points.empty()) return;
        Point2D chosen = points[(size_t)random.below((int)points.size())];
        if (points.size() >= 2 && random.below(2)) {
            const Point2D b = points[(size_t)random.below((int)points.size())];
            chosen = Point2D{(chosen.x + b.x) / 2, (chosen.y + b.y) / 2};
        }
        double px = 0, py = 0;
        if (!isfinite(chosen.x) || !isfinite(chosen.y) || !figure_coord_to_pixel(figure, &px, 'x', chosen.x) ||
            !figure_coord_to_pixel(figure, &py, 'y', chosen.y) || fabs(px) > 3000 || fabs(py) > 3000)
            return;
        *x = (int)lround(px);
        *y = (int)lround(py);
    }

    void click(int x, int y, int modifiers = 0) {
        document_pointer_move(document, 0, modifiers, x, y);
        document_pointer_press(document, 1, modifiers, x, y);
        document_pointer_release(document, 1, modifiers, x, y);
    }
    void drag(int x, int y, int to_x, int to_y, int modifiers) {
        document_pointer_move(document, 0, modifiers, x, y);
        document_pointer_press(document, 1, modifiers, x, y);
        document_pointer_move(document, 1, modifiers, (x + to_x) / 2, (y + to_y) / 2);
        document_pointer_move(document, 1, modifiers, to_x, to_y);
        document_pointer_release(document, 1, modifiers, to_x, to_y);
    }
    // Something selected under a pixel (with the pointer tool, as the
    // menus act on the selection).
    void select_something(std::ostringstream &what) {
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        int x = 0, y = 0;
        const int count = 1 + random.below(3);
        clear_selection(document);
        for (int i = 0; i < count; ++i) {
            target(&x, &y);
            pick_objects_at_point(document, x, y, random.below(2));
            what << " at " << x << "," << y;
        }
    }
    int random_object_id() {
        std::vector<int> ids;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) ids.push_back(o->id);
        return ids.empty() ? 0 : ids[(size_t)random.below((int)ids.size())];
    }
    std::vector<FigureObject *> texts() {
        std::vector<FigureObject *> found;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (get_text_data(o)) found.push_back(o);
        return found;
    }

    // One operation, as a name for the log.
    std::string operation() {
        std::ostringstream what;
        const int choice = random.below(28);
        int x = 0, y = 0, to_x = 0, to_y = 0;
        switch (choice) {
        case 0:
        case 1:
        case 2: {
            const int tool = TOOLS[(size_t)random.below((int)(sizeof TOOLS / sizeof TOOLS[0]))];
            what << "tool " << tool;
            set_current_tool(document, tool, -1, nullptr);
            for (int i = 0, clicks = 1 + random.below(4); i < clicks; ++i) {
                target(&x, &y);
                what << " click " << x << "," << y;
                click(x, y);
            }
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            break;
        }
        case 20:
        case 23: {
            // Along the slider, or into and out of the container.
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            Figure *figure = document->figure;
            double px = 0, py = 0, qx = 0, qy = 0;
            switch (random.below(3)) {
            case 0:
                figure_coord_to_pixel(figure, &px, 'x', -4 + random.below(6));
                figure_coord_to_pixel(figure, &py, 'y', -3);
                figure_coord_to_pixel(figure, &qx, 'x', -4 + random.below(6));
                qy = py;
                break;
            case 1:
                target(&x, &y);
                px = x;
                py = y;
                figure_coord_to_pixel(figure, &qx, 'x', -5.5 + random.below(3));
                figure_coord_to_pixel(figure, &qy, 'y', 4 + random.below(2));
                break;
            default:
                figure_coord_to_pixel(figure, &px, 'x', -5);
                figure_coord_to_pixel(figure, &py, 'y', 4.5);
                target(&x, &y);
                qx = x;
                qy = y;
                break;
            }
            x = (int)lround(px), y = (int)lround(py), to_x = (int)lround(qx), to_y = (int)lround(qy);
            what << "drag " << x << "," << y << " to " << to_x << "," << to_y;
            drag(x, y, to_x, to_y, 0);
            break;
        }
        case 3:
        case 4: {
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            target(&x, &y);
            target(&to_x, &to_y);
            if (random.below(2)) {
                to_x = x + random.below(81) - 40;
                to_y = y + random.below(81) - 40;
            }
            const int modifiers = random.below(5) == 0 ? random.below(3) + 1 : 0;
            what << "drag " << x << "," << y << " to " << to_x << "," << to_y << " modifiers " << modifiers;
            drag(x, y, to_x, to_y, modifiers);
            break;
        }
        case 5: {
            what << "delete";
            select_something(what);
            if (random.below(2)) {
                delete_selection(document);
            } else {
                document_key_press(document, FIGURE_KEY_DELETE);
                document_key_release(document, FIGURE_KEY_DELETE);
            }
            break;
        }
        case 6: {
            what << "copy";
            select_something(what);
            copy_selection(document);
            if (random.below(3) == 0 && can_paste_dynamic(document) == 1) {
                what << " paste dynamic";
                paste_clipboard_dynamic(document);
            } else {
                what << " paste";
                paste_clipboard(document);
            }
            break;
        }
        case 7: {
            // The attributes panel on the selection.
            static const int IDS[] = {ATTRIBUTE_POINT_SHAPE, ATTRIBUTE_PEN_SIZE,    ATTRIBUTE_PEN_COLOR,
                                      ATTRIBUTE_FILLED,      ATTRIBUTE_FILL_COLOR,  ATTRIBUTE_FONT_SIZE,
                                      ATTRIBUTE_BOLD,        ATTRIBUTE_SLIDER_TICKS, ATTRIBUTE_ANIMATED,
                                      ATTRIBUTE_ANIMATION_SPEED, ATTRIBUTE_CONTAINER_GRID};
            const int id = IDS[random.below((int)(sizeof IDS / sizeof IDS[0]))];
            what << "attribute " << id;
            select_something(what);
            collect_selection_attributes(document, 1, 1);
            AttributeValue value = {};
            value.id = id;
            if (get_current_attribute(document, &value) == 1) {
                // What the panel offers: the eight point shapes, pen sizes
                // from 1, font sizes from 8, switches.
                switch (id) {
                case ATTRIBUTE_POINT_SHAPE: value.int_value = 1 + random.below(8); break;
                case ATTRIBUTE_PEN_SIZE: value.int_value = 1 + random.below(6); break;
                case ATTRIBUTE_FONT_SIZE: value.int_value = 8 + random.below(17); break;
                case ATTRIBUTE_SLIDER_TICKS: value.int_value = random.below(11); break;
                default: value.int_value = random.below(2); break;
                }
                value.ints[0] = 1 + random.below(4);
                value.ints[1] = 1 + random.below(4);
                // A colour is a whole one or, half the time, an opacity alone.
                if (id == ATTRIBUTE_PEN_COLOR || id == ATTRIBUTE_FILL_COLOR)
                    value.ints[COLOR_KEEP_RGB] = value.ints[1] % 2;
                value.real = 0.5 + random.below(8);
                for (int i = 0; i < 3; ++i) value.color[i] = random.below(5) / 4.0;
                value.color[3] = 1;
                value.text = nullptr;
                what << " value " << value.int_value;
                set_current_attribute(document, &value, 1);
            }
            break;
        }
        case 8: {
            // A colour of the style palette on the selection.
            what << "palette colour";
            select_something(what);
            Figure *figure = document->figure;
            int count = 0;
            if (fill_selection_set_with_selected(figure) == 1 && get_selection_set_count(figure, &count) == 1) {
                begin_undo_point(document, 0);
                const double shade = random.below(5) / 4.0;
                for (int i = 0; i < count; ++i) {
                    ObjectProperties record;
                    zero_block(sizeof record, &record);
                    record.request_mask = PROPERTY_GENERAL | PROPERTY_STYLE;
                    // 0x10: the object takes a fill colour.
                    if (get_selection_set_object_properties(figure, i, &record) == 1 &&
                        (record.style_mask & 0x10)) {
                        record.request_mask = PROPERTY_STYLE;
                        record.style.filled = 1;
                        record.style.fill_color[0] = shade;
                        record.style.fill_color[1] = 1 - shade;
                        record.style.fill_color[2] = 0.5;
                        record.style.fill_color[3] = 1.0;
                        set_selection_set_object_properties(figure, i, &record);
                    }
                    free_object_properties_strings(&record);
                }
                commit_undo_point(document);
            }
            break;
        }
        case 9: {
            // The object panel: states, comment, script.
            target(&x, &y);
            what << "listed at " << x << "," << y;
            if (list_objects_at_point(document, x, y) < 1) break;
            static const char *const SCRIPTS[] = {"onClick(hide_objects($1))", "", "onClick(goto_page(next))",
                                                  "onClick(goto_page(2))"};
            switch (random.below(6)) {
            case 4: {
                static const char *const QUESTIONS[] = {
                    "config(type=\"unique\");question(text=\"Q\");response(text=\"a\",correct=\"on\");",
                    "config(type=\"multiple\");question(text=\"R\");response(text=\"b\");"};
                what << " question";
                set_listed_object_mcq_config(document, 0, QUESTIONS[random.below(2)]);
                break;
            }
            case 5: {
                static const char *const EVENTS[] = {"onClick", "onDown", "onUp"};
                const char *event = EVENTS[random.below(3)];
                what << " event " << event;
                run_listed_object_event(document, 0, event);
                break;
            }
            case 0:
            case 1: {
                const int mask = 1 << random.below(4), values = random.below(2) ? mask : 0;
                what << " states " << mask << " " << values;
                set_listed_object_states(document, 0, mask, values);
                break;
            }
            case 2:
                what << " comment";
                set_listed_object_comment(document, 0, random.below(2) ? "a comment" : "");
                break;
            default: {
                // Half the scripts name objects of the figure, so that the
                // clicks above run the object commands on them.
                std::string script = SCRIPTS[random.below(4)];
                if (random.below(2)) {
                    static const char *const COMMANDS[] = {
                        "hide_objects($%)", "show_objects($%,300)", "toggle_objects_visibility($%)",
                        "locate_objects($%,\"1.5,-2\")", "valuate_objects($%,\"3,deg\")",
                        "valuate_objects($%,\"text\")", "increment_objects($%)", "lock_objects($%)",
                        "edit_lock_objects($%)", "animate_objects($%)", "delete_container_tokens($%)",
                        "pulse_objects($%,100,2)", "decrement_objects($%)"};
                    std::string command = COMMANDS[random.below((int)(sizeof COMMANDS / sizeof COMMANDS[0]))];
                    // Undo never rewinds a timer, by design: none is named.
                    std::vector<int> ids;
                    for (FigureObject *o = document->figure->objects->first; o; o = o->next)
                        if (!is_timer_object(o)) ids.push_back(o->id);
                    const int id = ids.empty() ? 0 : ids[(size_t)random.below((int)ids.size())];
                    command.replace(command.find('%'), 1, std::to_string(id));
                    static const char *const EVENTS[] = {"onClick", "onDown", "onUp"};
                    script = std::string(EVENTS[random.below(3)]) + "(" + command + ")";
                }
                what << " script " << script;
                set_listed_object_action(document, 0, script.c_str(), nullptr, -1);
                break;
            }
            }
            break;
        }
        case 10: {
            const int mode = random.below(3);
            what << (mode ? "align" : "reorder");
            select_something(what);
            if (mode) {
                const int align = 1 + random.below(8);
                what << " " << align;
                align_selection(document, align);
            } else {
                const int order = 1 + random.below(2);
                what << " " << order;
                reorder_selection(document, order);
            }
            break;
        }
        case 11:
        case 12: {
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            switch (random.below(8)) {
            case 0: what << "insert page"; insert_page(document); break;
            case 1: what << "duplicate page"; duplicate_page(document); break;
            case 2: what << "remove page"; remove_current_page(document); break;
            case 3: {
                const int to = 1 + random.below(get_page_count(document));
                what << "move page to " << to;
                move_current_page(document, to);
                break;
            }
            case 4: what << "next page"; clear_selection(document); goto_next_page(document); break;
            case 5: what << "previous page"; clear_selection(document); goto_previous_page(document); break;
            case 6: {
                const int on = random.below(2);
                what << "background layer " << on;
                set_page_background_layer(document, on);
                break;
            }
            default: {
                const int on = random.below(2);
                what << "background editing " << on;
                clear_selection(document);
                set_background_editing(document, on);
                break;
            }
            }
            set_view();
            break;
        }
        case 13: {
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            switch (random.below(5)) {
            case 0: {
                PageAppearance sheet, background;
                init_page_appearances(&sheet, &background);
                get_page_appearances(document, &sheet, &background);
                set_appearance_colour(&sheet, random.below(3) / 2.0, 0.5, 1, 1);
                const int all = random.below(2);
                what << "page colour all " << all;
                set_page_appearances(document, &sheet, &background, all);
                release_block(sheet.image_key);
                release_block(background.image_key);
                break;
            }
            case 1: what << "page palette"; set_page_style_palette(document, random.below(2)); break;
            case 2: what << "calculator modes"; set_page_calc_values_mode(document, random.below(2)); break;
            case 3: {
                static const char *const ACTIONS[] = {"onEnter(show_objects($1))", nullptr, "onEnter(goto_page(3))"};
                const int n = 1 + random.below(get_page_count(document));
                what << "page script of " << n;
                set_numbered_page_action(document, n, ACTIONS[random.below(3)]);
                break;
            }
            default: what << "toggle mode"; set_page_calc_toggle_mode(document, random.below(2)); break;
            }
            break;
        }
        case 14: {
            if (random.below(2)) {
                const int id = random_object_id();
                what << "score object " << id;
                set_document_score_object(document, id);
            } else {
                const int n = random.below(12) - 1;
                what << "score maximum " << n;
                set_document_score_max(document, n);
            }
            break;
        }
        case 15: {
            // The redefinition tool: a point, then where it goes.
            what << "redefine";
            set_current_tool(document, TOOL_REDEFINITION, -1, nullptr);
            target(&x, &y);
            target(&to_x, &to_y);
            what << " " << x << "," << y << " onto " << to_x << "," << to_y;
            click(x, y);
            document_pointer_move(document, 1, 0, (x + to_x) / 2, (y + to_y) / 2);
            click(to_x, to_y);
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            break;
        }
        case 16: {
            // A text's content typed anew, as the editor stores it.
            const std::vector<FigureObject *> found = texts();
            if (found.empty()) break;
            FigureObject *text = found[(size_t)random.below((int)found.size())];
            what << "text edit of " << text->id;
            begin_undo_point(document, 0);
            change_text_content(text, random.below(2) ? "<p>typed</p>" : "<p>other <b>words</b></p>");
            invalidate_text_layout(text, document->figure);
            commit_undo_point(document);
            break;
        }
        case 17: {
            const double width = 10 + random.below(20), height = 10 + random.below(20);
            what << "page size " << width << " " << height;
            set_document_page_size(document, width, height);
            set_view();
            break;
        }
        case 18:
        case 19: {
            int n = 1 + random.below(4);
            what << "undo " << n;
            if (drags_halfway && halfway.below(2) == 0) {
                undo_during_drag(what);
                if (!fault.empty()) break;
                --n;
            }
            for (int i = 0; i < n; ++i) undo_checked();
            break;
        }
        case 24: {
            // Keys on the selection: a slider's or number's value stepped,
            // digits, deletion.
            static const int KEYS[] = {FIGURE_KEY_PLUS,   FIGURE_KEY_MINUS, FIGURE_KEY_DELETE, FIGURE_KEY_BACKSPACE,
                                       FIGURE_KEY_ENTER,  FIGURE_KEY_DIGIT_0 + 3, FIGURE_KEY_DECIMAL, FIGURE_KEY_ESCAPE};
            const int key = KEYS[random.below((int)(sizeof KEYS / sizeof KEYS[0]))];
            what << "key " << key;
            select_something(what);
            document_key_press(document, key);
            document_key_release(document, key);
            break;
        }
        case 25: {
            // A construction left half-way, then undone: the undo lets go
            // of the construction first.
            const int tool = TOOLS[(size_t)random.below((int)(sizeof TOOLS / sizeof TOOLS[0]))];
            what << "half tool " << tool;
            set_current_tool(document, tool, -1, nullptr);
            target(&x, &y);
            what << " click " << x << "," << y;
            click(x, y);
            target(&x, &y);
            document_pointer_move(document, 0, 0, x, y);
            what << " then undo";
            undo_checked();
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            break;
        }
        case 26: {
            // A text opened in place by a double click, typed into, and
            // closed by the next edit or undone while open.
            const std::vector<FigureObject *> found = texts();
            if (found.empty()) break;
            FigureObject *text = found[(size_t)random.below((int)found.size())];
            Point2D at = {0, 0};
            const TextData *data = get_text_data(text);
            if (!data) break;
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            double px = 0, py = 0;
            at.x = data->position.x + data->width / 2;
            at.y = data->position.y + data->height / 2;
            figure_coord_to_pixel(document->figure, &px, 'x', at.x);
            figure_coord_to_pixel(document->figure, &py, 'y', at.y);
            x = (int)lround(px), y = (int)lround(py);
            what << "double click " << x << "," << y;
            document_pointer_press(document, 1, 0, x, y);
            document_pointer_release(document, 1, 0, x, y);
            document_pointer_double_click(document, 1, 0, x, y);
            document_pointer_release(document, 1, 0, x, y);
            if (FigureObject *edited = get_edited_text_object(document->figure)) {
                if (!has_open_undo_point(document)) open_text_edit_undo_point(document, 0);
                what << " typed";
                change_text_content(edited, "<p>typed in place</p>");
                invalidate_text_layout(edited, document->figure);
                if (random.below(2)) {
                    what << " then undo";
                    undo_checked();
                }
            }
            break;
        }
        case 27: {
            // The document's dialogs: settings outside the history.
            switch (random.below(6)) {
            case 0: {
                static const char *const TITLES[] = {"", "A title", "Another"};
                DocumentProperties properties = {TITLES[random.below(3)], random.below(2) ? "words" : "", nullptr};
                what << "properties " << properties.title;
                set_document_properties(document, &properties);
                break;
            }
            case 1: what << "blocks"; set_document_bevel_blocks(document, random.below(2)); break;
            case 2: what << "tooltips"; set_document_tooltips(document, random.below(2)); break;
            case 3: what << "pages browser"; set_document_pages_browser(document, random.below(2)); break;
            case 4: what << "animated"; set_document_animated(document, random.below(2)); break;
            default: {
                const int lock = random.below(2), on = random.below(2);
                what << (lock ? "azimuth lock " : "elevation lock ") << on;
                if (lock)
                    set_page_azimuth_locked(document, on);
                else
                    set_page_elevation_locked(document, on);
                break;
            }
            }
            break;
        }
        case 21:
        case 22: {
            const int n = 1 + random.below(4);
            what << "redo " << n;
            for (int i = 0; i < n; ++i) redo_checked();
            break;
        }
        }
        // A text left in edit closes as the host's editor closes it.
        if (is_document_text_edited(document)) {
            commit_document_text_edit(document);
            if (has_open_undo_point(document)) commit_undo_point(document);
        }
        return what.str();
    }

    std::string fault;

    // An undo while the pointer still drags something (a point, a token over
    // the container, a slider): the step goes as if the drag had not begun,
    // the drag ends with it, and what the pointer does until its release
    // changes nothing.
    void undo_during_drag(std::ostringstream &what) {
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        Figure *figure = document->figure;
        double px = 0, py = 0, qx = 0, qy = 0;
        switch (halfway.below(3)) {
        case 0:   // the token beside the container
            figure_coord_to_pixel(figure, &px, 'x', -5);
            figure_coord_to_pixel(figure, &py, 'y', 4.5);
            break;
        case 1:   // along the slider
            figure_coord_to_pixel(figure, &px, 'x', -4 + halfway.below(6));
            figure_coord_to_pixel(figure, &py, 'y', -3);
            break;
        default:
            figure_coord_to_pixel(figure, &px, 'x', -8 + halfway.below(16));
            figure_coord_to_pixel(figure, &py, 'y', -6 + halfway.below(12));
            break;
        }
        figure_coord_to_pixel(figure, &qx, 'x', -8 + halfway.below(16));
        figure_coord_to_pixel(figure, &qy, 'y', -6 + halfway.below(12));
        const int x = (int)lround(px), y = (int)lround(py), to_x = (int)lround(qx), to_y = (int)lround(qy);
        what << " during a drag " << x << "," << y << " to " << to_x << "," << to_y;
        const bool known = !done.empty() && undo_depth(document) == known_from + (int)done.size();
        const std::string settings = settings_in(saved(document));
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_move(document, 1, 0, (x + to_x) / 2, (y + to_y) / 2);
        document_pointer_move(document, 1, 0, to_x, to_y);
        // With nothing to undo the drag is only a drag.
        const bool undid = can_undo(document) == 1;
        if (undid && undo_document(document) != 1) {
            fault = "an undo during a drag failed";
            return;
        }
        const int depth = undo_depth(document);
        document_pointer_move(document, 1, 0, to_x + 7, to_y - 5);
        document_pointer_release(document, 1, 0, to_x + 7, to_y - 5);
        graph_check();
        if (!fault.empty()) return;
        if (undid && undo_depth(document) != depth) {
            fault = "the drag goes on after an undo during it";
            return;
        }
        if (undid && known) {
            const std::string now = saved(document);
            const Step &step = done.back();
            if (settings_in(now) != settings) {
                fault = "an undo during a drag changes the saved settings";
            } else if (!same_but_rounding(without_settings(without_counter_values(step.before)),
                                          without_settings(without_counter_values(now)))) {
                show_lines("undo during a drag of " + step.name, step.before, now);
                fault = "an undo during a drag does not give back the document before \"" + step.name + "\"";
            }
        }
        // What the redo gives back is what the drag had shown: followed again from here.
        known_from = undo_depth(document);
        done.clear();
        undone.clear();
    }

    void undo_checked() {
        if (!fault.empty() || !can_undo(document)) return;
        const int depth = undo_depth(document);
        // The history holds exactly the steps followed above `known_from`
        // (an operation may have made one on its way to this undo).
        const bool known = !done.empty() && depth == known_from + (int)done.size() &&
                           redo_depth(document) == (int)undone.size();
        if (verbose) fprintf(stderr, "  undo on page %d, depth %d\n", get_current_page_number(document), depth);
        const std::string settings = settings_in(saved(document));
        // The figure the step holds, shown when it does not come back.
        const UndoSnapshot *top_figure = &document->undo_history->undo_stack->snapshots[0];
        const std::string snapshot(top_figure->data ? top_figure->data : "", (size_t)top_figure->size);
        if (undo_document(document) != 1) {
            fault = "an undo failed";
            return;
        }
        if (!known) {
            known_from = undo_depth(document);
            done.clear();
            undone.clear();
            ++made_steps()["(not followed)"];
            return;
        }
        if (settings_in(saved(document)) != settings) {
            show_lines("settings before and after an undo", settings, settings_in(saved(document)));
            fault = "an undo changes the saved settings";
            return;
        }
        Step step = done.back();
        done.pop_back();
        ++made_steps()["(undo compared)"];
        const std::string now = saved(document);
        const std::string expected = without_settings(without_counter_values(step.before)),
                          got = without_settings(without_counter_values(now));
        if (!same_but_rounding(expected, got)) {
            show_lines("undo of " + step.name, expected, got);
            if (verbose) fprintf(stderr, "snapshot:\n%s\n", snapshot.c_str());
            fault = "undoing \"" + step.name + "\" does not give back the document before it";
        }
        undone.push_back(step);
        graph_check();
    }

    void redo_checked() {
        if (!fault.empty() || !can_redo(document)) return;
        if (verbose) fprintf(stderr, "  redo on page %d\n", get_current_page_number(document));
        // An undo of the step redone returns to where the redo started (the
        // page the user had turned to since is theirs).
        const std::string start = saved(document);
        if (redo_document(document) != 1) {
            fault = "a redo failed";
            return;
        }
        if (undone.empty() || undo_depth(document) != known_from + (int)done.size() + 1 ||
            redo_depth(document) != (int)undone.size() - 1) {
            known_from = undo_depth(document);
            done.clear();
            undone.clear();
            ++made_steps()["(not followed)"];
            return;
        }
        if (settings_in(saved(document)) != settings_in(start)) {
            show_lines("settings before and after a redo", settings_in(start), settings_in(saved(document)));
            fault = "a redo changes the saved settings";
            return;
        }
        Step step = undone.back();
        undone.pop_back();
        ++made_steps()["(redo compared)"];
        const std::string now = saved(document);
        const std::string expected = without_settings(without_counter_values(without_current_page(step.after))),
                          got = without_settings(without_counter_values(without_current_page(now)));
        if (!same_but_rounding(expected, got)) {
            show_lines("redo of " + step.name, expected, got);
            if (const char *dump = getenv("UNDO_STRESS_DUMP")) {
                FILE *file = fopen(dump, "w");
                if (file) {
                    fwrite(step.before.data(), 1, step.before.size(), file);
                    fprintf(file, "\n=====AFTER\n");
                    fwrite(step.after.data(), 1, step.after.size(), file);
                    fclose(file);
                }
            }
            fault = "redoing \"" + step.name + "\" does not give back the document after it";
        }
        step.before = start;
        done.push_back(step);
        graph_check();
    }

    void graph_check() {
        if (!fault.empty()) return;
        const std::string found = graph_fault(document->figure->objects);
        if (!found.empty()) fault = "the graph is broken: " + found;
    }

    // One operation and what it left to check.
    // A document that says it is as saved must be: closing it asks nothing.
    void saved_state_check(const std::string &after) {
        if (!fault.empty() || at_save.empty() || is_document_modified(document) == 1) return;
        ++made_steps()["(saved state compared)"];
        const std::string now = saved(document);
        const std::string expected = without_counter_values(without_current_page(at_save)),
                          got = without_counter_values(without_current_page(now));
        if (!same_but_rounding(expected, got)) {
            show_lines("saved and now, unmodified, after " + after, expected, got);
            fault = "after \"" + after + "\" the document is not as saved but says it is";
        }
    }

    void step() {
        if (saves.below(6) == 0) {
            say("save");
            at_save = saved(document);
            mark_document_saved(document);
        }
        const UndoStep *top = document->undo_history ? document->undo_history->undo_stack : nullptr;
        const std::string before = saved(document);
        const std::string name = operation();
        say(name);
        if (verbose) fprintf(stderr, "  now on page %d, depth %d\n", get_current_page_number(document), undo_depth(document));
        graph_check();
        saved_state_check(name);
        if (!fault.empty()) return;
        if (name.compare(0, 5, "undo ") == 0 || name.compare(0, 5, "redo ") == 0) return;
        const UndoStep *made = document->undo_history ? document->undo_history->undo_stack : nullptr;
        if (made == top) return;
        // What the step made must be what a snapshot of it gives back.
        if (!reopens_alike(document)) {
            fault = "after \"" + name + "\" the saved document does not open alike";
            if (const char *dump = getenv("UNDO_STRESS_DUMP")) {
                FILE *file = fopen(dump, "w");
                if (file) {
                    fwrite(before.data(), 1, before.size(), file);
                    fclose(file);
                }
            }
            return;
        }
        if (made && made->next == top && !has_open_undo_point(document)) {
            done.push_back(Step{before, saved(document), name});
            ++made_steps()[name.compare(0, 5, "tool ") == 0 ? name.substr(0, name.find(' ', 5))
                                                             : name.substr(0, name.find_first_of(" 0123456789"))];
            undone.clear();
            // Each step is taken back and made again at once, too.
            if (random.below(3) == 0) {
                undo_checked();
                redo_checked();
            }
        } else {
            // More than one step, or the stack replaced: the run follows
            // again from here.
            done.clear();
            undone.clear();
            known_from = undo_depth(document);
            ++made_steps()["(not followed)"];
        }
    }
};

std::string run_seed_with(uint64_t seed, int steps, bool verbose, bool drags_halfway) {
    Run run(seed, verbose, drags_halfway);
    if (!run.document) return "no document";
    for (int i = 0; i < steps && run.fault.empty(); ++i) run.step();
    // At the end, everything undone, then everything redone.
    for (int i = 0; i < 200 && run.fault.empty() && can_undo(run.document); ++i) {
        run.undo_checked();
        run.saved_state_check("an undo at the end");
    }
    for (int i = 0; i < 200 && run.fault.empty() && can_redo(run.document); ++i) {
        run.redo_checked();
        run.saved_state_check("a redo at the end");
    }
    if (run.fault.empty()) return "";
    return "seed " + std::to_string(seed) + ": " + run.fault + "\n" + run.log.str();
}

std::string run_seed(uint64_t seed, int steps, bool verbose) { return run_seed_with(seed, steps, verbose, false); }

std::string run_seed_dragging(uint64_t seed, int steps, bool verbose) {
    return run_seed_with(seed, steps, verbose, true);
}

}  // namespace

TEST(UndoStress, RandomRunsUndoAndRedoExactly) {
    EnglishApplication application;
    run_stress_seeds("UNDO_STRESS", 100, 40, run_seed, &made_steps());
}

// The same runs with some of their undos coming while a drag is under way.
TEST(UndoStress, RandomRunsUndoDuringDragsExactly) {
    EnglishApplication application;
    run_stress_seeds("UNDO_STRESS_DRAG", 100, 40, run_seed_dragging, &made_steps());
}

namespace {

void click_at(CoreDocument *document, double x, double y) {
    double px = 0, py = 0;
    figure_coord_to_pixel(document->figure, &px, 'x', x);
    figure_coord_to_pixel(document->figure, &py, 'y', y);
    document_pointer_move(document, 0, 0, (int)lround(px), (int)lround(py));
    document_pointer_press(document, 1, 0, (int)lround(px), (int)lround(py));
    document_pointer_release(document, 1, 0, (int)lround(px), (int)lround(py));
}

}  // namespace

// A free point redefined as a point of the line its image is reflected in:
// the image now stands on its source by construction, which is what the
// saved text (and the history's snapshot) can only say as the point itself.
// The redefinition makes it that point, so that the redo, and the document
// opened again, give what the user saw.
TEST(UndoStressCases, AnImageRedefinedOntoItsAxisRedoesAndReopensAlike) {
    EnglishApplication application;
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-2,3);create_freepoint(2,1,0);"
        "create_line2pts(3,1,2);create_freepoint(4,3,-2);create_pt_axisym(5,4,3);create_freepoint(6,-4,-4);"
        "create_segment(7,5,6);</de_figure>");
    ASSERT_NE(nullptr, document);
    std::string before, after, undone, redone;
    ASSERT_TRUE(saved_document(document, &before));
    ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
    click_at(document, 3, -2);   // the free point
    click_at(document, -2, 3);   // becomes the line's first point
    ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    ASSERT_EQ(1, can_undo(document));
    EXPECT_EQ("", graph_fault(document->figure->objects));
    ASSERT_TRUE(saved_document(document, &after));
    EXPECT_EQ(std::string::npos, after.find("create_pt_axisym")) << after;
    EXPECT_NE(std::string::npos, after.find("create_segment(5,1,4)")) << after;
    EXPECT_TRUE(reopens_alike(document));
    ASSERT_EQ(1, undo_document(document));
    ASSERT_TRUE(saved_document(document, &undone));
    EXPECT_EQ(before, undone);
    ASSERT_EQ(1, redo_document(document));
    ASSERT_TRUE(saved_document(document, &redone));
    EXPECT_EQ(after, redone);
    free_document(document);
}

// A redefinition that would make two objects one, where something is built
// on both (two lines on the same two points and their crossing, two
// midpoints and the line or circle through them), would leave an object
// with one parent twice: a construction no builder makes and the saved
// figure cannot say, so that the document did not open again and the step
// did not undo. The tool refuses that target and the point goes where it was
// dropped, as for any refused target.
TEST(UndoStressCases, ARedefinitionThatWouldGiveAnObjectOneParentTwiceIsRefused) {
    EnglishApplication application;
    const struct Case {
        const char *name;
        const char *figure;
        Point2D moves[2][2];  // up to two redefinitions: from, onto
    } cases[] = {
        {"two lines made one, and their crossing",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(3,0,3);create_freepoint(4,4,3);"
         "create_line2pts(5,1,2);create_line2pts(6,3,4);create_pointinter(7,5,6,0,0,1);create_freepoint(8,-4,-4);"
         "create_segment(9,7,8);",
         {{{0, 3}, {0, 0}}, {{4, 3}, {4, 0}}}},
        {"two circles made one, and their crossing",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(3,0,3);create_freepoint(4,4,3);"
         "create_circle2pts(5,1,2);create_circle2pts(6,3,4);create_pointinter(7,5,6,0,0,1);",
         {{{0, 3}, {0, 0}}, {{4, 3}, {4, 0}}}},
        {"two midpoints made one, and the line through them",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(3,0,4);create_pt_mid2pts(4,1,2);"
         "create_pt_mid2pts(5,1,3);create_line2pts(6,4,5);create_pointon(7,6,1,1,0.5);",
         {{{0, 4}, {4, 0}}, {{0, 0}, {0, 0}}}},
        {"two midpoints made one, and a circle, a segment and a midpoint on them",
         "create_freepoint(1,0,0);create_freepoint(2,4,0);create_freepoint(3,0,4);create_pt_mid2pts(4,1,2);"
         "create_pt_mid2pts(5,1,3);create_circle2pts(6,4,5);create_segment(7,4,5);create_pt_mid2pts(8,4,5);",
         {{{0, 4}, {4, 0}}, {{0, 0}, {0, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string("<de_figure version=\"1.0.1.228\" format=\"1.0\">") + c.figure + "</de_figure>";
        CoreDocument *document = flat_document_of(text.c_str());
        ASSERT_NE(nullptr, document);
        const int count = document->figure->objects->count;
        std::string before, after;
        int moves = 0;
        for (const auto &move : c.moves) {
            if (move[0].x == move[1].x && move[0].y == move[1].y) continue;
            ++moves;
            ASSERT_TRUE(saved_document(document, &before));
            ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
            click_at(document, move[0].x, move[0].y);
            click_at(document, move[1].x, move[1].y);
            ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
        }
        EXPECT_EQ("", graph_fault(document->figure->objects));
        // The moves before the last merge a point each; the last merges
        // nothing but the point into the one it becomes where dropped.
        EXPECT_EQ(count - (moves - 1), document->figure->objects->count);
        ASSERT_TRUE(saved_document(document, &after));
        EXPECT_TRUE(reopens_alike(document));
        EXPECT_EQ("", undo_redo_fault(document, before, after));
        free_document(document);
    }
}

// Runs in which the figure is saved while a redefinition is under way or
// just made, with crossings of objects the moved point lies on. A crossing
// reads the points lying on both its objects, which are not its parents: it
// must be brought up to date in the state and order the write brings it in,
// or the snapshot an undo gives back holds it at another crossing.
TEST(UndoStressCases, SavesDuringRedefinitionsUndoExactly) {
    EnglishApplication application;
    for (uint64_t seed : {2100079u, 2100789u, 2100834u, 2100934u, 2101660u}) EXPECT_EQ("", run_seed(seed, 40, false));
}

// The redefinition tool picks the crossing of two lines, a point it makes
// itself; the pointer passes over that point again and then moves on. The
// picked point must outlive the hover: it was freed while still picked, and
// the tool went on with freed memory.
TEST(UndoStressCases, APickedCrossingHoveredAgainStaysPicked) {
    EnglishApplication application;
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,-2,-2);create_freepoint(2,2,2);"
        "create_line2pts(3,1,2);create_freepoint(4,-2,2);create_freepoint(5,2,-2);create_line2pts(6,4,5);"
        "create_freepoint(7,3,-1);</de_figure>");
    ASSERT_NE(nullptr, document);
    std::string before;
    ASSERT_TRUE(saved_document(document, &before));
    ASSERT_EQ(1, set_current_tool(document, TOOL_REDEFINITION, -1, nullptr));
    const auto pixel = [&](double x, double y, int *px, int *py) {
        double fx = 0, fy = 0;
        figure_coord_to_pixel(document->figure, &fx, 'x', x);
        figure_coord_to_pixel(document->figure, &fy, 'y', y);
        *px = (int)lround(fx);
        *py = (int)lround(fy);
    };
    int cx = 0, cy = 0, fx = 0, fy = 0;
    pixel(0, 0, &cx, &cy);
    pixel(3, -1, &fx, &fy);
    click_at(document, 0, 0);   // the crossing, made by the tool
    const int objects = document->figure->objects->count;
    document_pointer_move(document, 0, 0, cx + 1, cy);   // over it again
    document_pointer_move(document, 0, 0, fx, fy);       // and on to the free point
    EXPECT_EQ(objects, document->figure->objects->count);
    ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, -1, nullptr));
    EXPECT_EQ("", graph_fault(document->figure->objects));
    std::string after;
    ASSERT_TRUE(saved_document(document, &after));
    EXPECT_EQ(before, after);
    free_document(document);
}
