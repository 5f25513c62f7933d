#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"
#include "core/model/selection_arrangement.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_tools.h"
#include "core/base/object_kinds.h"
#include "core/tools/pointer_engine.h"
#include "core/tools/hover_hints.h"
#include "core/model/hover_description.h"
#include "core/geometry/point_objects.h"
#include "core/model/picking.h"
#include "core/render/gl_frame.h"
#include "core/model/figure_settings.h"
#include "core/model/selection_sets.h"
#include "core/model/figure_layers.h"
#include "core/graph/object_queries.h"
#include "core/document/document_settings.h"
#include "core/model/action_interpreter.h"
#include "core/objects/containers.h"
#include "core/objects/text_payloads.h"
#include "core/model/object_accessors.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/object_fixtures.h"

#include "core/base/property_list.h"
#include "core/graph/evaluation.h"
#include "core/model/figure_settings.h"
#include "tests/support/token_drop_scene.h"
#include "tests/support/saved_document.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>


namespace {

class DocumentInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(start_again()); }
    void TearDown() override { free_document(document); }
    // A new empty document in place of the test's, for each round of a table.
    bool start_again() {
        free_document(document);
        document = create_document();
        figure = document ? document->figure : nullptr;
        return document != nullptr;
    }
    // A free point made with the point tool at the pixel; none when the
    // click made none.
    FigureObject *place_free_point(int x, int y) {
        if (set_current_tool(document, find_tool_id("point_tool"), 0, nullptr) != 1) return nullptr;
        document_pointer_move(document, 0, 0, x, y);
        if (document_pointer_press(document, 1, 0, x, y) != 1) return nullptr;
        document_pointer_release(document, 1, 0, x, y);
        FigureObject *point = figure->objects->last;
        return point && point->kind == KIND_POINT_FREE ? point : nullptr;
    }
    // Drags with the pointer tool from the pixel to another in ten moves.
    void drag_with_pointer(int x, int y, int to_x, int to_y) {
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), 0, nullptr));
        document_pointer_move(document, 0, 0, x, y);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, x, y));
        for (int step = 1; step <= 10; ++step)
            document_pointer_move(document, 1, 0, x + (to_x - x) * step / 10, y + (to_y - y) * step / 10);
        document_pointer_release(document, 1, 0, to_x, to_y);
    }
    CoreDocument *document = nullptr;
    Figure *figure = nullptr;
};

// A view ray parallel to the page: the pixel has no page position.
int ray_along_page(Figure *, int, int, Point3D *near_point, Point3D *far_point) {
    *near_point = Point3D{0, 0, 5};
    *far_point = Point3D{10, 0, 5};
    return 1;
}

}  // namespace

TEST(DocumentInputNull, EveryEntryRefusesANullDocument) {
    EXPECT_EQ(0, document_pointer_press(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(0, document_pointer_move(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(0, document_pointer_release(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(0, document_pointer_double_click(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(0, document_key_press(nullptr, FIGURE_KEY_DELETE));
    EXPECT_EQ(0, document_key_release(nullptr, FIGURE_KEY_DELETE));
    EXPECT_EQ(0, advance_document_clock(nullptr, 10));
    EXPECT_EQ(0.0, get_document_clock(nullptr));
    EXPECT_EQ(1, is_selection_empty(nullptr));
    EXPECT_EQ(0, delete_selection(nullptr));
    EXPECT_EQ(0, align_selection(nullptr, 1));
    EXPECT_EQ(0, pick_objects_at_point(nullptr, 0, 0, 1));
}

// Which key presses open an undo point, and that only their own release
// commits it: modifier keys alone never make a step.
TEST_F(DocumentInputTest, KeysOpenAnUndoPointExceptModifiers) {
    struct Case {
        int key;
        int opens;
    } cases[] = {
        {FIGURE_KEY_CTRL, 0}, {FIGURE_KEY_SHIFT, 0}, {FIGURE_KEY_DELETE, 1},
        {FIGURE_KEY_ESCAPE, 1}, {FIGURE_KEY_DIGIT_0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        document->changes = 0;
        document_key_press(document, c.key);
        EXPECT_EQ(c.opens, has_open_undo_point(document));
        EXPECT_EQ(0x107u, document->changes);
        document->changes = 0;
        document_key_release(document, c.key);
        EXPECT_EQ(0, has_open_undo_point(document));
        EXPECT_EQ(0x7u, document->changes);
    }
    // A key pressed while a press holds a point leaves that point to the press.
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 10, 10));
    document_key_press(document, FIGURE_KEY_DELETE);
    document_key_release(document, FIGURE_KEY_DELETE);
    EXPECT_EQ(1, has_open_undo_point(document));
    document_pointer_release(document, 1, 0, 10, 10);
    EXPECT_EQ(0, has_open_undo_point(document));
}

// The press opens a point unless a text is edited in place or an item waits
// to be placed; the first move with an item held opens it, the release
// commits it.
TEST_F(DocumentInputTest, PressMoveAndReleaseBracketOneUndoPoint) {
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 10, 10));
    EXPECT_EQ(1, has_open_undo_point(document));
    EXPECT_EQ(0x5u, document->changes & 0x5u);
    document->changes = 0;
    EXPECT_EQ(1, document_pointer_release(document, 1, 0, 10, 10));
    EXPECT_EQ(0x107u, document->changes);
    EXPECT_EQ(0, has_open_undo_point(document));

    // An item carried from the media panel.
    figure->current_tool = TOOL_MEDIA;
    figure->tool_parameters.media_key = duplicate_text("0123456789abcdef0123456789abcdef");
    ASSERT_EQ(1, is_item_placement_pending(document));
    document_pointer_press(document, 1, 0, 10, 10);
    EXPECT_EQ(0, has_open_undo_point(document));
    document_pointer_release(document, 1, 0, 10, 10);
    document_pointer_move(document, 1, 0, 20, 20);
    EXPECT_EQ(1, has_open_undo_point(document));
    document_pointer_release(document, 1, 0, 20, 20);
    EXPECT_EQ(0, has_open_undo_point(document));
    figure->current_tool = TOOL_POINTER;
    EXPECT_EQ(0, is_item_placement_pending(document));

    // A text edited in place: the press opens nothing, the release commits
    // nothing (the edit's own point stays open).
    FigureObject *text = make_test_point(figure->objects, 0, 0);
    figure->edited_text = text;
    document_pointer_press(document, 1, 0, 10, 10);
    EXPECT_EQ(0, has_open_undo_point(document));
    open_text_edit_undo_point(document, 0);
    document_pointer_release(document, 1, 0, 10, 10);
    EXPECT_EQ(1, has_open_undo_point(document));
    figure->edited_text = nullptr;
    commit_undo_point(document);
}

// A release above the horizon of the 3D view still ends the press, so the
// next press is accepted.
TEST_F(DocumentInputTest, ReleaseWithoutAPagePositionEndsThePress) {
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 10, 10));
    ASSERT_EQ(1, figure->pointer.pressed);
    figure->view_3d = 1;
    figure->callbacks.services.screen_to_space = ray_along_page;
    EXPECT_EQ(0, document_pointer_press(document, 1, 0, 10, 10)) << "no page position";
    EXPECT_EQ(1, document_pointer_release(document, 1, 0, 10, 10));
    EXPECT_EQ(0, figure->pointer.pressed);
    EXPECT_EQ(0, has_open_undo_point(document));
    figure->view_3d = 0;
    EXPECT_EQ(1, document_pointer_press(document, 1, 0, 30, 30)) << "the next press is not refused";
    document_pointer_release(document, 1, 0, 30, 30);
}


// The view turned low over the page: a point dragged up past the horizon,
// where the page under the pointer lies behind the viewer, and past the far
// end of the view waits where the pointer last was over the page, then
// follows it again when it comes back; its move is one undo step.
TEST_F(DocumentInputTest, APointDraggedOverTheSkyWaitsOnThePage) {
    set_figure_size(figure, 800, 600);
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 5, 0, 1, 1);
    ASSERT_EQ(1, figure->view_3d);
    FigureObject *point = place_free_point(400, 400);
    ASSERT_NE(nullptr, point);
    Point2D start = {0, 0};
    ASSERT_EQ(1, read_point_position(point, &start));
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), 0, nullptr));

    auto position_at = [&](int y) {
        int fx = 0, fy = 0;
        EXPECT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, 400, y));
        Point2D at = {0, 0};
        pixel_to_figure_coord(figure, &at.x, 'x', fx);
        pixel_to_figure_coord(figure, &at.y, 'y', fy);
        return at;
    };
    document_pointer_move(document, 0, 0, 400, 400);
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 400, 400));
    // Up the view: over the page, then past its far end (the page point
    // hundreds of metres ahead), then over the sky (the page point behind
    // the viewer).
    Point2D last_seen = {0, 0};
    for (int y = 390; y >= 0; y -= 10) {
        SCOPED_TRACE(y);
        document_pointer_move(document, 1, 0, 400, y);
        const Point2D under = position_at(y);
        const int unseen = is_pointer_page_point_unseen(figure);
        Point2D now = {0, 0};
        ASSERT_EQ(1, read_point_position(point, &now));
        if (!unseen) {
            last_seen = under;
            EXPECT_NEAR(under.x, now.x, 1e-9);
            EXPECT_NEAR(under.y, now.y, 1e-9);
        } else {
            EXPECT_NEAR(last_seen.x, now.x, 1e-9);
            EXPECT_NEAR(last_seen.y, now.y, 1e-9);
        }
    }
    ASSERT_EQ(1, is_pointer_page_point_unseen(figure)) << "the top of the view shows the sky";
    EXPECT_LT(last_seen.y, 30.0);
    // Back over the page, the point is under the pointer again.
    document_pointer_move(document, 1, 0, 400, 350);
    Point2D back = {0, 0};
    ASSERT_EQ(1, read_point_position(point, &back));
    const Point2D under = position_at(350);
    EXPECT_NEAR(under.x, back.x, 1e-9);
    EXPECT_NEAR(under.y, back.y, 1e-9);
    document_pointer_move(document, 1, 0, 400, 20);
    document_pointer_release(document, 1, 0, 400, 20);
    Point2D released = {0, 0};
    ASSERT_EQ(1, read_point_position(point, &released));
    EXPECT_NEAR(under.x, released.x, 1e-9);
    EXPECT_NEAR(under.y, released.y, 1e-9);
    ASSERT_EQ(1, undo_document(document));
    point = figure->objects->last;
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1, read_point_position(point, &back));
    EXPECT_NEAR(start.x, back.x, 1e-9);
    EXPECT_NEAR(start.y, back.y, 1e-9);
}

