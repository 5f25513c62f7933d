// Fuzz targets of figures and documents worked on, as plain functions: action
// scripts run on a figure of every kind, and runs of a user's operations on a
// document. Whatever they do, what they leave must save, open again and save
// to the same text. The libFuzzer entries (built apart, under clang) call
// them; tests/document/worked_documents_fuzz_test.cpp replays their seed
// corpora under tests/data/fuzz/action_scripts/ and document_operations/.
#pragma once

#include "core/base/c_locale_numbers.h"
#include "core/base/core_memory.h"
#include "core/base/object_record.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/document/view_text.h"
#include "core/graph/evaluation.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/text_layout.h"
#include "core/objects/text_payloads.h"
#include "core/objects/action_tables.h"

#include <ctype.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

namespace worked_documents {

// The two texts are the same but for numbers that differ in their last
// digits: a position the pointer gave and the one its parameter gives again.
inline bool same_but_rounding(const std::string &a, const std::string &b) {
    const char *p = a.c_str(), *q = b.c_str();
    while (*p && *q) {
        const bool number = (isdigit((unsigned char)*p) || *p == '-') && (isdigit((unsigned char)*q) || *q == '-');
        if (number) {
            char *p_end = nullptr, *q_end = nullptr;
            // The texts' numbers are C-locale ones whatever the process's
            // locale: strtod would stop at the point under a decimal comma.
            const double x = parse_c_locale_double(p, &p_end), y = parse_c_locale_double(q, &q_end);
            if (p_end != p && q_end != q) {
                if (fabs(x - y) > 1e-9 * fmax(1.0, fmax(fabs(x), fabs(y)))) return false;
                p = p_end;
                q = q_end;
                continue;
            }
        }
        if (*p++ != *q++) return false;
    }
    return *p == *q;
}

// The text without the number of the page shown: a redo leaves the user on
// the page where they are.
inline std::string without_current_page(std::string text) {
    const size_t at = text.find("<pagelist current=\"");
    if (at != std::string::npos) {
        const size_t end = text.find('"', at + 19);
        if (end != std::string::npos) text.erase(at + 19, end - (at + 19));
    }
    return text;
}

// The places of the values of the user-change counters in a text, last
// first, and whether one of them is the document's score.
inline std::vector<std::pair<size_t, size_t>> counter_value_places(const std::string &text, bool *counted_score) {
    static const std::string made = "create_freesymbolicnumber(", name = ",\"object_user_change\"";
    std::vector<std::pair<size_t, size_t>> places;
    for (size_t at = text.find(made); at != std::string::npos; at = text.find(made, at + 1)) {
        const size_t comma = text.find(',', at);
        if (comma == std::string::npos || text.compare(comma, name.size(), name) != 0) continue;
        const std::string id = text.substr(at + made.size(), comma - at - made.size());
        if (text.find("\nscore(" + id + ");", comma) != std::string::npos) *counted_score = true;
        const std::string attributes = "set_attributes(" + id + ",";
        const size_t line = text.find(attributes, comma);
        const size_t end = line == std::string::npos ? line : text.find(");", line);
        const size_t value = line == std::string::npos ? line : text.find("numbersymbolvalue=\"", line);
        if (value == std::string::npos || value > end) continue;
        const size_t from = value + 19, to = text.find('"', from);
        if (to != std::string::npos) places.insert(places.begin(), {from, to});
    }
    return places;
}

// The text without the values of the user-change counters: undo and redo
// never rewind them, by design, so a step undone may leave one higher. The
// document's score is left out too when a counter is the score object.
inline std::string without_counter_values(std::string text) {
    bool counted_score = false;
    for (const auto &place : counter_value_places(text, &counted_score))
        text.erase(place.first, place.second - place.first);
    const size_t score = text.find("<score "), score_end = text.find("</score>");
    if (counted_score && score != std::string::npos && score_end != std::string::npos) {
        const size_t from = text.find('>', score) + 1;
        if (from < score_end) text.erase(from, score_end - from);
    }
    return text;
}

// What undo and redo are compared on: counters of user changes, which undo
// never rewinds, and the page shown, which a redo leaves alone, are left out.
inline std::string undo_compared(const std::string &text) {
    return without_counter_values(without_current_page(text));
}

// The step an undo would take back; none when there is none.
inline const UndoStep *top_undo_step(CoreDocument *document) {
    return document->undo_history ? document->undo_history->undo_stack : nullptr;
}

// Whether the user-change counters of the two texts hold other values: what
// is built on a counter (a circle with it as radius) then differs too, as
// the counters do, and the texts cannot be compared.
inline bool counters_differ(const std::string &a, const std::string &b) {
    bool score = false;
    std::string first, second;
    for (const auto &place : counter_value_places(a, &score)) first += a.substr(place.first, place.second - place.first) + ",";
    for (const auto &place : counter_value_places(b, &score)) second += b.substr(place.first, place.second - place.first) + ",";
    return first != second;
}

// Where two texts part, on stderr.
inline void show_difference(const char *what, const std::string &first, const std::string &second) {
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    const size_t from = at > 300 ? at - 300 : 0;
    fprintf(stderr, "%s first:\n%s\n\n%s again:\n%s\n", what, first.substr(from, 600).c_str(), what,
            second.substr(from, 600).c_str());
}

// The figure and its view text; false when it cannot be written.
inline bool written_figure(Figure *figure, std::string *out) {
    char *text = nullptr;
    int length = 0;
    if (write_figure_buffer(figure, nullptr, &length, &text) != 1) return false;
    out->assign(text, (size_t)length);
    release_block(text);
    return true;
}

// What the page view does before it shows the page: a point's position in
// the text is the one its last evaluation gave, a text's box the one its
// layout gave.
inline bool saved_document(CoreDocument *document, std::string *out) {
    evaluate_all_objects(document->figure->objects, nullptr);
    // The texts are laid out as the view lays them out to draw them.
    for (FigureObject *object = document->figure->objects->first; object; object = object->next)
        if (get_text_data(object)) prepare_text_object_layout(object, document->figure);
    char *text = nullptr;
    int length = 0;
    if (save_document_xml(document, &length, &text, 0, 1, 0) != 1) return false;
    out->assign(text, (size_t)length);
    release_block(text);
    return true;
}

// One undo gives the document's text `before` again and one redo `after`,
// but for the rounding of numbers: "" or what went wrong.
inline std::string undo_redo_fault(CoreDocument *document, const std::string &before, const std::string &after) {
    std::string undone, redone;
    if (undo_document(document) != 1 || !saved_document(document, &undone)) return "the undo failed";
    if (!same_but_rounding(before, undone)) return "the undo did not give the text before";
    if (redo_document(document) != 1 || !saved_document(document, &redone)) return "the redo failed";
    if (!same_but_rounding(after, redone)) return "the redo did not give the text after";
    return "";
}

// The document saved, loaded into another and saved again gives one text.
inline bool reopens_alike(CoreDocument *document) {
    std::string first, second;
    if (!saved_document(document, &first)) {
        fprintf(stderr, "the document could not be saved\n");
        return false;
    }
    CoreDocument *again = create_document();
    int reason = 0;
    bool alike = again && load_document_xml_reason(again, (int)first.size(), first.data(), &reason) == 1;
    if (!alike) fprintf(stderr, "the saved document does not load (reason %d):\n%s\n", reason, first.c_str());
    if (alike && (!saved_document(again, &second) || !same_but_rounding(first, second))) {
        show_difference("saved", first, second);
        alike = false;
    }
    free_document(again);
    return alike;
}

inline FigureObject *nth_object(Figure *figure, int n) {
    FigureObject *object = figure->objects->first;
    while (object && n-- > 0) object = object->next;
    return object;
}

}  // namespace worked_documents

