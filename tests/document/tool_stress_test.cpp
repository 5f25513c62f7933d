// Seeded random runs of the construction and activity tools through the
// document's input entries, as the page view drives them (a third of them
// in the page view turned): each step picks a tool and clicks or drags
// where earlier objects lie (their points, the middles of their sides, the
// far sides of circles), sometimes leaves the tool half-way, drags,
// deletes, undoes and redoes. After each step (and each move of a drag)
// the object graph and the tool's lists must be whole, the pick table
// fresh, no defined point at a NaN; the saved document must reopen to the
// same text and a step made must undo and redo to the documents around it;
// at the end of a run, undoing everything and redoing it must give the
// text back. 60 runs of 30 steps by default; TOOL_STRESS_RUNS,
// TOOL_STRESS_STEPS and TOOL_STRESS_FIRST_SEED ask for others,
// TOOL_STRESS_VERBOSE prints each action and the figure after each step,
// TOOL_STRESS_PROGRESS each seed, and TOOL_STRESS_REPLAY=file replays the
// log a failed run printed.
#include "tests/support/fuzz_worked_documents.h"
#include "tests/support/gesture_runs.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/stress_runs.h"

#include "core/base/figure_records.h"
#include "core/base/tool_records.h"
#include "core/geometry/point_objects.h"
#include "core/document/view_math.h"
#include "core/document/view_projection.h"
#include "core/model/builders.h"
#include "core/model/picking.h"
#include "core/graph/object_queries.h"
#include "core/render/gl_frame.h"
#include "core/tools/tool_state.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace worked_documents;

// What is wrong with the graph of the list, or empty: the chain, the
// owners, the ties counted from both ends, parents chained in the same
// list.
std::string graph_fault(ObjectList *list) {
    std::ostringstream out;
    std::set<const FigureObject *> chained;
    int count = 0;
    const FigureObject *previous = nullptr;
    for (FigureObject *o = list->first; o; o = o->next) {
        if (o->previous != previous) out << "object " << count << " has a wrong previous link; ";
        if (o->owner != list) out << "object " << count << " has another owner; ";
        if (!chained.insert(o).second) {
            out << "object " << count << " is chained twice";
            return out.str();
        }
        previous = o;
        ++count;
    }
    if (previous != list->last) out << "the last link is wrong; ";
    if (count != list->count) out << "the list counts " << list->count << " objects, holds " << count << "; ";
    std::map<std::pair<const FigureObject *, const FigureObject *>, int> ties;
    int index = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++index) {
        if (o->dependant_holes != 0) out << "object " << index << " keeps holes outside a batch; ";
        for (int i = 0; i < o->parent_count; ++i) {
            if (!o->parents[i] || !chained.count(o->parents[i])) {
                out << "object " << index << " (kind " << o->kind << ") has parent " << i << " outside the list; ";
                continue;
            }
            ++ties[{o->parents[i], o}];
        }
        for (int i = 0; i < o->dependant_count; ++i) {
            if (!o->dependants[i] || !chained.count(o->dependants[i])) {
                out << "object " << index << " (kind " << o->kind << ") has dependant " << i << " outside the list; ";
                continue;
            }
            --ties[{o, o->dependants[i]}];
        }
        if (o->tool_use_count < 0) out << "object " << index << " has a negative tool use count; ";
    }
    for (const auto &tie : ties)
        if (tie.second != 0)
            out << "a tie of a kind " << tie.first.first->kind << " parent and a kind " << tie.first.second->kind
                << " dependant is counted " << tie.second << " more from the dependant; ";
    return out.str();
}

// What the construction in progress holds that is not in the figure, or
// empty: every object of its lists is chained in the figure's list.
std::string tool_state_fault(Figure *figure) {
    const ToolState *state = figure->tool_state;
    if (!state) return std::string();
    std::set<const FigureObject *> chained;
    for (FigureObject *o = figure->objects->first; o; o = o->next) chained.insert(o);
    if (state->hovered && !chained.count(state->hovered)) return "the tool's hovered object is not in the figure";
    const ToolObjectList *lists[] = {&state->picked, &state->auxiliary, &state->candidates, &state->macro_inputs,
                                     &state->macro_outputs, &state->deferred};
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < lists[l]->count; ++i)
            if (!chained.count(lists[l]->objects[i])) {
                std::ostringstream out;
                out << "entry " << i << " of the tool's list " << l << " is not in the figure";
                return out.str();
            }
    return std::string();
}

