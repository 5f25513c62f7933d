// Seeded random runs over the activity objects, through the entries the
// creator's tools, panels and menus call: buttons and their action scripts,
// sliders (value, range, ticks, size), containers and their tokens (dropped
// in, moved between containers, taken out), multiple-choice questions
// (answers, checks), the calculator, numbers and measurements, text zones
// and glued texts, groups, pages (added, duplicated, removed, moved, their
// scripts), styles, and deletion of objects others use; a quarter of the
// runs in the player. After every operation that makes one undo step, the
// document must open again alike, and the undo must give back the saved
// text before it and the redo the text after it (half the steps at once,
// the others when the steps made in a row are undone back to the first and
// redone at the end). An operation that makes no step, or whose entry
// refuses, must leave the saved text as it was. The graph and the activity
// payloads must stay whole throughout.
// 12 runs of 30 operations by default; ACTIVITY_STRESS_RUNS,
// ACTIVITY_STRESS_STEPS and ACTIVITY_STRESS_FIRST_SEED ask for others,
// ACTIVITY_STRESS_VERBOSE prints each operation, ACTIVITY_STRESS_STATS how
// often each kind made a step, and ACTIVITY_STRESS_DUMP=prefix writes the
// texts around a step that does not come back.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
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
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/picking.h"
#include "core/model/selection_arrangement.h"
#include "core/model/selection_attributes.h"
#include "core/model/text_editing.h"
#include "core/geometry/container_boxes.h"
#include "core/objects/activity_payloads.h"
#include "core/objects/sliders.h"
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

// The shared small figure (rich_figure.h) with what the activity pages
// hold: two containers with a token each, free points to drop, a text
// button with a script, an icon button, a text zone, a glued text on the
// length and a free number.
const char FIGURE[] =
    RICH_FIGURE_START RICH_FIGURE_STATEMENTS
    "create_freepoint(22,-5,4.5);\n"
    "create_freepoint(23,-1,5);\n"
    "create_container(24,-7,6,4,3,22);\n"
    "create_freepoint(25,6,5);\n"
    "create_container(26,5,7,4,3,25);\n"
    "create_freepoint(27,-6,-5);\n"
    "create_freepoint(28,2,-5);\n"
    "set_properties(22,\"class=\\\"square\\\"\");\n"
    "set_properties(23,\"class=\\\"triangle\\\"\");\n"
    "set_properties(25,\"class=\\\"square,red\\\"\");\n"
    "set_properties(27,\"class=\\\"triangle\\\"\");\n"
    "set_properties(28,\"class=\\\"square\\\"\");\n"
    "set_c_properties(24,\"accept=\\\"*\\\"\");\n"
    "set_c_properties(26,\"accept=\\\"square\\\",limit=\\\"*[2]\\\"\");\n"
    "create_button_text(29,-8,-2,2,1,\"<p>Go</p>\");\n"
    "set_attributes(29,commandgeneric=\"onClick(hide_objects($1))\");\n"
    "create_button_icon(30,7,-2,2,1,\"next_page_action\");\n"
    "create_freetext_zone(31,1,7,3,1,\"<p>zone</p>\");\n"
    "create_gluetext(32,11,0.5,0.5,2.5,0.5,0,\"<p>length</p>\");\n"
    "create_freenumber(33,2,\"cm[1]\");\n"
    RICH_FIGURE_END;

// The tools the runs make activity objects and numbers with.
const int TOOLS[] = {TOOL_BUTTON,     TOOL_ACTION_BUTTON,       TOOL_PUSH_BUTTON,  TOOL_SLIDER,
                     TOOL_CONTAINER,  TOOL_QCM,                 TOOL_TEXT_ZONE,    TOOL_TEXT,
                     TOOL_FREE_NUMBER, TOOL_LENGTH,             TOOL_DISTANCE,     TOOL_AREA,
                     TOOL_CARDINAL,   TOOL_INSIDE_COUNTER,      TOOL_QCM_RESULT,   TOOL_CONTAINER_PROPERTY,
                     TOOL_EXPRESSION, TOOL_NUMBER_COPY,         TOOL_USER_CHANGE_COUNTER, TOOL_SEGMENT,
                     TOOL_POINT,      TOOL_TRIANGLE,            TOOL_CONTAINER_CHOOSE, TOOL_SELECT_SCORE,
                     TOOL_LOCK_MOVE,  TOOL_MASK,                TOOL_SET_FILL_COLOR, TOOL_SET_PEN_SIZE,
                     TOOL_ANGLE_OF_3_POINTS, TOOL_POINT_COORDINATES, TOOL_BOOLEAN_LT, TOOL_DELETE};

