// The line, vector and two-point circle tools: what each would pick and build
// at a pointer position, then whole constructions through press, move and
// release.
#include "core/geometry/circles.h"
#include "core/geometry/lines.h"
#include "core/base/object_kinds.h"
#include "core/base/tool_ids.h"
#include "core/tools/construction_tools.h"
#include "support/tool_fixtures.h"
#include "support/tool_run_fixtures.h"

#include <string>

namespace {

enum { LINE_TOOL = 40, RAY_TOOL = 41, SEGMENT_TOOL = 42, VECTOR_TOOL = 43, VECTOR_SUM_TOOL = 44,
       PERPENDICULAR_TOOL = 45, PARALLEL_TOOL = 46, ANGLE_BISECTOR_TOOL = 48, CIRCLE_TOOL = 49 };

class LineToolsTest : public ToolFigureTest {};

// Each case picks A with a first click at (0, 0), then moves the pointer and checks what the tool
// would take as its second pick: an existing object, a point the tool makes, or nothing, together
// with the first candidate's kind, the step and the hint key. On B, the segment, vector and
// two-point circle bind to B. Off everything, the line, ray and circle fall back on a direction or
// radius. Ctrl makes the line use a free point instead.
TEST_F(LineToolsTest, SecondPickOfEachTwoPointTool) {
    // Points A (0, 0) and B (4, 0); a line L through (0, 3) and (4, 3).
    FigureObject *a = point(0, 0);
    FigureObject *b = point(4, 0);
    FigureObject *l1 = point(0, 3);
    FigureObject *l2 = point(4, 3);
    // L gives the "line on L" case an object under (2, 3), where the line tool makes a new point
    // on L rather than fixing a direction.
    FigureObject *line = keep(create_line_by_two_points(list, l1, l2));
    ASSERT_NE(nullptr, line);
    struct Case {
        const char *name;
        int tool;
        double x, y;      // the pointer after picking A
        int ctrl;
        FigureObject *hovered;  // expected, or none
        int new_hovered;  // the hovered object is a new point
        int kind;         // the first candidate's kind, 0 none
        int step;
        const char *hint;
    } cases[] = {
        {"segment ends on B", SEGMENT_TOOL, 4, 0, 0, b, 0, KIND_LINE_SEGMENT_BY_TWO_POINTS, 2, "line_and_x"},
        {"segment off everything: new free point", SEGMENT_TOOL, 2, -3, 0, nullptr, 1,
         KIND_LINE_SEGMENT_BY_TWO_POINTS, 2, "line_and_x"},
        {"segment on A itself: refused, no point on top of it", SEGMENT_TOOL, 0, 0, 0, nullptr, 0, 0, 1, ""},
        {"line off everything: direction", LINE_TOOL, 2, -3, 0, nullptr, 0, KIND_LINE_BY_POINT_AND_DIRECTION, 2,
         "line_and_direction"},
        {"line with Ctrl: a free point", LINE_TOOL, 2, -3, POINTER_MODIFIER_CTRL, nullptr, 1,
         KIND_LINE_BY_TWO_POINTS, 2, "line_and_x"},
        {"line on A: refused, direction", LINE_TOOL, 0, 0, 0, nullptr, 0, KIND_LINE_BY_POINT_AND_DIRECTION, 2,
         "line_and_direction"},
        {"line on L: point on it", LINE_TOOL, 2, 3, 0, nullptr, 1, KIND_LINE_BY_TWO_POINTS, 2, "line_and_x"},
        {"ray off everything", RAY_TOOL, 2, -3, 0, nullptr, 0, KIND_LINE_RAY_BY_POINT_AND_DIRECTION, 2,
         "line_and_direction"},
        {"vector to B", VECTOR_TOOL, 4, 0, 0, b, 0, KIND_LINE_VECTOR_BY_TWO_POINTS, 2, "vector_and_x"},
        {"circle off everything: radius", CIRCLE_TOOL, 2, -3, 0, nullptr, 0, KIND_CIRCLE_BY_CENTER_AND_RADIUS, 2,
         "circle_and_radius"},
        {"circle through B", CIRCLE_TOOL, 4, 0, 0, b, 0, KIND_CIRCLE_BY_CENTER_AND_POINT, 2, "circle_and_x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken before the tool is chosen, so the check after switching back to the
        // pointer covers every preview, pick and tool-made point of the case.
        int before = count();
        use(c.tool);
        // The first click always lands on A, so exactly one object is picked before each case's
        // move.
        click(0, 0);
        ASSERT_EQ(1, tool()->picked.count);
        EXPECT_EQ(a, tool()->picked.objects[0]);
        move(c.x, c.y, c.ctrl);
        // An expected existing object must match exactly. A new point's identity can't be known
        // ahead, so it is checked only as a tool-made point. With neither expected, hovered must
        // be null, as in the refused "segment on A" case, whose step stays 1 with an empty hint.
        if (c.hovered) {
            EXPECT_EQ(c.hovered, tool()->hovered);
        }
        if (c.new_hovered) {
            ASSERT_NE(nullptr, tool()->hovered);
            EXPECT_TRUE(is_tool_made(tool()->hovered));
            EXPECT_TRUE(is_point_object(tool()->hovered));
        }
        if (!c.hovered && !c.new_hovered) {
            EXPECT_EQ(nullptr, tool()->hovered);
        }
        // A null candidate counts as kind 0, which is what the refused row expects.
        EXPECT_EQ(c.kind, candidate(0) ? candidate(0)->kind : 0);
        EXPECT_EQ(c.step, tool()->step);
        EXPECT_EQ(std::string(c.hint), hint());
        // Switching to the pointer tool must discard previews, picks and tool-made points;
        // otherwise the next case would start from a figure with extra objects and its count check
        // would fail.
        use(TOOL_POINTER);
        EXPECT_EQ(before, count()) << "previews and picks are gone after the switch";
    }
}

// With nothing picked, hovering A shows each tool's first-pick hint key, with A as the hint
// object; hint_object_is_new 0 says A is the existing point, not one the tool made.
TEST_F(LineToolsTest, FirstPickHintsNameTheTool) {
    FigureObject *a = point(0, 0);
    struct Case { int tool; const char *hint; } cases[] = {
        {SEGMENT_TOOL, "line_segment_by_x"}, {LINE_TOOL, "line_line_by_x"}, {RAY_TOOL, "line_ray_by_x"},
        {VECTOR_TOOL, "vector_vector_by_x"}, {CIRCLE_TOOL, "circle_circle_centered_at_x"},
        {PERPENDICULAR_TOOL, "perpendicular_line_perpendicular_by_x"},
        {PARALLEL_TOOL, "parallel_line_parallel_by_x"}, {ANGLE_BISECTOR_TOOL, "angle_bisector_bisector_by_x"},
        {VECTOR_SUM_TOOL, "vector_sum_sum_with_origin_x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use(c.tool);
        // Two moves, the second 0.05 from A, so the hover is judged after real pointer motion
        // while A is still the object taken.
        move(0, 0);
        move(0.05, 0);
        EXPECT_EQ(a, tool()->hovered);
        EXPECT_EQ(std::string(c.hint), hint());
        EXPECT_EQ(1, tool()->step);
        EXPECT_EQ(a, tool()->hint_object);
        EXPECT_EQ(0, tool()->hint_object_is_new);
    }
}

// The second click on empty space at (3, 4) makes a free point there and the segment from A to it,
// two new objects in all. After the construction, both have tool_use_count 0, the tool is back at
// step 0 with no picks, and the segment tool is still current for the next segment.
TEST_F(LineToolsTest, SegmentFromTwoClicksEndsOnANewFreePoint) {
    FigureObject *a = point(0, 0);
    int before = count();
    use(SEGMENT_TOOL);
    click(0, 0);
    click(3, 4);
    EXPECT_EQ(before + 2, count());
    // The segment is the last object in the list, and its second parent is the new end point.
    FigureObject *segment = list->last;
    ASSERT_EQ(KIND_LINE_SEGMENT_BY_TWO_POINTS, segment->kind);
    EXPECT_EQ(a, segment->parents[0]);
    FigureObject *end = segment->parents[1];
    EXPECT_EQ(KIND_POINT_FREE, end->kind);
    EXPECT_NEAR(3.0, where(end).x, 1e-9);
    EXPECT_NEAR(4.0, where(end).y, 1e-9);
    EXPECT_EQ(0, end->tool_use_count);
    EXPECT_EQ(0, segment->tool_use_count);
    EXPECT_EQ(0, tool()->picked.count);
    EXPECT_EQ(0, tool()->step);
    EXPECT_EQ(SEGMENT_TOOL, figure->current_tool);
}

// Off any point, the line's second click fixes a direction, not a second point. The checks allow
// any scale: a zero cross product means parallel and a positive dot product means the same sense.
// For (3, 3), a direction (2, 2) gives cross 2·1 − 2·1 = 0 and dot 2 + 2 = 4 > 0. With the pointer
// back on A there is no offset to follow, and the expected direction is (1, 0).
TEST_F(LineToolsTest, LineWhoseSecondClickFixesADirection) {
    struct Case { double x, y; double dx, dy; } cases[] = {
        {3, 3, 1, 1},     // the direction toward the pointer
        {0, 0, 1, 0},     // the pointer on the first point: along x
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        FigureObject *a = point(0, 0);
        use(LINE_TOOL);
        click(0, 0);
        click(c.x, c.y);
        FigureObject *line = list->last;
        ASSERT_EQ(KIND_LINE_BY_POINT_AND_DIRECTION, line->kind);
        EXPECT_EQ(a, line->parents[0]);
        Point2D direction = {0, 0};
        ASSERT_EQ(1, read_line_direction(line, &direction));
        EXPECT_NEAR(0.0, direction.x * c.dy - direction.y * c.dx, 1e-9);
        EXPECT_GT(direction.x * c.dx + direction.y * c.dy, 0.0);
        EXPECT_TRUE(is_object_defined(line));
        // Switching to the pointer ends this construction before the next case starts its own.
        use(TOOL_POINTER);
    }
}

// The radius is the distance from the center to the second click, with 0.1 as the floor. For (3,
// 4) that is sqrt(9 + 16) = 5. For (0.05, 0) the distance 0.05 is raised to 0.1, and a click on
// the center itself gives 0.1 as well.
TEST_F(LineToolsTest, CircleRadiusFollowsThePointerButNeverBelowATenth) {
    struct Case { double x, y, radius; } cases[] = {{3, 4, 5.0}, {0.05, 0, 0.1}, {0, 0, 0.1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        point(0, 0);
        use(CIRCLE_TOOL);
        click(0, 0);
        click(c.x, c.y);
        FigureObject *circle = list->last;
        ASSERT_EQ(KIND_CIRCLE_BY_CENTER_AND_RADIUS, circle->kind);
        CircleGeometry geometry;
        ASSERT_EQ(1, read_circle_geometry(circle, &geometry));
        EXPECT_NEAR(c.radius, geometry.radius, 1e-9);
        use(TOOL_POINTER);
    }
}

// L runs along the x axis from (-4, 0) to (4, 0), and a point bound to it sits at (1, 0). After
// the line is picked at (-2, 0), hovering that point must not offer it as the point the parallel
// goes through. The tool offers a free point it made instead, and its first candidate is a new
// object, not the line itself.
TEST_F(LineToolsTest, ParallelNeverUsesAPointOfItsOwnLine) {
    FigureObject *l1 = point(-4, 0);
    FigureObject *l2 = point(4, 0);
    FigureObject *line = keep(create_line_by_two_points(list, l1, l2));
    FigureObject *on_line = keep(create_point_on_object(list, line));
    Point2D at = {1, 0};
    // Moving the bound point to (1, 0) puts it exactly under the hover below.
    change_point_position(on_line, &at);
    use(PARALLEL_TOOL);
    click(-2, 0);           // the line
    ASSERT_EQ(1, tool()->picked.count);
    EXPECT_EQ(line, tool()->picked.objects[0]);
    move(1, 0);             // over the point on the line
    ASSERT_NE(nullptr, tool()->hovered);
    EXPECT_NE(on_line, tool()->hovered);
    EXPECT_TRUE(is_tool_made(tool()->hovered));
    EXPECT_EQ(KIND_POINT_FREE, tool()->hovered->kind);
    EXPECT_EQ(2, tool()->step);
    ASSERT_NE(nullptr, candidate(0));
    EXPECT_NE(line, candidate(0));
}

// u is (2, 0), from (1, 1) to (3, 1), and v is (0, -2), from (1, -2) to (1, -4). The table's
// positions (2, 1) and (1, -3) lie on u and v, and (0, 0) is O. Whether O is picked first or last,
// the candidate's parents come out as origin, u, v. The second run finds the first sum again, so
// list->last is that same object, not a copy.
TEST_F(LineToolsTest, VectorSumInAnyOrder) {
    FigureObject *o = point(0, 0);
    FigureObject *u = keep(create_vector_by_two_points(list, point(1, 1), point(3, 1)));
    FigureObject *v = keep(create_vector_by_two_points(list, point(1, -2), point(1, -4)));
    struct Case { const char *name; double xs[3], ys[3]; } cases[] = {
        {"origin first", {0, 2, 1}, {0, 1, -3}},
        {"origin last", {2, 1, 0}, {1, -3, 0}},
    };
    FigureObject *first = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(VECTOR_SUM_TOOL);
        click(c.xs[0], c.ys[0]);
        click(c.xs[1], c.ys[1]);
        // The third position is only hovered, not clicked, so the candidate can be examined before
        // the click below builds it.
        move(c.xs[2], c.ys[2]);
        ASSERT_EQ(2, tool()->step);
        FigureObject *sum = candidate(0);
        ASSERT_NE(nullptr, sum);
        EXPECT_EQ(o, sum->parents[0]);
        EXPECT_EQ(u, sum->parents[1]);
        EXPECT_EQ(v, sum->parents[2]);
        click(c.xs[2], c.ys[2]);
        if (!first) {
            first = list->last;
        } else {
            EXPECT_EQ(first, list->last) << "the same sum is found again";
        }
    }
}

// The parallel refuses a point of its own line and lets go of the one it made
// there at once. The point it showed before, still under the pointer, goes
// only when the next one is shown: the picks the handler still walks name it
// (they read it freed).
class LineToolRunTest : public ToolRunTest {};

// The braced lists give the objects reported under the pointer. At (5, 0.15) nothing is reported,
// so the tool shows a free point. At (5, 0.1) both that point and the line are reported. The
// hovered object must still be in the list, and the single candidate must have the line among its
// parents, with find_parent_index returning 0 or more.
TEST_F(LineToolRunTest, AParallelRefusingAPointOfItsLineReadsNoPointItLetGo) {
    FigureObject *line = keep(create_line_by_two_points(list, point(0, 0), point(10, 0)));
    use(PARALLEL_TOOL);
    ASSERT_EQ(0, pick(2, 0, {line}));
    ASSERT_EQ(1, tool()->picked.count);
    run(5, 0.15, {});
    FigureObject *shown = tool()->hovered;
    ASSERT_NE(nullptr, shown);
    ASSERT_EQ(KIND_POINT_FREE, shown->kind);
    run(5, 0.1, {shown, line});
    FigureObject *now = tool()->hovered;
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(listed(now));
    ASSERT_EQ(1, tool()->candidates.count);
    EXPECT_LE(0, find_parent_index(tool()->candidates.objects[0], line));
}

// A second click on the point already picked puts no free point on top of it:
// segments and vectors make nothing, the compass falls back on its smallest
// radius as the two-point circle does.
TEST_F(LineToolsTest, SecondClickOnThePickedPointMakesNoPointOnTopOfIt) {
    // made_kind 0 means two clicks on one point create nothing; otherwise exactly one object of
    // that kind is added at the end of the list.
    struct Case { int tool; int made_kind; } cases[] = {
        {SEGMENT_TOOL, 0},
        {VECTOR_TOOL, 0},
        {CIRCLE_TOOL, KIND_CIRCLE_BY_CENTER_AND_RADIUS},
        {TOOL_CIRCLE_AND_COMPASS, KIND_CIRCLE_BY_CENTER_AND_RADIUS},
    };
    double x = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        // Each case adds its point 10 units to the right of the last one, so no earlier point or
        // circle lies under these clicks.
        x += 10;
        point(x, 0);
        use(c.tool);
        // The last object is recorded after the tool is chosen, so a different list->last
        // afterwards shows that the circle was appended.
        FigureObject *last = list->last;
        int before = count();
        click(x, 0);
        click(x, 0);
        EXPECT_EQ(before + (c.made_kind ? 1 : 0), count()) << "a free point on the picked one";
        if (c.made_kind) {
            ASSERT_NE(last, list->last);
            EXPECT_EQ(c.made_kind, list->last->kind);
        }
        use(TOOL_POINTER);
    }
}

}  // namespace