// The first defined point at a position that is not a number.
std::string nan_fault(ObjectList *list) {
    int index = 0;
    for (FigureObject *o = list->first; o; o = o->next, ++index) {
        Point2D at = {0, 0};
        if (o->defined && o->evaluated && read_point_position(o, &at) && (isnan(at.x) || isnan(at.y))) {
            std::ostringstream out;
            out << "object " << index << " of kind " << o->kind << " is defined at NaN";
            return out.str();
        }
    }
    return std::string();
}

// The text without the positions written for points on curves: the
// parameter is what a point on a curve keeps, its position is computed from
// it again when read, and a curve near a degenerate case (an ellipse whose
// foci almost meet) turns the digits a saved coordinate loses into a
// different position.
std::string without_point_on_positions(std::string text) {
    static const std::string made = "create_pointon(";
    for (size_t at = text.find(made); at != std::string::npos; at = text.find(made, at + 1)) {
        // create_pointon(id,support,x,y,parameter)
        size_t comma = at;
        for (int i = 0; i < 2 && comma != std::string::npos; ++i) comma = text.find(',', comma + 1);
        if (comma == std::string::npos) break;
        size_t end = comma;
        for (int i = 0; i < 2 && end != std::string::npos; ++i) end = text.find(',', end + 1);
        const size_t line = text.find(')', comma);
        if (end == std::string::npos || line == std::string::npos || end > line) continue;
        text.erase(comma + 1, end - comma);
    }
    return text;
}

// The two texts are the same but for numbers within the relative tolerance.
bool close_numbers(const std::string &first, const std::string &second, double tolerance) {
    const std::string a = without_point_on_positions(first), b = without_point_on_positions(second);
    const char *p = a.c_str(), *q = b.c_str();
    while (*p && *q) {
        if ((isdigit((unsigned char)*p) || *p == '-') && (isdigit((unsigned char)*q) || *q == '-')) {
            char *p_end = nullptr, *q_end = nullptr;
            const double x = strtod(p, &p_end), y = strtod(q, &q_end);
            if (p_end != p && q_end != q) {
                if (fabs(x - y) > tolerance * fmax(1.0, fmax(fabs(x), fabs(y)))) return false;
                p = p_end;
                q = q_end;
                continue;
            }
        }
        if (*p++ != *q++) return false;
    }
    return *p == *q;
}

// 1 while a construction shows a preview: a ghost, or a point that takes the
// pointer's position for another's.
bool construction_shown(ObjectList *list) {
    for (FigureObject *o = list->first; o; o = o->next)
        if ((o->flags & STATE_GHOST) || o->alias || o->tool_use_count > 0) return true;
    return false;
}

// The saved document reopens to the same text. While a construction shows
// its preview, what was evaluated with the preview in place is written as
// it stands and computed again when read: then the text read back must
// reopen to itself.
// Coordinates are written with 16 decimals, fewer than a double holds below
// 0.1, and a figure near a degenerate case (a hyperbola whose point nears a
// focus) magnifies that loss: the text a saved document gives when read
// back must reopen to itself exactly, and be the first text but for such
// digits.
bool reopens(CoreDocument *document) {
    const bool shown = construction_shown(document->figure->objects);
    std::string first, second;
    if (!saved_document(document, &first)) return false;
    CoreDocument *again = create_document();
    int reason = 0;
    bool alike = again && load_document_xml_reason(again, (int)first.size(), first.data(), &reason) == 1;
    if (!alike) fprintf(stderr, "the saved document does not load (reason %d):\n%s\n", reason, first.c_str());
    alike = alike && reopens_alike(again) && saved_document(again, &second);
    if (alike && !shown && !close_numbers(first, second, 1e-5)) {
        show_difference("saved", first, second);
        alike = false;
    }
    free_document(again);
    return alike;
}

struct Stress {
    CoreDocument *document;
    StressRandom random;
    std::vector<int> tools;
    bool verbose;
    std::ostringstream log;  // the steps of the run, to repeat a failure
    std::string drag_fault;  // what a move of a drag found wrong

    Stress(uint64_t seed, const std::vector<int> &tool_ids, bool say)
        : document(create_document()), random(seed, 1), tools(tool_ids), verbose(say) {
        set_view();
    }
    ~Stress() { free_document(document); }

