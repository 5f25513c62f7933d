#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/media_store.h"
#include "core/base/tool_settings.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/figure_layers.h"
#include "core/model/figure_tools.h"
#include "core/model/object_accessors.h"
#include "core/base/object_kinds.h"
#include "core/model/object_state.h"
#include "core/objects/action_tables.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/object_fixtures.h"
#include "tests/support/saved_document.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

Page *PageAt(CoreDocument *document, int index) {
    return static_cast<Page *>(get_ptr_array_item(document->pages, index));
}

}  // namespace

TEST(Pages, UniqueNamesTakeTheFirstFreeNumber) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    const char *names[] = {"Page 1", "Page 3", nullptr};
    for (int i = 0; i < 3; ++i) {
        release_block(PageAt(document, i)->name);
        PageAt(document, i)->name = names[i] ? duplicate_text(names[i]) : nullptr;
    }
    struct Case {
        const char *pattern;
        const char *name;
    } cases[] = {
        {"Page %1", "Page 2"}, {"%1", "1"}, {"Page %1 of %1", "Page 1 of 1"}, {"Page 1", "Page 1"}, {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        char *name = make_unique_page_name(document, c.pattern);
        EXPECT_STREQ(c.name, name);
        release_block(name);
    }
    EXPECT_EQ(nullptr, make_unique_page_name(document, nullptr));
    free_document(document);
}

TEST(Pages, MakingAPageCurrentShowsItsLayers) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    EXPECT_EQ(0, set_current_page(document, 0, 0));
    EXPECT_EQ(0, set_current_page(document, 4, 0));
    EXPECT_EQ(1, document->current_page);

    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_FILL_COLOR, &settings));  // the fill-colour tool needs the style palette
    document->changes = 0;
    ASSERT_EQ(1, set_current_page(document, 3, 0));
    EXPECT_EQ(3, document->current_page);
    EXPECT_EQ(0x2eu, document->changes);
    EXPECT_EQ(TOOL_POINTER, figure->current_tool);
    int active = 0;
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(PageAt(document, 2)->own_layer_id, active);
    ASSERT_EQ(2, figure->layer_count);
    // The background first, then the page's own layer, both pickable.
    EXPECT_EQ(1, figure->layers[0].id);
    EXPECT_EQ(LAYER_PICKABLE | LAYER_DRAWABLE, figure->layers[0].flags & (LAYER_PICKABLE | LAYER_DRAWABLE));
    EXPECT_EQ(active, figure->layers[1].id);

    PageAt(document, 1)->style_palette_shown = 1;
    PageAt(document, 1)->grid.spacing = -1;
    ASSERT_EQ(1, select_figure_tool(figure, TOOL_SET_FILL_COLOR, &settings));
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    EXPECT_EQ(32, figure->current_tool) << "a page with the palette keeps the palette tools";
    EXPECT_EQ(0.5, figure->grid_step);
    free_document(document);
}

TEST(Pages, NewPagesComeRightAfterTheCurrentOneWithTheirOwnLayer) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Page *first = PageAt(document, 0);
    Page *second = PageAt(document, 1);
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    ASSERT_EQ(1, add_page_after_current(document));
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(2, document->current_page);
    EXPECT_EQ(first, PageAt(document, 0));
    EXPECT_EQ(second, PageAt(document, 2));
    Page *added = PageAt(document, 1);
    EXPECT_EQ(5, added->own_layer_id) << "the smallest id no layer uses";
    EXPECT_EQ(find_document_layer(document, 5), get_ptr_array_item(added->layers, 0));
    EXPECT_EQ(90.0, added->elevation);
    EXPECT_EQ(0, add_document_layer(document, 5)) << "ids are unique";
    EXPECT_EQ(0, add_document_layer(document, 0));

    set_allocation_failure_countdown(0);
    EXPECT_EQ(0, add_page_after_current(document));
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(5, get_ptr_array_count(document->layers));
    free_document(document);
}

namespace {

std::string Renumbered(const char *text, int lo, int hi, int shift, int old_page, int new_page) {
    char *out = nullptr;
    EXPECT_EQ(1, renumber_goto_page_args(text, lo, hi, shift, old_page, new_page, &out));
    std::string result = out ? out : text;
    release_block(out);
    return result;
}

// A document of n pages whose pages and objects carry goto_page scripts; the
// object of page i is objects[i - 1].
struct ScriptedDocument {
    EnglishApplication app;
    CoreDocument *document;
    std::vector<FigureObject *> objects;

    // A new document has three pages.
    explicit ScriptedDocument(int pages) : document(create_document()) {
        while (get_page_count(document) < pages) add_page_after_current(document);
        for (int i = 0; i < pages; ++i) {
            FigureObject *object = make_test_object(document->figure->objects, KIND_POINT_FREE);
            add_object_layer(object, PageAt(document, i)->own_layer_id);
            objects.push_back(object);
        }
        set_current_page(document, 1, 0);
    }
    ~ScriptedDocument() { free_document(document); }

    void SetScript(int page, const char *text) {
        release_block(PageAt(document, page - 1)->action);
        PageAt(document, page - 1)->action = duplicate_text(text);
        set_object_command(objects[page - 1], text);
    }
    std::string PageScript(int page) { return PageAt(document, page - 1)->action; }
    std::string ObjectScript(int page) { return objects[page - 1]->generic_command; }
};

const char *const URL_SCRIPT = "onClick(open_url(\"https://example.org/wiki/Set_(mathematics)?a,b\"))";

}  // namespace

