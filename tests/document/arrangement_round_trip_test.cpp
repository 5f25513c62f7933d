// What a teacher arranges with bring to front and send to back is what a
// saved page reopens with, and what an undo step brings back.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/base/property_list.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/document/document_input.h"
#include "core/document/document_xml_reader.h"
#include "core/document/undo_history.h"
#include "core/graph/evaluation.h"
#include "core/graph/object_links.h"
#include "core/geometry/groups.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "core/model/selection_sets.h"
#include "core/model/text_editing.h"
#include "core/objects/containers.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/saved_document.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// The draw order as "file id:kind" entries, the file ids being those of a
// save made just before: the same for a page and for its reopened copy.
std::string drawn(CoreDocument *document, std::string *xml = nullptr) {
    // The save runs before the order is read, even when the caller wants no text back, because the
    // file ids read below come from it and would not match the reopened copy otherwise.
    const std::string saved = saved_document_xml(document);
    if (xml) *xml = saved;
    LayerDrawOrder order = {};
    std::string out;
    // Each call fills rows that must be handed back through release_layer_draw_order before
    // returning, as done below.
    EXPECT_EQ(1, get_layer_draw_order(document->figure, &order));
    // Layers in order, then objects as drawn within each layer, so the string runs from the first
    // object drawn to the last; an object with file id 3 and kind 7 gives "3:7 ", with a space
    // after every entry.
    for (int r = 0; r < order.layer_count; ++r)
        for (int j = 0; j < order.counts[r]; ++j)
            out += std::to_string(order.rows[r][j]->file_id) + ":" + std::to_string(order.rows[r][j]->kind) + " ";
    release_layer_draw_order(&order);
    return out;
}

// The kinds in draw order of each layer that draws something.
std::vector<std::string> drawn_kinds(CoreDocument *document) {
    LayerDrawOrder order = {};
    std::vector<std::string> rows;
    EXPECT_EQ(1, get_layer_draw_order(document->figure, &order));
    for (int r = 0; r < order.layer_count; ++r) {
        std::string row;
        for (int j = 0; j < order.counts[r]; ++j) row += std::to_string(order.rows[r][j]->kind) + " ";
        // Empty layers are skipped, so a page drawing everything in one layer gives a vector of
        // one string.
        if (!row.empty()) rows.push_back(row);
    }
    release_layer_draw_order(&order);
    return rows;
}

// The last object drawn among those of the object's draw class.
bool drawn_last_of_its_class(CoreDocument *document, FigureObject *object) {
    LayerDrawOrder order = {};
    EXPECT_EQ(1, get_layer_draw_order(document->figure, &order));
    // Stays false when the object is not drawn at all.
    bool last = false;
    for (int r = 0; r < order.layer_count; ++r)
        for (int j = 0; j < order.counts[r]; ++j) {
            FigureObject *o = order.rows[r][j];
            // The flag is set on reaching the object and cleared only by a later object of the
            // same draw class: for the order triangle A, point, with A asked about, the point
            // leaves it true, while a later triangle B would make it false.
            if (o == object) last = true;
            else if (last && get_draw_class(o) == get_draw_class(object)) last = false;
        }
    release_layer_draw_order(&order);
    return last;
}