    // The flat view, or the page seen from the elevation (degrees; 90 from
    // straight above) and azimuth, as the page view shows it.
    void set_view(int elevation = 0, int azimuth = 0) {
        Figure *figure = document->figure;
        if (elevation > 0) {
            log << "view " << elevation << " " << azimuth << "\n";
            set_figure_size(figure, 1000, 1000);
            set_figure_origin(figure, 500, 500);
            compute_gl_view(1000, 1000, 1000, 1000, 0, 0, 0, 0, elevation, azimuth, 1, 1);
            figure->view_3d = 1;
            return;
        }
        see_figure_flat(figure);
    }

    // A pixel near something already there, or anywhere in the middle.
    void target(int *x, int *y) {
        Figure *figure = document->figure;
        std::vector<FigureObject *> objects;
        for (FigureObject *o = figure->objects->first; o; o = o->next) objects.push_back(o);
        *x = 250 + random.below(500);
        *y = 250 + random.below(500);
        if (objects.empty() || random.below(4) == 0) return;
        FigureObject *object = objects[(size_t)random.below((int)objects.size())];
        std::vector<Point2D> points = places_of_object_and_parents(object);
        if (points.empty()) return;
        Point2D chosen = points[0];
        if (points.size() >= 2) {
            const Point2D a = points[(size_t)random.below((int)points.size())];
            const Point2D b = points[(size_t)random.below((int)points.size())];
            switch (random.below(3)) {
            case 0: chosen = a; break;
            case 1: chosen = Point2D{(a.x + b.x) / 2, (a.y + b.y) / 2}; break;  // a side's middle
            default: chosen = Point2D{2 * a.x - b.x, 2 * a.y - b.y}; break;    // a circle's far side
            }
        }
        double px = 0, py = 0;
        if (!isfinite(chosen.x) || !isfinite(chosen.y)) return;
        if (figure->view_3d) {
            if (!project_gl_point(figure, &px, &py, chosen.x, chosen.y)) return;
        } else if (!figure_coord_to_pixel(figure, &px, 'x', chosen.x) ||
                   !figure_coord_to_pixel(figure, &py, 'y', chosen.y)) {
            return;
        }
        if (fabs(px) > 5000 || fabs(py) > 5000) return;
        const int jitter = random.below(3) == 0 ? 4 : 0;
        *x = (int)lround(px) + (jitter ? random.below(2 * jitter + 1) - jitter : 0);
        *y = (int)lround(py) + (jitter ? random.below(2 * jitter + 1) - jitter : 0);
    }

