#include "core/document/core_document.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_arrays.h"
#include "core/document/document_input.h"
#include "core/document/tool_table.h"
#include "core/document/view_text.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/builders.h"
#include "core/geometry/point_objects.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/picking.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/saved_document.h"
#include "core/model/object_accessors.h"
#include "core/graph/object_graph.h"
#include "core/base/object_record.h"
#include "core/model/object_styles.h"
#include "core/model/object_state.h"
#include "core/model/selection_attributes.h"

#include "tests/support/written_figure.h"
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// A played document of two channels: a content text restored from the step
// and a "view" number that redo takes from the current state.
struct PlayedState {
    std::string content;
    int view;
    int fail_captures;
};

PlayedState *g_state;

int capture_played(UndoSnapshot *out, int channel, int mode, UndoContext *context) {
    zero_block(sizeof *out, out);
    if (g_state->fail_captures) return 0;
    const std::string text = channel == 0 ? g_state->content : std::to_string(g_state->view);
    out->data = static_cast<char *>(allocate_copy(text.data(), text.size() + 1));
    if (!out->data) return 0;
    out->size = (int)text.size();
    out->restore_from_current = channel == 1;
    return 1;
}

int restore_played(const UndoSnapshot *snapshot, int channel, UndoContext *context) {
    const std::string text(snapshot->data ? snapshot->data : "", (size_t)snapshot->size);
    if (channel == 0) g_state->content = text;
    else g_state->view = atoi(text.c_str());
    context->changes |= channel == 0 ? 0x101u : 0u;
    return 1;
}

void release_played(UndoSnapshot *snapshot, int channel) {
    release_block(snapshot->data);
    snapshot->data = nullptr;
    snapshot->size = 0;
}

struct PlayedHistory {
    PlayedState state{"", 1, 0};
    UndoHistory *history;
    PlayedHistory() : history(create_undo_history_with_channels(2, capture_played, restore_played, release_played)) {
        g_state = &state;
    }
    ~PlayedHistory() {
        free_undo_history(&history);
        g_state = nullptr;
    }
    // One editing entry: a "before" step, the edit, the commit.
    void Edit(const std::string &content, int view) {
        UndoContext context = {nullptr, 0};
        release_pending();
        history->pending = capture_undo_step(history, 0, &context);
        history->point_open = 1;
        state.content = content;
        state.view = view;
        push_undo_step(history, &context);
    }
    void release_pending() {
        free_undo_step(history, history->pending);
        history->pending = nullptr;
    }
    int Undo() {
        UndoContext context = {nullptr, 0};
        return pop_undo_step(history, &context);
    }
    int Redo() {
        UndoContext context = {nullptr, 0};
        return pop_redo_step(history, &context);
    }
    int Depth(UndoStep *stack) {
        int n = 0;
        for (; stack; stack = stack->next) ++n;
        return n;
    }
};

}  // namespace