// The saved text, as the creator saves: a token refused by a container and
// gliding back is first put where it comes to rest (which drops the drop's
// step when it no longer changes anything).
std::string saved(CoreDocument *document) {
    finish_returning_tokens(document);
    std::string text;
    if (!saved_document(document, &text)) return "(not saved)";
    return text;
}



// How often each kind of operation made a step, made none, or did nothing,
// for ACTIVITY_STRESS_STATS.
std::map<std::string, int> &made_steps() {
    static std::map<std::string, int> counts;
    return counts;
}
std::string kind_of(const std::string &name) {
    const size_t end = name.find_first_of(" 0123456789");
    return name.empty() ? "(nothing)" : name.substr(0, end == std::string::npos ? name.size() : end);
}

struct Run {
    CoreDocument *document = nullptr;
    StressRandom random;
    // When the run saves: a stream of its own, so that the operations of a
    // seed stay what they were.
    StressRandom saves;
    std::string at_save;   // the text of the last save, "" before one
    bool verbose;
    std::ostringstream log;
    std::string fault;
    int choice = 0;
    bool refused = false;  // the operation's entry answered that it refused

    Run(uint64_t seed, bool say) : random(seed, 31), saves(seed, 37), verbose(say) {
        document = create_document();
        if (!document) return;
        paste_figure_text(document->figure, nullptr, (int)sizeof FIGURE - 1, FIGURE);
        const std::string text = saved(document);
        int reason = 0;
        load_document_xml_reason(document, (int)text.size(), text.data(), &reason);
        see_figure_flat(document->figure);
        // A question and a second slider made with their tools.
        for (const int tool : {TOOL_QCM, TOOL_SLIDER}) {
            int x = 0, y = 0;
            set_current_tool(document, tool, -1, nullptr);
            pixel(tool == TOOL_QCM ? 2 : -9, tool == TOOL_QCM ? -3 : 3, &x, &y);
            click(x, y);
        }
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        if (seed % 2) {
            duplicate_page(document);
            see_figure_flat(document->figure);
        }
        // A quarter of the runs are a pupil's, in the player: what they
        // change must save and open again alike too.
        player = seed % 4 == 3;
        if (player) {
            set_document_player_mode(document, 1);
            set_document_player_restrictions(document, 1);
        }
        evaluate_all_objects(document->figure->objects, nullptr);
        reset_document_undo(document);
    }
    bool player = false;
    ~Run() { free_document(document); }

    void click(int x, int y) {
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
    }
    void drag(int x, int y, int to_x, int to_y) {
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_move(document, 1, 0, (x + to_x) / 2, (y + to_y) / 2);
        document_pointer_move(document, 1, 0, to_x, to_y);
        document_pointer_release(document, 1, 0, to_x, to_y);
    }
    void pixel(double x, double y, int *px, int *py) {
        double u = 0, v = 0;
        figure_coord_to_pixel(document->figure, &u, 'x', x);
        figure_coord_to_pixel(document->figure, &v, 'y', y);
        *px = isfinite(u) && fabs(u) < 3000 ? (int)lround(u) : 500;
        *py = isfinite(v) && fabs(v) < 3000 ? (int)lround(v) : 500;
    }

    std::vector<FigureObject *> objects(int (*wanted)(const FigureObject *) = nullptr) {
        std::vector<FigureObject *> found;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            if (!wanted || wanted(o)) found.push_back(o);
        return found;
    }
    FigureObject *any(int (*wanted)(const FigureObject *)) {
        const std::vector<FigureObject *> found = objects(wanted);
        return found.empty() ? nullptr : found[(size_t)random.below((int)found.size())];
    }
    static int is_activity(const FigureObject *o) {
        switch (o->kind) {
        case KIND_BUTTON_TEXT: case KIND_BUTTON_ICON: case KIND_CONTAINER: case KIND_SLIDER: case KIND_MCQ:
        case KIND_CALCULATOR: case KIND_TEXT_FREE_TEXT_ZONE: case KIND_TEXT_GLUE: case KIND_TEXT_FREE: return 1;
        default: return 0;
        }
    }
    static int is_container(const FigureObject *o) { return o->kind == KIND_CONTAINER; }
    static int is_slider(const FigureObject *o) { return o->kind == KIND_SLIDER; }
    static int is_mcq(const FigureObject *o) { return o->kind == KIND_MCQ; }
    static int is_free_point(const FigureObject *o) { return o->kind == KIND_POINT_FREE; }
    static int is_used(const FigureObject *o) { return o->dependant_count > 0 || o->owner_container || o->owner_group; }