    // The actions, each written to the log in the form replay reads (and
    // shown at once in a verbose run, for a run that crashes).
    void logged(const std::function<void(std::ostream &)> &write) {
        std::ostringstream line;
        write(line);
        log << line.str();
        if (verbose) fprintf(stderr, "do %s", line.str().c_str());
    }
    void do_click(int x, int y, int modifiers) {
        logged([&](std::ostream &out) { out << "click " << x << " " << y << " " << modifiers << "\n"; });
        document_pointer_move(document, 0, modifiers, x, y);
        document_pointer_press(document, 1, modifiers, x, y);
        document_pointer_release(document, 1, modifiers, x, y);
    }
    void do_drag(int x, int y, int to_x, int to_y, int modifiers, int steps) {
        logged([&](std::ostream &out) { out << "drag " << x << " " << y << " " << to_x << " " << to_y << " " << modifiers << " " << steps << "\n"; });
        document_pointer_move(document, 0, modifiers, x, y);
        document_pointer_press(document, 1, modifiers, x, y);
        for (int i = 1; i <= steps; ++i) {
            document_pointer_move(document, 1, modifiers, x + (to_x - x) * i / steps, y + (to_y - y) * i / steps);
            // What the tool shows along the way must be in the figure.
            if (drag_fault.empty()) drag_fault = tool_state_fault(document->figure);
        }
        document_pointer_release(document, 1, modifiers, to_x, to_y);
    }
    void do_key(int code) {
        logged([&](std::ostream &out) { out << "key " << code << "\n"; });
        document_key_press(document, code);
        document_key_release(document, code);
    }
    void do_tool(int id) {
        logged([&](std::ostream &out) { out << "tool " << id << "\n"; });
        set_current_tool(document, id, -1, nullptr);
    }
    void do_pick_delete(int x, int y, int stop_at_first) {
        logged([&](std::ostream &out) { out << "pick-delete " << x << " " << y << " " << stop_at_first << "\n"; });
        pick_objects_at_point(document, x, y, stop_at_first);
        delete_selection(document);
    }
    void do_double(int x, int y, int modifiers = 0) {
        logged([&](std::ostream &out) {
            out << "double " << x << " " << y;
            if (modifiers) out << " " << modifiers;
            out << "\n";
        });
        document_pointer_press(document, 1, modifiers, x, y);
        document_pointer_release(document, 1, modifiers, x, y);
        document_pointer_double_click(document, 1, modifiers, x, y);
        document_pointer_release(document, 1, modifiers, x, y);
    }
    void do_clock(int milliseconds) {
        logged([&](std::ostream &out) { out << "clock " << milliseconds << "\n"; });
        advance_document_clock(document, get_document_clock(document) + milliseconds);
    }
    void do_simple(const std::string &word) {
        logged([&](std::ostream &out) { out << word << "\n"; });
        if (word == "undo") undo_document(document);
        else if (word == "redo") redo_document(document);
        else if (word == "cancel") cancel_document_tool(document);
        else if (word == "copy-paste") {
            copy_selection(document);
            paste_clipboard(document);
        }
    }
    // One line of a log; false for a line it does not know.
    bool replay(const std::string &line) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        if (word == "click" && in >> a >> b >> c) do_click(a, b, c);
        else if (word == "drag" && in >> a >> b >> c >> d >> e >> f) do_drag(a, b, c, d, e, f);
        else if (word == "key" && in >> a) do_key(a);
        else if (word == "tool" && in >> a) do_tool(a);
        else if (word == "pick-delete" && in >> a >> b >> c) do_pick_delete(a, b, c);
        else if (word == "double" && in >> a >> b) do_double(a, b, in >> c ? c : 0);
        else if (word == "clock" && in >> a) do_clock(a);
        else if (word == "view" && in >> a >> b) set_view(a, b);
        else if (word == "undo" || word == "redo" || word == "cancel" || word == "copy-paste") do_simple(word);
        else return false;
        return true;
    }

    void click(int modifiers) {
        int x = 0, y = 0;
        target(&x, &y);
        do_click(x, y, modifiers);
    }

    void drag(int modifiers) {
        int x = 0, y = 0, to_x = 0, to_y = 0;
        target(&x, &y);
        target(&to_x, &to_y);
        if (random.below(2)) {
            to_x = x + random.below(121) - 60;
            to_y = y + random.below(121) - 60;
        }
        do_drag(x, y, to_x, to_y, modifiers, 1 + random.below(4));
    }

    // One step of the run.
    void step() {
        const int choice = random.below(100);
        if (choice < 40) {
            // A tool and the clicks it needs, sometimes left half-way.
            // Mostly the tools that build on what is there.
            int id = tools[(size_t)random.below((int)tools.size())];
            while (random.below(3) != 0 && !(id >= TOOL_POINT && id <= TOOL_USER_CHANGE_COUNTER) &&
                   !(id >= TOOL_SLIDER && id <= TOOL_FREE_NET_ONECLIC))
                id = tools[(size_t)random.below((int)tools.size())];
            do_tool(id);
            const int clicks = 1 + random.below(5);
            for (int i = 0; i < clicks; ++i) {
                if (random.below(8) == 0) {
                    drag(0);
                } else {
                    click(random.below(10) == 0 ? 2 : 0);
                }
            }
            switch (random.below(6)) {
            case 0: do_key(FIGURE_KEY_ESCAPE); break;
            case 1: do_simple("cancel"); break;
            default: break;
            }
        } else if (choice < 58) {
            click(random.below(8) == 0 ? 1 : 0);
        } else if (choice < 72) {
            do_tool(TOOL_POINTER);
            drag(random.below(6) == 0 ? 1 : 0);
        } else if (choice < 75) {
            drag(0);
        } else if (choice < 79) {
            do_tool(TOOL_POINTER);
            click(0);
            do_key(random.below(2) ? FIGURE_KEY_DELETE : FIGURE_KEY_BACKSPACE);
        } else if (choice < 81) {
            int x = 0, y = 0;
            target(&x, &y);
            do_pick_delete(x, y, random.below(2));
        } else if (choice < 86) {
            do_simple("undo");
        } else if (choice < 89) {
            do_simple("redo");
        } else if (choice < 91) {
            do_simple("copy-paste");
        } else if (choice < 94) {
            static const int KEYS[] = {FIGURE_KEY_ENTER, FIGURE_KEY_PLUS, FIGURE_KEY_MINUS,
                                       FIGURE_KEY_DIGIT_0 + 2, FIGURE_KEY_DECIMAL, FIGURE_KEY_ESCAPE};
            do_key(KEYS[random.below(6)]);
        } else if (choice < 97) {
            int x = 0, y = 0;
            target(&x, &y);
            do_double(x, y);
        } else {
            do_clock(50 * (1 + random.below(20)));
        }
    }

    // What is wrong after a step, or empty.
    std::string fault() {
        std::string found = drag_fault;
        if (found.empty()) found = graph_fault(document->figure->objects);
        if (found.empty()) found = tool_state_fault(document->figure);
        if (found.empty()) found = nan_fault(document->figure->objects);
        if (found.empty() && !check_pick_table(document->figure)) found = "the pick table is stale";
        return found;
    }
};