TEST(UndoHistory, StepsAreRegisteredOnlyWhenTheStateChanges) {
    PlayedHistory played;
    ASSERT_NE(nullptr, played.history);
    const struct Case {
        const char *content;
        int view;
        int steps;
    } cases[] = {{"", 1, 0}, {"a", 1, 1}, {"a", 1, 1}, {"a", 2, 2}, {"ab", 2, 3}, {"ab", 2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        played.Edit(c.content, c.view);
        EXPECT_EQ(c.steps, played.Depth(played.history->undo_stack));
        EXPECT_EQ(nullptr, played.history->pending);
    }
}

TEST(UndoHistory, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
    PlayedHistory played;
    const char *contents[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) played.Edit(contents[i], 1);
    played.state.view = 7;  // the view moves without an edit
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
    EXPECT_EQ(1, played.state.view);
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("one", played.state.content);
    played.state.view = 5;
    // Redo brings back content but keeps the view where it is.
    EXPECT_EQ(1, played.Redo());
    EXPECT_EQ("two", played.state.content);
    EXPECT_EQ(5, played.state.view);
    EXPECT_EQ(1, played.Redo());
    EXPECT_EQ("three", played.state.content);
    EXPECT_EQ(0, played.Redo());
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
    // A new edit empties the redo stack.
    played.Edit("other", 5);
    EXPECT_EQ(nullptr, played.history->redo_stack);
    EXPECT_EQ(0, played.Redo());
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("two", played.state.content);
}

TEST(UndoHistory, AFailedCaptureChangesNothing) {
    PlayedHistory played;
    played.Edit("a", 1);
    played.Edit("b", 1);
    played.state.fail_captures = 1;
    played.Edit("c", 1);
    EXPECT_EQ(2, played.Depth(played.history->undo_stack));
    EXPECT_EQ(0, played.Undo());
    EXPECT_EQ("c", played.state.content);
    EXPECT_EQ(2, played.Depth(played.history->undo_stack));
    played.state.fail_captures = 0;
    EXPECT_EQ(1, played.Undo());
    EXPECT_EQ("a", played.state.content);
}

TEST(UndoHistory, StepsDifferBySizeOrBytesInAnyChannel) {
    PlayedHistory played;
    UndoContext context = {nullptr, 0};
    const struct Case {
        const char *a;
        const char *b;
        int view_b;
        int equal;
    } cases[] = {{"abc", "abc", 1, 1}, {"abc", "abd", 1, 0}, {"abc", "abcd", 1, 0}, {"", "", 1, 1}, {"abc", "abc", 10, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        played.state = {c.a, 1, 0};
        UndoStep *a = capture_undo_step(played.history, 0, &context);
        played.state = {c.b, c.view_b, 0};
        UndoStep *b = capture_undo_step(played.history, 0, &context);
        EXPECT_EQ(c.equal, undo_steps_equal(played.history, a, b));
        EXPECT_EQ(0, undo_steps_equal(played.history, a, nullptr));
        free_undo_step(played.history, a);
        free_undo_step(played.history, b);
    }
}

TEST(UndoHistory, SavedPositionFollowsUndoAndRedo) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    // The document's own history is replaced by a played one of the same shape.
    free_undo_history(&document->undo_history);
    PlayedHistory played;
    document->undo_history = played.history;
    EXPECT_EQ(0, is_document_modified(document));
    played.Edit("a", 1);
    EXPECT_EQ(1, is_document_modified(document));
    mark_document_saved(document);
    EXPECT_EQ(0, is_document_modified(document));
    played.Edit("b", 1);
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, can_undo(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(0, is_document_modified(document));
    EXPECT_EQ(1, can_redo(document));
    EXPECT_EQ(1, redo_document(document));
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ(1, is_document_modified(document));
    // The saved state's step is dropped by a new edit: no state is the saved one.
    played.Edit("c", 1);
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(1, undo_document(document));
    EXPECT_EQ("", played.state.content);
    EXPECT_EQ(1, is_document_modified(document));
    document->settings_modified = 1;
    reset_document_undo(document);
    EXPECT_EQ(0, is_document_modified(document));
    EXPECT_EQ(0, can_undo(document));
    document->undo_history = nullptr;
    free_document(document);
}

namespace {

// The state of a document as the undo history sees it.
UndoStep *Capture(CoreDocument *document) {
    UndoContext context = {document, 0};
    return capture_undo_step(document->undo_history, 0, &context);
}

int ChannelsEqual(CoreDocument *document, const UndoStep *a, const UndoStep *b, int channels) {
    for (int channel = 0; channel < channels; ++channel) {
        const UndoSnapshot *x = &a->snapshots[channel], *y = &b->snapshots[channel];
        if (x->size != y->size || (x->size > 0 && memcmp(x->data, y->data, (size_t)x->size) != 0)) return 0;
    }
    return 1;
}

FigureObject *FirstFreePoint(CoreDocument *document) {
    for (FigureObject *object = document->figure->objects->first; object; object = object->next)
        if (object->kind == 1) return object;
    return nullptr;
}

int MovePoint(CoreDocument *document) {
    begin_undo_point(document, 0);
    const Point2D to = {3.25, -1.5};
    change_point_position(FirstFreePoint(document), &to);
    return commit_undo_point(document);
}

int ChangeStyle(CoreDocument *document) {
    begin_undo_point(document, 0);
    FigureObject *point = FirstFreePoint(document);
    StyleAttributes style;
    get_object_style(point, document->figure, &style);
    style.pen_size += 3;
    set_object_style(document->figure, &style, point);
    return commit_undo_point(document);
}

// Deletes the object (and what depends on it) as the program does: the
// figure lets go of its lists that name each object (timers, counters,
// selection) before its memory goes.
void delete_from_figure(CoreDocument *document, FigureObject *object) {
    auto release = [](FigureObject *deleted, void *figure) {
        return release_deleted_object(deleted, static_cast<Figure *>(figure));
    };
    delete_object_cascade(document->figure->objects, &object, release, document->figure);
}

int DeletePoint(CoreDocument *document) {
    begin_undo_point(document, 0);
    FigureObject *point = FirstFreePoint(document);
    delete_object_cascade(document->figure->objects, &point, nullptr, nullptr);
    return commit_undo_point(document);
}

// A user's edit by name, for tables of cases.
struct EditCase {
    const char *name;
    int (*edit)(CoreDocument *);
};

}  // namespace

TEST(UndoHistory, EachEditIsOneStepThatUndoAndRedoRestore) {
    const EditCase cases[] = {
        {"move a point", MovePoint},
        {"change a style", ChangeStyle},
        {"delete with dependants", DeletePoint},
        {"insert a page", insert_page},
        {"duplicate a page", duplicate_page},
        {"remove a page", remove_current_page},
        {"move a page", [](CoreDocument *d) { return move_current_page(d, 3); }},
        {"page action", [](CoreDocument *d) { return set_page_action(d, "onEnter(goto_page(2))"); }},
        {"background layer off", [](CoreDocument *d) { return set_page_background_layer(d, 0); }},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        for (int i = 0; i < 5; ++i) create_free_point(document->figure->objects, i, -i);
        reset_document_undo(document);
        UndoStep *before = Capture(document);
        ASSERT_NE(nullptr, before);
        c.edit(document);
        UndoStep *after = Capture(document);
        EXPECT_EQ(1, can_undo(document));
        EXPECT_EQ(nullptr, document->undo_history->undo_stack->next);
        EXPECT_FALSE(undo_steps_equal(document->undo_history, before, after));
        ASSERT_EQ(1, undo_document(document));
        UndoStep *undone = Capture(document);
        EXPECT_EQ(1, ChannelsEqual(document, before, undone, 3));
        ASSERT_EQ(1, redo_document(document));
        UndoStep *redone = Capture(document);
        // Redo brings back content and structure; the page view stays where it is.
        EXPECT_EQ(1, ChannelsEqual(document, after, redone, 2));
        for (UndoStep *step : {before, after, undone, redone}) free_undo_step(document->undo_history, step);
        free_document(document);
    }
}

TEST(UndoHistory, NothingChangedRegistersNoStepAndPlayersWithoutUndoNever) {
    CoreDocument *document = create_document();
    create_free_point(document->figure->objects, 1, 1);
    reset_document_undo(document);
    EXPECT_EQ(1, begin_undo_point(document, 0));
    EXPECT_EQ(1, commit_undo_point(document));
    EXPECT_EQ(0, can_undo(document));
    document->player_mode = 1;
    document->undo_enabled = 0;
    MovePoint(document);
    EXPECT_EQ(0, can_undo(document));
    document->modified = 1;
    EXPECT_EQ(1, is_document_modified(document));
    free_document(document);
}

namespace {

// A document whose page is seen 1000 x 1000 pixels wide, its origin in the
// middle, and a click on it as the pointer gives one.
CoreDocument *document_seen_flat() {
    CoreDocument *document = create_document();
    if (!document) return nullptr;
    see_figure_flat(document->figure);
    return document;
}

void click_at(CoreDocument *document, int x, int y) {
    document_pointer_move(document, 1, 0, x, y);
    document_pointer_press(document, 1, 0, x, y);
    document_pointer_release(document, 1, 0, x, y);
}

}  // namespace

// Undo and redo with a tool still chosen and the pointer still on the page,
// whether the tool shows a preview under the pointer or an object of its own
// (the calculator): each step takes back or puts back exactly one click's work.
TEST(UndoHistory, TheToolStillChosenKeepsEachStepToOneClick) {
    EnglishApplication application;
    const char *tools[] = {"point_tool", "text_tool", "segment_tool", "pointer_tool", "virtual_calculator_tool"};
    for (const char *tool : tools) {
        SCOPED_TRACE(tool);
        CoreDocument *document = document_seen_flat();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), -1, nullptr));
        auto click = [&](int x, int y) { click_at(document, x, y); };
        click(340, 340);
        click(380, 340);
        set_current_tool(document, find_tool_id(tool), -1, nullptr);
        document_pointer_move(document, 1, 0, 420, 380);  // the tool's preview, if it has one
        auto committed = [&] {
            int count = 0;
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                count += object->tool_use_count == 0 && object->kind == 1;  // the free points
            return count;
        };
        ASSERT_EQ(2, committed());
        const int expected[] = {1, 2, 1, 0, 1, 2};
        int (*const steps[])(CoreDocument *) = {undo_document, redo_document, undo_document,
                                                undo_document, redo_document, redo_document};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(1, steps[i](document));
            EXPECT_EQ(expected[i], committed());
        }
        free_document(document);
    }
}