// The first byte picks how the rest runs on the figure the text holds: as a
// page's script (even), or stored on every object that carries one and run
// for one event (odd; action objects run theirs when the figure is
// evaluated). 1 when the figure was written, read back and written to the
// same text; 0 for bytes not tried; -1 otherwise.
inline int fuzz_action_script_once(const std::string &figure_text, const uint8_t *data, size_t size) {
    using namespace worked_documents;
    static const char *const EVENTS[] = {"onClick", "onDown",  "onUp",       "onEnter",
                                         "onTrue",  "onFalse", "onPositive", "onNul"};
    if (size < 1 || size > 4096) return 0;
    const std::string script(reinterpret_cast<const char *>(data) + 1, size - 1);
    Figure *figure = create_figure();
    if (!figure) return 0;
    if (read_figure_buffer(figure_text.data(), (int)figure_text.size(), figure, nullptr) != 1) {
        free_figure(&figure);
        return 0;
    }
    evaluate_all_objects(figure->objects, nullptr);
    if (data[0] % 2 == 0) {
        run_figure_action_script(script.c_str(), figure);
    } else {
        const char *event = EVENTS[(data[0] / 2) % (sizeof EVENTS / sizeof EVENTS[0])];
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            store_object_action_text(object, script.c_str());
        // A script may delete tokens: each object is found again by its place.
        for (int i = 0;; ++i) {
            FigureObject *object = nth_object(figure, i);
            if (!object) break;
            run_object_event_script(event, object);
        }
    }
    evaluate_all_objects(figure->objects, nullptr);
    int result = 1;
    std::string first, second;
    Figure *again = create_figure();
    if (!written_figure(figure, &first)) {
        fprintf(stderr, "the figure could not be written\n");
        result = -1;
    } else if (!again || read_figure_buffer(first.data(), (int)first.size(), again, nullptr) != 1) {
        fprintf(stderr, "the written figure does not read:\n%s\n", first.c_str());
        result = -1;
    } else {
        evaluate_all_objects(again->objects, nullptr);
        if (!written_figure(again, &second) || second != first) {
            show_difference("written", first, second);
            result = -1;
        }
    }
    free_figure(&again);
    free_figure(&figure);
    return result;
}