TEST(PageRenumbering, GotoPageArgumentsTable) {
    struct Case {
        const char *text;
        int lo, hi, shift, old_page, new_page;
        const char *expected;
    } cases[] = {
        // Moving page 2 of 4 to position 4.
        {"onClick(goto_page(2))", 3, 4, -1, 2, 4, "onClick(goto_page(4))"},
        {"onClick(goto_page(3))", 3, 4, -1, 2, 4, "onClick(goto_page(2))"},
        {"onClick(goto_page(4))", 3, 4, -1, 2, 4, "onClick(goto_page(3))"},
        {"onClick(goto_page(1))", 3, 4, -1, 2, 4, "onClick(goto_page(1))"},
        {"onClick(goto_page(next))", 3, 4, -1, 2, 4, "onClick(goto_page(next))"},
        // Inserting after page 1: later pages move up by one.
        {"onClick(goto_page(2);goto_page(1))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(3);goto_page(1))"},
        {"onClick(goto_page(2x))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(3))"},
        {"onClick(goto_page(0))", 0, INT_MAX, 1, 0, 0, "onClick(goto_page(0))"},
        {"onClick(goto_page(99999999999))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(99999999999))"},
        // The largest page number names no page a document can hold: it
        // stays, where moving it up would pass the largest int.
        {"onClick(goto_page(2147483647))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(2147483647))"},
        {"onClick(goto_page(2147483646))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(2147483647))"},
        // Several events, in both written forms, and what lies between them.
        {"onDown(goto_page(2));onUp(goto_page(5))", 2, INT_MAX, 1, 0, 0, "onDown(goto_page(3));onUp(goto_page(6))"},
        {"onClick(hide_objects($3);goto_page(2););onUp(goto_page(1););", 2, INT_MAX, 1, 0, 0,
         "onClick(hide_objects($3);goto_page(3););onUp(goto_page(1););"},
        {"onClick(open_url(\"a,b)\");goto_page(2))", 2, INT_MAX, 1, 0, 0,
         "onClick(open_url(\"a,b)\");goto_page(3))"},
        {"onClick(goto_page(2));broken(", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(3));broken("},
        {"broken(;onClick(goto_page(2))", 2, INT_MAX, 1, 0, 0, "broken(;onClick(goto_page(2))"},
        // Blanks where the scripts run with them (a hand-made file): the
        // target is read as the runner reads it and only its digits change.
        {"onClick( goto_page( 2 ) )", 2, INT_MAX, 1, 0, 0, "onClick( goto_page( 3 ) )"},
        {" onEnter (goto_page (2) ; goto_page(next)) ", 2, INT_MAX, 1, 0, 0, " onEnter (goto_page (3) ; goto_page(next)) "},
        {"onClick(goto_page(\t4\n))", 3, 4, -1, 2, 4, "onClick(goto_page(\t3\n))"},
        {"onClick(goto_page(2 ,x))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(3 ,x))"},
        // A sign the runner reads: "+2" goes to page 2, so it moves with it.
        {"onClick(goto_page(+2))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(3))"},
        {"onClick(goto_page( +4 ))", 3, 4, -1, 2, 4, "onClick(goto_page( 3 ))"},
        {"onClick(goto_page(+1))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(+1))"},
        {"onClick(goto_page(-2))", 2, INT_MAX, 1, 0, 0, "onClick(goto_page(-2))"},
        {"onClick(play_sound(\"a(b\");goto_page(2))", 2, INT_MAX, 1, 0, 0, "onClick(play_sound(\"a(b\");goto_page(3))"},
        {"onClick(xgoto_page(2);goto_pagex(2))", 2, INT_MAX, 1, 0, 0, "onClick(xgoto_page(2);goto_pagex(2))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, Renumbered(c.text, c.lo, c.hi, c.shift, c.old_page, c.new_page));
    }
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(1, renumber_goto_page_args("onClick(goto_page(1))", 2, 3, 1, 0, 0, &out));
    EXPECT_EQ(nullptr, out) << "no new text when nothing changed";
    EXPECT_EQ(1, renumber_goto_page_args(nullptr, 2, 3, 1, 0, 0, &out));
    EXPECT_EQ(nullptr, out);
    // Memory running out at any step gives 0 and no text, never a part.
    for (long successes = 0; successes < 32; ++successes) {
        SCOPED_TRACE(successes);
        set_allocation_failure_countdown(successes);
        const int result = renumber_goto_page_args("a( goto_page( 2 ) ;b(x));c(goto_page(3))", 2, 9, 1, 0, 0, &out);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            ASSERT_NE(nullptr, out);
            EXPECT_STREQ("a( goto_page( 3 ) ;b(x));c(goto_page(4))", out);
        } else {
            EXPECT_EQ(nullptr, out);
        }
        release_block(out);
        out = nullptr;
    }
}

TEST(PageOperations, InsertingRenumbersPageAndObjectScriptsUnderAnyTool) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    doc.SetScript(1, "onClick(goto_page(2);goto_page(1))");
    doc.SetScript(3, URL_SCRIPT);
    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_SEGMENT, &settings));  // not the pointer tool
    set_object_selected(document->figure, doc.objects[2], 1);
    take_document_changes(document);

    ASSERT_EQ(1, insert_page(document));
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(2, document->current_page);
    EXPECT_EQ("onClick(goto_page(3);goto_page(1))", doc.PageScript(1));
    EXPECT_EQ("onClick(goto_page(3);goto_page(1))", doc.ObjectScript(1));
    EXPECT_EQ(URL_SCRIPT, doc.PageScript(4));
    EXPECT_EQ(URL_SCRIPT, doc.ObjectScript(3));
    EXPECT_STREQ("Page 4", get_page_name(document, 2)) << "the first free number";
    Page *added = PageAt(document, 1);
    ASSERT_EQ(2, get_ptr_array_count(added->layers));
    EXPECT_EQ(PageAt(document, 0)->layers->items[1], added->layers->items[1]) << "the same background";
    EXPECT_EQ(0x12fu, take_document_changes(document));
    EXPECT_EQ(1, document->modified);
    EXPECT_EQ(42, document->figure->current_tool);
    EXPECT_EQ(0, is_object_selected(document->figure, doc.objects[2]) ) << "deselected";
}

// A target written with blanks, as a hand-made file may hold it, runs; after
// an insertion it still leads to the page it named.
TEST(PageOperations, InsertingRenumbersTargetsWrittenWithBlanks) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    doc.SetScript(1, "onEnter( goto_page( 3 ) )");
    Page *third = PageAt(document, 2);
    ASSERT_EQ(1, insert_page(document));
    EXPECT_EQ("onEnter( goto_page( 4 ) )", doc.PageScript(1));
    EXPECT_EQ("onEnter( goto_page( 4 ) )", doc.ObjectScript(1));

    ASSERT_EQ(1, set_current_page(document, 1, 1));
    PtrArray *left = take_pending_host_actions(document, 1);
    EXPECT_EQ(nullptr, left) << "the core ran the script";
    free_ptr_array(left);
    EXPECT_EQ(4, document->current_page);
    EXPECT_EQ(third, PageAt(document, document->current_page - 1));
}

TEST(PageOperations, RemovingRenumbersAndKeepsOnePage) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    doc.SetScript(1, "onClick(goto_page(3);goto_page(2))");
    FigureObject *second = doc.objects[1];
    const int own_layer = PageAt(document, 1)->own_layer_id;
    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_SEGMENT, &settings));
    set_object_move_locked(document->figure, second, 1);
    set_object_edit_locked(document->figure, second, 1);
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    const int objects_before = document->figure->objects->count;

    ASSERT_EQ(1, remove_current_page(document));
    EXPECT_EQ(2, get_page_count(document));
    EXPECT_EQ(2, document->current_page) << "the next page moved up";
    EXPECT_EQ("onClick(goto_page(2);goto_page(2))", doc.PageScript(1));
    EXPECT_EQ("onClick(goto_page(2);goto_page(2))", doc.ObjectScript(1));
    EXPECT_EQ(objects_before - 1, document->figure->objects->count) << "the locked object went with its page";
    EXPECT_EQ(nullptr, find_document_layer(document, own_layer));
    EXPECT_EQ(1, document->figure->modes.move_lock_active) << "the locks come back";

    ASSERT_EQ(1, remove_current_page(document));
    EXPECT_EQ(1, document->current_page) << "removing the last page makes the one before current";
    EXPECT_EQ(0, remove_current_page(document)) << "the last page stays";
    EXPECT_EQ(1, get_page_count(document));
}

TEST(PageOperations, MovingChecksTheTargetFirst) {
    ScriptedDocument doc(4);
    CoreDocument *document = doc.document;
    const char *script = "onClick(goto_page(1);goto_page(2);goto_page(3);goto_page(4);goto_page(next))";
    doc.SetScript(1, script);
    doc.SetScript(3, URL_SCRIPT);
    ToolSettings settings = {};
    ASSERT_EQ(1, select_figure_tool(document->figure, TOOL_POINT, &settings));
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    Page *moved = PageAt(document, 1);

    for (int target : {0, -1, 5, 2}) {
        SCOPED_TRACE(target);
        document->changes = 0;
        document->modified = 0;
        EXPECT_EQ(0, move_current_page(document, target));
        EXPECT_EQ(script, doc.PageScript(1));
        EXPECT_EQ(script, doc.ObjectScript(1));
        EXPECT_EQ(0u, document->changes);
        EXPECT_EQ(0, document->modified);
    }
    ASSERT_EQ(1, move_current_page(document, 4));
    EXPECT_EQ(moved, PageAt(document, 3));
    EXPECT_EQ(4, document->current_page);
    const char *expected = "onClick(goto_page(1);goto_page(4);goto_page(2);goto_page(3);goto_page(next))";
    EXPECT_EQ(expected, doc.PageScript(1));
    EXPECT_EQ(expected, doc.ObjectScript(1));
    EXPECT_EQ(URL_SCRIPT, doc.ObjectScript(3));
    EXPECT_EQ(0x20u, document->changes);
    ASSERT_EQ(1, move_current_page(document, 2));
    EXPECT_EQ(script, doc.PageScript(1)) << "moving back restores the numbers";
}