// The view turned low over the page: a selection rectangle dragged from the
// page up into the sky stops at the last page point the pointer showed, as
// a drag does. The page point behind the viewer would stretch it back over
// the near side of the page and select what the author never enclosed.
TEST_F(DocumentInputTest, ASelectionRectangleDraggedIntoTheSkyStopsOnThePage) {
    set_figure_size(figure, 800, 600);
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 5, 0, 1, 1);
    ASSERT_EQ(1, figure->view_3d);
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), 0, nullptr));
    auto click = [&](int x, int y) {
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
    };
    click(400, 560);  // near the viewer, below the rectangle
    FigureObject *near_point = figure->objects->last;
    click(430, 390);  // far up the page, inside the rectangle
    FigureObject *far_point = figure->objects->last;
    ASSERT_NE(nullptr, near_point);
    ASSERT_NE(near_point, far_point);
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), 0, nullptr));
    clear_selection(document);

    document_pointer_move(document, 0, 0, 460, 420);
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 460, 420));
    for (int y = 410; y >= 10; y -= 10) document_pointer_move(document, 1, 0, 410, y);
    ASSERT_EQ(1, is_pointer_page_point_unseen(figure)) << "the pointer is over the sky";
    ASSERT_EQ(1, figure->pointer.rectangle);
    document_pointer_release(document, 1, 0, 410, 10);
    EXPECT_TRUE(far_point->flags & STATE_SELECTED) << "enclosed on the page";
    EXPECT_FALSE(near_point->flags & STATE_SELECTED) << "below the rectangle's start";
}

// Over the sky of a view turned low, the page under the pointer lies behind
// the viewer: the point tool makes nothing there (it used to leave a point
// out of sight behind the eye), while over the page it makes its point, and
// a text zone, which stands upright where it is drawn, is still made there.
TEST_F(DocumentInputTest, NoPointIsMadeOverTheSky) {
    set_figure_size(figure, 800, 600);
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 5, 0, 1, 1);
    ASSERT_EQ(1, figure->view_3d);
    auto click = [&](int x, int y) {
        document_pointer_move(document, 0, 0, x, y);
        document_pointer_press(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
    };
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), 0, nullptr));
    int before = figure->objects->count;
    click(400, 20);
    ASSERT_EQ(1, is_pointer_page_point_unseen(figure));
    EXPECT_EQ(before, figure->objects->count);
    click(400, 400);
    ASSERT_EQ(0, is_pointer_page_point_unseen(figure));
    EXPECT_EQ(before + 1, figure->objects->count);

    ASSERT_EQ(1, set_current_tool(document, find_tool_id("text_zone_tool"), 0, nullptr));
    before = figure->objects->count;
    document_pointer_move(document, 0, 0, 300, 20);
    document_pointer_press(document, 1, 0, 300, 20);
    for (int i = 1; i <= 5; ++i) document_pointer_move(document, 1, 0, 300 + 20 * i, 20 + 8 * i);
    document_pointer_release(document, 1, 0, 400, 60);
    bool zone = false;
    for (FigureObject *o = figure->objects->first; o; o = o->next)
        if (o->kind == KIND_TEXT_FREE_TEXT_ZONE) zone = true;
    EXPECT_TRUE(zone);
}