// Runs the steps, checking after each; empty when every check held, else
// what failed and the steps that led there.
std::string checked_run(Stress &stress, const std::function<bool()> &step, const std::string &name) {
    if (!stress.document) return "no document";
    std::string found;
    CoreDocument *document = stress.document;
    for (;;) {
        const UndoStep *top = document->undo_history ? document->undo_history->undo_stack : nullptr;
        std::string before;
        if (!construction_shown(document->figure->objects)) saved_document(document, &before);
        if (!step()) break;
        found = stress.fault();
        // A step the action made undoes to the document before it and redoes
        // to the one after it.
        const UndoStep *made = document->undo_history ? document->undo_history->undo_stack : nullptr;
        if (found.empty() && !before.empty() && made && made != top && made->next == top &&
            !has_open_undo_point(document) && !document->figure->edited_text &&
            !construction_shown(document->figure->objects)) {
            std::string after, undone, redone;
            saved_document(document, &after);
            if (undo_document(document) != 1 || !saved_document(document, &undone) ||
                !close_numbers(without_counter_values(before), without_counter_values(undone), 1e-5)) {
                show_difference("before the step, undone", before, undone);
                found = "a step does not undo to the document before it";
            } else if (redo_document(document) != 1 || !saved_document(document, &redone) ||
                       !close_numbers(without_counter_values(after), without_counter_values(redone), 1e-5)) {
                show_difference("after the step, redone", after, redone);
                found = "a step does not redo to the document after it";
            }
            if (found.empty()) found = stress.fault();
        }
        if (stress.verbose) {
            std::string text;
            written_figure(stress.document->figure, &text);
            const std::string log = stress.log.str();
            const size_t line = log.rfind('\n', log.size() - 2);
            fprintf(stderr, "after %s%s\n", log.substr(line == std::string::npos ? 0 : line + 1).c_str(), text.c_str());
            int index = 0;
            for (FigureObject *o = stress.document->figure->objects->first; o; o = o->next, ++index) {
                Point2D at = {0, 0};
                read_point_position(o, &at);
                fprintf(stderr, "  %d kind %d evaluated %d defined %d flags %x at %g %g\n", index, o->kind, o->evaluated, o->defined, o->flags, at.x, at.y);
            }
        }
        if (found.empty() && !stress.document->figure->edited_text && !reopens(stress.document))
            found = "the saved document does not reopen alike";
        if (!found.empty()) break;
    }
    if (stress.verbose) {
        std::map<int, int> kinds;
        for (FigureObject *o = stress.document->figure->objects->first; o; o = o->next) ++kinds[o->kind];
        fprintf(stderr, "%s:", name.c_str());
        for (const auto &kind : kinds) fprintf(stderr, " %d:%d", kind.first, kind.second);
        fprintf(stderr, "\n");
    }
    if (found.empty()) {
        stress.log << "end\n";
        commit_document_text_edit(stress.document);
        cancel_document_tool(stress.document);
        std::string end, back;
        saved_document(stress.document, &end);
        int undone = 0, redone = 0;
        while (can_undo(stress.document) && undone < 1000 && undo_document(stress.document) == 1) ++undone;
        found = stress.fault();
        // The steps undone at the end of the run stay ahead of it.
        while (found.empty() && redone < undone && redo_document(stress.document) == 1) ++redone;
        if (found.empty()) found = stress.fault();
        if (found.empty() && undone != redone) {
            std::ostringstream out;
            out << undone << " steps undone but " << redone << " redone";
            found = out.str();
        }
        saved_document(stress.document, &back);
        if (found.empty() && !close_numbers(without_counter_values(without_current_page(end)),
                                            without_counter_values(without_current_page(back)), 1e-5)) {
            show_difference("undone and redone", end, back);
            found = "undoing all and redoing all changes the document";
        }
    }
    if (found.empty()) return found;
    return name + ": " + found + "\n" + stress.log.str();
}