// An action object runs the rows of its table, not its text: a page
// operation that renumbers its goto_page commands must renumber the rows it
// runs, or it goes to the old page until the file is opened again.
TEST(PageOperations, ActionObjectsRunTheRenumberedPagesAtOnce) {
    struct Case {
        const char *name;
        int page;  // made current before the operation
        int (*operation)(CoreDocument *);
        const char *nul, *positive;  // the pages the two events then go to
    } cases[] = {
        {"insert after page 1", 1, insert_page, "3", "4"},
        {"remove page 2", 2, remove_current_page, "2", "2"},
        {"move page 1 to 3", 1, [](CoreDocument *d) { return move_current_page(d, 3); }, "1", "2"},
        {"duplicate page 1", 1, duplicate_page, "3", "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        ObjectList *list = document->figure->objects;
        FigureObject *number = create_free_number(list, 0);
        FigureObject *action = number ? get_or_create_number_action(list, number) : nullptr;
        ASSERT_NE(nullptr, action);
        for (FigureObject *object : {number, action}) add_object_layer(object, PageAt(document, 0)->own_layer_id);
        ASSERT_EQ(1, store_action_object_script(action, "onNul(goto_page(2));onPositive(goto_page(3))"));
        ASSERT_EQ(1, set_current_page(document, c.page, 0));

        ASSERT_EQ(1, c.operation(document));
        const ActionTable *table = get_action_data(action);
        const std::string nul = std::string("goto_page(") + c.nul + ")",
                          positive = std::string("goto_page(") + c.positive + ")";
        EXPECT_EQ("onNul(" + nul + ");onPositive(" + positive + ")", std::string(table->text));
        ASSERT_EQ(2, table->row_count);
        EXPECT_STREQ(c.nul, table->rows[0].arguments);
        EXPECT_STREQ(c.positive, table->rows[1].arguments);
    }
}

// A duplicate that cannot be made (memory runs out at any step) leaves the
// document as it was; once it can, the copy is a page of its own.
TEST(PageOperations, DuplicatingFailsCleanlyWhenMemoryRunsOut) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    const int layers = get_document_layer_count(document);
    const int objects = document->figure->objects->count;
    int succeeded = 0;
    for (long countdown = 0; countdown < 400 && !succeeded; ++countdown) {
        SCOPED_TRACE(countdown);
        document->modified = 0;
        set_allocation_failure_countdown(countdown);
        int result = duplicate_page(document);
        set_allocation_failure_countdown(-1);
        if (result == 1) {
            succeeded = 1;
            break;
        }
        EXPECT_EQ(0, document->modified);
        EXPECT_EQ(3, get_page_count(document));
        EXPECT_EQ(1, document->current_page);
        EXPECT_EQ(layers, get_document_layer_count(document));
        EXPECT_EQ(objects, document->figure->objects->count);
        EXPECT_EQ(0, document->figure->counters[COUNT_SELECTED]);
    }
    EXPECT_EQ(1, succeeded);
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(objects + 1, document->figure->objects->count);
}

// The copy's objects lie on its own layer, its `$id` references follow the
// copies (the originals keep their ids), and copies are numbered by name.
TEST(PageOperations, DuplicatingCopiesThePageOntoItsOwnLayer) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    release_block(PageAt(document, 0)->name);
    PageAt(document, 0)->name = duplicate_text("A");
    doc.objects[0]->id = 500;
    doc.SetScript(1, "onEnter(hide($500))");
    const int objects = document->figure->objects->count;

    ASSERT_EQ(1, duplicate_page(document));
    EXPECT_EQ(4, get_page_count(document));
    EXPECT_EQ(2, document->current_page);
    Page *copy = PageAt(document, 1);
    EXPECT_STREQ("A - copy 1", copy->name);
    ASSERT_EQ(objects + 1, document->figure->objects->count);
    FigureObject *copied = document->figure->objects->last;
    ASSERT_EQ(1, copied->layer_count);
    EXPECT_EQ(copy->own_layer_id, copied->layer_ids[0]);
    EXPECT_EQ(500, doc.objects[0]->id);
    ASSERT_NE(500, copied->id);
    const std::string reference = "$" + std::to_string(copied->id);
    // Scripts come back in their written form.
    EXPECT_EQ("onEnter(hide(" + reference + "););", std::string(copy->action));
    EXPECT_EQ("onEnter(hide(" + reference + "););", std::string(copied->generic_command));
    EXPECT_EQ("onEnter(hide($500))", doc.PageScript(1));

    set_current_page(document, 1, 0);
    ASSERT_EQ(1, duplicate_page(document));
    EXPECT_STREQ("A - copy 2", PageAt(document, 1)->name);
}

// A copy's name is the source's name as written, numbered after it: marks
// like "%1" and "%2" in the source's name are text, not places to fill.
TEST(PageOperations, DuplicatesKeepTheSourceNameAsWritten) {
    const struct Case {
        const char *source, *first, *second;
    } cases[] = {
        {"A", "A - copy 1", "A - copy 2"},
        {"50%2 off", "50%2 off - copy 1", "50%2 off - copy 2"},
        {"x%1y", "x%1y - copy 1", "x%1y - copy 2"},
        {"%2", "%2 - copy 1", "%2 - copy 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        ScriptedDocument doc(2);
        CoreDocument *document = doc.document;
        release_block(PageAt(document, 0)->name);
        PageAt(document, 0)->name = duplicate_text(c.source);
        ASSERT_EQ(1, duplicate_page(document));
        EXPECT_STREQ(c.first, PageAt(document, 1)->name);
        set_current_page(document, 1, 0);
        ASSERT_EQ(1, duplicate_page(document));
        EXPECT_STREQ(c.second, PageAt(document, 1)->name);
        EXPECT_STREQ(c.source, PageAt(document, 0)->name);
    }
}

// The copy comes in after the source page, as an inserted page does: every
// script that named a later page goes on naming it, the copy's own included.
TEST(PageOperations, DuplicatingRenumbersReferencesToTheLaterPages) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    doc.SetScript(1, "onClick(goto_page(2);goto_page(1);goto_page(next))");
    doc.SetScript(3, "onClick(goto_page(3);goto_page(2))");
    FigureObject *last = document->figure->objects->last;

    ASSERT_EQ(1, duplicate_page(document));
    ASSERT_EQ(4, get_page_count(document));
    const std::string first = "onClick(goto_page(3);goto_page(1);goto_page(next))";
    EXPECT_EQ(first, doc.PageScript(1));
    EXPECT_EQ(first, doc.ObjectScript(1));
    EXPECT_EQ(first, doc.PageScript(2)) << "the copy's own script";
    ASSERT_NE(last, document->figure->objects->last);
    EXPECT_EQ(first, std::string(document->figure->objects->last->generic_command)) << "the copied object's";
    EXPECT_EQ("onClick(goto_page(4);goto_page(3))", doc.PageScript(4));
    EXPECT_EQ("onClick(goto_page(4);goto_page(3))", doc.ObjectScript(3));
}

TEST(PageOperations, CopiedPagesKeepTheirViewButStartFromNewInitialAngles) {
    Page *page = create_page();
    ASSERT_NE(nullptr, page);
    page->azimuth = 30;
    page->elevation = 45;
    page->initial_azimuth = 10;
    page->initial_elevation = 20;
    page->azimuth_locked = 1;
    page->name = duplicate_text("A");
    page->action = duplicate_text("onEnter(goto_page(1))");
    Page *copy = copy_page(page);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(30, copy->azimuth);
    EXPECT_EQ(45, copy->elevation);
    EXPECT_EQ(0, copy->initial_azimuth);
    EXPECT_EQ(90, copy->initial_elevation);
    EXPECT_EQ(1, copy->azimuth_locked);
    EXPECT_STREQ("A", copy->name);
    EXPECT_NE(page->name, copy->name);
    EXPECT_STREQ(page->action, copy->action);
    EXPECT_EQ(0, get_ptr_array_count(copy->layers));
    free_page(copy);
    free_page(page);
}

TEST(PageNavigation, NextPreviousLastAndPageActions) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    PageAt(document, 1)->action = duplicate_text("onEnter(open_url(x));onClick(open_url(y))");
    struct Step {
        int (*go)(CoreDocument *);
        int result, page;
        unsigned bits;
    } steps[] = {
        {goto_previous_page, 0, 1, 0},   {goto_next_page, 1, 2, 0x52fu}, {goto_next_page, 1, 3, 0x52fu},
        {goto_next_page, 0, 3, 0},       {goto_previous_page, 1, 2, 0x92fu}, {goto_last_page, 1, 3, 0x12fu},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(&s - steps);
        take_document_changes(document);
        EXPECT_EQ(s.result, s.go(document));
        EXPECT_EQ(s.page, document->current_page);
        EXPECT_EQ(s.bits, take_document_changes(document) & ~0x80u);
    }
    // Page 2 was entered twice: its onEnter command went to the host twice,
    // and its onClick never.
    PtrArray *left = take_pending_host_actions(document, 1);
    ASSERT_EQ(2, get_ptr_array_count(left));
    for (int i = 0; i < 2; ++i) {
        ActionScript *script = static_cast<ActionScript *>(left->items[i]);
        EXPECT_STREQ("onEnter(open_url(x))", get_action_script_source(script));
        free_action_script(script);
    }
    free_ptr_array(left);
    EXPECT_EQ(0, document->modified) << "entering a page changes nothing";
    EXPECT_EQ(1, has_previous_page(document));
    EXPECT_EQ(0, has_next_page(document));
    EXPECT_EQ(1, has_several_pages(document));
    free_document(document);
}