// Clicks as the page view sends them: the release moves the pointer over the
// vertex just placed. A concave pentagon drawn with the polygon tool keeps all
// five of its vertices and closes on the first; the construction is one undo
// step, and redo brings it back whole.
TEST_F(DocumentInputTest, PolygonToolClicksKeepEveryVertex) {
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("polygon_tool"), 0, nullptr));
    const int before = figure->objects->count;
    const int clicks[][2] = {{100, 100}, {300, 100}, {300, 300}, {200, 200}, {100, 300}, {100, 100}};
    for (const auto &at : clicks) {
        document_pointer_move(document, 1, 0, at[0], at[1]);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, at[0], at[1]));
        document_pointer_release(document, 1, 0, at[0], at[1]);
    }
    FigureObject *polygon = figure->objects->last;
    ASSERT_NE(nullptr, polygon);
    ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, polygon->kind);
    EXPECT_EQ(5, polygon->parent_count);
    EXPECT_EQ(before + 6, figure->objects->count);
    ASSERT_EQ(1, undo_document(document));
    EXPECT_EQ(before, figure->objects->count);
    ASSERT_EQ(1, redo_document(document));
    polygon = figure->objects->last;
    ASSERT_NE(nullptr, polygon);
    ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, polygon->kind);
    EXPECT_EQ(5, polygon->parent_count);
}
// The clock stores its time and asks for a redraw once the redraw interval has
// passed since the last draw.
TEST_F(DocumentInputTest, ClockAsksForARedrawAfterTheInterval) {
    struct Case {
        double last_drawn, t;
        unsigned bits;
    } cases[] = {
        {1000, 1050, 0}, {1000, 1100, 0}, {1000, 1101, 0x1}, {0, 50, 0}, {0, 101, 0x1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        document->last_redraw = c.last_drawn;
        document->changes = 0;
        EXPECT_EQ(1, advance_document_clock(document, c.t));
        EXPECT_EQ(c.t, get_document_clock(document));
        EXPECT_EQ(c.bits, document->changes);
    }
}

TEST_F(DocumentInputTest, ElapsedClockStartsOnlyForOne) {
    struct Case {
        int on;
        int running;
    } cases[] = {{1, 1}, {0, 0}, {1, 1}, {2, 0}, {-1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.on);
        EXPECT_EQ(1, set_document_clock_running(document, c.on));
        EXPECT_EQ(c.running, document->clock_start != 0);
    }
}

// Tokens that an action empties from inside an evaluation go at the next
// clock step, also in a figure that has no timer or whose timers are stopped:
// they waited for a timer tick that never came.
TEST_F(DocumentInputTest, TheClockStepDeletesTokensEmptiedInsideAnEvaluation) {
    for (int with_running_timer : {0, 1}) {
        SCOPED_TRACE(with_running_timer);
        ASSERT_TRUE(start_again());
        ObjectList *list = figure->objects;
        FigureObject *container = create_container(list);
        FigureObject *token = create_free_point(list, 1, 1);
        ASSERT_NE(nullptr, container);
        ASSERT_NE(nullptr, token);
        ASSERT_EQ(1, add_container_member(container, token));
        ASSERT_NE(0, object_id(list, container));
        ASSERT_NE(0, object_id(list, token));
        const int token_id = token->id;
        if (with_running_timer) {
            int layer = 0;
            ASSERT_EQ(1, get_active_layer(figure, &layer));
            FigureObject *timer = create_symbolic_number(list, "timer");
            ASSERT_EQ(1, init_object_runtime(timer, figure));
            ASSERT_EQ(1, add_object_layer(timer, layer));
            ASSERT_EQ(1, set_document_animated(document, 1));
        }
        ++figure->action_nesting;
        const std::string arguments = "$" + std::to_string(container->id);
        int known = 0;
        EXPECT_EQ(1, execute_object_action("delete_container_tokens", arguments.c_str(), figure, "", &known));
        --figure->action_nesting;
        ASSERT_NE(nullptr, find_object_by_id(list, token_id)) << "deleted inside the evaluation";

        document->changes = 0;
        EXPECT_EQ(1, advance_document_clock(document, 33));
        EXPECT_EQ(nullptr, find_object_by_id(list, token_id));
        EXPECT_EQ(0, figure->deferred_deletion_count);
        EXPECT_NE(0u, document->changes & CHANGE_CONTENT);
    }
}

// Tokens queued for deletion go with the figure that queued them: a figure
// read in its place (another document opened, a snapshot restored) keeps the
// tokens of its own container of the same id at the next clock step.
TEST_F(DocumentInputTest, TokensQueuedForDeletionAreNotTakenFromTheNextFigure) {
    const char text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                        "create_freepoint(1,-5,5);\nset_attributes(1,identifier=\"90\");\n"
                        "create_container(2,-6,6,6,4,1);\nset_attributes(2,identifier=\"42\");\n"
                        "</de_figure>\n";
    for (int restored : {0, 1}) {
        SCOPED_TRACE(restored ? "snapshot restored" : "figure loaded");
        ASSERT_TRUE(start_again());
        ASSERT_EQ(1, load_figure_text(figure, (int)strlen(text), text));
        ASSERT_NE(nullptr, find_object_by_id(figure->objects, 90));
        ++figure->action_nesting;
        int known = 0;
        EXPECT_EQ(1, execute_object_action("delete_container_tokens", "$42", figure, "", &known));
        --figure->action_nesting;
        ASSERT_EQ(1, figure->deferred_deletion_count);

        ASSERT_EQ(1, restored ? restore_figure_text(figure, text, (int)strlen(text))
                              : load_figure_text(figure, (int)strlen(text), text));
        EXPECT_EQ(1, advance_document_clock(document, 33));
        EXPECT_NE(nullptr, find_object_by_id(figure->objects, 90));
        EXPECT_EQ(0, figure->deferred_deletion_count);
    }
}

// Menu commands each bracket one undo point and leave none open; the dry runs
// of an empty selection say nothing would change.
TEST_F(DocumentInputTest, SelectionCommandsCloseTheirUndoPoints) {
    struct Case {
        const char *name;
        int (*run)(CoreDocument *);
        unsigned bits;
        int result;
    } cases[] = {
        {"delete", delete_selection, 0x101, 1},
        {"paste of an empty clipboard", paste_clipboard, 0x141, 0},
        {"front", [](CoreDocument *d) { return reorder_selection(d, 1); }, 0x1, 1},
        {"top", [](CoreDocument *d) { return align_selection(d, 1); }, 0x1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document->changes = 0;
        EXPECT_EQ(c.result, c.run(document));
        EXPECT_EQ(0, has_open_undo_point(document));
        EXPECT_EQ(c.bits, document->changes);
    }
    EXPECT_EQ(1, is_selection_empty(document));
    EXPECT_EQ(0, can_align_selection(document, 1));
    EXPECT_EQ(0, can_reorder_selection(document, 1));
    EXPECT_EQ(0, can_paste_dynamic(document));
}

namespace {

int UndoSteps(CoreDocument *document) {
    int n = 0;
    for (UndoStep *step = document->undo_history->undo_stack; step; step = step->next) ++n;
    return n;
}

}  // namespace

// One press-to-release that builds is one step; so is a Delete that deletes;
// a modifier key alone and an alignment that moves nothing are none.
TEST_F(DocumentInputTest, InputMakesOneUndoStepPerEdit) {
    struct Case {
        const char *name;
        void (*run)(CoreDocument *);
        int steps;
        int objectsAdded;
    } cases[] = {
        {"shift alone",
         [](CoreDocument *d) {
             document_key_press(d, FIGURE_KEY_SHIFT);
             document_key_release(d, FIGURE_KEY_SHIFT);
         },
         0, 0},
        {"ctrl alone",
         [](CoreDocument *d) {
             document_key_press(d, FIGURE_KEY_CTRL);
             document_key_release(d, FIGURE_KEY_CTRL);
         },
         0, 0},
        {"point built by a click",
         [](CoreDocument *d) {
             ASSERT_EQ(1, set_current_tool(d, find_tool_id("point_tool"), 0, nullptr));
             document_pointer_move(d, 1, 0, 120, 80);
             document_pointer_press(d, 1, 0, 120, 80);
             document_pointer_release(d, 1, 0, 120, 80);
         },
         1, 1},
        {"click on nothing with the pointer",
         [](CoreDocument *d) {
             set_current_tool(d, TOOL_POINTER, 0, nullptr);
             document_pointer_press(d, 1, 0, 300, 300);
             document_pointer_release(d, 1, 0, 300, 300);
         },
         0, 0},
        {"alignment of one object moves nothing",
         [](CoreDocument *d) {
             select_all(d);
             align_selection(d, ALIGN_LEFT);
         },
         0, 0},
        {"delete key",
         [](CoreDocument *d) {
             select_all(d);
             document_key_press(d, FIGURE_KEY_DELETE);
             document_key_release(d, FIGURE_KEY_DELETE);
         },
         1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = UndoSteps(document);
        const int objects = figure->objects->count;
        c.run(document);
        EXPECT_EQ(c.steps, UndoSteps(document) - steps);
        EXPECT_EQ(c.objectsAdded, figure->objects->count - objects);
        EXPECT_EQ(0, has_open_undo_point(document));
    }
}

// Copy and paste answer what really happened: a cut deletes only after a
// copy that succeeded, so their answers must not claim a success.
TEST_F(DocumentInputTest, CopyAndPasteAnswerTheirRealResult) {
    EnglishApplication english;
    FigureObject *point = create_free_point(figure->objects, 1, 2);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(0, paste_clipboard(document)) << "nothing on the clipboard";
    EXPECT_EQ(0, has_open_undo_point(document));

    // Only the pointer tool copies; the delete tool keeps what is selected.
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("delete_tool"), 0, nullptr));
    set_object_selected(figure, point, 1);
    EXPECT_EQ(0, copy_selection(document));
    EXPECT_EQ(1, is_clipboard_empty(english.application));

    ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, 0, nullptr));
    set_object_selected(figure, point, 1);
    EXPECT_EQ(1, copy_selection(document));
    EXPECT_EQ(0, is_clipboard_empty(english.application));
    const int before = figure->objects->count;
    EXPECT_EQ(1, paste_clipboard(document));
    EXPECT_EQ(before + 1, figure->objects->count);

    // A paste that runs out of memory says so.
    set_allocation_failure_countdown(0);
    const int result = paste_clipboard(document);
    set_allocation_failure_countdown(-1);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, has_open_undo_point(document));
    EXPECT_EQ(0, copy_selection(nullptr));
}

// An object taken back at once leaves no step to bring it back: the step that
// made it goes when it undoes nothing more, and otherwise stays and undoes to
// the state before the object.
TEST_F(DocumentInputTest, WithdrawnSelectionLeavesNoStepThatBringsItBack) {
    for (int touched_between : {0, 1}) {
        SCOPED_TRACE(touched_between);
        ASSERT_TRUE(start_again());
        FigureObject *kept = create_free_point(figure->objects, 1, 1);
        reset_document_undo(document);
        begin_undo_point(document, 0);
        FigureObject *made = create_free_point(figure->objects, 4, 4);
        commit_undo_point(document);
        // A change that no step recorded, as an identifier given on the way.
        if (touched_between) set_object_comment(kept, "seen");
        set_all_objects_selected(figure, 0, 0);
        set_object_selected(figure, made, 1);
        EXPECT_EQ(1, withdraw_selection(document));
        EXPECT_EQ(1, figure->objects->count);
        EXPECT_EQ(touched_between, can_undo(document));
        if (touched_between) {
            ASSERT_EQ(1, undo_document(document));
            EXPECT_EQ(1, figure->objects->count);
        }
    }
    EXPECT_EQ(0, withdraw_selection(nullptr));
}

// An object taken back at once (a new button whose first script is
// cancelled) leaves the history as before it, redo included: what an undo
// took back before the object was made can be redone. When the object's step
// stays, its redo is gone as after any new step.
TEST_F(DocumentInputTest, AWithdrawnObjectGivesBackTheRedoItsStepFreed) {
    for (int touched_between : {0, 1}) {
        SCOPED_TRACE(touched_between);
        ASSERT_TRUE(start_again());
        FigureObject *kept = create_free_point(figure->objects, 1, 1);
        reset_document_undo(document);
        begin_undo_point(document, 0);
        const Point2D moved = {6, 2};
        change_point_position(kept, &moved);
        commit_undo_point(document);
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, can_redo(document));
        kept = figure->objects->first;   // the figure was read again
        begin_undo_point(document, 0);
        FigureObject *made = create_free_point(figure->objects, 4, 4);
        commit_undo_point(document);
        ASSERT_EQ(0, can_redo(document));
        if (touched_between) set_object_comment(kept, "seen");
        set_all_objects_selected(figure, 0, 0);
        set_object_selected(figure, made, 1);
        EXPECT_EQ(1, withdraw_selection(document));
        EXPECT_EQ(1 - touched_between, can_redo(document));
        if (!touched_between) {
            ASSERT_EQ(1, redo_document(document));
            Point2D at = {0, 0};
            ASSERT_EQ(1, read_point_position(figure->objects->first, &at));
            EXPECT_EQ(6.0, at.x);
            EXPECT_EQ(2.0, at.y);
            EXPECT_EQ(1, can_undo(document));
        }
    }
}