std::string run_seed(uint64_t seed, const std::vector<int> &tools, int steps, bool verbose) {
    Stress stress(seed, tools, verbose);
    // What an earlier run left on the clipboard, for a replay.
    CoreApplication *application = get_core_application();
    if (application && application->clip_text && application->clip_text_length > 0)
        stress.log << "clipboard\n" << std::string(application->clip_text, (size_t)application->clip_text_length)
                   << "\nclipboard end\n";
    // A few free points to build on.
    if (stress.document) {
        // A third of the runs in the page view turned.
        static const int ELEVATIONS[] = {90, 60, 35};
        if (seed % 3 == 0) stress.set_view(ELEVATIONS[stress.random.below(3)], stress.random.below(360));
        stress.do_tool(TOOL_POINT);
        for (int i = 0, count = 2 + stress.random.below(4); i < count; ++i) stress.click(0);
    }
    int done = 0;
    return checked_run(stress, [&] {
        if (done++ >= steps) return false;
        stress.step();
        return true;
    }, "seed " + std::to_string(seed));
}

// Replays a log of a run (one action a line, as the run writes them).
std::string replay_run(const std::string &script, bool verbose = false) {
    Stress stress(1, std::vector<int>(), verbose);
    std::istringstream in(script);
    return checked_run(stress, [&] {
        std::string line;
        while (std::getline(in, line)) {
            if (line == "clipboard") {
                // The clipboard an earlier run left.
                std::string text;
                while (std::getline(in, line) && line != "clipboard end") text += (text.empty() ? "" : "\n") + line;
                CoreApplication *application = get_core_application();
                release_block(application->clip_text);
                application->clip_text = duplicate_text(text.c_str());
                application->clip_text_length = (int)text.size();
                stress.log << "clipboard\n" << text << "\nclipboard end\n";
                continue;
            }
            if (stress.replay(line)) return true;
        }
        return false;
    }, "replay");
}

// Every construction and activity tool by id, and the page's own tools.
std::vector<int> stressed_tools() {
    std::vector<int> tools;
    for (int id = TOOL_POINTER; id <= TOOL_VIRTUAL_TRIANGLE_DRAFT; ++id)
        if (get_tool_name(id) && id != TOOL_MEDIA && id != TOOL_MODEL3) tools.push_back(id);
    return tools;
}

}  // namespace

TEST(ToolStress, RandomRunsKeepTheFigureWholeAndUndoable) {
    EnglishApplication application;
    SavedGlView view;
    const std::vector<int> tools = stressed_tools();
    ASSERT_GT(tools.size(), 80u);
    if (const char *script = getenv("TOOL_STRESS_REPLAY")) {
        std::ifstream file(script);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ("", replay_run(text.str(), getenv("TOOL_STRESS_VERBOSE") != nullptr));
        return;
    }
    run_stress_seeds("TOOL_STRESS", 60, 30, [&](uint64_t seed, int steps, bool verbose) {
        return run_seed(seed, tools, steps, verbose);
    });
}

// The perpendicular tool dragged along a triangle's side makes that edge to
// show it, keeps it as the parent of the crossing with a circle when the
// pointer passes there, and finds the same edge again after it: the edge
// shown must be the live one (the run checks the tool's lists at every move
// of a drag).
TEST(ToolStressCases, AnEdgeFoundAgainAfterItsCrossingStaysShown) {
    EnglishApplication application;
    const char *run =
        "tool 59\nclick 445 736 2\nclick 482 318 0\nclick 704 391 0\nclick 621 329 0\n"
        "tool 49\ndrag 612 589 788 977 0 2\ndrag 658 706 605 728 0 2\nclick 972 1309 0\nclick 704 391 0\n"
        "drag 508 648 421 644 0 4\ndrag 685 573 707 531 0 4\ndrag 299 714 296 725 0 4\n"
        "tool 65\ndrag 413 702 414 746 0 4\ndrag 538 737 431 590 0 3\nclick 548 660 0\nclick 431 590 0\n"
        "drag 568 604 605 565 0 2\ndrag 717 735 755 764 0 2\n"
        "tool 1\ndrag 637 400 618 372 0 4\ndrag 615 375 605 565 0 2\nclick 651 595 1\ncopy-paste\n"
        "drag 549 1368 497 1373 0 4\ndrag 614 730 647 672 0 3\ndrag 1029 1853 1056 1892 0 4\n"
        "tool 45\ndrag 632 691 606 653 0 3\n";
    EXPECT_EQ("", replay_run(run));
}