TEST(PageNavigation, PaletteToolsNeedThePalette) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    struct Case {
        int tool, palette_shown, tool_after;
    } cases[] = {{31, 0, 31}, {32, 0, 1}, {30, 0, 1}, {29, 0, 1}, {3, 0, 1}, {15, 0, 1}, {32, 1, 32}, {42, 0, 42}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ToolSettings settings = {};
        ASSERT_EQ(1, select_figure_tool(document->figure, c.tool, &settings));
        PageAt(document, 1)->style_palette_shown = c.palette_shown;
        ASSERT_EQ(1, set_current_page(document, 2, 0));
        EXPECT_EQ(c.tool_after, document->figure->current_tool);
        ASSERT_EQ(1, set_current_page(document, 1, 0));
    }
    free_document(document);
}

// Turning to a page without a background while the background is edited
// (an object chooser going back to its page does) shows that page whole: its
// own layer is shown and takes what is drawn. A page with the background
// stays in the editing.
TEST(PageLayers, TurningToAPageWithoutBackgroundEndsTheEditing) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    ASSERT_EQ(1, set_page_background_layer(document, 0));
    const int own = get_page_own_layer(document);
    ASSERT_EQ(1, set_current_page(document, 3, 0));
    const int background = get_page_layer_id(document, 2);
    ASSERT_EQ(1, set_background_editing(document, 1));

    ASSERT_EQ(1, set_current_page(document, 2, 0));
    EXPECT_EQ(1, is_background_editing(document)) << "page 2 shows the background too";
    int active = 0;
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(background, active);

    take_document_changes(document);
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    EXPECT_EQ(0, is_background_editing(document));
    EXPECT_NE(0u, take_document_changes(document) & CHANGE_PAGES) << "the window hears of it";
    ASSERT_EQ(1, figure->layer_count);
    EXPECT_EQ(own, figure->layers[0].id);
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(own, active);
    free_document(document);
}

TEST(PageLayers, BackgroundEditingShowsOnlyTheBackground) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    const int background = get_page_layer_id(document, 2);
    const int own = get_page_layer_id(document, 1);
    FigureObject *on_background = make_test_object(figure->objects, KIND_POINT_FREE);
    add_object_layer(on_background, background);
    FigureObject *on_page = make_test_object(figure->objects, KIND_POINT_FREE);
    add_object_layer(on_page, own);

    take_document_changes(document);
    ASSERT_EQ(1, set_background_editing(document, 1));
    EXPECT_EQ(1, is_background_editing(document));
    ASSERT_EQ(1, figure->layer_count);
    EXPECT_EQ(background, figure->layers[0].id);
    int active = 0;
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(background, active);
    EXPECT_EQ(0x20u, take_document_changes(document) & 0x20u);
    ASSERT_EQ(1, select_all(document));
    EXPECT_EQ(1, is_object_selected(figure, on_background));
    EXPECT_EQ(0, is_object_selected(figure, on_page));

    ASSERT_EQ(1, set_background_editing(document, 0));
    EXPECT_EQ(2, figure->layer_count);
    ASSERT_EQ(1, get_active_layer(figure, &active));
    EXPECT_EQ(own, active);
    ASSERT_EQ(1, select_all(document));
    EXPECT_EQ(0, is_object_selected(figure, on_background));
    EXPECT_EQ(1, is_object_selected(figure, on_page));
    ASSERT_EQ(1, clear_selection(document));
    EXPECT_EQ(0, is_object_selected(figure, on_page));

    // Without a background there is nothing to edit.
    ASSERT_EQ(1, set_page_background_layer(document, 0));
    EXPECT_EQ(1, get_page_layer_count(document));
    EXPECT_EQ(0, set_background_editing(document, 1));
    ASSERT_EQ(1, set_page_background_layer(document, 1));
    EXPECT_EQ(background, get_page_layer_id(document, 2));
    EXPECT_EQ(0, remove_document_layer(document, 1)) << "a layer a page shows stays";
    free_document(document);
}

TEST(PageAppearances, UnusedBackgroundImagesLeaveTheirGroup) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    char used[40] = {0}, unused[40] = {0};
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, nullptr, "a.png", 3, "abc", used));
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS | MEDIA_GROUP_IMAGES, nullptr, "b.png", 3,
                           "xyz", unused));

    PageAppearance sheet, background;
    init_page_appearances(&sheet, &background);
    EXPECT_EQ(0.98, background.color[0]);
    sheet.image_key = used;
    ASSERT_EQ(1, set_page_appearances(document, &sheet, nullptr, 1));
    EXPECT_EQ(1, document->modified);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(used, PageAt(document, i)->sheet.image_key);
    char *keys = collect_appearance_media_keys(document);
    EXPECT_EQ(std::string(used) + "," + used + "," + used, keys);
    release_block(keys);
    ASSERT_NE(nullptr, find_media(document, used));
    EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS, find_media(document, used)->groups);
    ASSERT_NE(nullptr, find_media(document, unused));
    EXPECT_EQ(MEDIA_GROUP_IMAGES, find_media(document, unused)->groups) << "only the background group went";

    PageAppearance read_sheet;
    ASSERT_EQ(1, get_page_appearances(document, &read_sheet, nullptr));
    EXPECT_EQ(1, page_appearances_equal(&read_sheet, &sheet));
    EXPECT_NE(read_sheet.image_key, PageAt(document, 0)->sheet.image_key) << "the caller's copy";
    release_block(read_sheet.image_key);

    document->modified = 0;
    ASSERT_EQ(1, set_page_appearances(document, &sheet, nullptr, 0));
    EXPECT_EQ(0, document->modified) << "nothing differed";
    sheet.image_key = nullptr;
    ASSERT_EQ(1, set_page_appearances(document, &sheet, nullptr, 1));
    EXPECT_EQ(nullptr, find_media(document, used)) << "no page uses it any more";
    free_document(document);
}

// A new document on its second page, with a background image (key) that
// also has other_groups; no page shows it yet.
static void open_page_two_with_background(CoreDocument **out, int other_groups, char key[40]) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    *out = document;
    ASSERT_EQ(1, set_current_page(document, 2, 0));
    ASSERT_EQ(1, add_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS | other_groups, nullptr, "a.png", 3, "abc",
                           key));
}

// A background image that leaves the document when no page shows it any more
// comes back with the page that undo or redo brings back.
TEST(PageAppearances, UndoAndRedoBringBackTheBackgroundImagesTheirPagesShow) {
    enum Removal { IMAGE_CLEARED, PAGE_REMOVED };
    struct Case {
        const char *name;
        Removal removal;
        int other_groups;   // groups the image has besides the background group
    };
    const Case cases[] = {
        {"image cleared", IMAGE_CLEARED, 0},
        {"image cleared, also in the media panel", IMAGE_CLEARED, MEDIA_GROUP_IMAGES},
        {"page removed", PAGE_REMOVED, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char key[40] = {0};
        CoreDocument *document = nullptr;
        ASSERT_NO_FATAL_FAILURE(open_page_two_with_background(&document, c.other_groups, key));
        PageAppearance sheet, background;
        init_page_appearances(&sheet, &background);
        sheet.image_key = key;
        ASSERT_EQ(1, set_page_appearances(document, &sheet, &background, 0));

        if (c.removal == IMAGE_CLEARED) {
            sheet.image_key = nullptr;
            ASSERT_EQ(1, set_page_appearances(document, &sheet, &background, 0));
        } else {
            ASSERT_EQ(1, remove_current_page(document));
        }
        const MediaEntry *gone = find_media(document, key);
        EXPECT_TRUE(!gone || !(gone->groups & MEDIA_GROUP_BACKGROUNDS)) << "no page shows it";

        document->changes = 0;
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, set_current_page(document, 2, 0));
        EXPECT_STREQ(key, PageAt(document, 1)->sheet.image_key);
        const MediaEntry *back = find_media(document, key);
        ASSERT_NE(nullptr, back) << "the page shows an image the document holds";
        EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS | c.other_groups, back->groups);
        EXPECT_EQ(3, back->size);
        EXPECT_STREQ("a.png", back->file_name);
        EXPECT_NE(0u, document->changes & CHANGE_MEDIA) << "the media panels hear of it";

        // Back before the image was chosen, the image is purged as a
        // cancelled appearance dialog does; redo brings it back.
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, purge_unused_backgrounds(document));
        gone = find_media(document, key);
        EXPECT_TRUE(!gone || !(gone->groups & MEDIA_GROUP_BACKGROUNDS));
        ASSERT_EQ(1, redo_document(document));
        ASSERT_EQ(1, set_current_page(document, 2, 0));
        EXPECT_STREQ(key, PageAt(document, 1)->sheet.image_key);
        back = find_media(document, key);
        ASSERT_NE(nullptr, back) << "redo brings the page's image back too";
        EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS | c.other_groups, back->groups);
        EXPECT_EQ(1, count_media(document, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS));
        free_document(document);
    }
}