// A button placed and its first script cancelled is taken back whatever the
// lock modes: the new button carries both locks, which under both modes kept
// it from being selected and deleted, so Cancel left it on the page.
TEST_F(DocumentInputTest, ACancelledNewButtonIsTakenBackUnderTheLocks) {
    for (int locked : {0, 1}) {
        SCOPED_TRACE(locked ? "document locked" : "document unlocked");
        ASSERT_TRUE(start_again());
        figure->width = figure->height = 1000;
        set_figure_origin(figure, 500, 500);
        figure->view_3d = 0;
        ASSERT_EQ(1, set_document_locked(document, locked));
        reset_document_undo(document);
        // As the page view places it: the one-shot tool returns to the pointer.
        ASSERT_EQ(1, set_current_tool(document, TOOL_BUTTON, 1, nullptr));
        document_pointer_move(document, 0, 0, 500, 500);
        document_pointer_press(document, 1, 0, 500, 500);
        document_pointer_release(document, 1, 0, 500, 500);
        ASSERT_EQ(1, figure->objects->count);
        FigureObject *button = figure->objects->first;
        ASSERT_TRUE(is_object_move_locked(figure, button) && is_object_edit_locked(figure, button));
        set_current_tool(document, TOOL_POINTER, 0, nullptr);
        int id = 0, label = 0;
        ASSERT_EQ(1, list_objects_at_point(document, 505, 505));
        ASSERT_EQ(1, get_listed_object_id(document, 0, &id, &label));
        // The dialog's Cancel finds the button again by its id.
        ASSERT_EQ(1, list_objects_by_id(document, 1, &id));
        EXPECT_EQ(1, withdraw_listed_object(document, 0));
        EXPECT_EQ(0, figure->objects->count);
        EXPECT_EQ(0, can_undo(document));
        EXPECT_EQ(locked, figure->modes.move_lock_active);
        EXPECT_EQ(locked, figure->modes.edit_lock_active);
    }
    EXPECT_EQ(0, withdraw_listed_object(nullptr, 0));
    EXPECT_EQ(0, withdraw_listed_object(document, 0));
}

// A double click that flips a tangram piece is a step of its own, as the
// page view sends it (press, release, double click, release): one undo puts
// the vertices back where they were and leaves the piece, made the step
// before.
TEST_F(DocumentInputTest, AFlipByDoubleClickIsOneUndoStep) {
    // The page's layers become pickable as when a document opens.
    ASSERT_EQ(1, set_current_page(document, 1, 0));
    int layer = 0;
    ASSERT_EQ(1, get_active_layer(figure, &layer));
    // Around the page pixel that the view shows under the click.
    int cx = 0, cy = 0;
    ASSERT_EQ(1, screen_to_figure_pixel(&cx, figure, &cy, 150, 150));
    const int corners[3][2] = {{cx - 50, cy - 50}, {cx + 150, cy - 50}, {cx - 50, cy + 150}};
    begin_undo_point(document, 0);
    FigureObject *points[3];
    for (int i = 0; i < 3; ++i) {
        Point2D at{};
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &at.x, 'x', corners[i][0]));
        ASSERT_EQ(1, pixel_to_figure_coord(figure, &at.y, 'y', corners[i][1]));
        points[i] = create_free_point(figure->objects, at.x, at.y);
        ASSERT_NE(nullptr, points[i]);
    }
    FigureObject *triangle = create_polygon(figure->objects, points, 3);
    ASSERT_NE(nullptr, triangle);
    for (FigureObject *object : {points[0], points[1], points[2], triangle}) {
        init_object_runtime(object, figure);
        add_object_layer(object, layer);
    }
    triangle->flags |= STATE_TANGRAM;
    commit_undo_point(document);
    const int objects = figure->objects->count;
    Point2D before[3];
    for (int i = 0; i < 3; ++i) before[i] = *get_point_coords(points[i]);

    // The frames drawn since rebuild the draw order that picking walks.
    invalidate_layer_draw_order(figure);
    const int steps = UndoSteps(document);
    document_pointer_press(document, 1, 0, 150, 150);
    document_pointer_release(document, 1, 0, 150, 150);
    ASSERT_EQ(1, document_pointer_double_click(document, 1, 0, 150, 150));
    document_pointer_release(document, 1, 0, 150, 150);
    ASSERT_NE(before[1].x, get_point_coords(points[1])->x) << "the triangle was not flipped";
    EXPECT_EQ(steps + 1, UndoSteps(document));

    ASSERT_EQ(1, undo_document(document));
    ASSERT_EQ(objects, figure->objects->count) << "the undo took the triangle away with the flip";
    triangle = figure->objects->last;
    ASSERT_EQ(KIND_POLYGON_BY_N_POINTS, triangle->kind);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(before[i].x, get_point_coords(triangle->parents[i])->x) << "vertex " << i;
        EXPECT_DOUBLE_EQ(before[i].y, get_point_coords(triangle->parents[i])->y) << "vertex " << i;
    }
}

// Opening a file that is already open asks to go back to the saved file only
// when the document was changed: picking an object is no change, moving it is.
TEST_F(DocumentInputTest, OnlyAChangeMakesTheDocumentDifferFromItsFile) {
    struct Case {
        const char *name;
        int drag_to_x;
        int selected;
        int differs;
    } cases[] = {{"a click that selects the point", 120, 1, 0}, {"a drag that moves it", 200, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *opened = create_document();
        ASSERT_NE(nullptr, opened);
        ASSERT_EQ(1, set_current_tool(opened, find_tool_id("point_tool"), 0, nullptr));
        document_pointer_move(opened, 1, 0, 120, 80);
        document_pointer_press(opened, 1, 0, 120, 80);
        document_pointer_release(opened, 1, 0, 120, 80);
        ASSERT_EQ(1, opened->figure->objects->count);
        ASSERT_EQ(1, set_current_tool(opened, TOOL_POINTER, 0, nullptr));
        // As just read from its file.
        reset_document_undo(opened);
        ASSERT_EQ(0, check_document_differs(opened));

        document_pointer_move(opened, 1, 0, 120, 80);
        document_pointer_press(opened, 1, 0, 120, 80);
        document_pointer_move(opened, 1, 0, c.drag_to_x, 80);
        document_pointer_release(opened, 1, 0, c.drag_to_x, 80);
        EXPECT_EQ(c.selected, is_selection_empty(opened) == 0);
        EXPECT_EQ(c.differs, is_document_modified(opened));
        EXPECT_EQ(c.differs, check_document_differs(opened));
        free_document(opened);
    }
}

// A press that reaches the document while the last one was never released
// (the host lost the release) is refused by the engine, and must not take a
// new undo point either: the drag under way would lose its own, and undo
// would no longer give back where the point stood before it.
TEST_F(DocumentInputTest, APressRefusedDuringAPressKeepsTheDragsUndoPoint) {
    FigureObject *point = place_free_point(100, 100);
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), 0, nullptr));
    Point2D before = {};
    ASSERT_EQ(1, read_point_position(point, &before));

    ASSERT_EQ(1, document_pointer_press(document, 1, 0, 100, 100));
    ASSERT_EQ(1, document_pointer_move(document, 1, 0, 140, 120));
    Point2D midway = {};
    ASSERT_EQ(1, read_point_position(point, &midway));
    ASSERT_NE(before.x, midway.x);
    EXPECT_EQ(0, document_pointer_press(document, 1, 0, 140, 120)) << "a press is in progress";
    ASSERT_EQ(1, document_pointer_move(document, 1, 0, 180, 150));
    ASSERT_EQ(1, document_pointer_release(document, 1, 0, 180, 150));
    ASSERT_EQ(1, undo_document(document));
    point = figure->objects->last;
    Point2D after = {};
    ASSERT_EQ(1, read_point_position(point, &after));
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
}