// Member initializers run in declaration order, so list can read document->figure only because
// document is declared first; the destructor frees the document with everything in it.
struct Sheet {
    CoreDocument *document = create_document();
    ObjectList *list = document->figure->objects;
    ~Sheet() { free_document(document); }
    // Runs the object through the same created and committed hooks a tool calls, then evaluates it
    // so its geometry is defined before any arranging.
    FigureObject *add(FigureObject *object) {
        EXPECT_NE(nullptr, object);
        on_tool_object_created(object, document->figure);
        on_tool_object_committed(object, document->figure);
        evaluate_object(object);
        return object;
    }
    FigureObject *point(double x, double y) { return add(create_free_point(list, x, y)); }
    FigureObject *text() {
        FigureObject *text = add(create_free_text(list));
        // The content is set after add, so the text is already on the page when it changes.
        EXPECT_EQ(1, change_text_content(text, "<p>note</p>"));
        return text;
    }
    FigureObject *triangle(FigureObject *a, FigureObject *b, FigureObject *c) {
        FigureObject *points[3] = {a, b, c};
        return add(create_polygon(list, points, 3));
    }
    // The point gets a fresh zeroed property list with class square and joins the box; the draw
    // order is then marked invalid because membership changes where the token is drawn.
    FigureObject *token_in(FigureObject *box, double x, double y) {
        FigureObject *token = point(x, y);
        token->properties = static_cast<PropertyList *>(alloc_zeroed_block(sizeof(PropertyList)));
        EXPECT_EQ(1, parse_property_list(token->properties, "class=\"square\""));
        EXPECT_EQ(1, add_container_member(box, token));
        invalidate_layer_draw_order(document->figure);
        return token;
    }
    // Selects only the given objects, reorders, then clears them again so the next arrange acts on
    // its own list alone; mode 1 brings to front and 2 sends to back in the scenes below.
    void arrange(std::vector<FigureObject *> selected, int mode) {
        for (FigureObject *o : selected) set_object_selected(document->figure, o, 1);
        ASSERT_EQ(1, reorder_selection(document, mode));
        for (FigureObject *o : selected) set_object_selected(document->figure, o, 0);
    }
};

struct Scene {
    const char *name;
    // Builds the page, arranges it, and gives the object meant to be in front (or none).
    std::function<FigureObject *(Sheet &)> arrange;
};

}  // namespace