// Undo and redo leave a background image in the document only while a page
// shows it, as the edits themselves do: undoing the choice of an image, or
// redoing the removal of the page or of the image, takes it out again, and
// the document saves as it did right after the edit.
TEST(PageAppearances, UndoAndRedoKeepNoBackgroundImageThatNoPageShows) {
    enum Edit { IMAGE_CHOSEN, IMAGE_CLEARED, PAGE_REMOVED };
    struct Case {
        const char *name;
        Edit edit;
        int other_groups;  // groups the image has besides the background group
        bool redo;         // undone and redone; else undone only
    };
    const Case cases[] = {
        {"image chosen, undone", IMAGE_CHOSEN, 0, false},
        {"image chosen, also in the media panel, undone", IMAGE_CHOSEN, MEDIA_GROUP_IMAGES, false},
        {"image cleared, undone and redone", IMAGE_CLEARED, 0, true},
        {"page removed, undone and redone", PAGE_REMOVED, 0, true},
        {"page removed, also in the media panel, undone and redone", PAGE_REMOVED, MEDIA_GROUP_IMAGES, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char key[40] = {0};
        CoreDocument *document = nullptr;
        ASSERT_NO_FATAL_FAILURE(open_page_two_with_background(&document, c.other_groups, key));
        PageAppearance sheet, background;
        init_page_appearances(&sheet, &background);
        if (c.edit == IMAGE_CHOSEN) {
            // The appearance dialog lists the image before its OK; a page
            // shows it only from the edit on.
            ASSERT_EQ(1, clear_undo_history(document->undo_history));
        } else {
            sheet.image_key = key;
            ASSERT_EQ(1, set_page_appearances(document, &sheet, &background, 0));
        }
        if (c.edit == IMAGE_CHOSEN) {
            sheet.image_key = key;
            ASSERT_EQ(1, set_page_appearances(document, &sheet, &background, 0));
        } else if (c.edit == IMAGE_CLEARED) {
            sheet.image_key = nullptr;
            ASSERT_EQ(1, set_page_appearances(document, &sheet, &background, 0));
        } else {
            ASSERT_EQ(1, remove_current_page(document));
        }
        const std::string edited = saved_document_xml(document);

        ASSERT_EQ(1, undo_document(document));
        if (c.redo) {
            document->changes = 0;
            ASSERT_EQ(1, redo_document(document));
            EXPECT_TRUE(edited == saved_document_xml(document)) << "saves as right after the edit";
        }
        const MediaEntry *left = find_media(document, key);
        EXPECT_TRUE(!left || !(left->groups & MEDIA_GROUP_BACKGROUNDS)) << "no page shows it";
        if (c.other_groups) {
            ASSERT_NE(nullptr, left) << "the media panel keeps its own";
            EXPECT_EQ(c.other_groups, left->groups);
        } else {
            EXPECT_EQ(nullptr, left);
        }
        if (c.redo) {
            EXPECT_NE(0u, document->changes & CHANGE_MEDIA) << "the media panels hear of it";
        }

        // Undone again, the page shows the image and the document holds it.
        if (c.redo) {
            ASSERT_EQ(1, undo_document(document));
            ASSERT_EQ(1, set_current_page(document, 2, 0));
            EXPECT_STREQ(key, PageAt(document, 1)->sheet.image_key);
            ASSERT_NE(nullptr, find_media(document, key));
            EXPECT_EQ(MEDIA_GROUP_BACKGROUNDS | c.other_groups, find_media(document, key)->groups);
        }
        free_document(document);
    }
}

// A numbered page's appearance changes in one undo step whichever page is
// current; the current page keeps its own, and a page that does not exist
// changes nothing.
TEST(PageAppearances, NumberedPageChangesThatPageOnly) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(3, get_page_count(document));
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    PageAppearance sheet, background;
    init_page_appearances(&sheet, &background);
    set_appearance_colour(&sheet, 0.2, 0.4, 0.6, 1.0);
    document->modified = 0;
    ASSERT_EQ(1, set_numbered_page_appearances(document, 3, &sheet, &background, 0));
    EXPECT_EQ(1, document->modified);
    EXPECT_EQ(1, get_current_page_number(document));
    EXPECT_EQ(1, page_appearances_equal(&sheet, &PageAt(document, 2)->sheet));
    for (int i : {0, 1}) EXPECT_EQ(0, page_appearances_equal(&sheet, &PageAt(document, i)->sheet)) << i;
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(0, page_appearances_equal(&sheet, &PageAt(document, 2)->sheet));
    for (int n : {0, 4, -1}) EXPECT_EQ(0, set_numbered_page_appearances(document, n, &sheet, nullptr, 0)) << n;
    EXPECT_EQ(0, set_numbered_page_appearances(nullptr, 1, &sheet, nullptr, 0));
    free_document(document);
}

// Removing or duplicating the page while its background is being edited acts
// on the page's own objects: the background, which the other pages show too,
// keeps its objects and gets no copies, and the page is shown whole again.
TEST(PageOperations, RemovingOrDuplicatingWhileEditingTheBackgroundLeavesTheBackgroundAlone) {
    enum Operation { REMOVE, DUPLICATE };
    const struct Case {
        const char *name;
        Operation operation;
    } cases[] = {{"remove", REMOVE}, {"duplicate", DUPLICATE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        Figure *figure = document->figure;
        const int background = get_page_layer_id(document, 2);
        ASSERT_GT(background, 0);
        FigureObject *on_background = make_test_object(figure->objects, KIND_POINT_FREE);
        add_object_layer(on_background, background);
        const int objects = figure->objects->count;
        ASSERT_EQ(1, set_background_editing(document, 1));

        if (c.operation == REMOVE) {
            ASSERT_EQ(1, remove_current_page(document));
            EXPECT_EQ(objects - 1, figure->objects->count) << "only the page's own object goes";
            int kept = 0;
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                kept += object == on_background;
            ASSERT_EQ(1, kept) << "the background's object stays";
        } else {
            ASSERT_EQ(1, duplicate_page(document));
            ASSERT_EQ(objects + 1, figure->objects->count) << "only the page's own object is copied";
            FigureObject *copied = figure->objects->last;
            ASSERT_EQ(1, copied->layer_count);
            EXPECT_EQ(PageAt(document, 1)->own_layer_id, copied->layer_ids[0]);
        }
        ASSERT_EQ(1, on_background->layer_count);
        EXPECT_EQ(background, on_background->layer_ids[0]);
        EXPECT_EQ(0, is_background_editing(document));
        EXPECT_EQ(2, figure->layer_count) << "the page shown with its background";
    }
}

// Whatever shows the page again while its background is being edited (an
// undo, a new page, the page set afresh), what is drawn next goes to the
// background shown, not to a layer that is hidden or to none.
TEST(PageLayers, WhileEditingTheBackgroundNewObjectsGoToIt) {
    enum Way { UNDO, INSERT, SET_AGAIN };
    const struct Case {
        const char *name;
        Way way;
    } cases[] = {{"undo", UNDO}, {"insert", INSERT}, {"set again", SET_AGAIN}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EnglishApplication app;
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1, set_background_editing(document, 1));
        const int background = get_page_layer_id(document, 2);
        switch (c.way) {
        case UNDO:
            ASSERT_EQ(1, set_page_style_palette(document, 1));
            ASSERT_EQ(1, undo_document(document));
            break;
        case INSERT: ASSERT_EQ(1, insert_page(document)); break;
        case SET_AGAIN: ASSERT_EQ(1, set_current_page(document, document->current_page, 0)); break;
        }
        ASSERT_EQ(1, is_background_editing(document));
        ASSERT_EQ(background, get_page_layer_id(document, 2));
        int active = 0;
        get_active_layer(document->figure, &active);
        EXPECT_EQ(background, active);
        free_document(document);
    }
}