// A prism and a pyramid built on a polygon that is undefined when the
// figure is saved (the crossing its translation starts from gone after a
// drag) are read back, undefined, and come back with their base.
TEST(ToolStressCases, SolidsOnAnUndefinedPolygonReadBack) {
    const std::string text =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,0,0);\n"
        "create_freepoint(2,1,0);\n"
        "create_freepoint(3,5,0);\n"
        "create_freepoint(4,2.5,0);\n"
        "create_circle2pts(5,1,2);\n"
        "create_circle2pts(6,3,4);\n"
        "create_pointinter(7,5,6,2.5,0,0);\n"
        "create_regular_polygon(8,1,2,4,1);\n"
        "create_pg_transl_2p(9,8,7,2);\n"
        "create_freenumber(10,2);\n"
        "create_prism_pg_nb(11,9,10);\n"
        "create_pyramid_pg_nb(12,9,10);\n"
        "</de_figure>\n";
    Figure *figure = create_figure();
    ASSERT_EQ(1, read_figure_buffer(text.data(), (int)text.size(), figure, nullptr));
    ObjectList *list = figure->objects;
    ASSERT_EQ(12, list->count);
    evaluate_all_objects(list, nullptr);
    FigureObject *prism = list->last->previous, *pyramid = list->last;
    ASSERT_EQ(KIND_POLYHEDRON_PRISM_BY_POLYGON_AND_A_NUMBER, prism->kind);
    ASSERT_EQ(KIND_POLYHEDRON_PYRAMID_BY_POLYGON_AND_A_NUMBER, pyramid->kind);
    EXPECT_FALSE(prism->defined);
    EXPECT_FALSE(pyramid->defined);
    // The circles meet again: the polygon, and the solids on it, are back.
    FigureObject *far_centre = list->first->next->next;
    ASSERT_EQ(1, place_free_point(far_centre, &(const Point2D &)Point2D{1.5, 0}));
    invalidate_dependants(far_centre);
    evaluate_all_objects(list, nullptr);
    EXPECT_TRUE(prism->defined);
    EXPECT_TRUE(pyramid->defined);
    std::string written;
    EXPECT_TRUE(written_figure(figure, &written));
    free_figure(&figure);
}