// While the redefinition tool shows a point as the one under the pointer,
// the point's own position is what a save writes and what the step of the
// redefinition undoes to; so are the places of the labels laid out from the
// point: its own, and an angle's at it, which does not follow it by a
// translation.
TEST(UndoHistory, ARedefinitionUndoesToThePointsOwnPosition) {
    EnglishApplication application;
    CoreDocument *document = document_seen_flat();
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    auto click = [&](int x, int y) { click_at(document, x, y); };
    auto figure_text = [&] { return write_buffer(figure); };
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), -1, nullptr));
    click(340, 340);
    click(380, 340);
    FigureObject *first = figure->objects->first;
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, create_glued_text(figure->objects, &first, 1));
    // The protractor's angle at the first point, with its label.
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("virtual_protractor_tool"), -1, nullptr));
    click(340, 300);
    click(460, 440);
    click(340, 340);
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("redefinition_tool"), -1, nullptr));
    document_pointer_move(document, 1, 0, 600, 600);
    const std::string before = figure_text();
    ASSERT_NE(std::string::npos, before.find("(3,1,")) << before;
    ASSERT_NE(std::string::npos, before.find("create_nb_angle_3pts")) << before;
    click(340, 340);                                  // the point to redefine
    document_pointer_move(document, 1, 0, 380, 340);  // shown as the other one
    EXPECT_EQ(before, figure_text());
    click(380, 340);
    ASSERT_NE(before, figure_text());
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(before, figure_text());
    free_document(document);
}

// A crossing of two segments that do not meet keeps its last place, which
// the file holds. A redefinition preview that makes them meet moves it; a
// save then, and the figure once the preview is dropped (by Escape or by an
// undo, whose redo must come back to that figure), keep the place it had.
TEST(UndoHistory, ARedefinitionPreviewLeavesAnUndefinedCrossingsPlace) {
    EnglishApplication application;
    const char *figure_text_before =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,2,1);create_freepoint(2,2,3);"
        "create_segment(3,1,2);create_freepoint(4,0,0);create_freepoint(5,4,0);create_segment(6,4,5);"
        "create_pointinter(7,3,6,2,0,0);create_freepoint(8,3,-2);create_freepoint(9,-3,-3);"
        "create_segment(10,9,4);</de_figure>";
    for (const char *drop : {"Escape", "undo"}) {
        SCOPED_TRACE(drop);
        CoreDocument *document = flat_document_of(figure_text_before);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        auto pixel = [&](double x, double y) {
            double px = 0, py = 0;
            figure_coord_to_pixel(figure, &px, 'x', x);
            figure_coord_to_pixel(figure, &py, 'y', y);
            return std::pair<int, int>((int)lround(px), (int)lround(py));
        };
        auto figure_text = [&] { return write_buffer(figure); };
        // A step to undo: the far point dragged.
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), -1, nullptr));
        const std::pair<int, int> from = pixel(-3, -3), to = pixel(-4, -3);
        document_pointer_move(document, 0, 0, from.first, from.second);
        document_pointer_press(document, 1, 0, from.first, from.second);
        document_pointer_move(document, 1, 0, to.first, to.second);
        document_pointer_release(document, 1, 0, to.first, to.second);
        ASSERT_EQ(1, can_undo(document));
        const std::string before = figure_text();
        ASSERT_NE(std::string::npos, before.find("create_pointinter(7,3,6,2,0,0)")) << before;

        ASSERT_EQ(1, set_current_tool(document, find_tool_id("redefinition_tool"), -1, nullptr));
        const std::pair<int, int> point = pixel(2, 1), onto = pixel(3, -2);
        click_at(document, point.first, point.second);
        document_pointer_move(document, 1, 0, onto.first, onto.second);
        FigureObject *crossing = nullptr;
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            if (object->kind == 4) crossing = object;
        ASSERT_NE(nullptr, crossing);
        ASSERT_EQ(1, is_object_defined(crossing));  // shown as if the segments met
        EXPECT_EQ(before, figure_text());

        if (strcmp(drop, "undo") == 0) {
            ASSERT_EQ(1, undo_document(document));
            ASSERT_EQ(1, redo_document(document));
        } else {
            document_key_press(document, FIGURE_KEY_ESCAPE);
            document_key_release(document, FIGURE_KEY_ESCAPE);
        }
        EXPECT_EQ(before, figure_text());
        free_document(document);
    }
}

// The click that ends a redefinition takes the point under the pointer, also
// when the point being redefined was made after it: its preview stands on
// that point, yet it is not what the click means. The point's segment then
// hangs on the other point, and the step undoes to the figure before.
TEST(UndoHistory, ARedefinitionTakesThePointUnderThePointerWhicheverCameFirst) {
    EnglishApplication application;
    const struct {
        const char *name;
        int redefined;  // index of the point made first (0) or second (1)
    } cases[] = {{"the later point as the earlier", 1}, {"the earlier point as the later", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = document_seen_flat();
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const int at[3][2] = {{340, 340}, {380, 340}, {420, 420}};
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), -1, nullptr));
        for (const auto &p : at) click_at(document, p[0], p[1]);
        ASSERT_EQ(3, figure->objects->count);
        FigureObject *points[3] = {figure->objects->first, figure->objects->first->next,
                                   figure->objects->first->next->next};
        const int redefined = c.redefined, target = 1 - c.redefined;
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("segment_tool"), -1, nullptr));
        click_at(document, at[redefined][0], at[redefined][1]);
        click_at(document, at[2][0], at[2][1]);
        ASSERT_EQ(4, figure->objects->count);
        FigureObject *segment = figure->objects->last;
        const std::string before = saved_document_xml(document);

        ASSERT_EQ(1, set_current_tool(document, find_tool_id("redefinition_tool"), -1, nullptr));
        click_at(document, at[redefined][0], at[redefined][1]);
        document_pointer_move(document, 1, 0, 600, 600);
        click_at(document, at[target][0], at[target][1]);
        ASSERT_EQ(3, figure->objects->count) << "the redefined point is merged into the other";
        EXPECT_TRUE(segment->parents[0] == points[target] || segment->parents[1] == points[target]);
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before, saved_document_xml(document));
        free_document(document);
    }
}