// A paste while a point is dragged, the drag's undo point still open (the
// core's side of a paste during any open gesture): the drag so far stays a
// step of its own, so that undo brings the point back to where the drag took
// it from, not only to where the paste found it.
TEST_F(DocumentInputTest, APasteDuringADragLeavesTheDragUndoable) {
    EnglishApplication english;
    for (int dynamic : {0, 1}) {
        SCOPED_TRACE(dynamic);
        ASSERT_TRUE(start_again());
        FigureObject *point = place_free_point(100, 100);
        ASSERT_NE(nullptr, point);
        ASSERT_EQ(1, object_id(figure->objects, point));
        const int id = point->id;
        FigureObject *number = create_free_number(figure->objects, 2.5);
        ASSERT_NE(nullptr, number);
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("pointer_tool"), 0, nullptr));
        set_all_objects_selected(figure, 0, 0);
        set_object_selected(figure, dynamic ? number : point, 1);
        ASSERT_EQ(1, copy_selection(document));
        ASSERT_EQ(1, object_id(figure->objects, number)) << "as the copy gave it";
        set_all_objects_selected(figure, 0, 0);
        reset_document_undo(document);
        const std::string start = saved_document_xml(document);

        document_pointer_move(document, 0, 0, 100, 100);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, 100, 100));
        // Read without a save: a save during the drag would end its step there.
        Point2D where = {}, midway = {};
        ASSERT_EQ(1, read_point_position(point, &where));
        ASSERT_EQ(1, document_pointer_move(document, 1, 0, 140, 120));
        ASSERT_EQ(1, read_point_position(point, &midway));
        ASSERT_NE(where.x, midway.x) << "the point was dragged";
        if (dynamic) paste_clipboard_dynamic(document);
        else ASSERT_EQ(1, paste_clipboard(document));
        document_pointer_move(document, 1, 0, 180, 150);
        document_pointer_release(document, 1, 0, 180, 150);

        while (can_undo(document) == 1) ASSERT_EQ(1, undo_document(document));
        EXPECT_TRUE(start == saved_document_xml(document)) << "every undo taken, the drag is undone too";
        ASSERT_NE(nullptr, find_object_by_id(figure->objects, id));
    }
}

// The pointer leaving the view takes every hover mark with it: the hint, the
// highlight drawn over the page and the hovered look of a widget part, not
// only the objects' hovered flags.
TEST_F(DocumentInputTest, ClearHoverDropsTheHighlightAndHoveredWidgets) {
    FigureObject *point = make_test_point(figure->objects, 1, 1);
    ASSERT_NE(nullptr, point);
    set_object_hovered(1, point, figure);
    set_hover_info_for_object(point, figure, "this_x", 0);
    Point2D reference = {1.0, 1.0};
    ASSERT_EQ(1, show_rotation_highlight(figure, &reference));
    figure->display.hovered_slider = point;
    figure->display.hovered_slider_part = 1;
    figure->display.hovered_calculator_part = 22;

    ASSERT_EQ(1, clear_hover(document));
    EXPECT_EQ(0u, point->flags & STATE_HOVERED);
    EXPECT_EQ(nullptr, figure->hover.hint_key);
    const PointerDisplay &d = figure->display;
    EXPECT_EQ(nullptr, d.hint_key);
    EXPECT_EQ(0, d.point_count);
    EXPECT_EQ(0, d.guide_point_count);
    EXPECT_EQ(0, d.guide_segment_count);
    EXPECT_EQ(1.0, d.style.pen_size);
    EXPECT_EQ(nullptr, d.hovered_slider);
    EXPECT_EQ(0, d.hovered_calculator_part);
}


// A token that a container refuses glides back to where its drag began; the
// drop's undo step was taken with it at the refused place. Undo then goes to
// the edit before, and redo never puts the token at the refused place,
// whether the glide has ended or is still under way.
TEST_F(DocumentInputTest, ARefusedTokenLeavesNoStepBehind) {
    for (int glide_ended : {1, 0}) {
        SCOPED_TRACE(glide_ended ? "after the glide" : "during the glide");
        ASSERT_TRUE(start_again());
        RefusedDropScene scene(document);
        ASSERT_TRUE(scene.ready());
        // An edit before the drop, which undo is to take back.
        scene.drag({10, -10}, {12, -10});
        ASSERT_NEAR(12, scene.where(scene.other_id).x, 1e-9);
        scene.drop_refused();
        double time = 1000;
        for (int i = 0; i < (glide_ended ? 200 : 3); ++i) advance_document_clock(document, time += 50);
        if (glide_ended) {
            EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6);
            EXPECT_NEAR(-10, scene.where(scene.token_id).y, 1e-6);
        } else {
            ASSERT_GT(scene.where(scene.token_id).x, -9.0) << "the glide is under way";
        }
        ASSERT_EQ(1, undo_document(document));
        EXPECT_NEAR(10, scene.where(scene.other_id).x, 1e-9) << "undo takes back the edit before the drop";
        EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6);
        EXPECT_NEAR(-10, scene.where(scene.token_id).y, 1e-6);
        ASSERT_EQ(1, redo_document(document));
        EXPECT_NEAR(12, scene.where(scene.other_id).x, 1e-9);
        EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6) << "not at the refused place";
        EXPECT_NEAR(-10, scene.where(scene.token_id).y, 1e-6);
        EXPECT_EQ(0, can_redo(document));
    }
}

// The next step begun while a refused token still glides back (a drag of
// another point, a key, the token itself taken up on its way) takes the
// token where it comes to rest: undoing or redoing that step left the token
// stranded part of the way back, where it never stood. The glide itself goes
// on, and a token taken up leaves it.
TEST_F(DocumentInputTest, AStepBegunDuringARefusedTokensGlideUndoesToItsRest) {
    enum Next { OTHER_DRAGGED, KEY, TOKEN_TAKEN_UP };
    for (Next next : {OTHER_DRAGGED, KEY, TOKEN_TAKEN_UP}) {
        SCOPED_TRACE(next == OTHER_DRAGGED ? "another point dragged" : next == KEY ? "a key" : "the token taken up");
        ASSERT_TRUE(start_again());
        RefusedDropScene scene(document);
        ASSERT_TRUE(scene.ready());
        scene.drop_refused();
        double time = 1000;
        for (int i = 0; i < 3; ++i) advance_document_clock(document, time += 50);
        const Point2D halfway = scene.where(scene.token_id);
        ASSERT_GT(halfway.x, -9.0) << "the glide is under way";
        if (next == OTHER_DRAGGED) {
            scene.drag({10, -10}, {12, -10});
            ASSERT_NEAR(12, scene.where(scene.other_id).x, 1e-9);
            EXPECT_NEAR(halfway.x, scene.where(scene.token_id).x, 1e-9) << "the glide goes on";
        } else if (next == KEY) {
            document_key_press(document, FIGURE_KEY_ESCAPE);
            document_key_release(document, FIGURE_KEY_ESCAPE);
            EXPECT_NEAR(halfway.x, scene.where(scene.token_id).x, 1e-9) << "the glide goes on";
        } else {
            scene.drag(halfway, {-6, 2});
            ASSERT_NEAR(-6, scene.where(scene.token_id).x, 1e-9) << "taken up where it was";
            ASSERT_NEAR(2, scene.where(scene.token_id).y, 1e-9);
        }
        // Each undo and each redo leaves it at rest.
        const Point2D rest = next == TOKEN_TAKEN_UP ? Point2D{-6, 2} : Point2D{-10, -10};
        for (int i = 0; i < 5 && undo_document(document) == 1; ++i) {
            EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6) << "undo " << i + 1;
            EXPECT_NEAR(-10, scene.where(scene.token_id).y, 1e-6) << "undo " << i + 1;
        }
        EXPECT_NEAR(10, scene.where(scene.other_id).x, 1e-9);
        for (int i = 0; i < 5 && redo_document(document) == 1; ++i) {}
        EXPECT_NEAR(rest.x, scene.where(scene.token_id).x, 1e-6) << "redone";
        EXPECT_NEAR(rest.y, scene.where(scene.token_id).y, 1e-6) << "redone";
        EXPECT_NEAR(next == OTHER_DRAGGED ? 12 : 10, scene.where(scene.other_id).x, 1e-9);
        EXPECT_EQ(0, can_redo(document));
    }
}

// A save while a point is dragged holds the point where it was then, and the
// document counts as saved in that state: the drag so far is a step of its
// own, and what the drag does after the save is the next. Undoing back to the
// saved state leaves the document unmodified; undoing past it, modified.
TEST_F(DocumentInputTest, ASaveDuringADragIsTheStateUndoComesBackTo) {
    RefusedDropScene scene(document);
    ASSERT_TRUE(scene.ready());
    reset_document_undo(document);
    document_pointer_move(document, 1, 0, scene.px(10), scene.py(-10));
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, scene.px(10), scene.py(-10)));
    document_pointer_move(document, 1, 0, scene.px(11), scene.py(-10));
    document_pointer_move(document, 1, 0, scene.px(12), scene.py(-10));
    ASSERT_NEAR(12, scene.where(scene.other_id).x, 1e-9);
    const std::string saved = saved_document_xml(document);
    mark_document_saved(document);
    EXPECT_NE(std::string::npos, saved.find("create_freepoint(3,12,-10);"));
    EXPECT_NEAR(12, scene.where(scene.other_id).x, 1e-9) << "the drag goes on";

    document_pointer_move(document, 1, 0, scene.px(14), scene.py(-10));
    document_pointer_release(document, 1, 0, scene.px(14), scene.py(-10));
    ASSERT_NEAR(14, scene.where(scene.other_id).x, 1e-9);
    EXPECT_EQ(1, is_document_modified(document));

    ASSERT_EQ(1, undo_document(document));
    EXPECT_NEAR(12, scene.where(scene.other_id).x, 1e-9) << "back to the state saved";
    EXPECT_EQ(0, is_document_modified(document));
    EXPECT_TRUE(saved == saved_document_xml(document)) << "as the file holds it";
    ASSERT_EQ(1, undo_document(document));
    EXPECT_NEAR(10, scene.where(scene.other_id).x, 1e-9) << "back to before the drag";
    EXPECT_EQ(1, is_document_modified(document));
    EXPECT_EQ(0, can_undo(document));
}