// A redo keeps the page being viewed and how it is viewed, background
// editing included, but only while the redone structure leaves that page a
// background: otherwise editing stops and the next object goes to the page's
// own layer (it went on no layer of any page, unseen, and the menus said the
// page had no background while the view edited one).
TEST(PageLayers, ARedoThatTakesTheBackgroundAwayEndsItsEditing) {
    enum Step { HIDE_BACKGROUND, REMOVE_PAGE, STYLE_PALETTE };
    const struct Case {
        const char *name;
        Step step;
        int editing_after;
    } cases[] = {
        {"background hidden", HIDE_BACKGROUND, 0},
        {"page removed, the next has none", REMOVE_PAGE, 0},
        {"a switch, the background stays", STYLE_PALETTE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EnglishApplication app;
        CoreDocument *document = create_document();
        ASSERT_EQ(3, get_page_count(document));
        ASSERT_EQ(1, set_current_page(document, 3, 0));
        ASSERT_EQ(1, remove_page_background_layer(document)) << "page 3 shows no background";
        ASSERT_EQ(1, set_current_page(document, 2, 0));
        clear_undo_history(document->undo_history);
        switch (c.step) {
        case HIDE_BACKGROUND: ASSERT_EQ(1, set_page_background_layer(document, 0)); break;
        case REMOVE_PAGE: ASSERT_EQ(1, remove_current_page(document)); break;
        case STYLE_PALETTE: ASSERT_EQ(1, set_page_style_palette(document, 1)); break;
        }
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(2, get_current_page_number(document));
        ASSERT_EQ(1, set_background_editing(document, 1));
        ASSERT_EQ(1, redo_document(document));

        EXPECT_EQ(2, get_current_page_number(document));
        EXPECT_EQ(c.editing_after, is_background_editing(document));
        EXPECT_EQ(c.editing_after, page_has_background(document));
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), 0, nullptr));
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, 100, 100));
        document_pointer_release(document, 1, 0, 100, 100);
        FigureObject *point = document->figure->objects->last;
        ASSERT_NE(nullptr, point);
        ASSERT_EQ(1, point->layer_count);
        EXPECT_EQ(get_page_layer_id(document, c.editing_after ? 2 : 1), point->layer_ids[0])
            << "on the layer shown";
        free_document(document);
    }
}

// A page is found by its own layer wherever it has moved, and its action is
// set without turning to it: the current page and the other pages keep theirs.
TEST(PageOperations, APageActionIsSetOnThePageFoundByItsOwnLayer) {
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    const int firstLayer = get_page_own_layer(document);
    ASSERT_NE(0, firstLayer);
    ASSERT_EQ(1, move_current_page(document, 3));
    EXPECT_EQ(3, find_page_by_own_layer(document, firstLayer));
    EXPECT_EQ(0, find_page_by_own_layer(document, 0));
    EXPECT_EQ(0, find_page_by_own_layer(document, -7));
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    ASSERT_EQ(1, set_page_action(document, "onEnter(open_url(\"http://current\"))"));
    document->changes = 0;
    document->modified = 0;
    EXPECT_EQ(1, set_numbered_page_action(document, 3, "onEnter(open_url(\"http://moved\"))"));
    EXPECT_EQ(1, document->current_page);
    EXPECT_STREQ("onEnter(open_url(\"http://current\"))", PageAt(document, 0)->action);
    EXPECT_EQ(nullptr, PageAt(document, 1)->action);
    EXPECT_STREQ("onEnter(open_url(\"http://moved\"))", PageAt(document, 2)->action);
    EXPECT_EQ(1, document->modified);
    EXPECT_NE(0u, document->changes & CHANGE_CONTENT);
    for (int n : {0, 4, -1}) EXPECT_EQ(0, set_numbered_page_action(document, n, "onEnter()")) << n;
    EXPECT_EQ(0, set_numbered_page_action(nullptr, 1, "onEnter()"));
    // Removing it is one undo step, and undo gives it back.
    EXPECT_EQ(0, set_numbered_page_action(document, 3, nullptr));
    EXPECT_EQ(nullptr, PageAt(document, 2)->action);
    ASSERT_EQ(1, undo_document(document));
    EXPECT_STREQ("onEnter(open_url(\"http://moved\"))", PageAt(document, 2)->action);
}

namespace {

std::string DocumentXml(CoreDocument *document) {
    int length = 0;
    char *text = nullptr;
    EXPECT_EQ(1, save_document_xml(document, &length, &text, 0, 0, 0));
    std::string xml = text ? std::string(text, (size_t)length) : std::string();
    release_block(text);
    return xml;
}

}  // namespace