// Each scene is checked four ways against the order it arranges: reopened from its save, pasted
// onto another page, duplicated as a page, and undone then redone.
TEST(ArrangementRoundTrip, ReopenAndUndoKeepTheArrangedDrawOrder) {
    const Scene scenes[] = {
        {"a triangle to the front past one sharing two of its vertices",
         [](Sheet &p) {
             // The triangles share b and c, so the order between them is not settled by their
             // points.
             FigureObject *a = p.point(0, 0), *b = p.point(4, 0), *c = p.point(0, 4), *d = p.point(4, 4);
             FigureObject *first = p.triangle(a, b, c);
             p.triangle(b, c, d);
             p.arrange({first}, 1);
             return first;
         }},
        {"a triangle to the front past another, a text showing it coming before",
         [](Sheet &p) {
             FigureObject *text = p.text();
             FigureObject *first = p.triangle(p.point(0, 0), p.point(4, 0), p.point(0, 4));
             // The link ties the text to the first triangle; the arrangement has to hold with it
             // in place.
             EXPECT_EQ(1, add_object_link(text, first, nullptr));
             p.triangle(p.point(1, 1), p.point(5, 1), p.point(1, 5));
             p.arrange({first}, 1);
             return first;
         }},
        {"two triangles sharing an edge, the first and then both to the front",
         [](Sheet &p) {
             FigureObject *a = p.point(0, 0), *b = p.point(4, 0), *c = p.point(0, 4), *d = p.point(4, 4);
             FigureObject *first = p.triangle(a, b, c);
             FigureObject *second = p.triangle(b, c, d);
             p.triangle(p.point(1, 1), p.point(5, 1), p.point(1, 5));
             p.arrange({first}, 1);
             // The second arrange moves both past the third triangle, and the two must keep the
             // order the first arrange gave them.
             p.arrange({first, second}, 1);
             return nullptr;
         }},
        {"a triangle to the back under one sharing a vertex",
         [](Sheet &p) {
             FigureObject *a = p.point(0, 0), *b = p.point(4, 0), *c = p.point(0, 4), *d = p.point(4, 4);
             p.triangle(a, b, c);
             FigureObject *second = p.triangle(b, c, d);
             p.arrange({second}, 2);
             return nullptr;
         }},
        {"a group to the front past another group",
         [](Sheet &p) {
             FigureObject *groups[2] = {nullptr, nullptr};
             // Each group holds one triangle, offset by g so the two do not coincide.
             for (int g = 0; g < 2; ++g) {
                 FigureObject *shape = p.triangle(p.point(g, 0), p.point(g + 4, 0), p.point(g, 4));
                 groups[g] = p.add(create_group(p.list));
                 EXPECT_EQ(1, add_object_to_group(groups[g], shape));
             }
             p.arrange({groups[0]}, 1);
             return groups[0];
         }},
        {"a point to the front over a polygon, a text to the back under another",
         [](Sheet &p) {
             FigureObject *lone = p.point(1, 1);
             p.triangle(p.point(0, 0), p.point(4, 0), p.point(0, 4));
             // An empty text comes first, so sending the second text back moves it under another
             // text.
             p.add(create_free_text(p.list));
             FigureObject *text = p.text();
             p.arrange({lone}, 1);
             p.arrange({text}, 2);
             return lone;
         }},
        {"a token to the front over a polygon above its container",
         [](Sheet &p) {
             FigureObject *box = p.add(create_container(p.list));
             // Two tokens in one container, then a triangle added after them that the first token
             // must be drawn over.
             FigureObject *token = p.token_in(box, 1, 1);
             p.token_in(box, 2, 1);
             p.triangle(p.point(0, 0), p.point(4, 0), p.point(0, 4));
             p.arrange({token}, 1);
             return nullptr;
         }},
    };
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        Sheet page;
        FigureObject *front = scene.arrange(page);
        // Scenes returning none move several objects, or move one back, so no single object is
        // expected last.
        if (front) {
            EXPECT_TRUE(drawn_last_of_its_class(page.document, front));
        }
        std::string xml;
        const std::string arranged = drawn(page.document, &xml);

        CoreDocument *reopened = create_document();
        // The reopened page must give exactly the same string, file ids included.
        ASSERT_EQ(1, load_document_xml(reopened, (int)xml.size(), xml.data()));
        EXPECT_EQ(arranged, drawn(reopened));
        free_document(reopened);

        // A copy of everything pasted on another page, and a copy of the page.
        const std::vector<std::string> kinds = drawn_kinds(page.document);
        // Every scene here draws in a single layer.
        ASSERT_EQ(1u, kinds.size());
        {
            EnglishApplication english;
            CoreDocument *target = create_document();
            ASSERT_EQ(1, select_all(page.document));
            ASSERT_EQ(1, copy_selection_to_clipboard(english.application, page.document));
            // Selection is cleared after copying, so the page is left as arrange left it before
            // the undo and redo below.
            for (FigureObject *o = page.list->first; o; o = o->next) set_object_selected(page.document->figure, o, 0);
            ASSERT_EQ(1, paste_from_clipboard(english.application, target, 0));
            // The copy made here holds neither the texts nor the container:
            // the paste keeps the order of what it holds.
            const std::vector<std::string> pasted = drawn_kinds(target);
            ASSERT_EQ(1u, pasted.size());
            std::string held;
            // Splits the row at each space; substr keeps the trailing space so entries compare as
            // "N ". Kinds 64 and 91 are the ones the copy leaves out, so a row "3 64 3 " is
            // expected to paste as "3 3 ".
            for (size_t at = 0, end; (end = kinds[0].find(' ', at)) != std::string::npos; at = end + 1) {
                const std::string kind = kinds[0].substr(at, end - at + 1);
                if (kind != "64 " && kind != "91 ") held += kind;
            }
            EXPECT_EQ(held, pasted[0]);
            free_document(target);
            CoreDocument *pages = create_document();
            ASSERT_EQ(1, load_document_xml(pages, (int)xml.size(), xml.data()));
            // The duplicate is compared by kinds only, since its objects are not the saved ones.
            ASSERT_EQ(1, duplicate_page(pages));  // the copy becomes the page shown
            EXPECT_EQ(kinds, drawn_kinds(pages));
            free_document(pages);
        }

        // The arrangement is one undo step, which redo brings back as it was.
        EXPECT_EQ(1, undo_document(page.document));
        EXPECT_EQ(1, redo_document(page.document));
        // drawn saves again here, and the ids of this new save must give the same string as before
        // the undo.
        EXPECT_EQ(arranged, drawn(page.document));
    }
}