// A question and its result, the document's score, copied elsewhere: the
// original keeps the score (a copy or a duplicated page must not take it from
// the question the pupil answers), unless the original went with a cut.
TEST_F(DocumentInputTest, APastedCopyOfTheScoreLeavesTheScoreWhereItWas) {
    EnglishApplication english;
    enum Route { COPY_PASTE, CUT_PASTE, DUPLICATE_PAGE };
    const struct {
        const char *name;
        Route route;
        int scored;  // which result in list order is the score (pasted ones come last)
    } cases[] = {
        {"copy and paste", COPY_PASTE, 0},
        {"cut and paste", CUT_PASTE, 0},
        {"duplicated page", DUPLICATE_PAGE, 0},
    };
    // The results in list order; -1 when the score object is none of them.
    const auto scored = [this](int *out_count) {
        int index = -1, count = 0, scores = 0;
        for (FigureObject *object = figure->objects->first; object; object = object->next) {
            if (object->kind != KIND_NUMBER_BUILT) continue;
            if (is_object_score(figure, object)) {
                index = count;
                ++scores;
            }
            ++count;
        }
        *out_count = count;
        EXPECT_GE(1, scores) << "one score object at most";
        return index;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_again());
        FigureObject *question = create_mcq(figure->objects);
        FigureObject *result = question ? create_mcq_result_number(figure->objects, question) : nullptr;
        ASSERT_TRUE(question && result);
        // On the page's own layer, which a duplicate copies.
        int layer = 0;
        ASSERT_EQ(1, get_active_layer(figure, &layer));
        for (FigureObject *object : {question, result}) add_object_layer(object, layer);
        ASSERT_EQ(1, set_object_score(figure, result, 1));
        reset_document_undo(document);
        if (c.route == DUPLICATE_PAGE) {
            ASSERT_EQ(1, duplicate_page(document));
        } else {
            ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, 0, nullptr));
            set_object_selected(figure, question, 1);
            set_object_selected(figure, result, 1);
            ASSERT_EQ(1, copy_selection(document));
            if (c.route == CUT_PASTE) {
                ASSERT_EQ(1, delete_selection(document));
            }
            ASSERT_EQ(1, paste_clipboard(document));
        }
        int count = 0;
        EXPECT_EQ(c.scored, scored(&count));
        EXPECT_EQ(c.route == CUT_PASTE ? 1 : 2, count);
        // Undone, the paste leaves the score as it was.
        ASSERT_EQ(1, undo_document(document));
        const int after_undo = scored(&count);
        EXPECT_EQ(c.route == CUT_PASTE ? -1 : 0, after_undo);
    }
}

// Under the player restrictions a drag keeps to the page: a point dragged past
// its edges stops at the edge, where the pupil can still take it, instead of
// going off the page for good. The creator lets it go anywhere.
TEST_F(DocumentInputTest, APlayerDragKeepsToThePage) {
    set_figure_size(figure, 800, 600);
    set_figure_origin(figure, 400, 300);
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 90, 0, 1, 1);
    auto position_at = [&](int x, int y) {
        int fx = 0, fy = 0;
        EXPECT_EQ(1, screen_to_figure_pixel(&fx, figure, &fy, x, y));
        Point2D at = {0, 0};
        pixel_to_figure_coord(figure, &at.x, 'x', fx);
        pixel_to_figure_coord(figure, &at.y, 'y', fy);
        return at;
    };
    struct Case {
        int restricted;
        int to_x, to_y;
    };
    const Case cases[] = {{1, 1200, -300}, {1, -50, 900}, {1, 700, 500}, {0, 1200, -300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.restricted << " " << c.to_x << "," << c.to_y);
        set_document_player_restrictions(document, c.restricted);
        FigureObject *point = place_free_point(400, 300);
        ASSERT_NE(nullptr, point);
        drag_with_pointer(400, 300, c.to_x, c.to_y);
        if (HasFatalFailure()) return;
        Point2D at = {0, 0};
        ASSERT_EQ(1, read_point_position(point, &at));
        const Point2D want = c.restricted ? position_at(std::min(std::max(c.to_x, 0), 799),
                                                        std::min(std::max(c.to_y, 0), 599))
                                          : position_at(c.to_x, c.to_y);
        EXPECT_NEAR(want.x, at.x, 0.05);
        EXPECT_NEAR(want.y, at.y, 0.05);
    }
    set_document_player_restrictions(document, 0);
}

// The delete tools (the player's eraser among them), kept or temporary, take
// away the object a click picks, whatever the working list of listed objects
// holds: it is empty in a document that listed nothing.
TEST_F(DocumentInputTest, ADeleteToolClickDeletesWhatItClicks) {
    set_figure_size(figure, 800, 600);
    set_figure_origin(figure, 400, 300);
    compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, 90, 0, 1, 1);
    for (int tool : {find_tool_id("delete_tool"), find_tool_id("delete_unlocked_tool")}) {
        for (int one_shot : {0, 1}) {
            SCOPED_TRACE(testing::Message() << tool << " " << one_shot);
            ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), 0, nullptr));
            document_pointer_move(document, 0, 0, 400, 300);
            ASSERT_EQ(1, document_pointer_press(document, 1, 0, 400, 300));
            document_pointer_release(document, 1, 0, 400, 300);
            FigureObject *point = figure->objects->last;
            ASSERT_NE(nullptr, point);
            const int id = point->id;
            const int count = figure->objects->count;
            ASSERT_EQ(1, set_current_tool(document, tool, one_shot, nullptr));
            ASSERT_EQ(0, figure->selection.count);
            document_pointer_move(document, 0, 0, 400, 300);
            ASSERT_EQ(1, document_pointer_press(document, 1, 0, 400, 300));
            document_pointer_release(document, 1, 0, 400, 300);
            bool alive = false;
            for (FigureObject *o = figure->objects->first; o; o = o->next) alive = alive || o->id == id;
            EXPECT_FALSE(alive);
            EXPECT_EQ(count - 1, figure->objects->count);
            EXPECT_EQ(one_shot ? TOOL_POINTER : tool, get_current_tool(document, nullptr));
            EXPECT_EQ(1, can_undo(document));
        }
    }
}

// A press on a button at the page's edge, taken off the page before the
// release, still leaves the button without running its click: keeping drags
// on the page does not bring the pointer back onto the button.
TEST(DocumentInputPlayerTest, APressTakenOffThePageFromAButtonAtItsEdgeRunsNothing) {
    CoreDocument *document = flat_document_of(
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">"
        "create_freepoint(1,0,0);set_attributes(1,identifier=\"801\");"
        "create_button_text(2,11.5,1,1.8,1,\"<p>Go</p>\");"
        "set_attributes(2,identifier=\"802\",command=\"onClick(hide_objects($801,0););\",buttonstylestate=\"push_button\");"
        "</de_figure>");
    ASSERT_NE(nullptr, document);
    Figure *figure = document->figure;
    set_document_player_restrictions(document, 1);
    FigureObject *point = figure->objects->first;
    ASSERT_EQ(KIND_POINT_FREE, point->kind);
    // Find a pixel of the button near the right edge of the page.
    int bx = -1, by = -1;
    FigureObject *button = point->next;
    ASSERT_EQ(KIND_BUTTON_TEXT, button->kind);
    for (int y = 400; y <= 560 && bx < 0; y += 2) {
        document_pointer_move(document, 0, 0, 985, y);
        if (button->flags & STATE_HOVERED) bx = 985, by = y;
    }
    ASSERT_GE(bx, 0) << "no button pixel found";
    set_object_hidden(figure, point, 0);
    document_pointer_move(document, 0, 0, bx, by);
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, bx, by));
    ASSERT_EQ(WIDGET_BUTTON, figure->drag.widget_part);
    for (int x = bx; x <= bx + 200; x += 20) document_pointer_move(document, 1, 0, x, by);
    document_pointer_release(document, 1, 0, bx + 200, by);
    EXPECT_EQ(0, is_object_hidden(figure, point)) << "released off the page, off the button";
    // Released on the button it runs.
    document_pointer_move(document, 0, 0, bx, by);
    ASSERT_EQ(1, document_pointer_press(document, 1, 0, bx, by));
    document_pointer_release(document, 1, 0, bx, by);
    EXPECT_EQ(1, is_object_hidden(figure, point));
    free_document(document);
}

