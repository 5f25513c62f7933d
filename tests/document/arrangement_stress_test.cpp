// Seeded runs of the arrangement commands on random pages: shapes on free
// points, regular polygons, groups (nested, with a text), circles, texts,
// buttons, sliders, labels and containers with tokens, chosen at random and
// aligned, distributed, brought forward, sent back or deleted. After each
// command: an alignment its dry run refused has changed nothing; a shape
// that moves with the selection (chosen, or in a chosen group) keeps its
// form; an alignment that moved a selection without containers and tokens
// (which lay their tokens out again) has nothing left to do; the saved page
// reopens as it is; undo gives back the page before and redo the page
// after, draw order included.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/property_list.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/geometry/container_boxes.h"
#include "core/geometry/groups.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_graph.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/model/object_state.h"
#include "core/model/selection_arrangement.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/objects/containers.h"
#include "core/objects/sliders.h"
#include "core/objects/text_zones.h"
#include "tests/support/saved_document.h"
#include "tests/support/stress_runs.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The draw order of each layer as "file id:kind", the file ids being those
// of the save just made.
std::string drawn(CoreDocument *document) {
    // get_layer_draw_order fills one row of objects per layer and returns 1 on success. Only then
    // is the order released. Each layer ends with "| ", so the same objects spread over layers in
    // another way print differently.
    LayerDrawOrder order = {};
    std::string out;
    if (get_layer_draw_order(document->figure, &order) != 1) return "no draw order";
    for (int r = 0; r < order.layer_count; ++r) {
        for (int j = 0; j < order.counts[r]; ++j)
            out += std::to_string(order.rows[r][j]->file_id) + ":" + std::to_string(order.rows[r][j]->kind) + " ";
        out += "| ";
    }
    release_layer_draw_order(&order);
    return out;
}

// The saved text and then the draw order it numbers.
std::string page_of(CoreDocument *document) {
    // The save comes first because drawn() prints file ids, and those are the ids numbered by the
    // save just made.
    const std::string xml = saved_document_xml(document);
    return xml + drawn(document);
}

// The same texts but for numbers that differ by rounding only (a token laid
// out again lands on its place give or take the last digit).
bool same_but_rounding(const std::string &a, const std::string &b) {
    // Two cursors walk both texts in step. Where both stand on a digit or '-', strtod reads a
    // number from each. Numbers within 1e-9 count as equal and both cursors skip past them, so
    // "x=2.5" matches "x=2.50000000001". A lone '-' that strtod cannot read leaves its end pointer
    // at the start, and the characters are then compared one by one.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool number = (isdigit((unsigned char)a[i]) || a[i] == '-') && (isdigit((unsigned char)b[j]) || b[j] == '-');
        char *end_a = nullptr, *end_b = nullptr;
        const double x = number ? strtod(a.c_str() + i, &end_a) : 0, y = number ? strtod(b.c_str() + j, &end_b) : 0;
        if (number && end_a != a.c_str() + i && end_b != b.c_str() + j) {
            if (fabs(x - y) > 1e-9) return false;
            i = (size_t)(end_a - a.c_str());
            j = (size_t)(end_b - b.c_str());
            continue;
        }
        if (a[i++] != b[j++]) return false;
    }
    // Both texts must be used up, so a text never matches a longer one that merely starts with it.
    return i == a.size() && j == b.size();
}