// Every page operation, on the first, a middle and the last page: one undo
// gives back the document as it was, one redo the document as it became,
// and the result saves and reads back to the same file.
TEST(PageOperations, UndoRedoAndReopenGiveEveryPageBack) {
    struct Case {
        const char *name;
        int page;
        int (*operation)(CoreDocument *);
    };
    const Case cases[] = {
        {"insert after first", 1, insert_page},
        {"insert after last", 3, insert_page},
        {"duplicate first", 1, duplicate_page},
        {"duplicate last", 3, duplicate_page},
        {"remove first", 1, remove_current_page},
        {"remove middle", 2, remove_current_page},
        {"remove last", 3, remove_current_page},
        {"move first to last", 1, [](CoreDocument *d) { return move_current_page(d, 3); }},
        {"move last to first", 3, [](CoreDocument *d) { return move_current_page(d, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        doc.SetScript(1, "onEnter(goto_page(3))");
        doc.SetScript(2, "onClick(goto_page(1);goto_page(3))");
        doc.SetScript(3, "onEnter(goto_page(2))");
        release_block(PageAt(document, 2)->name);
        PageAt(document, 2)->name = duplicate_text("Last");
        set_appearance_colour(&PageAt(document, 1)->sheet, 0.25, 0.5, 0.75, 0.5);
        PageAt(document, 1)->sheet.position_mode = 2;
        ASSERT_EQ(2, get_ptr_array_count(PageAt(document, 0)->layers)) << "a shared background";
        FigureObject *shared = make_test_object(document->figure->objects, KIND_POINT_FREE);
        add_object_layer(shared, static_cast<DocumentLayer *>(PageAt(document, 0)->layers->items[1])->id);
        set_object_command(shared, "onClick(goto_page(3))");
        ASSERT_EQ(1, set_current_page(document, c.page, 0));
        clear_undo_history(document->undo_history);
        const std::string before = DocumentXml(document);
        const int pages = get_page_count(document);

        ASSERT_EQ(1, c.operation(document));
        const std::string after = DocumentXml(document);
        EXPECT_NE(before, after);
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(pages, get_page_count(document));
        EXPECT_EQ(before, DocumentXml(document));
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(after, DocumentXml(document));

        CoreDocument *reopened = create_document();
        ASSERT_EQ(1, load_document_xml(reopened, (int)after.size(), after.c_str()));
        EXPECT_EQ(after, DocumentXml(reopened));
        free_document(reopened);
    }
}

// Objects of a page built on objects of the shared background: removing the
// page takes its own objects, while what the background shows on the other
// pages stays, even when a page object was its only use.
TEST(PageOperations, RemovingAPageKeepsTheBackgroundItsObjectsWereBuiltOn) {
    enum Built { SEGMENT_ON_TWO_POINTS, POLYGON_ON_THREE_POINTS };
    const struct Case {
        const char *name;
        Built built;
    } cases[] = {{"segment on background points", SEGMENT_ON_TWO_POINTS},
                 {"polygon on background points, one also used there", POLYGON_ON_THREE_POINTS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        Figure *figure = document->figure;
        ObjectList *list = figure->objects;
        const int background = get_page_layer_id(document, 2);
        const int own = get_page_layer_id(document, 1);
        ASSERT_GT(background, 0);
        FigureObject *a = make_test_object(list, KIND_POINT_FREE);
        FigureObject *b = make_test_object(list, KIND_POINT_FREE);
        FigureObject *c3 = make_test_object(list, KIND_POINT_FREE);
        std::vector<FigureObject *> shared = {a, b, c3};
        FigureObject *on_page = nullptr;
        if (c.built == SEGMENT_ON_TWO_POINTS) {
            on_page = create_segment(list, a, b);
        } else {
            shared.push_back(create_segment(list, a, c3));
            FigureObject *corners[3] = {a, b, c3};
            on_page = create_polygon(list, corners, 3);
        }
        ASSERT_NE(nullptr, on_page);
        for (FigureObject *object : shared) {
            ASSERT_NE(nullptr, object);
            ASSERT_EQ(0, object->layer_count);
            add_object_layer(object, background);
        }
        // As a tool makes it on the page: on the page's layer besides any it
        // took from its parents.
        add_object_layer(on_page, own);
        clear_undo_history(document->undo_history);
        const std::string before = DocumentXml(document);
        const int objects = list->count;

        ASSERT_EQ(1, remove_current_page(document));
        EXPECT_EQ(objects - 2, list->count) << "the page's two objects go, and only they";
        for (FigureObject *object : shared) {
            int kept = 0;
            for (FigureObject *o = list->first; o; o = o->next) kept += o == object;
            EXPECT_EQ(1, kept) << "a background object stays";
        }
        const std::string after = DocumentXml(document);
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before, DocumentXml(document));
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(after, DocumentXml(document));
    }
}

namespace {

// The object the tool made or took up again, after clicks at the pixels.
FigureObject *BuildWith(CoreDocument *document, const char *tool, const std::vector<std::pair<int, int>> &clicks) {
    EXPECT_EQ(1, set_current_tool(document, find_tool_id(tool), 0, nullptr));
    for (const auto &click : clicks) {
        document_pointer_press(document, 1, 0, click.first, click.second);
        document_pointer_release(document, 1, 0, click.first, click.second);
    }
    set_current_tool(document, TOOL_POINTER, -1, nullptr);
    return document->figure->objects->last;
}

}  // namespace

// Drawing again what a page already holds on the same background points
// takes up the object that is there, which then lies on both layers. Removing
// the first page takes it off that page only: the other page, or the
// background, keeps showing it.
TEST(PageOperations, RemovingAPageKeepsWhatAnotherLayerShowsToo) {
    enum Where { SECOND_PAGE, BACKGROUND };
    const struct Case {
        const char *name;
        Where where;
    } cases[] = {{"drawn again on page 2", SECOND_PAGE}, {"drawn again on the background", BACKGROUND}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EnglishApplication app;
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const int background = get_page_layer_id(document, 2);
        ASSERT_EQ(1, set_background_editing(document, 1));
        BuildWith(document, "point_tool", {{100, 100}});
        BuildWith(document, "point_tool", {{300, 100}});
        ASSERT_EQ(1, set_background_editing(document, 0));
        const int first_page = get_page_own_layer(document);
        FigureObject *segment = BuildWith(document, "segment_tool", {{100, 100}, {300, 100}});
        ASSERT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, segment->kind);
        int other = background;
        if (c.where == SECOND_PAGE) {
            ASSERT_EQ(1, set_current_page(document, 2, 0));
            other = get_page_own_layer(document);
            EXPECT_EQ(segment, BuildWith(document, "segment_tool", {{100, 100}, {300, 100}}));
            ASSERT_EQ(1, set_current_page(document, 1, 0));
        } else {
            ASSERT_EQ(1, set_background_editing(document, 1));
            EXPECT_EQ(segment, BuildWith(document, "segment_tool", {{100, 100}, {300, 100}}));
            ASSERT_EQ(1, set_background_editing(document, 0));
        }
        ASSERT_EQ(1, is_object_in_layer(segment, first_page));
        ASSERT_EQ(1, is_object_in_layer(segment, other)) << "taken up again, on both layers";
        clear_undo_history(document->undo_history);
        const std::string before = DocumentXml(document);
        const int objects = figure->objects->count;

        ASSERT_EQ(1, remove_current_page(document));
        ASSERT_EQ(objects, figure->objects->count) << "the segment stays";
        EXPECT_EQ(0, is_object_in_layer(segment, first_page));
        EXPECT_EQ(1, is_object_in_layer(segment, other));
        ASSERT_EQ(1, set_current_page(document, 1, 0));
        EXPECT_EQ(1, is_object_in_drawable_layer(figure, segment)) << "the page that took it up still shows it";
        const std::string after = DocumentXml(document);
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before, DocumentXml(document));
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(after, DocumentXml(document));
        free_document(document);
    }
}

// A container on the shared background keeps its tokens on the page shown;
// they are the background's all the same: removing or duplicating that page
// neither takes them nor copies them as loose points onto the copy, and a
// page that stops showing the background does not keep them.
TEST(PageOperations, TokensOfABackgroundContainerStayWithIt) {
    enum Operation { REMOVE, DUPLICATE, HIDE_BACKGROUND };
    const struct Case {
        const char *name;
        Operation operation;
        int object_change;   // the page's own object goes, is copied or stays
        int token_on_page;   // the token lies on the layer of the page then shown
    } cases[] = {
        {"remove", REMOVE, -1, 1}, {"duplicate", DUPLICATE, 1, 1}, {"hide the background", HIDE_BACKGROUND, 0, 0}};
    static const char BOX_WITH_TOKEN[] =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,-5,4.5);\n"
        "create_container(2,-7,6,4,3,1);\n"
        "set_properties(1,\"class=\\\"square\\\"\");\n"
        "set_c_properties(2,\"accept=\\\"*\\\"\");\n"
        "</de_figure>\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        Figure *figure = document->figure;
        const int background = get_page_layer_id(document, 2);
        ASSERT_EQ(1, set_background_editing(document, 1));
        ASSERT_EQ(1, paste_figure_text(figure, nullptr, (int)strlen(BOX_WITH_TOKEN), BOX_WITH_TOKEN));
        ASSERT_EQ(1, set_background_editing(document, 0));
        FigureObject *box = nullptr, *token = nullptr;
        for (FigureObject *object = figure->objects->first; object; object = object->next) {
            if (object->kind == KIND_CONTAINER) box = object;
            if (object->owner_container) token = object;
        }
        ASSERT_NE(nullptr, box);
        ASSERT_NE(nullptr, token);
        ASSERT_EQ(box, token->owner_container);
        EXPECT_EQ(1, is_object_in_layer(token, get_page_own_layer(document))) << "the token visits the page shown";
        const int objects = figure->objects->count;

        if (c.operation == REMOVE)
            ASSERT_EQ(1, remove_current_page(document));
        else if (c.operation == DUPLICATE)
            ASSERT_EQ(1, duplicate_page(document));
        else
            ASSERT_EQ(1, set_page_background_layer(document, 0));
        EXPECT_EQ(objects + c.object_change, figure->objects->count) << "only the page's own object changes";
        int found = 0;
        for (FigureObject *object = figure->objects->first; object; object = object->next) found += object == token;
        EXPECT_EQ(1, found) << "the token is still there";
        if (found != 1) continue;
        EXPECT_EQ(box, token->owner_container);
        EXPECT_EQ(c.token_on_page, is_object_in_layer(token, get_page_own_layer(document)));
        if (!c.token_on_page) {
            EXPECT_EQ(1, is_object_in_layer(token, background)) << "back on the background";
        }
    }
}

// Pastes the figure text into the scripted document's figure and gives the
// objects it made, in list order; none when the paste fails.
static std::vector<FigureObject *> paste_after_scripted(ScriptedDocument &doc, const char *text) {
    std::vector<FigureObject *> pasted;
    if (paste_figure_text(doc.document->figure, nullptr, (int)strlen(text), text) != 1) return pasted;
    for (FigureObject *object = doc.objects.back()->next; object; object = object->next) pasted.push_back(object);
    return pasted;
}