// Undo never rewinds a timer: its running value is kept aside while the
// figure is read again. Its unit is no running state and comes back with the
// figure, through the undo and the redo of each page operation.
TEST(UndoHistory, ATimerKeepsItsUnitThroughUndoAndRedo) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
        "<de_figure version=\"1\" format=\"1.0\">\n"
        "create_freesymbolicnumber(1,\"timer\");\n"
        "set_attributes(1,identifier=\"7\",numbersymbolvalue=\"12.5,sec[1]\");\n"
        "create_freepoint(2,1,1);\n"
        "</de_figure>]]></cps_document></vuv_data>";
    const char written[] = "numbersymbolvalue=\"12.5,sec[1]\"";
    const EditCase cases[] = {
        {"insert a page", insert_page},
        {"duplicate a page", duplicate_page},
        {"move a point", MovePoint},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_GT(load_document_xml(document, (int)xml.size(), xml.c_str()), 0);
        reset_document_undo(document);
        ASSERT_NE(std::string::npos, saved_document_xml(document).find(written));
        ASSERT_EQ(1, c.edit(document));
        ASSERT_EQ(1, undo_document(document));
        EXPECT_NE(std::string::npos, saved_document_xml(document).find(written)) << "after the undo";
        ASSERT_EQ(1, redo_document(document));
        EXPECT_NE(std::string::npos, saved_document_xml(document).find(written)) << "after the redo";
        free_document(document);
    }
}

// A timer deleted with its label comes back from the undo showing the value
// it had, not 0: it was not there to keep its running value while the figure
// was read again. A timer the undo does not touch keeps its running value.
TEST(UndoHistory, ADeletedTimerComesBackWithItsValue) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
        "<de_figure version=\"1\" format=\"1.0\">\n"
        "create_freesymbolicnumber(1,\"timer\");\n"
        "set_attributes(1,identifier=\"7\",numbersymbolvalue=\"12,sec[1]\");\n"
        "create_freesymbolicnumber(2,\"timer\");\n"
        "set_attributes(2,identifier=\"8\",numbersymbolvalue=\"30,sec[1]\");\n"
        "</de_figure>]]></cps_document></vuv_data>";
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    ASSERT_GT(load_document_xml(document, (int)xml.size(), xml.c_str()), 0);
    reset_document_undo(document);
    auto timer = [document](int id) { return find_object_by_id(document->figure->objects, id); };
    auto value = [&](int id) {
        double v = -1;
        FigureObject *object = timer(id);
        return object && query_number_value(object, &v) ? v : -1.0;
    };
    ASSERT_EQ(12.0, value(7));
    begin_undo_point(document, 0);
    delete_from_figure(document, timer(7));
    commit_undo_point(document);
    ASSERT_EQ(nullptr, timer(7));
    change_number_value(timer(8), 31);  // the other timer counts on meanwhile
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(12.0, value(7));
    EXPECT_EQ(31.0, value(8)) << "undo never rewinds a timer";
    ASSERT_EQ(1, redo_document(document));
    EXPECT_EQ(nullptr, timer(7));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(12.0, value(7));
    free_document(document);
}

// Undoing an edit beside a point animated along a segment leaves it running:
// the undo reads the figure back as a file is read.
TEST(UndoHistory, APointAnimatedOnASegmentRunsOnAfterAnUndo) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    static const char TEXT[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                               "create_freepoint(1,-6,-3);\ncreate_freepoint(2,2,-3);\ncreate_segment(3,1,2);\n"
                               "create_pointon(4,3,-2,-3,0.5);\n</de_figure>\n"
                               "<cg_view version=\"1.0.1\" format=\"1.0\">\nanimate(4,3,cms,0,1);\n</cg_view>\n";
    ASSERT_EQ(1, read_figure_buffer(TEXT, (int)strlen(TEXT), document->figure, nullptr));
    auto animated = [document] {
        for (FigureObject *object = document->figure->objects->first; object; object = object->next)
            if (object->kind == KIND_POINT_ON) return (object->flags & STATE_ANIMATED) != 0;
        return false;
    };
    ASSERT_TRUE(animated());
    reset_document_undo(document);
    ASSERT_EQ(1, begin_undo_point(document, 0));
    ASSERT_NE(nullptr, create_free_point(document->figure->objects, 5, 1));
    ASSERT_EQ(1, commit_undo_point(document));
    ASSERT_EQ(1, undo_document(document));
    EXPECT_TRUE(animated());
    ASSERT_EQ(1, redo_document(document));
    EXPECT_TRUE(animated());
    free_document(document);
}