// Page owns one document and fills it with random objects. Copying is deleted because the
// destructor frees the document, and a copy would free it a second time.
struct Page {
    CoreDocument *document = create_document();
    // This is declared after document, so it is initialised after it and reads the figure of the
    // document just created.
    ObjectList *list = document->figure->objects;
    StressRandom &random;
    std::vector<FigureObject *> points;
    explicit Page(StressRandom &r) : random(r) {}
    ~Page() { free_document(document); }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    // Half the range is subtracted so coordinates spread around zero. For example, with range 20
    // this gives below(20) - 10.
    double coordinate(int range) { return random.below(range) - range / 2; }
    // Runs the created and committed hooks, then evaluates, before the object is used. A null from
    // a builder passes through as null, which lets callers skip it.
    FigureObject *add(FigureObject *object) {
        if (!object) return nullptr;
        on_tool_object_created(object, document->figure);
        on_tool_object_committed(object, document->figure);
        evaluate_object(object);
        return object;
    }
    FigureObject *point() {
        const double x = coordinate(20), y = coordinate(20);
        // Every free point made here is recorded so that some_point can reuse it for segments and
        // labels.
        FigureObject *p = add(create_free_point(list, x, y));
        points.push_back(p);
        return p;
    }
    // Reuses a recorded point, or makes the first one when none exist yet.
    FigureObject *some_point() { return points.empty() ? point() : points[(size_t)random.below((int)points.size())]; }
    // Shapes stand on points of their own: a point shared by two shapes
    // moves both, and neither can then be put in line for good.
    FigureObject *triangle() {
        FigureObject *corners[3] = {point(), point(), point()};
        return add(create_polygon(list, corners, 3));
    }
    FigureObject *regular() {
        FigureObject *centre = point(), *vertex = point();
        // The polygon gets 3 plus below(4) sides, around a fresh centre and vertex.
        return add(create_regular_polygon(list, centre, vertex, 3 + random.below(4), 1));
    }
    FigureObject *text() {
        FigureObject *text = add(create_free_text(list));
        change_text_content(text, "<p>note</p>");
        store_text_box_size(text, random.below(3), random.below(2));
        const Point2D at = {coordinate(10), coordinate(10)};
        change_text_position(text, &at);
        return text;
    }
    // Null members are left out; case 5 passes one when it draws no text.
    FigureObject *group(std::vector<FigureObject *> members) {
        FigureObject *group = add(create_group(list));
        for (FigureObject *member : members)
            if (member) add_object_to_group(group, member);
        return group;
    }
    void container() {
        // Tokens are free points at the origin. They are not pushed onto points, so no segment,
        // shape or label is ever built on a token.
        FigureObject *box = add(create_container(list));
        change_container_size(box, 4, 3);
        const Point2D at = {coordinate(10), coordinate(10)};
        change_container_position(box, &at);
        for (int t = random.below(3); t > 0; --t) {
            FigureObject *token = add(create_free_point(list, 0, 0));
            // A zeroed list is allocated before parsing, so the token carries only the class
            // parsed into it.
            token->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
            parse_property_list(token->properties, "class=\"square\"");
            add_container_member(box, token);
        }
        // Tokens are laid out once they have all joined. The draw order is then invalidated so the
        // next query builds it with the tokens in place.
        arrange_container_tokens(box, nullptr, nullptr);
        invalidate_layer_draw_order(document->figure);
    }
    void build() {
        for (int n = 4 + random.below(10); n > 0; --n) {
            // Cases 0 and 1 both add a point, and 11 falls to the default case, a container.
            switch (random.below(12)) {
            case 0:
            case 1: point(); break;
            case 2: {
                FigureObject *a = some_point(), *b = point();
                add(create_segment(list, a, b));
                break;
            }
            case 3: triangle(); break;
            case 4: regular(); break;
            case 5: group({random.below(2) ? regular() : triangle(), random.below(2) ? text() : nullptr}); break;
            // A group holding a group of one triangle, plus a regular polygon.
            case 6: group({group({triangle()}), regular()}); break;
            case 7: {
                FigureObject *centre = point(), *rim = point();
                add(create_circle_by_center_and_point(list, centre, rim));
                break;
            }
            case 8: text(); break;
            case 9: {
                FigureObject *widget = add(random.below(2) ? create_text_button(list) : create_slider(list));
                const Point2D at = {coordinate(10), coordinate(10)};
                // The position is drawn before the null check, so the random sequence for a seed
                // stays the same whether or not the widget was made.
                if (!widget) break;
                if (widget->kind == KIND_SLIDER) {
                    change_slider_size(widget, 3, 1);
                    change_slider_position(widget, &at);
                } else {
                    change_button_size(widget, 2, 1);
                    change_button_position(widget, &at);
                }
                break;
            }
            case 10: {
                FigureObject *carrier[] = {some_point()};
                // The label is glued to an existing point or a new one. Its text and size are set
                // only when it was created.
                FigureObject *label = add(create_glued_text(list, carrier, 1));
                if (label) {
                    change_text_content(label, "<p>A</p>");
                    store_text_box_size(label, 1, 0.5);
                }
                break;
            }
            default: container(); break;
            }
        }
    }
};

// The units an alignment moves, with their boxes.
std::string units(Figure *figure) {
    // Turns the selection into the units an alignment works on and prints each unit's kind, box
    // (when it has one), parents and address for a failure message. list starts null, so
    // release_block runs even when collecting fails.
    int count = 0;
    FigureObject **list = nullptr;
    std::ostringstream out;
    if (collect_selected_objects(figure, &count, &list) && prepare_align_list(figure, &count, &list)) {
        for (int i = 0; i < count; ++i) {
            Box2D box;
            const int has = get_object_bounding_box(list[i], &box);
            out << "\n  kind " << list[i]->kind;
            if (has) out << " box " << box.xmin << " " << box.ymin << " " << box.xmax << " " << box.ymax;
            for (int p = 0; p < list[i]->parent_count; ++p) out << " parent " << list[i]->parents[p];
            out << " at " << list[i];
        }
    }
    release_block(list);
    return out.str();
}