namespace {

// The objects shown as a construction in progress. A compass's arc keeps
// its circle as a ghost carrier: that one is no preview.
int shown_construction_count(ObjectList *list) {
    int count = 0;
    for (FigureObject *o = list->first; o; o = o->next) {
        const bool carrier = is_circle_object(o) && o->tool_use_count < 1 && o->dependant_count > 0;
        if (((o->flags & STATE_GHOST) && !carrier) || o->tool_use_count > 0) ++count;
    }
    return count;
}

// Two points the construction picked that stand on one place: a click on a
// point the tool had just made put another on top of it. The later one is
// the tool's own then: a point of the figure picked later is no such pair
// (it may stand on a vertex, or on a point the tool made where a slider hid
// it), nor is one point picked twice (the compass takes a point of its
// spacing again as its centre), nor a compass's pencil: a free point put
// down anywhere once the circle stands, on the centre too.
std::string doubled_pick(ToolState *state) {
    for (int i = 0; state && i < state->picked.count; ++i)
        for (int j = i + 1; j < state->picked.count; ++j) {
            Point2D a = {0, 0}, b = {0, 0};
            FigureObject *first = state->picked.objects[i], *second = state->picked.objects[j];
            const bool pencil = state->family == TOOL_FAMILY_VIRTUAL_COMPASS && second->kind == KIND_POINT_FREE &&
                                is_tool_made(second);
            if (first == second || !is_tool_made(second) || pencil ||
                !read_point_position(first, &a) || !read_point_position(second, &b) || a.x != b.x || a.y != b.y)
                continue;
            std::ostringstream out;
            out << "two picked points at " << a.x << " " << a.y;
            return out.str();
        }
    return std::string();
}

// Episodes of one tool on a figure that random steps built: a few clicks,
// sometimes Escape, Backspace or a cancel, then another tool. Once the
// pointer tool is back, the tool left no preview, and undoing the steps it
// made gives the document before it back, which redoing them takes forward
// again: nothing it built stays in the figure outside an undo step. Asked
// for, the episodes also double-click, the way a user clicks one place
// twice, and must never pick two points on one place.
std::string episode_run(uint64_t seed, int episodes, bool verbose, const std::vector<int> &tools,
                        bool double_clicks) {
    Stress stress(seed, stressed_tools(), verbose);
    stress.do_tool(TOOL_POINT);
    for (int i = 0, count = 3 + stress.random.below(4); i < count; ++i) stress.click(0);
    for (int i = 0; i < 30; ++i) stress.step();
    CoreDocument *document = stress.document;
    for (int e = 0; e < episodes; ++e) {
        cancel_document_tool(document);
        stress.do_tool(TOOL_POINTER);
        std::string before, after, undone, redone;
        saved_document(document, &before);
        const int shown_before = shown_construction_count(document->figure->objects);
        const UndoStep *top = document->undo_history ? document->undo_history->undo_stack : nullptr;
        stress.do_tool(tools[(size_t)stress.random.below((int)tools.size())]);
        std::string found;
        for (int i = 0, clicks = 1 + stress.random.below(5); i < clicks && found.empty(); ++i) {
            if (double_clicks && stress.random.below(4) == 0) {
                int x = 0, y = 0;
                stress.target(&x, &y);
                stress.do_double(x, y, stress.random.below(4) == 0 ? POINTER_MODIFIER_CTRL : 0);
            } else {
                stress.click(stress.random.below(8) == 0 ? POINTER_MODIFIER_CTRL : 0);
            }
            if (double_clicks) found = doubled_pick(document->figure->tool_state);
        }
        switch (stress.random.below(4)) {
        case 0: stress.do_key(FIGURE_KEY_ESCAPE); break;
        case 1: stress.do_simple("cancel"); break;
        case 2: stress.do_key(FIGURE_KEY_BACKSPACE); break;
        default: break;
        }
        if (stress.random.below(3) != 0) stress.do_tool(tools[(size_t)stress.random.below((int)tools.size())]);
        stress.do_tool(TOOL_POINTER);
        if (found.empty()) found = stress.fault();
        if (found.empty() && shown_construction_count(document->figure->objects) > shown_before)
            found = "the tool left a preview behind";
        saved_document(document, &after);
        int steps = 0;
        while (found.empty() && document->undo_history && document->undo_history->undo_stack != top && steps < 20) {
            if (undo_document(document) != 1) found = "an undo failed";
            ++steps;
        }
        if (found.empty() && document->undo_history && document->undo_history->undo_stack != top)
            found = "the tool's steps do not undo";
        saved_document(document, &undone);
        if (found.empty() && !close_numbers(without_counter_values(before), without_counter_values(undone), 1e-5)) {
            show_difference("before the tool, undone", before, undone);
            found = "undoing the tool's steps does not give the document before it";
        }
        for (int r = 0; r < steps && found.empty(); ++r) redo_document(document);
        saved_document(document, &redone);
        if (found.empty() && !close_numbers(without_counter_values(after), without_counter_values(redone), 1e-5)) {
            show_difference("after the tool, redone", after, redone);
            found = "redoing the tool's steps does not give the document after it";
        }
        if (!found.empty()) return "seed " + std::to_string(seed) + ": " + found + "\n" + stress.log.str();
    }
    return "";
}

}  // namespace

// The measure, number and transformation tools, and the virtual instruments,
// with double clicks among the clicks.
TEST(ToolStress, MeasureNumberAndTransformToolsLeaveOnlyUndoableSteps) {
    EnglishApplication application;
    SavedGlView view;
    std::vector<int> tools;
    for (int id = TOOL_CENTRAL_SYMETRY; id <= TOOL_DILATION; ++id) tools.push_back(id);
    for (int id = TOOL_POINT_COORDINATES; id <= TOOL_USER_CHANGE_COUNTER; ++id) tools.push_back(id);
    for (int id = TOOL_VIRTUAL_COMPASS; id <= TOOL_VIRTUAL_TRIANGLE_DRAFT; ++id) tools.push_back(id);
    run_stress_seeds("TOOL_EPISODE", 50, 30, [&](uint64_t seed, int episodes, bool verbose) {
        return episode_run(seed, episodes, verbose, tools, true);
    });
}

// The same for the tools that build points, lines, circles, polygons and
// conics, with double clicks among the clicks. TOOL_CONSTRUCTION_EPISODE_*
// ask for other runs.
TEST(ToolStress, ConstructionToolsLeaveOnlyUndoableSteps) {
    EnglishApplication application;
    SavedGlView view;
    std::vector<int> tools;
    for (int id = TOOL_POINT; id <= TOOL_CONIC_PARABOLA; ++id)
        if (id < TOOL_CENTRAL_SYMETRY || id > TOOL_DILATION) tools.push_back(id);
    run_stress_seeds("TOOL_CONSTRUCTION_EPISODE", 30, 30, [&](uint64_t seed, int episodes, bool verbose) {
        return episode_run(seed, episodes, verbose, tools, true);
    });
}