namespace {

// A page's own layer (what tells pages apart across undo and redo) and its
// view angles.
struct PageView {
    int layer;
    double azimuth, elevation;
    bool operator==(const PageView &o) const {
        return layer == o.layer && azimuth == o.azimuth && elevation == o.elevation;
    }
};

std::ostream &operator<<(std::ostream &out, const PageView &view) {
    return out << "{layer " << view.layer << ": " << view.azimuth << ", " << view.elevation << "}";
}

// Every page's view, in page order.
std::vector<PageView> PageViews(CoreDocument *document) {
    std::vector<PageView> views;
    for (int i = 0; i < get_page_count(document); ++i) {
        const Page *page = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
        views.push_back({page->own_layer_id, page->azimuth, page->elevation});
    }
    return views;
}

int ViewedLayer(CoreDocument *document) {
    const Page *page = get_current_page_record(document);
    return page ? page->own_layer_id : 0;
}

// What a save writes of every page's view: its angle elements and its own
// layer, line by line.
std::string SavedPageViews(const std::string &xml) {
    std::string views;
    size_t start = 0;
    for (size_t end; (end = xml.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = xml.substr(start, end - start);
        if (line.find("<azimuth") != std::string::npos || line.find("<elevation") != std::string::npos ||
            line.find("main=\"true\"") != std::string::npos)
            views += line.substr(line.find('<')) + "\n";
    }
    return views;
}

// The user goes to a page and turns its view (neither is an undoable edit).
void TurnPage(CoreDocument *document, int number, double azimuth, double elevation) {
    ASSERT_EQ(1, set_current_page(document, number, 0));
    ASSERT_EQ(1, set_page_azimuth(document, azimuth));
    ASSERT_EQ(1, set_page_elevation(document, elevation));
}

}  // namespace

// Pages turned to different angles keep each their own angles through the
// undo and the redo of removing or moving a page; the view the user turned
// before a redo stays with the page it was turned on, and the user with it.
TEST(UndoHistory, EveryPageKeepsItsOwnViewAnglesThroughUndoAndRedo) {
    const struct Case {
        const char *name;
        int pages;
        int viewed;       // the page removed or moved
        int move_to;      // 0: removed, else moved to this position
        int turned;       // after the undo, the user turns this page, 0 none
    } cases[] = {
        {"remove the turned page of two", 2, 1, 0, 0},
        {"remove the page at 0 of two", 2, 2, 0, 0},
        {"move the turned page of two down", 2, 1, 2, 0},
        {"move the page at 0 of two up", 2, 2, 1, 0},
        {"remove the first of three", 3, 1, 0, 0},
        {"remove the middle of three", 3, 2, 0, 0},
        {"remove the last of three", 3, 3, 0, 0},
        {"move the first of three last", 3, 1, 3, 0},
        {"move the last of three first", 3, 3, 1, 0},
        {"remove, then another page turned before the redo", 3, 1, 0, 2},
        {"remove, then the removed page turned before the redo", 3, 2, 0, 2},
        {"move, then the moved page turned before the redo", 3, 1, 3, 1},
        {"move, then another page turned before the redo", 3, 1, 2, 3},
    };
    const double angles[][2] = {{45, 30}, {0, 90}, {-20.123456789, 61.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The document as the user left it before the edit.
        auto prepare = [&]() -> CoreDocument * {
            CoreDocument *document = create_document();
            if (!document || get_page_count(document) < c.pages) return document;
            while (get_page_count(document) > c.pages) {
                set_current_page(document, get_page_count(document), 0);
                remove_current_page(document);
            }
            for (int i = 0; i < c.pages; ++i) TurnPage(document, i + 1, angles[i][0], angles[i][1]);
            set_current_page(document, c.viewed, 0);
            reset_document_undo(document);
            return document;
        };
        auto edit = [&](CoreDocument *document) {
            return c.move_to ? move_current_page(document, c.move_to) : remove_current_page(document);
        };
        CoreDocument *document = prepare();
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(c.pages, get_page_count(document));
        const std::vector<PageView> before = PageViews(document);
        const int viewed_before = ViewedLayer(document);
        const std::string saved_before = saved_document_xml(document);
        ASSERT_EQ(1, edit(document));

        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before, PageViews(document)) << "after the undo";
        EXPECT_EQ(viewed_before, ViewedLayer(document));
        const std::string saved_undone = saved_document_xml(document);
        EXPECT_EQ(SavedPageViews(saved_before), SavedPageViews(saved_undone)) << "after the undo";
        EXPECT_TRUE(saved_before == saved_undone) << "after the undo";

        // What the redo should give: the edit, then the user's own view.
        CoreDocument *expected = prepare();
        ASSERT_NE(nullptr, expected);
        ASSERT_EQ(1, edit(expected));
        if (c.turned) {
            const int layer = before[c.turned - 1].layer;
            TurnPage(document, c.turned, 12.5, 77.25);
            for (int i = 0; i < get_page_count(expected); ++i)
                if (PageViews(expected)[i].layer == layer) TurnPage(expected, i + 1, 12.5, 77.25);
        }
        const std::vector<PageView> before_redo = PageViews(document);
        const int viewed_before_redo = ViewedLayer(document);
        const std::string saved_before_redo = saved_document_xml(document);
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(PageViews(expected), PageViews(document)) << "after the redo";
        EXPECT_EQ(ViewedLayer(expected), ViewedLayer(document));
        EXPECT_EQ(get_current_page_number(expected), get_current_page_number(document));
        const std::string saved_expected = saved_document_xml(expected), saved_redone = saved_document_xml(document);
        EXPECT_EQ(SavedPageViews(saved_expected), SavedPageViews(saved_redone)) << "after the redo";
        EXPECT_TRUE(saved_expected == saved_redone) << "after the redo";

        // And back again, to the state the redo started from.
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(before_redo, PageViews(document)) << "after the second undo";
        EXPECT_EQ(viewed_before_redo, ViewedLayer(document));
        EXPECT_TRUE(saved_before_redo == saved_document_xml(document)) << "after the second undo";
        free_document(expected);
        free_document(document);
    }
}

// The page size is a saved setting outside the history: a size chosen after
// some edits stays through undoing and redoing them, and reaches the file.
TEST(UndoHistory, UndoAndRedoKeepThePageSizeChosenSince) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    create_free_point(document->figure->objects, 1, 1);
    reset_document_undo(document);
    ASSERT_EQ(1, MovePoint(document));
    ASSERT_EQ(1, set_document_page_size(document, 25, 20));
    ASSERT_EQ(1, can_undo(document));
    const struct {
        const char *step;
        int (*run)(CoreDocument *);
    } steps[] = {{"undo", undo_document}, {"redo", redo_document}, {"undo again", undo_document}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_EQ(1, s.run(document));
        double width = 0, height = 0;
        ASSERT_EQ(1, get_document_page_size(document, &width, &height));
        EXPECT_EQ(25, width);
        EXPECT_EQ(20, height);
        EXPECT_NE(std::string::npos, saved_document_xml(document).find("width=\"25cm\" height=\"20cm\""));
        EXPECT_EQ(1, is_document_modified(document));
    }
    free_document(document);
}