// The outline of each polygon that moves as one piece with the selection
// (chosen itself, or through a group it lies in), from its first vertex.
std::map<FigureObject *, std::vector<Point2D>> rigid_shapes(Figure *figure) {
    // Each outline is stored relative to its first vertex, so a pure move leaves it unchanged. For
    // example, (2,3),(5,3),(2,7) becomes (0,0),(3,0),(0,4), and moving the shape by (1,1) gives
    // the same outline.
    std::map<FigureObject *, std::vector<Point2D>> shapes;
    for (FigureObject *o = figure->objects->first; o; o = o->next) {
        if (!is_polygon_kind(o->kind)) continue;
        FigureObject *unit = o->owner_group ? get_outermost_group(o) : o;
        const Point2D *vertices = nullptr;
        int count = 0;
        if (!is_object_selected(figure, o) && !is_object_selected(figure, unit)) continue;
        if (!query_polygon_vertices(o, &vertices, &count)) continue;
        std::vector<Point2D> &outline = shapes[o];
        for (int i = 0; i < count; ++i) outline.push_back({vertices[i].x - vertices[0].x, vertices[i].y - vertices[0].y});
    }
    return shapes;
}

// Returns "" when every step holds; otherwise it returns a message naming the seed, the commands
// so far and the check that failed.
std::string run_seed(uint64_t seed, int steps, bool verbose) {
    StressRandom random(seed, 0xA77A);
    Page page(random);
    page.build();
    // Undo history starts at the built page, so the first undo of a step can only go back to that
    // step's page.
    reset_document_undo(page.document);
    Figure *figure = page.document->figure;
    std::ostringstream log;
    for (int step = 0; step < steps; ++step) {
        set_all_objects_selected(figure, 0, 0);
        bool holds_tokens = false;
        for (FigureObject *o = figure->objects->first; o; o = o->next) {
            // Each object is picked when below(3) returns 0. Picking a container or a token sets
            // holds_tokens, because tokens are laid out again and the "nothing left to do" check
            // would not hold.
            if (random.below(3) != 0) continue;
            set_object_selected(figure, o, 1);
            if (o->owner_container || o->kind == KIND_CONTAINER) holds_tokens = true;
        }
        const std::string before = page_of(page.document);
        const auto shapes = rigid_shapes(figure);
        // Commands 0–7 align with mode command+1, so command 3 gives mode 4. Commands 8 and 9
        // reorder with command−7, that is 1 or 2. Command 10 deletes.
        const int command = random.below(11);
        int allowed = -1;
        log << " " << command;
        if (command < 8) {
            // The dry run goes first. allowed stays -1 for the other commands, so the refusal and
            // the "still not in line" checks apply to alignments only.
            allowed = can_align_selection(page.document, command + 1);
            align_selection(page.document, command + 1);
        } else if (command < 10) {
            reorder_selection(page.document, command - 7);
        } else {
            delete_selection(page.document);
        }
        const std::string after = page_of(page.document);
        const std::string where = "seed " + std::to_string(seed) + ", commands" + log.str() + ": ";
        if (verbose) fprintf(stderr, "%s\n", where.c_str());
        // A refused alignment may still rewrite numbers in their last digit, so the pages are
        // compared with same_but_rounding.
        if (allowed == 0 && !same_but_rounding(before, after)) return where + "an alignment refused moved something";
        if (command < 8) {
            // Every polygon recorded before must still be present, with the same vertex count and
            // each offset within 1e-9.
            const auto moved = rigid_shapes(figure);
            for (const auto &shape : shapes) {
                const auto now = moved.find(shape.first);
                bool kept = now != moved.end() && now->second.size() == shape.second.size();
                for (size_t i = 0; kept && i < shape.second.size(); ++i)
                    kept = fabs(now->second[i].x - shape.second[i].x) < 1e-9 && fabs(now->second[i].y - shape.second[i].y) < 1e-9;
                if (!kept) return where + "a shape moved as one piece changed its form:" + units(figure);
            }
        }
        // Only modes 1–6 on selections without tokens are checked. Asked again, the dry run must
        // refuse; an answer of 1 means there is still work to do.
        if (allowed == 1 && command < 6 && !holds_tokens && can_align_selection(page.document, command + 1) == 1)
            return where + "aligned, the selection is still not in line:" + units(figure);
        {
            const std::string xml = saved_document_xml(page.document);
            // The saved text is loaded into a fresh document, which is freed before any return.
            // Its page must equal the page after the command exactly.
            CoreDocument *reopened = create_document();
            const bool read = load_document_xml(reopened, (int)xml.size(), xml.data()) == 1;
            const std::string again = read ? page_of(reopened) : "";
            free_document(reopened);
            if (!read) return where + "the saved page does not reopen";
            if (again != after) return where + "the reopened page differs";
        }
        // An unchanged page leaves nothing to undo, so the step ends here.
        if (after == before) continue;
        // Undo and then redo leave the document at the page after the command, which is where the
        // next step starts.
        if (undo_document(page.document) != 1) return where + "no undo";
        if (page_of(page.document) != before) return where + "undo does not give back the page";
        if (redo_document(page.document) != 1) return where + "no redo";
        if (page_of(page.document) != after) return where + "redo does not give back the page";
    }
    return "";
}

}  // namespace

TEST(ArrangementStress, RandomPagesArrangeUndoAndReopenExactly) {
    run_stress_seeds("ARRANGEMENT_STRESS", 40, 20, run_seed);
}