// A macro is not picked on a page but taken by its rank in the figure, so a
// page may hold instances of a macro made on another page. Removing the page
// of the macro keeps it, with the page that uses it, and the instances stay.
TEST(PageOperations, RemovingThePageOfAMacroKeepsItForThePagesThatUseIt) {
    static const char MACRO_AND_INSTANCE[] =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,0,0);\n"
        "create_freepoint(2,4,0);\n"
        "create_macro(3,2,1,2,1,3,<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
        "create_freepoint(2,4,0.5);create_pt_mid2pts(3,1,2);</de_figure>);\n"
        "create_freepoint(4,1,1);\n"
        "create_freepoint(5,3,3);\n"
        "create_macroinst(6,3,4,5,0);\n"
        "</de_figure>\n";
    ScriptedDocument doc(3);
    CoreDocument *document = doc.document;
    Figure *figure = document->figure;
    const std::vector<FigureObject *> pasted = paste_after_scripted(doc, MACRO_AND_INSTANCE);
    ASSERT_EQ(6u, pasted.size());
    FigureObject *macro = pasted[2], *instance = pasted[5];
    ASSERT_EQ(KIND_MACRO, macro->kind);
    ASSERT_EQ(macro, instance->parents[0]);
    // The instance and its inputs were made on the second page.
    const int second = PageAt(document, 1)->own_layer_id;
    for (int i = 3; i < 6; ++i) {
        clear_object_layers(pasted[(size_t)i]);
        add_object_layer(pasted[(size_t)i], second);
    }
    clear_undo_history(document->undo_history);
    const std::string before = DocumentXml(document);

    ASSERT_EQ(1, remove_current_page(document));
    int kept_macro = 0, kept_instance = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next) {
        kept_macro += object == macro;
        kept_instance += object == instance;
    }
    EXPECT_EQ(1, kept_instance) << "the other page keeps its instance";
    ASSERT_EQ(1, kept_macro) << "and the macro it was made with";
    EXPECT_EQ(1, is_object_in_layer(macro, second));
    EXPECT_EQ(1, is_object_defined(instance));
    const std::string after = DocumentXml(document);
    CoreDocument *reopened = create_document();
    ASSERT_EQ(1, load_document_xml(reopened, (int)after.size(), after.c_str()));
    EXPECT_EQ(after, DocumentXml(reopened));
    free_document(reopened);
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(before, DocumentXml(document));
}

// Select all on the page a macro was made on takes the macro, which the
// author never sees, only when every instance of it goes too: deleting the
// page's objects must not take away what other pages or the shared
// background built with it.
TEST(PageOperations, SelectAllAndDeleteKeepAMacroThatOtherLayersUse) {
    static const char MACRO_AND_INSTANCES[] =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,0,0);\n"
        "create_freepoint(2,4,0);\n"
        "create_macro(3,2,1,2,1,3,<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);"
        "create_freepoint(2,4,0.5);create_pt_mid2pts(3,1,2);</de_figure>);\n"
        "create_macroinst(4,3,1,2,0);\n"
        "create_freepoint(5,1,1);\n"
        "create_freepoint(6,3,3);\n"
        "create_macroinst(7,3,5,6,0);\n"
        "</de_figure>\n";
    enum { SAME_PAGE, OTHER_PAGE, BACKGROUND };
    struct Case {
        const char *name;
        int other_instance_on;
        bool macro_kept;
    } cases[] = {
        {"the other instance on the same page", SAME_PAGE, false},
        {"the other instance on another page", OTHER_PAGE, true},
        {"the other instance on the shared background", BACKGROUND, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc(3);
        CoreDocument *document = doc.document;
        Figure *figure = document->figure;
        const std::vector<FigureObject *> pasted = paste_after_scripted(doc, MACRO_AND_INSTANCES);
        ASSERT_EQ(7u, pasted.size());
        FigureObject *macro = pasted[2], *other = pasted[6];
        ASSERT_EQ(KIND_MACRO, macro->kind);
        const int layers[] = {PageAt(document, 0)->own_layer_id, PageAt(document, 1)->own_layer_id,
                              get_page_layer_id(document, 2)};
        ASSERT_GT(layers[c.other_instance_on], 0);
        for (int i = 4; i < 7; ++i) {
            clear_object_layers(pasted[(size_t)i]);
            add_object_layer(pasted[(size_t)i], layers[c.other_instance_on]);
        }
        clear_undo_history(document->undo_history);
        const std::string before = DocumentXml(document);

        ASSERT_EQ(1, select_all(document));
        ASSERT_EQ(1, delete_selection(document));
        int kept_macro = 0, kept_other = 0;
        for (FigureObject *object = figure->objects->first; object; object = object->next) {
            kept_macro += object == macro;
            kept_other += object == other;
        }
        EXPECT_EQ(c.macro_kept, kept_macro == 1);
        EXPECT_EQ(c.macro_kept, kept_other == 1);
        if (kept_other) {
            EXPECT_EQ(1, is_object_defined(other));
        }
        const std::string after = DocumentXml(document);
        CoreDocument *reopened = create_document();
        ASSERT_EQ(1, load_document_xml(reopened, (int)after.size(), after.c_str()));
        EXPECT_EQ(after, DocumentXml(reopened));
        free_document(reopened);
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before, DocumentXml(document));
    }
}

namespace {

// The free points of the document shown on page n (on any of its layers), by
// their x, in order.
std::vector<int> ShownPoints(CoreDocument *document, int n) {
    const Page *page = PageAt(document, n - 1);
    std::vector<int> shown;
    for (FigureObject *object = document->figure->objects->first; object; object = object->next) {
        int on_page = 0;
        for (int cell = 0; cell < get_ptr_array_count(page->layers); ++cell)
            on_page |= is_object_in_layer(object, static_cast<DocumentLayer *>(page->layers->items[cell])->id);
        Point2D at = {0, 0};
        if (on_page && object->kind == KIND_POINT_FREE && read_point_position(object, &at))
            shown.push_back((int)lround(at.x));
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// A saved document of three pages on layers 2, 3 and 4, each with its points
// 10 n and 10 n + 1, over the shared background (layer 1) with point 100.
std::string ThreePagesWithPoints() {
    CoreDocument *document = create_document();
    auto paste_point = [document](int x) {
        const std::string text = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\ncreate_freepoint(1," +
                                 std::to_string(x) + ",0);\n</de_figure>\n";
        PasteOptions options;
        memset(&options, 0, sizeof options);
        paste_figure_text(document->figure, &options, (int)text.size(), text.c_str());
    };
    for (int n = 1; n <= 3; ++n) {
        set_current_page(document, n, 0);
        paste_point(10 * n);
        paste_point(10 * n + 1);
    }
    set_background_editing(document, 1);
    paste_point(100);
    set_background_editing(document, 0);
    const std::string xml = DocumentXml(document);
    free_document(document);
    return xml;
}

}  // namespace

// A file may list the layer one page draws on for another page too: as the
// other's own, as its background, or first without marking it as its own;
// or a page may show the shared background alone. Removing either page
// leaves the other pages showing all they showed.
TEST(PageOperations, RemovingAPageKeepsTheObjectsOfALayerAnotherPageShows) {
    const struct Case {
        const char *name;
        int page;               // whose layers the file lists otherwise
        const char *layers;     // as it lists them
        int removed;
    } cases[] = {
        {"a page showing the background alone", 2, "<layer id=\"1\"/>", 2},
        {"the background marked as a page's own", 2, "<layer id=\"1\" main=\"true\"/>", 2},
        {"two pages owning one layer, the second removed", 3, "<layer id=\"3\" main=\"true\"/><layer id=\"1\"/>", 3},
        {"two pages owning one layer, the first removed", 3, "<layer id=\"3\" main=\"true\"/><layer id=\"1\"/>", 2},
        {"a page's layer as another's background", 3, "<layer id=\"4\" main=\"true\"/><layer id=\"3\"/>", 2},
        {"a page's layer listed first on another", 3, "<layer id=\"3\"/><layer id=\"4\"/>", 3},
    };
    EnglishApplication app;
    const std::string saved = ThreePagesWithPoints();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page's own cells as saved: its layer (page + 1) marked main, then the background.
        const std::string own = "<layer id=\"" + std::to_string(c.page + 1) + "\" main=\"true\"/>";
        const size_t at = saved.find(own);
        ASSERT_NE(std::string::npos, at);
        const size_t end = saved.find("</layers>", at);
        std::string xml = saved;
        xml.replace(at, end - at, c.layers);
        CoreDocument *document = create_document();
        ASSERT_EQ(1, load_document_xml(document, (int)xml.size(), xml.c_str()));
        ASSERT_EQ(3, get_page_count(document));
        std::vector<std::vector<int>> shown;
        for (int n = 1; n <= 3; ++n)
            if (n != c.removed) shown.push_back(ShownPoints(document, n));
        ASSERT_EQ(1, set_current_page(document, c.removed, 0));
        const std::string before = DocumentXml(document);

        ASSERT_EQ(1, remove_current_page(document));
        ASSERT_EQ(2, get_page_count(document));
        for (int n = 1; n <= 2; ++n) EXPECT_EQ(shown[(size_t)n - 1], ShownPoints(document, n)) << "page " << n;
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, set_current_page(document, c.removed, 0));
        EXPECT_EQ(before, DocumentXml(document));
        free_document(document);
    }
}