// The other settings of the document settings and properties dialogs take no
// undo step either: chosen after an edit, each one stays through undoing and
// redoing that edit.
TEST(UndoHistory, UndoAndRedoKeepTheOtherSettingsChosenSince) {
    struct Case {
        const char *name;
        void (*set)(CoreDocument *);
        bool (*kept)(CoreDocument *);
    };
    const Case cases[] = {
        {"bevelled blocks", [](CoreDocument *d) { set_document_bevel_blocks(d, 0); },
         [](CoreDocument *d) { return get_document_bevel_blocks(d) == 0; }},
        {"tool tips", [](CoreDocument *d) { set_document_tooltips(d, 0); },
         [](CoreDocument *d) { return get_document_tooltips(d) == 0; }},
        {"undo in the player", [](CoreDocument *d) { set_document_undo_enabled(d, 0); },
         [](CoreDocument *d) { return get_document_undo_enabled(d) == 0; }},
        {"pages browser", [](CoreDocument *d) { set_document_pages_browser(d, 1); },
         [](CoreDocument *d) { return get_document_pages_browser(d) == 1; }},
        {"score maximum", [](CoreDocument *d) { set_document_score_max(d, 7); },
         [](CoreDocument *d) { return get_document_score_max(d) == 7; }},
        {"title",
         [](CoreDocument *d) {
             const DocumentProperties properties = {"Chosen", nullptr, nullptr};
             set_document_properties(d, &properties);
         },
         [](CoreDocument *d) {
             DocumentProperties properties = {};
             return get_document_properties(d, &properties) == 1 && properties.title &&
                    strcmp(properties.title, "Chosen") == 0;
         }},
        {"locked", [](CoreDocument *d) { set_document_locked(d, 1); },
         [](CoreDocument *d) {
             int locked = 0;
             return get_document_locked(d, &locked) == 1 && locked == 1;
         }},
        {"animated", [](CoreDocument *d) { set_document_animated(d, 1); },
         [](CoreDocument *d) { return get_document_animated(d) == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        // Each setting starts from the other value, and unmodified.
        set_document_bevel_blocks(document, 1);
        set_document_tooltips(document, 1);
        set_document_undo_enabled(document, 1);
        set_document_pages_browser(document, 0);
        set_document_locked(document, 0);
        set_document_animated(document, 0);
        create_free_point(document->figure->objects, 1, 1);
        reset_document_undo(document);
        ASSERT_EQ(1, MovePoint(document));
        c.set(document);
        ASSERT_TRUE(c.kept(document));
        for (int (*step)(CoreDocument *) : {undo_document, redo_document, undo_document}) {
            ASSERT_EQ(1, step(document));
            EXPECT_TRUE(c.kept(document));
            EXPECT_EQ(1, is_document_modified(document));
        }
        free_document(document);
    }
}

// A step whose change was taken back behind the history's back (a new text
// left empty is deleted after its edit's step) undoes nothing: it goes. A step
// that still undoes something, or the one the saved file matches, stays.
TEST(UndoHistory, OnlyAStepThatUndoesNothingIsDropped) {
    CoreDocument *document = create_document();
    ASSERT_NE(nullptr, document);
    create_free_point(document->figure->objects, 1, 1);
    reset_document_undo(document);
    MovePoint(document);
    ASSERT_EQ(1, can_undo(document));
    EXPECT_EQ(0, drop_idle_undo_step(document)) << "the move still undoes something";

    begin_undo_point(document, 0);
    FigureObject *added = create_free_point(document->figure->objects, 4, 4);
    commit_undo_point(document);
    ASSERT_NE(nullptr, document->undo_history->undo_stack->next);
    mark_document_saved(document);
    delete_object_cascade(document->figure->objects, &added, nullptr, nullptr);
    EXPECT_EQ(0, drop_idle_undo_step(document)) << "the saved file's step stays";

    begin_undo_point(document, 0);
    added = create_free_point(document->figure->objects, 5, 5);
    commit_undo_point(document);
    delete_object_cascade(document->figure->objects, &added, nullptr, nullptr);
    UndoStep *top = document->undo_history->undo_stack;
    EXPECT_EQ(1, drop_idle_undo_step(document));
    EXPECT_NE(top, document->undo_history->undo_stack);
    EXPECT_EQ(1, can_undo(document));
    free_document(document);
}

// A user-change counter deleted and brought back by undo shows the count it
// had, not 0: like a timer, it was not there to keep its value while the
// figure was read again. A counter the undo does not touch keeps its count.
// A counter read without an identifier is given one before any undo step.
TEST(UndoHistory, ADeletedUserChangeCounterComesBackWithItsCount) {
    const char *const identifiers[] = {"identifier=\"7\",", ""};
    for (const char *identifier : identifiers) {
        SCOPED_TRACE(*identifier ? "with an identifier" : "without an identifier");
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><vuv_data><cps_document version=\"1\"><![CDATA["
                        "<de_figure version=\"1\" format=\"1.0\">\n"
                        "create_freesymbolicnumber(1,\"object_user_change\");\n"
                        "set_attributes(1,") +
            identifier +
            "numbersymbolvalue=\"3\");\n"
            "create_freesymbolicnumber(2,\"object_user_change\");\n"
            "set_attributes(2,identifier=\"8\",numbersymbolvalue=\"5\");\n"
            "</de_figure>]]></cps_document></vuv_data>";
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ASSERT_GT(load_document_xml(document, (int)xml.size(), xml.c_str()), 0);
        reset_document_undo(document);
        auto counter = [document] {
            for (FigureObject *object = document->figure->objects->first; object; object = object->next)
                if (object->id != 8) return object;
            return (FigureObject *)nullptr;
        };
        auto value = [](FigureObject *object) {
            double v = -1;
            return object && query_number_value(object, &v) ? v : -1.0;
        };
        FigureObject *other = find_object_by_id(document->figure->objects, 8);
        ASSERT_EQ(3.0, value(counter()));
        begin_undo_point(document, 0);
        delete_from_figure(document, counter());
        commit_undo_point(document);
        ASSERT_EQ(nullptr, counter());
        change_number_value(other, 6);  // the pupil changes the other answer meanwhile
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(3.0, value(counter()));
        EXPECT_EQ(6.0, value(find_object_by_id(document->figure->objects, 8))) << "undo never rewinds a counter";
        ASSERT_EQ(1, redo_document(document));
        EXPECT_EQ(nullptr, counter());
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(3.0, value(counter()));
        free_document(document);
    }
}

// Edits that a cancel put back (a pick and its return) leave no steps: the
// steps above the given depth go when the document is as before them, and
// stay when it is not, or when the saved file matches one of them.
TEST(UndoHistory, StepsThatCameBackToWhereTheyStartedAreDropped) {
    const struct {
        const char *name;
        bool moveBack;   // the last edit puts the point back where it was
        bool saveBetween;
        int dropped;
    } cases[] = {
        {"came back", true, false, 1},
        {"did not come back", false, false, 0},
        {"saved in between", true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        create_free_point(document->figure->objects, 1, 1);
        reset_document_undo(document);
        MovePoint(document);   // to (3.25, -1.5)
        FigureObject *point = FirstFreePoint(document);
        mark_document_saved(document);
        const int depth = count_undo_steps(document);
        ASSERT_EQ(1, depth);
        const auto moveTo = [&](double x) {
            begin_undo_point(document, 0);
            const Point2D to = {x, -1.5};
            change_point_position(point, &to);
            commit_undo_point(document);
        };
        moveTo(7);
        if (c.saveBetween) mark_document_saved(document);
        moveTo(c.moveBack ? 3.25 : 9);
        ASSERT_EQ(3, count_undo_steps(document));
        EXPECT_EQ(0, drop_returned_undo_steps(document, 3)) << "nothing above the depth";
        EXPECT_EQ(c.dropped, drop_returned_undo_steps(document, depth));
        EXPECT_EQ(c.dropped ? depth : 3, count_undo_steps(document));
        EXPECT_EQ(c.dropped ? 0 : 1, is_document_modified(document));
        free_document(document);
    }
}

// A score picked on the page from a dialog and given back by its Cancel
// leaves the history as it was before the pick, redo included: the redo
// steps that the pick freed stay aside until the returnable edits end, and
// come back with the steps dropped. A pick kept (OK), or edits that did not
// come back, leave no redo, as any new step.
TEST(UndoHistory, ReturnedEditsGiveBackTheRedoTheyFreed) {
    enum { CANCEL, OK };
    const struct {
        const char *name;
        int picks[2];    // indexes into the numbers (0 is a, the score): -1 clears, -2 none
        bool moveBeside; // a point moved during the pick
        int end;
        int dropped;
        int redo;
    } cases[] = {
        {"another picked, cancelled", {2, -2}, false, CANCEL, 1, 1},
        {"cleared, cancelled", {-1, -2}, false, CANCEL, 1, 1},
        {"picked twice, cancelled", {2, -1}, false, CANCEL, 1, 1},
        {"another picked, OK", {2, -2}, false, OK, 0, 0},
        {"a point moved beside, cancelled", {2, -2}, true, CANCEL, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        ObjectList *objects = document->figure->objects;
        FigureObject *numbers[3] = {create_free_number(objects, 3), create_free_number(objects, 4),
                                    create_free_number(objects, 5)};
        int ids[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(numbers[i] && object_id(objects, numbers[i]) == 1);
            ids[i] = numbers[i]->id;
        }
        create_free_point(objects, 1, 1);
        reset_document_undo(document);
        const auto score = [document] {
            FigureObject *object = nullptr;
            double value = 0;
            get_document_score(document, &value, &object);
            return object ? object->id : 0;
        };
        // a is the score; b was, until an undo: redo gives b back.
        ASSERT_EQ(1, set_document_score_object(document, ids[0]));
        ASSERT_EQ(1, set_document_score_object(document, ids[1]));
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, can_redo(document));
        const int depth = begin_returnable_edits(document);
        EXPECT_EQ(1, depth);
        for (int pick : c.picks) {
            if (pick > -2) {
                ASSERT_EQ(1, set_document_score_object(document, pick < 0 ? 0 : ids[pick]));
            }
        }
        if (c.moveBeside) MovePoint(document);
        EXPECT_EQ(0, can_redo(document)) << "the pick is a new step";
        if (c.end == CANCEL) {
            ASSERT_EQ(1, set_document_score_object(document, ids[0]));
            EXPECT_EQ(c.dropped, drop_returned_undo_steps(document, depth));
        }
        end_returnable_edits(document);
        if (c.dropped) EXPECT_EQ(depth, count_undo_steps(document));
        else EXPECT_GT(count_undo_steps(document), depth);
        EXPECT_EQ(c.redo, can_redo(document));
        if (c.redo) {
            ASSERT_EQ(1, redo_document(document));
            EXPECT_EQ(ids[1], score());
            EXPECT_EQ(0, can_redo(document));
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(ids[0], score());
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(0, score());
            EXPECT_EQ(0, can_undo(document));
        }
        free_document(document);
    }
}

// Seeded runs of edits, undos and redos, with edits taken back at once (a
// new button cancelled) and returnable edits cancelled or kept (a score
// picked from the dialog), against a list of states: a taken-back edit or a
// cancelled pick leaves the history as it was, redo included; a kept pick is
// an edit like any other. At the end every state is redone and undone.
TEST(UndoHistory, SeededRunsOfEditsTakenBackAtOnce) {
    for (unsigned seed = 42700000; seed < 42700200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        create_free_point(document->figure->objects, 0, 0);
        reset_document_undo(document);
        const auto x = [document] {
            Point2D at = {0, 0};
            read_point_position(FirstFreePoint(document), &at);
            return (int)at.x;
        };
        const auto place = [document](int to) {
            const Point2D at = {(double)to, 0};
            change_point_position(FirstFreePoint(document), &at);
        };
        const auto edit = [&](int to) {
            begin_undo_point(document, 0);
            place(to);
            commit_undo_point(document);
        };
        int current = 0;
        std::vector<int> undos, redos;   // the states undo and redo go to, newest last
        const auto other = [&] { return (current + 1 + (int)(random() % 8)) % 9; };
        for (int op = 0; op < 40; ++op) {
            const int kind = (int)(random() % 5);
            if (kind == 0) {
                const int to = other();
                edit(to);
                undos.push_back(current);
                redos.clear();
                current = to;
            } else if (kind == 1 && !undos.empty()) {
                ASSERT_EQ(1, undo_document(document));
                redos.push_back(current);
                current = undos.back();
                undos.pop_back();
            } else if (kind == 2 && !redos.empty()) {
                ASSERT_EQ(1, redo_document(document));
                undos.push_back(current);
                current = redos.back();
                redos.pop_back();
            } else if (kind == 3) {
                // An edit put back behind the history's back, its step dropped.
                edit(other());
                place(current);
                EXPECT_EQ(1, drop_idle_undo_step(document));
            } else if (kind == 4) {
                const int depth = begin_returnable_edits(document);
                const int picks = 1 + (int)(random() % 3);
                const bool cancel = random() % 2 == 0;
                std::vector<int> passed;
                int to = current;
                for (int i = 0; i < picks; ++i) {
                    passed.push_back(to);
                    to = (to + 1 + (int)(random() % 8)) % 9;
                    edit(to);
                }
                if (cancel) {
                    edit(current);   // nothing when the last pick came back
                    EXPECT_EQ(1, drop_returned_undo_steps(document, depth));
                } else {
                    undos.insert(undos.end(), passed.begin(), passed.end());
                    redos.clear();
                    current = to;
                }
                end_returnable_edits(document);
            }
            ASSERT_EQ(current, x()) << "op " << op;
            ASSERT_EQ(!undos.empty(), can_undo(document) == 1) << "op " << op;
            ASSERT_EQ(!redos.empty(), can_redo(document) == 1) << "op " << op;
            ASSERT_EQ((int)undos.size(), count_undo_steps(document)) << "op " << op;
        }
        for (size_t i = redos.size(); i-- > 0;) {
            ASSERT_EQ(1, redo_document(document));
            undos.push_back(current);
            current = redos[i];
            ASSERT_EQ(current, x());
        }
        while (!undos.empty()) {
            ASSERT_EQ(1, undo_document(document));
            current = undos.back();
            undos.pop_back();
            ASSERT_EQ(current, x());
        }
        EXPECT_EQ(0, can_undo(document));
        free_document(document);
    }
}

// An edit made on the selection (a tokens or attributes panel change, an
// alignment) takes the selection into its step: it comes back selected
// whenever the step is undone, however often it was undone and redone.
TEST(UndoHistory, AnEditOfTheSelectionComesBackSelectedAfterEveryUndo) {
    static const char BOX_AND_TOKEN[] =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_container(1,-7,6,4,3);\n"
        "set_c_properties(1,\"accept=\\\"*\\\"\");\n"
        "create_freepoint(2,3,3);\n"
        "set_properties(2,\"class=\\\"square\\\"\");\n"
        "</de_figure>\n";
    const struct {
        const char *name;
        int id;
        int kind;   // of the object selected
        const char *text;
        int grid[2];
    } cases[] = {
        {"container rules", ATTRIBUTE_CONTAINER_RULES, KIND_CONTAINER, "accept=\"square\"", {0, 0}},
        {"container grid", ATTRIBUTE_CONTAINER_GRID, KIND_CONTAINER, nullptr, {2, 3}},
        {"token properties", ATTRIBUTE_TOKEN_PROPERTIES, KIND_POINT_FREE, "class=\"circle\"", {0, 0}},
        {"point shape", ATTRIBUTE_POINT_SHAPE, KIND_POINT_FREE, nullptr, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = flat_document_of(BOX_AND_TOKEN);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        const auto chosen = [&]() -> FigureObject * {
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                if (object->kind == c.kind) return object;
            return nullptr;
        };
        ASSERT_NE(nullptr, chosen());
        set_object_selected(figure, chosen(), 1);
        ASSERT_EQ(1, collect_selection_attributes(document, 1, 1));
        AttributeValue value = {};
        value.id = c.id;
        value.text = const_cast<char *>(c.text);
        value.ints[0] = c.grid[0];
        value.ints[1] = c.grid[1];
        value.int_value = 3;
        ASSERT_EQ(1, set_current_attribute(document, &value, 1));
        ASSERT_EQ(1, count_undo_steps(document));
        const char *steps = "ururu";
        for (int i = 0; steps[i]; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(1, steps[i] == 'u' ? undo_document(document) : redo_document(document));
            ASSERT_NE(nullptr, chosen());
            EXPECT_EQ(1, is_object_selected(figure, chosen()));
            EXPECT_EQ(1, figure->counters[COUNT_SELECTED]);
        }
        free_document(document);
    }
}

// Undoing and redoing a page operation rebuilds the pages from their saved
// structure: a hidden grid comes back with the spacing and shape chosen for
// it, not the defaults, and the figure snaps to it as before.
TEST(UndoHistory, AHiddenGridKeepsItsSettingsThroughUndoAndRedo) {
    const struct Case {
        const char *name;
        int (*edit)(CoreDocument *);
    } cases[] = {
        {"remove a page", remove_current_page},
        {"move a page", [](CoreDocument *d) { return move_current_page(d, 3); }},
        {"duplicate a page", duplicate_page},
        {"insert a page", insert_page},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = create_document();
        ASSERT_NE(nullptr, document);
        Page *page = static_cast<Page *>(get_ptr_array_item(document->pages, 1));
        page->grid.visible = 0;
        page->grid.shape = 2;
        page->grid.spacing = 1.5;
        page->grid.magnetic = 0;
        const int layer = page->own_layer_id;
        ASSERT_EQ(1, set_current_page(document, 1, 0));
        reset_document_undo(document);
        const std::string before = saved_document_xml(document);
        ASSERT_EQ(1, c.edit(document));
        const std::string after = saved_document_xml(document);
        const struct {
            const char *step;
            int (*run)(CoreDocument *);
            const std::string *saved;
        } steps[] = {{"undo", undo_document, &before}, {"redo", redo_document, &after}};
        for (const auto &s : steps) {
            SCOPED_TRACE(s.step);
            ASSERT_EQ(1, s.run(document));
            const Page *kept = nullptr;
            int number = 0;
            for (int i = 0; i < get_page_count(document) && !kept; ++i) {
                const Page *p = static_cast<const Page *>(get_ptr_array_item(document->pages, i));
                if (p->own_layer_id == layer) kept = p, number = i + 1;
            }
            ASSERT_NE(nullptr, kept);
            EXPECT_EQ(2, kept->grid.shape);
            EXPECT_DOUBLE_EQ(1.5, kept->grid.spacing);
            EXPECT_EQ(0, kept->grid.magnetic);
            ASSERT_EQ(1, set_current_page(document, number, 0));
            EXPECT_DOUBLE_EQ(1.5, document->figure->grid_step);
            EXPECT_EQ(2, document->figure->grid_shape);
            ASSERT_EQ(1, set_current_page(document, 1, 0));
            EXPECT_TRUE(*s.saved == saved_document_xml(document));
        }
        free_document(document);
    }
}

namespace {

int pixel(CoreDocument *document, char axis, double value) {
    double pixel = 0;
    figure_coord_to_pixel(document->figure, &pixel, axis, value);
    return (int)lround(pixel);
}

void drag_point(CoreDocument *document, double x, double y, double to_x, double to_y) {
    const int px = pixel(document, 'x', x), py = pixel(document, 'y', y);
    document_pointer_move(document, 0, 0, px, py);
    document_pointer_press(document, 1, 0, px, py);
    document_pointer_move(document, 1, 0, pixel(document, 'x', to_x), pixel(document, 'y', to_y));
    document_pointer_release(document, 1, 0, pixel(document, 'x', to_x), pixel(document, 'y', to_y));
}

}  // namespace

// An undo or a redo pressed while a point is still being dragged keeps the
// drag so far in the state it sets aside. When the drag began from the saved
// state, that state is in no step any more: no undo or redo may then read as
// unmodified, or closing would drop the moved point without a question.
TEST(UndoHistory, AnUndoOrRedoDuringADragFromTheSavedStateLeavesItModified) {
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo during the drag" : "undo during the drag");
        CoreDocument *document = flat_document_of(
            "<de_figure version=\"1.0.1.228\" format=\"1.0\">create_freepoint(1,0,0);create_freepoint(2,3,0);"
            "</de_figure>");
        ASSERT_NE(nullptr, document);
        reset_document_undo(document);
        drag_point(document, 0, 0, -2, -2);
        ASSERT_EQ(1, can_undo(document));
        if (redo) {
            ASSERT_EQ(1, undo_document(document));
        }
        mark_document_saved(document);
        const std::string saved = saved_document_xml(document);
        ASSERT_EQ(0, is_document_modified(document));

        // Point 2 dragged; the undo or redo comes before the release.
        const int px = pixel(document, 'x', 3), py = pixel(document, 'y', 0);
        document_pointer_move(document, 0, 0, px, py);
        document_pointer_press(document, 1, 0, px, py);
        document_pointer_move(document, 1, 0, pixel(document, 'x', 4), pixel(document, 'y', 3));
        ASSERT_EQ(1, redo ? redo_document(document) : undo_document(document));
        document_pointer_release(document, 1, 0, pixel(document, 'x', 4), pixel(document, 'y', 3));

        // Every state the history reaches now differs from the saved one.
        for (int i = 0; i < 4; ++i) {
            const bool back = (i % 2 == 0) == redo;
            ASSERT_EQ(1, back ? undo_document(document) : redo_document(document)) << i;
            EXPECT_NE(saved, saved_document_xml(document)) << i;
            EXPECT_EQ(1, is_document_modified(document)) << i;
        }
        free_document(document);
    }
}
