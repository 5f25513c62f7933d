// The point tools: which point a click at the pointer would give, the
// intersection of two chosen objects, and the midpoint.
#include "core/base/object_kinds.h"
#include "core/model/figure_tools.h"
#include "core/model/object_state.h"
#include "support/tool_fixtures.h"

#include <string>

namespace {

enum { POINT_TOOL = 34, POINT_ON_TOOL = 35, POINT_IN_TOOL = 36, POINT_INTER_TOOL = 37,
       INTERSECTION_TOOL = 38, MIDPOINT_TOOL = 39, PERPENDICULAR_BISECTOR_TOOL = 47 };

class PointToolsTest : public ToolFigureTest {
public:
    // A circle of centre (0, 0) through (2, 0) with a point on it at (0, 2),
    // a square (5, 0)..(9, 4), and two lines crossing at (-5, 0).
    void SetUp() override {
        ToolFigureTest::SetUp();
        circle = keep(create_circle_by_center_and_point(list, point(0, 0), point(2, 0)));
        on_circle = keep(create_point_on_object(list, circle));
        Point2D top = {0, 2};
        change_point_position(on_circle, &top);
        FigureObject *square[4] = {point(5, 0), point(9, 0), point(9, 4), point(5, 4)};
        polygon = keep(create_polygon(list, square, 4));
        first_line = keep(create_line_by_two_points(list, point(-8, -3), point(-2, 3)));
        second_line = keep(create_line_by_two_points(list, point(-8, 3), point(-2, -3)));
    }
    FigureObject *circle = nullptr;
    FigureObject *on_circle = nullptr;
    FigureObject *polygon = nullptr;
    FigureObject *first_line = nullptr;
    FigureObject *second_line = nullptr;
};

TEST_F(PointToolsTest, WhichPointAClickGives) {
    struct Case {
        const char *name;
        int tool;
        double x, y;
        int ctrl;
        int kind;       // of the candidate, 0 none
        int is_new;
    } cases[] = {
        {"an existing point on a circle wins", POINT_TOOL, 0, 2, 0, KIND_POINT_ON, 0},
        {"inside a polygon: a point in it", POINT_TOOL, 7, 2, 0, KIND_POINT_IN, 1},
        {"inside a polygon with Ctrl: a free point", POINT_TOOL, 7, 2, POINTER_MODIFIER_CTRL, KIND_POINT_FREE, 1},
        {"off everything: a free point", POINT_TOOL, 0, -6, 0, KIND_POINT_FREE, 1},
        {"on a circle: a point on it", POINT_TOOL, -2, 0.05, 0, KIND_POINT_ON, 1},
        {"on a crossing: the intersection", POINT_TOOL, -5, 0, 0, KIND_POINT_INTERS, 1},
        {"point-on tool off everything", POINT_ON_TOOL, 0, -6, 0, 0, 0},
        {"point-on tool on the square's side", POINT_ON_TOOL, 7, 0, 0, KIND_POINT_ON, 1},
        {"point-in tool inside the disc", POINT_IN_TOOL, 0.5, 0.5, 0, KIND_POINT_IN, 1},
        {"point-in tool outside", POINT_IN_TOOL, 0, -6, 0, 0, 0},
        {"crossing tool on a crossing", POINT_INTER_TOOL, -5, 0, 0, KIND_POINT_INTERS, 1},
        {"crossing tool on one line only", POINT_INTER_TOOL, -3, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int before = count();
        use(c.tool);
        move(c.x, c.y, c.ctrl);
        FigureObject *made = candidate(0);
        EXPECT_EQ(c.kind, made ? made->kind : 0);
        EXPECT_EQ(c.kind ? 2 : 1, tool()->step);
        EXPECT_EQ(std::string(c.kind ? "point_x" : ""), hint());
        if (made) {
            EXPECT_EQ(c.is_new, is_tool_made(made));
            EXPECT_EQ(made, tool()->hint_object);
            // The press runs the machine once more: its candidate is what the
            // release keeps.
            ASSERT_EQ(1, figure_pointer_press(figure, px(c.x), py(c.y), 1, c.ctrl));
            made = candidate(0);
            ASSERT_NE(nullptr, made);
            ASSERT_EQ(1, pointer_engine_release(figure));
            EXPECT_EQ(before + c.is_new, count());
            EXPECT_EQ(made, c.is_new ? list->last : on_circle);
            EXPECT_EQ(0, made->tool_use_count);
        }
        use(TOOL_POINTER);
        // Clicked points stay; the previews of the last move are gone.
        EXPECT_EQ(before + (made ? c.is_new : 0), count());
        while (count() > before) {
            FigureObject *last = list->last;
            delete_object(list, figure, [](FigureObject *o, void *f) { return release_deleted_object(o, (Figure *)f); },
                          &last);
        }
    }
}

TEST_F(PointToolsTest, TwoCirclesMeetTwiceAndASecondUseOffersTheExistingPoints) {
    FigureObject *other = keep(create_circle_by_center_and_point(list, point(3, 0), point(1, 0)));
    use(INTERSECTION_TOOL);
    click(0, -2);          // the first circle, away from everything else
    ASSERT_EQ(1, tool()->picked.count);
    EXPECT_EQ(circle, tool()->picked.objects[0]);
    move(3, -2);            // the second circle alone
    EXPECT_EQ(other, tool()->hovered);
    EXPECT_EQ(std::string("points_intersection_with_x"), hint());
    ASSERT_EQ(2, tool()->candidates.count);
    EXPECT_TRUE(is_tool_made(candidate(0)) && is_tool_made(candidate(1)));
    int before = count();
    click(3, -2);
    EXPECT_EQ(before, count()) << "both previews are the points the click keeps";
    EXPECT_EQ(KIND_POINT_INTERS, list->last->kind);
    EXPECT_EQ(KIND_POINT_INTERS, list->last->previous->kind);

    click(0, -2);
    move(3, -2);
    ASSERT_EQ(2, tool()->candidates.count);
    EXPECT_FALSE(is_tool_made(candidate(0)));
    EXPECT_FALSE(is_tool_made(candidate(1)));
    EXPECT_EQ(2, tool()->step);
    click(3, -2);
    EXPECT_EQ(before, count());
}

TEST_F(PointToolsTest, IntersectionToolTakesBothLinesAtTheirCrossing) {
    use(INTERSECTION_TOOL);
    move(-5, 0.1);
    ASSERT_EQ(1, tool()->picked.count);
    EXPECT_EQ(1, tool()->intersection_pair);
    EXPECT_EQ(std::string("points_intersection_intersect_these_two_objects"), hint());
    ASSERT_EQ(1, tool()->candidates.count);
    Point2D at = where(candidate(0));
    EXPECT_NEAR(-5.0, at.x, 1e-9);
    EXPECT_NEAR(0.0, at.y, 1e-9);
    int before = count();
    ASSERT_EQ(1, figure_pointer_press(figure, px(-5), py(0.1), 1, 0));
    ASSERT_EQ(1, pointer_engine_release(figure));
    EXPECT_EQ(before, count());
    EXPECT_EQ(KIND_POINT_INTERS, list->last->kind);
    EXPECT_EQ(0, tool()->picked.count);
    // Moving on, the pair is dropped.
    move(0, -6);
    EXPECT_EQ(0, tool()->picked.count);
    EXPECT_EQ(0, tool()->intersection_pair);
}

// The point tool makes the crossing of a polygon's side on the side's edge;
// the intersection tool over that crossing then takes the point standing
// there instead of making a second one on the polygons themselves, whether
// both are taken at the crossing or chosen one after the other.
TEST_F(PointToolsTest, IntersectionToolTakesAPointAlreadyOnACrossingOfSides) {
    FigureObject *other_square[4] = {point(7, 2), point(11, 2), point(11, 6), point(7, 6)};
    keep(create_polygon(list, other_square, 4));
    keep(create_line_by_two_points(list, point(3, 1), point(11, 1)));
    struct Case { const char *name; double x, y; } cases[] = {
        {"a side and a line", 9, 1},
        {"the sides of two polygons", 9, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(POINT_TOOL);
        click(c.x, c.y);
        FigureObject *made = list->last;
        ASSERT_EQ(KIND_POINT_INTERS, made->kind);
        int before = count();
        use(INTERSECTION_TOOL);
        move(c.x + 0.05, c.y + 0.05);
        EXPECT_EQ(1, tool()->intersection_pair);
        ASSERT_EQ(1, tool()->candidates.count);
        EXPECT_EQ(made, candidate(0));
        EXPECT_EQ(made, tool()->hint_object);
        click(c.x + 0.05, c.y + 0.05);
        EXPECT_EQ(before, count()) << "no second point on the crossing";
        use(TOOL_POINTER);
        EXPECT_EQ(before, count());
    }
    // The square and the line chosen one after the other: the crossing at
    // (5, 1) is new, the one at (9, 1) is the point already there.
    FigureObject *made = nullptr;
    for (FigureObject *o = list->first; o; o = o->next)
        if (o->kind == KIND_POINT_INTERS && where(o).x == 9 && where(o).y == 1) made = o;
    ASSERT_NE(nullptr, made);
    int before = count();
    use(INTERSECTION_TOOL);
    click(7, 0);
    move(3.5, 1);
    ASSERT_EQ(2, tool()->candidates.count);
    int offered = 0, fresh = 0;
    for (int i = 0; i < 2; ++i) {
        if (candidate(i) == made) ++offered;
        if (is_tool_made(candidate(i)) && where(candidate(i)).x == 5) ++fresh;
    }
    EXPECT_EQ(1, offered);
    EXPECT_EQ(1, fresh);
    click(3.5, 1);
    use(TOOL_POINTER);
    EXPECT_EQ(before + 1, count());
}

// Both lines taken at their crossing are no clicked pick: Escape there
// leaves the tool, and Backspace or an abort leaves nothing picked.
TEST_F(PointToolsTest, KeysOverACrossingLeaveTheIntersectionTool) {
    enum { ESCAPE, BACKSPACE, ABORT };
    for (int key : {ESCAPE, BACKSPACE, ABORT}) {
        SCOPED_TRACE(key);
        use(INTERSECTION_TOOL);
        move(-5, 0.1);
        ASSERT_EQ(1, tool()->intersection_pair);
        int before = count();
        if (key == ESCAPE) {
            cancel_figure_tool(figure);
            EXPECT_EQ(TOOL_POINTER, figure->current_tool);
        } else {
            key == BACKSPACE ? figure_backspace_key(figure) : abort_figure_tool(figure);
            EXPECT_EQ(0, tool()->picked.count);
            EXPECT_EQ(0, tool()->intersection_pair);
            EXPECT_EQ(INTERSECTION_TOOL, figure->current_tool);
        }
        EXPECT_GE(before, count());
        use(TOOL_POINTER);
    }
}

TEST_F(PointToolsTest, MidpointAndBisectorOfASegmentNeedOneClick) {
    FigureObject *segment = keep(create_segment(list, point(0, -4), point(4, -4)));
    struct Case { int tool; int kind; const char *hint; } cases[] = {
        {MIDPOINT_TOOL, KIND_POINT_BUILT, "midpoint_midpoint_of_x"},
        {PERPENDICULAR_BISECTOR_TOOL, KIND_LINE_BUILT, "perpendicular_bisector_bisector_of_x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        use(c.tool);
        move(1, -4);
        EXPECT_EQ(segment, tool()->hovered);
        ASSERT_NE(nullptr, candidate(0));
        EXPECT_EQ(c.kind, candidate(0)->kind);
        EXPECT_EQ(2, tool()->step);
        EXPECT_EQ(std::string(c.hint), hint());
        int before = count();
        click(1, -4);
        EXPECT_EQ(before, count());
        EXPECT_EQ(c.kind, list->last->kind);
        EXPECT_EQ(segment, list->last->parents[0]);
    }
    // Two points: the first waits, the second completes.
    use(MIDPOINT_TOOL);
    click(0, -6);
    move(0, -8);
    EXPECT_EQ(std::string("midpoint_and_x"), hint());
    ASSERT_NE(nullptr, candidate(0));
    Point2D middle = where(candidate(0));
    EXPECT_NEAR(-7.0, middle.y, 1e-9);
}

// With the grid's magnetism a click puts its new point on the nearest node,
// out of reach of the pick at the pointer. A point already on that node is
// taken instead: a second point there would hide under it, and a polygon
// would get the same vertex twice. Without the magnetism the click makes its
// point where it is.
TEST_F(PointToolsTest, ClickSnappedOntoAPointTakesThatPoint) {
    enum { SEGMENT_TOOL = 42, POLYGON_TOOL = 58 };
    struct Case {
        const char *name;
        int tool, magnetism;
        int new_points;  // free points the three clicks leave
        int picks;       // picks of the construction after them
    } cases[] = {
        {"point tool, magnetism", POINT_TOOL, 1, 0, 0},
        {"segment to the node's point, then from it", SEGMENT_TOOL, 1, 0, 1},
        {"polygon takes the node once, then refuses it", POLYGON_TOOL, 1, 0, 2},
        {"point tool, no magnetism", POINT_TOOL, 0, 1, 0},
    };
    double x = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        x += 20;
        figure->grid_magnetism = c.magnetism;
        figure->grid_step = 1.0;
        FigureObject *node = point(x + 3, 3);
        FigureObject *start = point(x - 4, 0);
        FigureObject *last_before = list->last;
        use(c.tool);
        if (c.tool != POINT_TOOL) click(x - 4, 0);
        // 0.5 cm from the node: beyond the pick box, within the node's snap.
        for (int i = 0; i < 3; ++i) click(x + 3.3 + 0.01 * i, 2.6);
        EXPECT_EQ(c.picks, tool()->picked.count);
        if (c.picks) {
            EXPECT_EQ(c.tool == POLYGON_TOOL ? start : node, tool()->picked.objects[0]);
        }
        int free_points = 0;
        for (FigureObject *o = last_before->next; o; o = o->next) {
            if (o->kind != KIND_POINT_FREE || o == tool()->hovered) continue;
            ++free_points;
            EXPECT_FALSE(where(o).x == x + 3 && where(o).y == 3) << "a point on top of the node's";
        }
        EXPECT_EQ(c.new_points, free_points);
        use(TOOL_POINTER);
    }
    // A point the tool made and picked, found again on its node, stays picked
    // when the pointer leaves it.
    enum { REDEFINITION_TOOL = 123 };
    figure->grid_magnetism = 1;
    use(REDEFINITION_TOOL);
    click(x + 23.3, 2.6);
    ASSERT_EQ(1, tool()->picked.count);
    FigureObject *made = tool()->picked.objects[0];
    move(x + 23.2, 2.7);
    move(x + 30, 8);
    EXPECT_TRUE(listed(made));
    EXPECT_EQ(made, tool()->picked.objects[0]);
    use(TOOL_POINTER);
    figure->grid_magnetism = 0;
}

}  // namespace
