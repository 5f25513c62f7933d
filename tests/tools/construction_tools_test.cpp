// The frame of the construction-tool state machine: refused runs, the
// cleaning of the pick list, previews that end with the next run, and a
// builder that yields nothing.
#include "core/base/core_memory.h"
#include "core/base/object_kinds.h"
#include "core/tools/construction_tools.h"
#include "core/graph/object_lists.h"
#include "support/tool_fixtures.h"

#include <string>
#include <vector>

namespace {

enum { SEGMENT_TOOL = 42, MIDPOINT_TOOL = 39, POINT_INTER_TOOL = 37 };

class ConstructionToolsTest : public ToolFigureTest {};

TEST_F(ConstructionToolsTest, RefusedRunsChangeNothingButThePosition) {
    FigureObject *a = point(0, 0);
    use(SEGMENT_TOOL);
    move(0, 0);
    ASSERT_EQ(a, tool()->hovered);
    ObjectList *other = create_object_list();
    FigureObject *one[1] = {a};
    struct Case {
        const char *name;
        ObjectList *l;
        int family;
        int pick_count;
        FigureObject **picks;
        int result;
    } cases[] = {
        {"foreign list", other, 9, 0, nullptr, -2},
        {"negative count", list, 9, -1, nullptr, -3},
        {"no picks but an array", list, 9, 0, one, -3},
        {"picks without an array", list, 9, 1, nullptr, -3},
        {"family 0", list, 0, 0, nullptr, -98},
        {"family above 80", list, 81, 0, nullptr, -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tool()->family = c.family;
        ToolEvent event = {};
        event.position = Point2D{7.5, -2.5};
        event.pick_count = c.pick_count;
        event.picks = c.picks;
        int before = count();
        EXPECT_EQ(c.result, run_tool_machine(c.l, tool(), &event));
        EXPECT_EQ(before, count());
        EXPECT_EQ(a, tool()->hovered);
        EXPECT_EQ(1, tool()->step);
        EXPECT_EQ(std::string("line_segment_by_x"), hint());
        EXPECT_EQ(7.5, tool()->pointer.x);
        EXPECT_EQ(-2.5, tool()->pointer.y);
        EXPECT_EQ(1, tool()->position_valid);
        tool()->pointer = Point2D{0, 0};
    }
    tool()->family = 9;
    ToolEvent event = {};
    EXPECT_EQ(-1, run_tool_machine(nullptr, tool(), &event));
    EXPECT_EQ(-1, run_tool_machine(list, nullptr, &event));
    EXPECT_EQ(-1, run_tool_machine(list, tool(), nullptr));
    free_object_list(&other, nullptr, nullptr);
}

TEST_F(ConstructionToolsTest, PreviewsLeaveThePickListAndEdgesGoLast) {
    FigureObject *square[4] = {point(0, 0), point(4, 0), point(4, 4), point(0, 4)};
    FigureObject *polygon = keep(create_polygon(list, square, 4));
    FigureObject *edge = keep(create_polygon_edge(list, polygon, 0));
    FigureObject *segment = keep(create_segment(list, point(2, -2), point(2, 2)));
    use(SEGMENT_TOOL);
    move(-5, -5);  // a free point preview
    FigureObject *preview = tool()->hovered;
    ASSERT_NE(nullptr, preview);
    FigureObject *made_candidate = create_free_point(list, 9, 9);
    add_tool_candidate(made_candidate, tool(), 1);
    FigureObject *picks[5] = {edge, made_candidate, polygon, segment, preview};
    ToolEvent event = {};
    event.position = Point2D{2, 0};
    event.pick_count = 5;
    event.picks = picks;
    run_tool_machine(list, tool(), &event);
    // The candidate is the tool's own: out; the hovered preview stays listed
    // (it is not a candidate), the edge goes behind every other object.
    ASSERT_EQ(4, event.pick_count);
    EXPECT_EQ(polygon, event.picks[0]);
    EXPECT_EQ(segment, event.picks[1]);
    EXPECT_EQ(preview, event.picks[2]);
    EXPECT_EQ(edge, event.picks[3]);
    // The previous candidate went with the run.
    // (Its memory may be reused by a new preview, so it is looked for by
    // where it stood.)
    for (FigureObject *o = list->first; o; o = o->next) {
        if (is_point_object(o) && is_object_defined(o)) {
            EXPECT_FALSE(where(o).x == 9 && where(o).y == 9);
        }
    }
}

TEST_F(ConstructionToolsTest, ABuilderYieldingNothingLeavesStepOneAndTheHint) {
    FigureObject *a = point(0, 0);
    use(MIDPOINT_TOOL);
    int before = count();
    move(0, 0);
    EXPECT_EQ(a, tool()->hovered);
    EXPECT_EQ(0, tool()->candidates.count);
    EXPECT_EQ(1, tool()->step);
    EXPECT_EQ(std::string("midpoint_midpoint_of_x"), hint());
    EXPECT_EQ(before, count());
}

TEST_F(ConstructionToolsTest, NoPreviewLeaksOverManyMoves) {
    point(0, 0);
    FigureObject *l1 = point(-6, -6);
    keep(create_line_by_two_points(list, l1, point(6, 6)));
    keep(create_line_by_two_points(list, point(-6, 6), point(6, -6)));
    struct Case { int tool; int clicks; } cases[] = {{SEGMENT_TOOL, 1}, {MIDPOINT_TOOL, 0}, {POINT_INTER_TOOL, 0},
                                                     {34, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        int before = count();
        use(c.tool);
        if (c.clicks) click(0, 0);
        int most = 0;
        for (int i = 0; i < 10000; ++i) {
            // Over empty page, a line, the crossing and back.
            static const double xs[4] = {3, 2, 0.05, -4};
            static const double ys[4] = {-1, 2, 0, -4};
            move(xs[i % 4] + (i % 7) * 0.01, ys[i % 4]);
            if (count() - before > most) most = count() - before;
        }
        EXPECT_LE(most, 3);
        use(POINTER_TOOL);
        EXPECT_EQ(before, count());
    }
}

// Memory that runs out anywhere in a construction leaves no object without
// its layer or runtime state: the construction completes, or what it made
// goes again.
TEST_F(ConstructionToolsTest, OutOfMemoryLeavesNoHalfMadeObject) {
    struct Case {
        const char *name;
        int tool;
        std::vector<Point2D> clicks;
        int made;
    } cases[] = {{"point", 34, {{1, 1}}, 1},
                 {"segment", SEGMENT_TOOL, {{0, 0}, {3, 0}}, 3},
                 {"free number and its label", 26, {{1, 1}}, 2},
                 {"text", 24, {{1, 1}}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int completed = 0;
        for (long successes = 0; successes < 400 && !completed; ++successes) {
            SCOPED_TRACE(successes);
            TearDown();
            SetUp();
            use(c.tool);
            set_allocation_failure_countdown(successes);
            for (const Point2D &at : c.clicks) {
                move(at.x, at.y);
                figure_pointer_press(figure, px(at.x), py(at.y), 1, 0);
                pointer_engine_release(figure);
            }
            set_allocation_failure_countdown(-1);
            for (FigureObject *object = list->first; object; object = object->next) {
                EXPECT_NE(nullptr, object->runtime) << "kind " << object->kind;
                EXPECT_GT(object->layer_count, 0) << "kind " << object->kind;
            }
            completed = count() == c.made;
            if (HasFailure()) break;
        }
        EXPECT_TRUE(completed);
    }
}

}  // namespace