// Escape pressed while a token is dragged over a container ends the drag
// where the token is: the token left inside the box is the container's, as
// a release there would make it, and one over a box that refuses it goes
// back. Left as it was, the token sat in the box uncounted.
TEST_F(DocumentInputTest, EscapeDuringATokenDragEndsItsDrop) {
    for (int accepted : {1, 0}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        ASSERT_TRUE(start_again());
        RefusedDropScene scene(document);
        ASSERT_TRUE(scene.ready());
        FigureObject *box = figure->objects->first;
        ASSERT_EQ(KIND_CONTAINER, box->kind);
        if (accepted) {
            ASSERT_EQ(1, store_container_properties(box, "accept=\"triangle\""));
        }
        FigureObject *token = find_object_by_id(figure->objects, scene.token_id);
        document_pointer_move(document, 1, 0, scene.px(-10), scene.py(-10));
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, scene.px(-10), scene.py(-10)));
        document_pointer_move(document, 1, 0, scene.px(-3), scene.py(-2));
        document_pointer_move(document, 1, 0, scene.px(3), scene.py(6));
        document_key_press(document, FIGURE_KEY_ESCAPE);
        document_key_release(document, FIGURE_KEY_ESCAPE);
        document_pointer_release(document, 1, 0, scene.px(3), scene.py(6));
        finish_returning_tokens(document);
        if (accepted) {
            EXPECT_EQ(box, token->owner_container);
        } else {
            EXPECT_EQ(nullptr, token->owner_container);
            EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6) << "sent back";
            EXPECT_NEAR(-10, scene.where(scene.token_id).y, 1e-6);
        }
    }
}

// An auto-up toggle button runs onDown at its press and onUp at its release.
// Escape before the release ends the press: onUp runs then, wherever the
// pointer is, or what onDown did (an object hidden while the button is held)
// would stay after the button is let go.
TEST(DocumentInputButtons, EscapeWhileAnAutoUpButtonIsHeldRunsItsOnUp) {
    const char figure_text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                               "create_freepoint(1,5,5);\n"
                               "create_button_text(2,-1,-0.5,2,1,\"<p>Go</p>\");\n"
                               "</de_figure>\n";
    const struct {
        const char *name;
        double release_x, release_y;  // cm
    } cases[] = {{"released on the button", 0, 0}, {"released off it", 8, -6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDocument *document = flat_document_of(figure_text);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        FigureObject *target = figure->objects->first;
        FigureObject *button = figure->objects->last;
        ASSERT_EQ(KIND_POINT_FREE, target->kind);
        ASSERT_EQ(KIND_BUTTON_TEXT, button->kind);
        ASSERT_EQ(1, object_id(figure->objects, target));
        const std::string id = std::to_string(target->id);
        ASSERT_EQ(1, change_button_style(button, BUTTON_AUTO_UP_TOGGLE));
        ASSERT_EQ(1, change_button_command(button, ("onDown(hide_objects($" + id + "));onUp(show_objects($" + id + "))").c_str()));
        set_figure_move_lock_active_mode(figure, 0);
        evaluate_all_objects(figure->objects, nullptr);
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, 0, nullptr));
        auto pixel = [figure](double x, double y, int *px, int *py) {
            double fx = 0, fy = 0;
            figure_coord_to_pixel(figure, &fx, 'x', x);
            figure_coord_to_pixel(figure, &fy, 'y', y);
            *px = (int)lround(fx);
            *py = (int)lround(fy);
        };
        int x = 0, y = 0;
        pixel(0, 0, &x, &y);
        document_pointer_move(document, 0, 0, x, y);
        ASSERT_EQ(1, document_pointer_press(document, 1, 0, x, y));
        ASSERT_TRUE(is_object_hidden(figure, target)) << "onDown ran at the press";
        document_key_press(document, FIGURE_KEY_ESCAPE);
        document_key_release(document, FIGURE_KEY_ESCAPE);
        EXPECT_FALSE(is_object_hidden(figure, target)) << "onUp ran as the press ended";
        pixel(c.release_x, c.release_y, &x, &y);
        document_pointer_move(document, 1, 0, x, y);
        document_pointer_release(document, 1, 0, x, y);
        EXPECT_FALSE(is_object_hidden(figure, target));
        int state = 0;
        query_button_state(button, &state);
        EXPECT_EQ(BUTTON_RELEASED, state);
        free_document(document);
    }
}

// A double click on the label of a number that is edit-locked under active
// locks edits nothing: the label is not locked itself, but the typing would
// set the locked number. The pointer stays and nothing is made; with the
// locks off the double click takes the number tool to edit it.
TEST(DocumentInputLocks, ADoubleClickDoesNotEditALockedNumberThroughItsLabel) {
    const char figure_text[] = "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
                               "create_freenumber(1,4);\n"
                               "create_gluetext(2,1,1,1,3,3,0,\"<p>four</p>\");\n"
                               "</de_figure>\n";
    for (int active : {1, 0}) {
        SCOPED_TRACE(active ? "locks active" : "locks off");
        CoreDocument *document = flat_document_of(figure_text);
        ASSERT_NE(nullptr, document);
        Figure *figure = document->figure;
        FigureObject *number = figure->objects->first;
        ASSERT_EQ(KIND_TEXT_GLUE, figure->objects->last->kind);
        set_object_edit_locked(figure, number, 1);
        set_figure_edit_lock_active_mode(figure, active);
        // The middle of the label's box, (1, 1) to (4, 4).
        double x = 0, y = 0;
        ASSERT_EQ(1, figure_coord_to_pixel(figure, &x, 'x', 2.5));
        ASSERT_EQ(1, figure_coord_to_pixel(figure, &y, 'y', 2.5));
        const int px = (int)lround(x), py = (int)lround(y);
        const int objects = figure->objects->count;
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, 0, nullptr));
        document_pointer_move(document, 0, 0, px, py);
        document_pointer_press(document, 1, 0, px, py);
        document_pointer_release(document, 1, 0, px, py);
        document_pointer_double_click(document, 1, 0, px, py);
        document_pointer_release(document, 1, 0, px, py);
        EXPECT_EQ(active ? TOOL_POINTER : TOOL_FREE_NUMBER, get_current_tool(document, nullptr));
        EXPECT_EQ(objects, figure->objects->count);
        free_document(document);
    }
}

// A key pressed while another is held (Alt held with a key, keys typed in a
// rush): the point the first press opened is committed at a release, so the
// deletion made meanwhile is a step of its own that undo takes back, even
// after a later click opens a point of its own.
TEST_F(DocumentInputTest, AKeyPressedWhileAnotherIsHeldMakesItsStep) {
    // 0 is a key the figure has no use for, as the page view sends Alt.
    const struct {
        const char *name;
        int held;
        bool heldReleasedFirst;
    } cases[] = {{"Alt held, released last", 0, false},
                 {"Alt held, released first", 0, true},
                 {"a digit held, released last", FIGURE_KEY_DIGIT_0, false},
                 {"Escape held, released first", FIGURE_KEY_ESCAPE, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_again());
        ASSERT_EQ(1, set_current_tool(document, find_tool_id("point_tool"), 0, nullptr));
        document_pointer_press(document, 1, 0, 120, 80);
        document_pointer_release(document, 1, 0, 120, 80);
        set_current_tool(document, TOOL_POINTER, 0, nullptr);
        ASSERT_EQ(1, figure->objects->count);
        reset_document_undo(document);
        select_all(document);
        document_key_press(document, c.held);
        document_key_press(document, FIGURE_KEY_DELETE);
        ASSERT_EQ(0, figure->objects->count);
        if (c.heldReleasedFirst) document_key_release(document, c.held);
        document_key_release(document, FIGURE_KEY_DELETE);
        if (!c.heldReleasedFirst) document_key_release(document, c.held);
        EXPECT_EQ(0, has_open_undo_point(document));
        document_pointer_press(document, 1, 0, 300, 300);
        document_pointer_release(document, 1, 0, 300, 300);
        EXPECT_EQ(1, can_undo(document));
        while (can_undo(document) && figure->objects->count == 0) ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(1, figure->objects->count) << "the deleted point came back";
    }
}