    // The middle of an object's box, or a corner of it; false when it has
    // none.
    bool place_of(FigureObject *object, int corner, int *x, int *y) {
        Box2D box;
        evaluate_all_objects(document->figure->objects, nullptr);
        if (!object || get_object_bounding_box(object, &box) != 1 || !isfinite(box.xmin) || !isfinite(box.ymax))
            return false;
        switch (corner) {
        case 1: pixel(box.xmax, box.ymin, x, y); break;
        case 2: pixel(box.xmin, box.ymax, x, y); break;
        case 3: pixel(box.xmax, (box.ymin + box.ymax) / 2, x, y); break;
        default: pixel((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, x, y); break;
        }
        return true;
    }
    void random_place(int *x, int *y) {
        if (random.below(2)) {
            FigureObject *o = any(nullptr);
            if (o && place_of(o, random.below(5) == 0 ? 1 + random.below(3) : 0, x, y)) return;
        }
        *x = 150 + random.below(700);
        *y = 150 + random.below(700);
    }
    // The object alone in the listed set; false when it cannot be listed.
    bool list(FigureObject *object) {
        if (!object) return false;
        object_id(document->figure->objects, object);
        const int id = object->id;
        return list_objects_by_id(document, 1, &id) >= 1;
    }

    // A word as users type them, now and then with what text formats
    // must escape.
    std::string word() {
        static const char *const WORDS[] = {"a",     "b c",   "\\\"q\\\"", "x\\\\y", "]]>",   "<b>&amp;</b>",
                                            "\xc3\xa9t\xc3\xa9", "1,5",  "(p);", "", "a=\\\"b\\\"", "line\nnext"};
        return WORDS[random.below((int)(sizeof WORDS / sizeof WORDS[0]))];
    }

    std::string mcq_text() {
        std::ostringstream text;
        text << "config(type=\"" << (random.below(2) ? "unique" : "multiple") << "\""
             << (random.below(3) == 0 ? ",button=\"checkbox\"" : "") << ");";
        text << "question(text=\"" << (random.below(4) ? "How much?" : word()) << "\");";
        for (int i = 0, n = random.below(5); i < n; ++i) {
            text << "response(text=\"";
            if (random.below(3)) text << (char)('a' + i); else text << word();
            text << "\"";
            if (random.below(2)) text << ",correct=\"on\"";
            if (random.below(3) == 0) text << ",check=\"on\"";
            if (random.below(4) == 0) text << ",value=\"" << random.below(5) << "\"";
            text << ");";
        }
        return text.str();
    }

    // One operation, as its name for the log. *may_change_unrecorded is set
    // for operations that change what is saved outside the history (the page
    // shown, events run as the player runs them).
    std::string operation(bool *may_change_unrecorded) {
        std::ostringstream what;
        int x = 0, y = 0, to_x = 0, to_y = 0;
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        choice = random.below(16);
        switch (choice) {
        case 0:
        case 1:
        case 2: {
            const int tool = TOOLS[(size_t)random.below((int)(sizeof TOOLS / sizeof TOOLS[0]))];
            what << "tool " << tool;
            // The settings the creator hands the tools it configures: a
            // button's script and icon, a question's text, a slider's sizes
            // and range, a zone's text.
            ToolSettings settings = {};
            static const char *const SCRIPTS[] = {"onClick(goto_page(next))", "onClick(select_tool(segment_tool,1))",
                                                  "onClick(hide_objects($1))", "onClick("};
            const std::string question = mcq_text(), zone = "<p>" + word() + "</p>";
            bool set = true;
            switch (tool) {
            case TOOL_ACTION_BUTTON:
            case TOOL_PUSH_BUTTON:
                settings.button_kind = random.below(2);
                settings.button_sizes[0] = random.below(4) * 0.5;
                settings.button_sizes[1] = random.below(4) * 0.5;
                settings.command_text = (char *)(random.below(2) ? "next_page_action" : "segment_tool");
                settings.second_text = (char *)SCRIPTS[random.below(4)];
                settings.one_shot = 1;
                what << " kind " << settings.button_kind << " size " << settings.button_sizes[0] << ","
                     << settings.button_sizes[1] << " script " << settings.second_text;
                break;
            case TOOL_QCM:
                settings.mcq_text = (char *)question.c_str();
                what << " text " << question;
                break;
            case TOOL_SLIDER:
                settings.slider_sizes[0] = random.below(6) * 0.75;
                settings.slider_sizes[1] = random.below(3) * 0.35;
                settings.slider_minimum = random.below(5) - 2;
                settings.slider_maximum = random.below(5) - 2;
                settings.slider_value = random.below(7) - 3;
                settings.slider_switch = random.below(2);
                settings.slider_step_count = random.below(12);
                what << " sizes " << settings.slider_sizes[0] << "," << settings.slider_sizes[1] << " range "
                     << settings.slider_minimum << ".." << settings.slider_maximum << " value "
                     << settings.slider_value << " steps " << settings.slider_step_count;
                break;
            case TOOL_TEXT_ZONE:
                settings.text_zone_content = (char *)zone.c_str();
                what << " text " << zone;
                break;
            default: set = false; break;
            }
            set_current_tool(document, tool, -1, set && random.below(4) ? &settings : nullptr);
            for (int i = 0, clicks = 1 + random.below(3); i < clicks; ++i) {
                random_place(&x, &y);
                what << " click " << x << "," << y;
                click(x, y);
            }
            if (random.below(3) == 0) {
                what << " enter";
                document_key_press(document, FIGURE_KEY_ENTER);
                document_key_release(document, FIGURE_KEY_ENTER);
            }
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            break;
        }
        case 3: {
            // The calculator: numbers clicked as variables, keys, the result.
            what << "calculator";
            set_current_tool(document, TOOL_VIRTUAL_CALCULATOR, -1, nullptr);
            for (int i = 0, n = 1 + random.below(6); i < n; ++i) {
                if (random.below(3) == 0) {
                    random_place(&x, &y);
                    what << " click " << x << "," << y;
                    click(x, y);
                } else {
                    static const int KEYS[] = {FIGURE_KEY_PLUS, FIGURE_KEY_MINUS, FIGURE_KEY_DIGIT_0 + 2,
                                               FIGURE_KEY_DIGIT_0 + 7, FIGURE_KEY_DECIMAL, FIGURE_KEY_BACKSPACE,
                                               FIGURE_KEY_ENTER};
                    const int key = KEYS[random.below((int)(sizeof KEYS / sizeof KEYS[0]))];
                    what << " key " << key;
                    document_key_press(document, key);
                    document_key_release(document, key);
                }
            }
            if (random.below(2)) {
                random_place(&x, &y);
                random_place(&to_x, &to_y);
                what << " drag " << x << "," << y << " to " << to_x << "," << to_y;
                drag(x, y, to_x, to_y);
            }
            set_current_tool(document, TOOL_POINTER, -1, nullptr);
            break;
        }
        case 4: {
            // A script on a button (or any object that carries one).
            FigureObject *o = any(random.below(3) ? is_activity : nullptr);
            if (!list(o)) break;
            static const char *const SCRIPTS[] = {"onClick(hide_objects($1))", "", "onClick(goto_page(next))",
                                                  "onClick(goto_page(2))", "onClick(show_objects($1,$2))",
                                                  "onClick(", "onClick(set_value($1,3))"};
            const char *script = SCRIPTS[random.below((int)(sizeof SCRIPTS / sizeof SCRIPTS[0]))];
            if (random.below(3) == 0) {
                const std::string comment = word();
                what << "comment of " << o->id << " \"" << comment << "\"";
                refused = set_listed_object_comment(document, 0, comment.c_str()) != 1;
                break;
            }
            const int style = random.below(4) - 1;
            what << "script of " << o->id << " \"" << script << "\" style " << style;
            const char *command = random.below(3) == 0 ? "previous_page_action" : nullptr;
            refused = !set_listed_object_action(document, 0, script, command, style);
            break;
        }
        case 5: {
            FigureObject *o = any(is_mcq);
            if (!list(o)) break;
            const std::string text = mcq_text();
            what << "question of " << o->id << " " << text;
            refused = set_listed_object_mcq_config(document, 0, text.c_str()) != 1;
            break;
        }
        case 6: {
            // The attributes panel on one activity object.
            static const int IDS[] = {ATTRIBUTE_SLIDER_RANGE, ATTRIBUTE_SLIDER_TICKS,  ATTRIBUTE_SLIDER_CONSTRAINT,
                                      ATTRIBUTE_TOKEN_PROPERTIES, ATTRIBUTE_CONTAINER_RULES, ATTRIBUTE_CONTAINER_GRID,
                                      ATTRIBUTE_FONT_SIZE,    ATTRIBUTE_BOLD,          ATTRIBUTE_PEN_COLOR,
                                      ATTRIBUTE_FILL_COLOR,   ATTRIBUTE_PEN_SIZE};
            const int id = IDS[random.below((int)(sizeof IDS / sizeof IDS[0]))];
            FigureObject *o = any(random.below(4) ? is_activity : nullptr);
            if (!list(o)) break;
            clear_selection(document);
            select_listed_object(document, 0);
            what << "attribute " << id << " of " << o->id;
            collect_selection_attributes(document, 1, 1);
            AttributeValue value = {};
            value.id = id;
            if (get_current_attribute(document, &value) != 1) break;
            static const char *const TEXTS[] = {"class=\"square\"", "accept=\"square\"", "", "accept=\"triangle\",limit=\"*[1]\"",
                                                "class=\"triangle\"", "accept=\"*\",limit=\"square[1],triangle[2]\"",
                                                "class=\"square,triangle\""};
            switch (id) {
            case ATTRIBUTE_SLIDER_RANGE: {
                value.real = random.below(7) - 3;
                value.real2 = value.real + random.below(12) - 2;
                value.ints[0] = random.below(4) == 0;
                value.ints[1] = random.below(4) == 0;
                what << " " << value.real << ".." << value.real2;
                break;
            }
            case ATTRIBUTE_SLIDER_TICKS: value.int_value = random.below(12); break;
            case ATTRIBUTE_SLIDER_CONSTRAINT: value.int_value = random.below(4); break;
            case ATTRIBUTE_CONTAINER_GRID:
                value.ints[0] = random.below(4);
                value.ints[1] = random.below(4);
                break;
            case ATTRIBUTE_FONT_SIZE: value.int_value = 8 + random.below(20); break;
            case ATTRIBUTE_PEN_SIZE: value.int_value = 1 + random.below(5); break;
            default: value.int_value = random.below(2); break;
            }
            std::string text = TEXTS[random.below((int)(sizeof TEXTS / sizeof TEXTS[0]))];
            if (random.below(3) == 0) text = "class=\"" + word() + "\"";
            // The text the selection gave back is the caller's to free.
            release_block(value.text);
            value.text = &text[0];
            for (int i = 0; i < 3; ++i) value.color[i] = random.below(5) / 4.0;
            value.color[3] = 1;
            what << " value " << value.int_value << " " << value.ints[0] << "," << value.ints[1] << " " << value.text;
            refused = set_current_attribute(document, &value, 1) != 1;
            clear_selection(document);
            break;
        }
        case 7: {
            // A token (a free point) dropped into a container, from one to
            // another, or out.
            FigureObject *token = any(is_free_point), *box = any(is_container);
            if (!token || !place_of(token, 0, &x, &y)) break;
            if (box && random.below(4)) {
                place_of(box, 0, &to_x, &to_y);
            } else {
                random_place(&to_x, &to_y);
            }
            what << "token " << token->id << " dragged " << x << "," << y << " to " << to_x << "," << to_y;
            drag(x, y, to_x, to_y);
            break;
        }
        case 8: {
            // A slider's handle or box dragged, or its corner (its size).
            FigureObject *slider = any(is_slider);
            const int corner = random.below(4);
            if (!place_of(slider, corner, &x, &y)) break;
            to_x = x + random.below(161) - 80;
            to_y = y + (random.below(3) == 0 ? random.below(81) - 40 : 0);
            what << "slider " << slider->id << " part " << corner << " dragged " << x << "," << y << " to " << to_x
                 << "," << to_y;
            drag(x, y, to_x, to_y);
            break;
        }
        case 9: {
            // Keys on one selected object: a slider's or number's value.
            FigureObject *o = any(random.below(2) ? is_slider : nullptr);
            if (!list(o)) break;
            clear_selection(document);
            select_listed_object(document, 0);
            static const int KEYS[] = {FIGURE_KEY_PLUS, FIGURE_KEY_MINUS, FIGURE_KEY_DIGIT_0 + 3, FIGURE_KEY_ENTER};
            const int key = KEYS[random.below(4)];
            what << "key " << key << " on " << o->id;
            document_key_press(document, key);
            document_key_release(document, key);
            clear_selection(document);
            break;
        }
        case 10: {
            switch (random.below(7)) {
            case 6: {
                // What the activity objects made next go on: the page's own
                // layer or the background the pages share.
                const int on = random.below(2);
                what << "background layer " << on;
                set_page_background_layer(document, on);
                break;
            }
            case 0: what << "insert page"; insert_page(document); break;
            case 1: what << "duplicate page"; duplicate_page(document); break;
            case 2: what << "remove page"; remove_current_page(document); break;
            case 3: {
                const int to = 1 + random.below(get_page_count(document));
                what << "move page to " << to;
                move_current_page(document, to);
                break;
            }
            case 4: {
                static const char *const ACTIONS[] = {"onEnter(show_objects($1))", nullptr, "onEnter(goto_page(3))",
                                                      "onEnter(hide_objects("};
                const int n = 1 + random.below(get_page_count(document) + 1);
                const char *action = ACTIONS[random.below(4)];
                what << "page script of " << n << " " << (action ? action : "(none)");
                // Taking a script away answers 0 too: the page has none.
                refused = set_numbered_page_action(document, n, action) != 1 && action;
                break;
            }
            default:
                what << "turn page";
                *may_change_unrecorded = true;
                clear_selection(document);
                if (random.below(2)) goto_next_page(document); else goto_previous_page(document);
                break;
            }
            see_figure_flat(document->figure);
            break;
        }
        case 11: {
            // An object others use deleted, by the menu or the key.
            FigureObject *o = any(random.below(4) ? is_used : nullptr);
            if (!list(o)) break;
            clear_selection(document);
            select_listed_object(document, 0);
            what << "delete " << o->id;
            if (random.below(2)) {
                delete_selection(document);
            } else {
                document_key_press(document, FIGURE_KEY_DELETE);
                document_key_release(document, FIGURE_KEY_DELETE);
            }
            break;
        }
        case 12: {
            // An object moved with the pointer (a button, a text, a group
            // member, a container with its tokens).
            FigureObject *o = any(random.below(2) ? is_activity : nullptr);
            if (!place_of(o, 0, &x, &y)) break;
            to_x = x + random.below(201) - 100;
            to_y = y + random.below(201) - 100;
            what << "move " << o->id << " " << x << "," << y << " to " << to_x << "," << to_y;
            drag(x, y, to_x, to_y);
            break;
        }
        case 13: {
            // Copy and paste of activity objects.
            FigureObject *o = any(is_activity);
            if (!list(o)) break;
            clear_selection(document);
            select_listed_object(document, 0);
            what << "copy " << o->id << " paste";
            copy_selection(document);
            paste_clipboard(document);
            break;
        }
        case 14: {
            // A text zone's or glued text's content typed anew.
            std::vector<FigureObject *> found = objects([](const FigureObject *o) { return get_text_data(const_cast<FigureObject *>(o)) ? 1 : 0; });
            if (found.empty()) break;
            FigureObject *text = found[(size_t)random.below((int)found.size())];
            what << "text edit of " << text->id;
            begin_undo_point(document, 0);
            const std::string typed = random.below(3) ? "<p>typed " + word() + "</p>" : "<p>other <b>words</b></p>";
            what << " " << typed;
            change_text_content(text, typed.c_str());
            invalidate_text_layout(text, document->figure);
            commit_undo_point(document);
            break;
        }
        default: {
            // A button clicked as the player would, or an event run.
            FigureObject *o = any(is_activity);
            if (!list(o)) break;
            *may_change_unrecorded = true;
            what << "event on " << o->id;
            run_listed_object_event(document, 0, "onClick");
            break;
        }
        }
        if (is_document_text_edited(document)) {
            commit_document_text_edit(document);
            if (has_open_undo_point(document)) commit_undo_point(document);
        }
        set_current_tool(document, TOOL_POINTER, -1, nullptr);
        return what.str();
    }

    // What is wrong with the activity payloads, or "": a slider's range in
    // order with its value inside and at least two ticks; a container's
    // members each held by it, and every token held by its container.
    std::string payload_fault() {
        std::ostringstream out;
        for (FigureObject *o = document->figure->objects->first; o; o = o->next) {
            if (const SliderData *slider = o->kind == KIND_SLIDER ? get_slider_data(o) : nullptr) {
                const double value = slider->value.value;
                if (!(slider->minimum < slider->maximum) || slider->tick_count < 2 || !isfinite(value) ||
                    value < slider->minimum - 1e-9 || value > slider->maximum + 1e-9)
                    out << "slider " << o->id << " holds " << value << " in " << slider->minimum << ".."
                        << slider->maximum << " with " << slider->tick_count << " ticks; ";
                if (!(slider->width >= 0) || !(slider->height >= 0))
                    out << "slider " << o->id << " is " << slider->width << " by " << slider->height << "; ";
            }
            if (const ContainerData *box = o->kind == KIND_CONTAINER ? get_container_data(o) : nullptr)
                for (int i = 0; i < box->member_count; ++i)
                    if (box->members[i] && box->members[i]->owner_container != o)
                        out << "a member of container " << o->id << " is not held by it; ";
            if (FigureObject *holder = o->owner_container) {
                const ContainerData *box = get_container_data(holder);
                bool held = false;
                for (int i = 0; box && i < box->member_count; ++i) held = held || box->members[i] == o;
                if (!held) out << "token " << o->id << " names a container that does not hold it; ";
            }
        }
        return out.str();
    }

    // ACTIVITY_STRESS_DUMP=prefix writes the texts around a step that does
    // not come back to prefix.before, .after and .again.
    void dump(const std::string &before, const std::string &after, const std::string &again) {
        const char *prefix = getenv("ACTIVITY_STRESS_DUMP");
        if (!prefix) return;
        const std::pair<const char *, const std::string *> files[] = {
            {".before", &before}, {".after", &after}, {".again", &again}};
        for (const auto &file : files) {
            std::ofstream out(std::string(prefix) + file.first, std::ios::binary);
            out << *file.second;
        }
    }

    void graph_check(const std::string &name) {
        if (!fault.empty()) return;
        const std::string payload = payload_fault();
        if (!payload.empty()) {
            fault = "after \"" + name + "\": " + payload;
            return;
        }
        const std::string found = graph_fault(document->figure->objects);
        if (!found.empty()) fault = "after \"" + name + "\" the graph is broken: " + found;
    }

    // The runs name objects by their runtime ids, which the saved text
    // keeps: every object gets one before a text is taken.
    void give_ids() {
        for (FigureObject *o = document->figure->objects->first; o; o = o->next)
            object_id(document->figure->objects, o);
    }

    // The steps made since the history was last followed whole: the texts
    // before and after each, for the undo and redo of them all at the end.
    std::vector<std::pair<std::string, std::string>> chain;

    // A document that says it is as saved must be: closing it asks nothing.
    void saved_state_check(const std::string &after) {
        if (!fault.empty() || at_save.empty() || is_document_modified(document) == 1) return;
        ++made_steps()["(saved state compared)"];
        const std::string now = saved(document);
        if (!same_but_rounding(undo_compared(at_save), undo_compared(now))) {
            show_difference("saved and now, unmodified", at_save, now);
            fault = "after \"" + after + "\" the document is not as saved but says it is";
        }
    }

    void step() {
        give_ids();
        if (saves.below(6) == 0) {
            log << "save\n";
            at_save = saved(document);
            mark_document_saved(document);
        }
        // Saving first ends a refused token's glide back, which may drop the
        // drop's step: the history is read after the text.
        const std::string before = saved(document);
        const UndoStep *top = top_undo_step(document);
        bool unrecorded = false;
        refused = false;
        const std::string name = operation(&unrecorded);
        log << name << "\n";
        if (verbose) fprintf(stderr, "do %s\n", name.c_str());
        graph_check(name);
        saved_state_check(name);
        if (!fault.empty()) return;
        give_ids();
        const std::string after = saved(document);
        const UndoStep *made = top_undo_step(document);
        ++made_steps()[(name.empty() ? "(nothing) " + std::to_string(choice) : kind_of(name)) + (made == top ? " (no step)" : " (step)") + (refused ? " refused" : "")];
        if (refused && !same_but_rounding(undo_compared(before), undo_compared(after))) {
            show_difference("refused", before, after);
            fault = "\"" + name + "\" was refused but changed the document";
            return;
        }
        if (made == top && player && before != after && !reopens_alike(document)) {
            fault = "after \"" + name + "\" in the player the saved document does not open alike";
            return;
        }
        if (made == top) {
            if (!unrecorded && !player && !same_but_rounding(undo_compared(before), undo_compared(after))) {
                show_difference("unrecorded change", before, after);
                fault = "\"" + name + "\" changed the document without an undo step";
            }
            if (before != after) chain.clear();
            return;
        }
        if (!reopens_alike(document)) {
            fault = "after \"" + name + "\" the saved document does not open alike";
            return;
        }
        if (!made || made->next != top || has_open_undo_point(document)) {
            chain.clear();
            return;
        }
        // Half the steps are taken back and made again at once; the others
        // only in the row at the end, after the steps made since.
        if (random.below(2)) {
            chain.push_back({before, after});
            return;
        }
        if (undo_document(document) != 1) {
            fault = "the undo of \"" + name + "\" failed";
            return;
        }
        const std::string undone = saved(document);
        if (!same_but_rounding(undo_compared(before), undo_compared(undone))) {
            show_difference("undo", before, undone);
            dump(before, after, undone);
            fault = "undoing \"" + name + "\" does not give back the document before it";
            return;
        }
        graph_check("undo of " + name);
        saved_state_check("undo of " + name);
        if (redo_document(document) != 1) {
            fault = "the redo of \"" + name + "\" failed";
            return;
        }
        const std::string redone = saved(document);
        if (!same_but_rounding(undo_compared(after), undo_compared(redone))) {
            show_difference("redo", after, redone);
            dump(before, after, redone);
            fault = "redoing \"" + name + "\" does not give back the document after it";
            return;
        }
        graph_check("redo of " + name);
        saved_state_check("redo of " + name);
        chain.push_back({before, after});
    }

    // The steps followed undone one by one back to the first, then redone.
    void undo_and_redo_chain() {
        size_t undone = 0;
        for (size_t i = chain.size(); i-- > 0 && fault.empty() && can_undo(document); ++undone) {
            if (undo_document(document) != 1) fault = "an undo of the whole history failed";
            graph_check("the undo of all");
            const std::string now = saved(document);
            if (fault.empty() && !same_but_rounding(undo_compared(chain[i].first), undo_compared(now))) {
                show_difference("undo of all", chain[i].first, now);
                fault = "undoing step " + std::to_string(i + 1) + " of the last " + std::to_string(chain.size()) +
                        " in a row does not give back the document before it";
            }
        }
        for (size_t i = chain.size() - undone; i < chain.size() && fault.empty(); ++i) {
            if (redo_document(document) != 1) fault = "a redo of the whole history failed";
            graph_check("the redo of all");
            const std::string now = saved(document);
            if (fault.empty() && !same_but_rounding(undo_compared(chain[i].second), undo_compared(now))) {
                show_difference("redo of all", chain[i].second, now);
                fault = "redoing step " + std::to_string(i + 1) + " of the last " + std::to_string(chain.size()) +
                        " in a row does not give back the document after it";
            }
        }
    }
};

std::string run_seed(uint64_t seed, int steps, bool verbose) {
    Run run(seed, verbose);
    if (!run.document) return "no document";
    for (int i = 0; i < steps && run.fault.empty(); ++i) run.step();
    // The steps followed, undone and redone in a row, then everything else
    // too: the document stays whole.
    if (run.fault.empty()) run.undo_and_redo_chain();
    for (int i = 0; i < 100 && run.fault.empty() && can_undo(run.document); ++i) {
        undo_document(run.document);
        run.graph_check("the undo of all");
    }
    for (int i = 0; i < 100 && run.fault.empty() && can_redo(run.document); ++i) {
        redo_document(run.document);
        run.graph_check("the redo of all");
    }
    if (run.fault.empty() && !reopens_alike(run.document)) run.fault = "after undoing and redoing all, not alike";
    if (run.fault.empty()) return "";
    return "seed " + std::to_string(seed) + ": " + run.fault + "\n" + run.log.str();
}

}  // namespace

TEST(ActivityStress, RandomRunsUndoRedoAndReopenAlike) {
    EnglishApplication application;
    run_stress_seeds("ACTIVITY_STRESS", 12, 30, run_seed, &made_steps());
}