// Every tool of the default toolbars (the application must be set).
inline std::vector<int> toolbar_tools() {
    std::vector<int> tools;
    for (const ToolbarLayout *layout : {get_default_tools_layout(), get_default_actions_layout()}) {
        for (int g = 0; layout && g < get_toolbar_group_count(layout); ++g)
            for (int e = 0; e < get_toolbar_group_size(layout, g); ++e)
                if (int id = get_toolbar_entry_tool(layout, g, e)) tools.push_back(id);
    }
    return tools;
}

// The bytes are a run of operations (pick a tool, click, drag, double-click,
// keys, undo, redo, pages, copy and paste, the clock, and the panels' edits
// of an object under a pixel: states, comment, script, question definition,
// events, selection) on a page view of
// 1000 x 1000 pixels; clicks fall on a grid of 4 pixels so that they meet
// the objects earlier clicks made. 1 when each step an operation made undoes
// to the document before it and redoes to the one after it, and when the
// document the run left, and the document once everything is undone, each
// reopen alike; 0 for bytes not tried; -1 otherwise.
inline int fuzz_document_operations_once(const std::vector<int> &tools, const uint8_t *data, size_t size) {
    using namespace worked_documents;
    static const int KEYS[] = {FIGURE_KEY_ESCAPE, FIGURE_KEY_ENTER, FIGURE_KEY_DELETE,     FIGURE_KEY_BACKSPACE,
                               FIGURE_KEY_PLUS,   FIGURE_KEY_MINUS, FIGURE_KEY_DIGIT_0 + 3, FIGURE_KEY_DECIMAL};
    if (size > 256 || tools.empty()) return 0;
    CoreDocument *document = create_document();
    if (!document) return 0;
    auto set_view = [document] {
        Figure *figure = document->figure;
        figure->width = figure->height = 1000;
        set_figure_origin(figure, 500, 500);
        figure->view_3d = 0;
    };
    set_view();
    const uint8_t *at = data, *end = data + size;
    auto next = [&] { return at < end ? (int)*at++ : 0; };
    auto pixel = [&] { return 300 + (next() % 100) * 4; };
    int result = 1;
    while (at < end && result == 1) {
        // An operation that makes a step is undone to the document it
        // started from and redone to the one it made.
        const UndoStep *top = document->undo_history ? document->undo_history->undo_stack : nullptr;
        std::string before;
        if (!saved_document(document, &before)) result = -1;
        switch (next() % 12) {
        case 0: set_current_tool(document, tools[(size_t)next() % tools.size()], -1, nullptr); break;
        case 1:
        case 2: {
            const int x = pixel(), y = pixel();
            document_pointer_move(document, 1, 0, x, y);
            document_pointer_press(document, 1, 0, x, y);
            document_pointer_release(document, 1, 0, x, y);
            break;
        }
        case 3: {
            const int x = pixel(), y = pixel(), to_x = pixel(), to_y = pixel();
            const int modifiers = next() % 4;
            document_pointer_press(document, 1, modifiers, x, y);
            document_pointer_move(document, 1, modifiers, (x + to_x) / 2, (y + to_y) / 2);
            document_pointer_move(document, 1, modifiers, to_x, to_y);
            document_pointer_release(document, 1, modifiers, to_x, to_y);
            break;
        }
        case 4: {
            const int x = pixel(), y = pixel();
            document_pointer_press(document, 1, 0, x, y);
            document_pointer_release(document, 1, 0, x, y);
            document_pointer_double_click(document, 1, 0, x, y);
            document_pointer_release(document, 1, 0, x, y);
            break;
        }
        case 5: {
            const int key = KEYS[next() % (sizeof KEYS / sizeof KEYS[0])];
            document_key_press(document, key);
            document_key_release(document, key);
            break;
        }
        case 6: undo_document(document); break;
        case 7: redo_document(document); break;
        case 8:
            switch (next() % 4) {
            case 0: insert_page(document); break;
            case 1: goto_previous_page(document); break;
            case 2: goto_next_page(document); break;
            default: duplicate_page(document); break;
            }
            set_view();
            break;
        case 9:
            if (next() % 2) {
                copy_selection(document);
                paste_clipboard(document);
            } else {
                delete_selection(document);
            }
            break;
        case 10: advance_document_clock(document, 100.0 * (1 + next() % 20)); break;
        default: {
            // What the panels do to one of the objects under a pixel.
            static const char *const TEXTS[] = {
                "onClick(hide_objects($1);show_objects($2))", "onPositive(show_objects($3)", "",
                "config(type=\"unique\");question(text=\"Q\");response(text=\"a\",correct=\"on\")",
                "\xC3\xA9 \"quoted\" ]]> \\", "onEnter(goto_page(next))"};
            static const char *const EVENTS[] = {"onClick", "onDown", "onUp", "onPositive"};
            const int choice = next() % 8;
            if (choice == 0) {
                cancel_document_tool(document);
                break;
            }
            const int x = pixel(), y = pixel();
            const char *text = TEXTS[next() % (sizeof TEXTS / sizeof TEXTS[0])];
            if (list_objects_at_point(document, x, y) < 1) break;
            switch (choice) {
            case 1: set_listed_object_states(document, 0, next() & 0x0f, next() & 0x0f); break;
            case 2: set_listed_object_comment(document, 0, text); break;
            case 3: set_listed_object_action(document, 0, text, nullptr, next() % 4 - 1); break;
            case 4: set_listed_object_mcq_config(document, 0, text); break;
            case 5: run_listed_object_event(document, 0, EVENTS[next() % 4]); break;
            case 6: select_listed_object(document, 0); break;
            default: list_object_and_parents(document, 0); select_listed_object(document, next() % 3); break;
            }
            break;
        }
        }
        const UndoStep *made = document->undo_history ? document->undo_history->undo_stack : nullptr;
        if (result == 1 && made && made != top && made->next == top && !has_open_undo_point(document)) {
            std::string after, undone, redone;
            saved_document(document, &after);
            if (undo_document(document) != 1 || !saved_document(document, &undone) ||
                (!counters_differ(before, undone) &&
                 !same_but_rounding(without_counter_values(before), without_counter_values(undone)))) {
                show_difference("before the step, undone", before, undone);
                result = -1;
            } else if (redo_document(document) != 1 || !saved_document(document, &redone) ||
                       (!counters_differ(after, redone) &&
                        !same_but_rounding(without_counter_values(without_current_page(after)),
                                          without_counter_values(without_current_page(redone))))) {
                show_difference("after the step, redone", after, redone);
                result = -1;
            }
        }
    }
    commit_document_text_edit(document);
    cancel_document_tool(document);
    if (result == 1) result = reopens_alike(document) ? 1 : -1;
    for (int steps = 0; result == 1 && can_undo(document) && steps < 1000; ++steps)
        if (undo_document(document) != 1) break;
    if (result == 1 && !reopens_alike(document)) result = -1;
    free_document(document);
    return result;
}