// A key that changes the figure as it goes down (Delete, Backspace) and a
// click, a double click or a drag made before the key comes up: the press
// opens a point of its own, and what the key did stays a step of its own
// that undo takes back.
TEST_F(DocumentInputTest, AClickWhileAKeyIsHeldKeepsTheKeysStep) {
    enum { CLICK, DOUBLE_CLICK, DRAG };
    const struct {
        const char *name;
        int key;
        int gesture;
    } cases[] = {{"Delete, then a click", FIGURE_KEY_DELETE, CLICK},
                 {"Backspace, then a click", FIGURE_KEY_BACKSPACE, CLICK},
                 {"Delete, then a double click", FIGURE_KEY_DELETE, DOUBLE_CLICK},
                 {"Delete, then a drag of the other point", FIGURE_KEY_DELETE, DRAG}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_again());
        FigureObject *kept = place_free_point(300, 300);
        ASSERT_NE(nullptr, kept);
        Point2D kept_at = {};
        ASSERT_EQ(1, read_point_position(kept, &kept_at));
        ASSERT_NE(nullptr, place_free_point(120, 80));
        ASSERT_EQ(1, set_current_tool(document, TOOL_POINTER, 0, nullptr));
        document_pointer_press(document, 1, 0, 120, 80);
        document_pointer_release(document, 1, 0, 120, 80);
        ASSERT_EQ(1, figure->counters[COUNT_SELECTED]);
        reset_document_undo(document);

        document_key_press(document, c.key);
        ASSERT_EQ(1, figure->objects->count);
        switch (c.gesture) {
        case CLICK:
            document_pointer_press(document, 1, 0, 600, 600);
            document_pointer_release(document, 1, 0, 600, 600);
            break;
        case DOUBLE_CLICK:
            document_pointer_press(document, 1, 0, 600, 600);
            document_pointer_release(document, 1, 0, 600, 600);
            document_pointer_double_click(document, 1, 0, 600, 600);
            document_pointer_release(document, 1, 0, 600, 600);
            break;
        case DRAG:
            document_pointer_press(document, 1, 0, 300, 300);
            document_pointer_move(document, 1, 0, 350, 320);
            document_pointer_move(document, 1, 0, 400, 350);
            document_pointer_release(document, 1, 0, 400, 350);
            break;
        }
        document_key_release(document, c.key);
        EXPECT_EQ(0, has_open_undo_point(document));
        ASSERT_EQ(1, figure->objects->count);

        if (c.gesture == DRAG) {
            ASSERT_EQ(1, undo_document(document)) << "the drag is a step";
            ASSERT_EQ(1, figure->objects->count);
            Point2D back = {};
            ASSERT_EQ(1, read_point_position(figure->objects->first, &back));
            EXPECT_EQ(kept_at.x, back.x);
            EXPECT_EQ(kept_at.y, back.y);
        }
        ASSERT_EQ(1, can_undo(document)) << "the deletion is a step";
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(2, figure->objects->count) << "the deleted point came back";
    }
}

// A container copied takes the tokens it holds along: cutting it takes them
// away with it, so that the paste brings them back held as they were rather
// than beside copies of themselves left loose on the page.
TEST_F(DocumentInputTest, ACutTakesTheTokensOfTheContainersItCopies) {
    EnglishApplication english;
    static const char NESTED_BOXES[] =
        "<de_figure version=\"1.0.1.228\" format=\"1.0\">\n"
        "create_freepoint(1,-5,4.5);\n"
        "create_freepoint(2,-4,4.5);\n"
        "create_container(3,-6,5,3,2,1,2);\n"
        "create_freepoint(4,0,4.5);\n"
        "create_container(5,-7,6,9,3,3,4);\n"
        "create_freepoint(6,5,5);\n"
        "set_properties(1,\"class=\\\"square\\\"\");\n"
        "set_properties(2,\"class=\\\"square\\\"\");\n"
        "set_properties(4,\"class=\\\"circle\\\"\");\n"
        "set_c_properties(3,\"accept=\\\"*\\\"\");\n"
        "set_c_properties(5,\"accept=\\\"*\\\"\");\n"
        "</de_figure>\n";
    const struct {
        const char *name;
        int selected;   // rank in the text of the object cut
        int cut;        // objects the cut takes
        std::vector<int> held_pasted;   // by the boxes, fewest first (a copy comes back loose)
    } cases[] = {{"the outer box", 5, 5, {2, 2}},
                 {"the inner box", 3, 3, {1, 2}},
                 {"a token", 1, 1, {1, 2}},
                 {"a loose point", 6, 1, {2, 2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_again());
        ASSERT_EQ(1, paste_figure_text(figure, nullptr, (int)strlen(NESTED_BOXES), NESTED_BOXES));
        evaluate_all_objects(figure->objects, nullptr);
        ASSERT_EQ(1, clear_selection(document));
        reset_document_undo(document);
        const auto at_rank = [&](int rank) {
            FigureObject *object = figure->objects->first;
            for (int i = 1; object && i < rank; ++i) object = object->next;
            return object;
        };
        // The list holds each container after what it holds, in text order.
        ASSERT_EQ(6, figure->objects->count);
        ASSERT_EQ(KIND_CONTAINER, at_rank(5)->kind);
        ASSERT_EQ(KIND_CONTAINER, at_rank(3)->kind);
        const auto held = [&]() {
            std::vector<int> counts;
            for (FigureObject *object = figure->objects->first; object; object = object->next)
                if (object->kind == KIND_CONTAINER) counts.push_back(get_container_object_count(object));
            std::sort(counts.begin(), counts.end());
            return counts;
        };
        const std::vector<int> held_before = held();
        set_object_selected(figure, at_rank(c.selected), 1);

        ASSERT_EQ(1, cut_selection(document));
        EXPECT_EQ(6 - c.cut, figure->objects->count) << "the cut takes what it copied";
        EXPECT_EQ(1, count_undo_steps(document));
        for (FigureObject *object = figure->objects->first; object; object = object->next)
            EXPECT_EQ(0, is_object_selected(figure, object));
        ASSERT_EQ(1, paste_clipboard(document));
        EXPECT_EQ(6, figure->objects->count) << "and the paste brings it back, no more";
        EXPECT_EQ(c.held_pasted, held()) << "the boxes pasted hold what they held";
        ASSERT_EQ(1, undo_document(document));
        ASSERT_EQ(1, undo_document(document));
        EXPECT_EQ(6, figure->objects->count);
        EXPECT_EQ(held_before, held());
    }
    ASSERT_EQ(1, set_current_tool(document, find_tool_id("delete_tool"), 0, nullptr));
    const int count = figure->objects->count;
    set_all_objects_selected(figure, 1, 0);
    EXPECT_EQ(0, cut_selection(document)) << "what is not copied is not deleted";
    EXPECT_EQ(count, figure->objects->count);
}

// With the page turned the view shows ground beyond the page's far edge: the
// page seen at a low angle leaves the top of the view to the background. A
// player drag that keeps only the pointer inside the view still carries the
// point there, off the page where nothing of it is drawn. It stops at the
// page's edge instead; the creator still lets it go beyond.
TEST_F(DocumentInputTest, APlayerDragInTheTurnedViewKeepsToThePage) {
    set_figure_size(figure, 800, 600);
    set_figure_origin(figure, 400, 300);
    const double half_width = 400 / (figure->pixels_per_cm_x * figure->zoom);
    const double half_height = 300 / (figure->pixels_per_cm_y * figure->zoom);
    struct Case {
        int restricted;
        double elevation, azimuth;
        int to_x, to_y;
    };
    const Case cases[] = {{1, 20, 0, 400, 10},   {1, 20, 0, 60, 40},     {1, 35, 30, 780, 20},
                          {1, 20, 0, 400, -300}, {0, 20, 0, 400, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.restricted << " elevation " << c.elevation << " azimuth "
                                        << c.azimuth << " to " << c.to_x << "," << c.to_y);
        compute_gl_view(800, 600, 800, 600, 0, 0, 0, 0, c.elevation, c.azimuth, 1, 1);
        set_document_player_restrictions(document, c.restricted);
        FigureObject *point = place_free_point(400, 300);
        ASSERT_NE(nullptr, point);
        Point2D start = {0, 0};
        ASSERT_EQ(1, read_point_position(point, &start));
        ASSERT_LT(fabs(start.x), 0.5);
        ASSERT_LT(fabs(start.y), 0.5);
        drag_with_pointer(400, 300, c.to_x, c.to_y);
        if (HasFatalFailure()) return;
        Point2D at = {0, 0};
        ASSERT_EQ(1, read_point_position(point, &at));
        // The point left the centre: the drag happened.
        EXPECT_GT(hypot(at.x - start.x, at.y - start.y), 3.0);
        const double slack = 2 / figure->pixels_per_cm_x;
        const bool on_page = fabs(at.x) <= half_width + slack && fabs(at.y) <= half_height + slack;
        EXPECT_EQ(c.restricted != 0, on_page) << "at " << at.x << ", " << at.y;
        start_again();
        set_figure_size(figure, 800, 600);
        set_figure_origin(figure, 400, 300);
    }
    set_document_player_restrictions(document, 0);
}
